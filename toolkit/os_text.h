// A text as Windows gets it from the toolkit: it ends at its first NUL, and
// its trailing blanks are dropped. Fields are blank-padded, Windows is not.
#pragma once

#include <array>
#include <cstddef>

#include "text.h"

namespace toolkit {

class OsText {
public:
    static constexpr std::size_t capacity = 1024;

    explicit OsText(TextView text);

    const char* c_str() const { return chars_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return size_ ? chars_[size_ - 1] : '\0'; }

    // Whether the text held a NUL: Windows sees nothing of it from there on,
    // not even what the toolkit adds behind the text.
    bool cut_at_nul() const { return cut_at_nul_; }

    // Appends a suffix the toolkit adds itself ("\*.*", "\."), cut at capacity.
    void append(const char* suffix);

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
