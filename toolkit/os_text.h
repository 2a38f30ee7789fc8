// A text on its way between the toolkit and Windows, up to the toolkit's
// text capacity. Made from a toolkit text, it is the text as Windows gets it:
// it ends at its first NUL, and its trailing blanks are dropped. Fields are
// blank-padded, Windows is not. Filled by Windows, it holds what Windows wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text.h"

namespace toolkit {

class OsText {
public:
    static constexpr std::size_t capacity = 1024;

    // Empty, or for Windows to fill.
    OsText() = default;
    explicit OsText(TextView text);

    const char* c_str() const { return chars_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return size_ ? chars_[size_ - 1] : '\0'; }
    TextView view() const { return {chars_.data(), size_}; }

    // Whether the text held a NUL: Windows sees nothing of it from there on,
    // not even what the toolkit adds behind the text.
    bool cut_at_nul() const { return cut_at_nul_; }

    // Appends a suffix the toolkit adds itself ("\*.*", "\."), cut at capacity.
    void append(const char* suffix);

    // For Windows to fill: a call writes up to capacity characters and a NUL
    // into buffer() and answers how many it wrote; none when 0 or less.
    char* buffer() { return chars_.data(); }
    void set_size(std::int64_t size)
    {
        size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
        if (size_ > capacity) size_ = capacity;
        chars_[size_] = '\0';
    }

protected:
    void drop_leading_blanks();

private:
    std::array<char, capacity + 1> chars_{};
    std::size_t size_ = 0;
    bool cut_at_nul_ = false;
};

// A file or folder path, as every operation on files and folders reads it:
// leading blanks go too. One rule for all of them, so that no operation finds
// a folder that the next one would look for somewhere else.
class OsPath : public OsText {
public:
    explicit OsPath(TextView text) : OsText(text) { drop_leading_blanks(); }
};

}  // namespace toolkit
