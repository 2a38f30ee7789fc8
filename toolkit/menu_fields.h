// The fields that take options: a combo box, or a list box of single choice.
#pragma once

#include <windows.h>

#include "dialog_fields.h"

namespace toolkit {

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
    OsText shown_text() const;

private:
    HWND window_ = nullptr;
    bool list_ = false;
    bool editable_ = false;
};

}  // namespace toolkit
