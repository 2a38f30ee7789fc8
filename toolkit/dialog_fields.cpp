/*
 * Sorts dialog fields into kinds by window class name and style, and reads their texts into OsText
 * buffers through window messages. The dialog showing and menu code build on these to copy fields
 * between windows. Item texts are fetched in two steps: the length first, then the text only if it
 * fits.
 */
#include "dialog_fields.h"

namespace toolkit {

FieldClass class_of(HWND field)
{
    // Class names of 16 characters or more come back cut to 15, so they match none of the names
    // below and fall to other; the comparisons ignore case.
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

// The low two style bits hold the combo type (simple 1, drop-down 2, drop-down list 3), so a value
// of 3 is the only uneditable one.
bool is_editable_combo(HWND combo) { return (style_of(combo) & 3) != CBS_DROPDOWNLIST; }

Int message_count(HWND field, UINT message) { return static_cast<Int>(SendMessageA(field, message, 0, 0)); }

OsText window_text(HWND window)
{
    OsText text;
    // The capacity plus one leaves room for the terminating null; the message answers with the
    // count of characters copied, which becomes the size.
    text.set_size(SendMessageA(window, WM_GETTEXT, OsText::capacity + 1, reinterpret_cast<LPARAM>(text.buffer())));
    return text;
}

OsText item_text(HWND field, UINT length_message, UINT text_message, Int index)
{
    OsText text;
    const auto item = static_cast<WPARAM>(index);
    const LRESULT length = SendMessageA(field, length_message, item, 0);
    // The text message takes no buffer size, so only texts that fit are fetched; an error answer
    // such as LB_ERR (negative) or an empty item leaves the text empty.
    if (length > 0 && static_cast<std::size_t>(length) <= OsText::capacity) {
        text.set_size(SendMessageA(field, text_message, item, reinterpret_cast<LPARAM>(text.buffer())));
    }
    return text;
}

}  // namespace toolkit
