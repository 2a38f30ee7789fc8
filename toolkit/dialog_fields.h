// What the toolkit tells apart in any dialog field: its kind, as its window
// class and style say, and its texts, cut at the toolkit's text capacity.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "integer.h"
#include "text.h"

namespace toolkit {

enum class FieldClass { other, combo, list, edit, static_text, button };

FieldClass class_of(HWND field);

LONG_PTR style_of(HWND window);

// A list box that takes several choices at once.
bool allows_several(HWND list);

// A combo box with an edit part that takes typing: any but a drop-down list.
bool is_editable_combo(HWND combo);

// What a field answers to a message without arguments: a count or an index.
Int message_count(HWND field, UINT message);

// A window's text, or an option's, cut at the toolkit's text capacity.
class FieldText {
public:
    static constexpr std::size_t capacity = 1024;

    static FieldText of_window(HWND window);

    // Option `index` (from 0) of a list or combo, asked for with its pair of
    // length and text messages; empty when it is longer than the capacity.
    static FieldText of_item(HWND field, UINT length_message, UINT text_message, Int index);

    const char* c_str() const { return chars_.data(); }
    char* buffer() { return chars_.data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void set_size(LRESULT size);
    TextView view() const { return {chars_.data(), size_}; }

private:
    std::array<char, capacity + 1> chars_{};
    std::size_t size_ = 0;
};

}  // namespace toolkit
