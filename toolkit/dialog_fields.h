// The fields of a dialog as the toolkit handles them: list and combo fields
// with their options, and the copying of every field's contents from one
// dialog to another built from the same template.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "text.h"
#include "toolkit.h"

namespace toolkit {

// A window's text, or an option's, cut at the toolkit's text capacity.
class FieldText {
public:
    static constexpr std::size_t capacity = 1024;

    static FieldText of_window(HWND window);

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

// A field that takes options: a combo box, or a list box of single choice.
class MenuField {
public:
    // False when the dialog has no such field, or it takes no options.
    bool find(HWND dialog, Int field_id);

    void empty() const;
    void add(const char* option) const;
    Int count() const;
    // From 1; 0 chooses none. False when the option is not in the list.
    bool select(Int option) const;
    // From 0; -1 when none is selected.
    Int selection() const;
    bool editable() const { return editable_; }
    // A free text in an editable combo's edit part.
    void show_text(const char* text) const { SetWindowTextA(window_, text); }
    // For an editable combo its edit text, otherwise the selected option's.
    FieldText shown_text() const;

private:
    HWND window_ = nullptr;
    bool list_ = false;
    bool editable_ = false;
};

// Copies what each field holds (options and choice, texts, check states)
// to the field in the same place of `to`.
void copy_fields(HWND from, HWND to);

}  // namespace toolkit
