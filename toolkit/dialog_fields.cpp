#include "dialog_fields.h"

namespace toolkit {

FieldClass class_of(HWND field)
{
    char name[16] = {};
    GetClassNameA(field, name, sizeof(name));
    if (lstrcmpiA(name, "ComboBox") == 0) return FieldClass::combo;
    if (lstrcmpiA(name, "ListBox") == 0) return FieldClass::list;
    if (lstrcmpiA(name, "Edit") == 0) return FieldClass::edit;
    if (lstrcmpiA(name, "Static") == 0) return FieldClass::static_text;
    if (lstrcmpiA(name, "Button") == 0) return FieldClass::button;
    return FieldClass::other;
}

LONG_PTR style_of(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }

bool allows_several(HWND list) { return (style_of(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

bool is_editable_combo(HWND combo) { return (style_of(combo) & 3) != CBS_DROPDOWNLIST; }

Int message_count(HWND field, UINT message) { return static_cast<Int>(SendMessageA(field, message, 0, 0)); }

FieldText FieldText::of_window(HWND window)
{
    FieldText text;
    text.set_size(SendMessageA(window, WM_GETTEXT, capacity + 1, reinterpret_cast<LPARAM>(text.buffer())));
    return text;
}

FieldText FieldText::of_item(HWND field, UINT length_message, UINT text_message, Int index)
{
    FieldText text;
    const auto item = static_cast<WPARAM>(index);
    const LRESULT length = SendMessageA(field, length_message, item, 0);
    if (length > 0 && static_cast<std::size_t>(length) <= capacity) {
        text.set_size(SendMessageA(field, text_message, item, reinterpret_cast<LPARAM>(text.buffer())));
    }
    return text;
}

void FieldText::set_size(LRESULT size)
{
    size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
    if (size_ > capacity) size_ = capacity;
    chars_[size_] = '\0';
}

}  // namespace toolkit
