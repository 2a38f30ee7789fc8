#include "dialog_fields.h"

namespace toolkit {
namespace {

enum class FieldClass { other, combo, list, edit, static_text, button };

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

// A picture static's text names its image: copying it would reload it.
bool shows_text(HWND static_text)
{
    const LONG_PTR type = style_of(static_text) & SS_TYPEMASK;
    return type != SS_ICON && type != SS_BITMAP && type != SS_ENHMETAFILE;
}

Int message_count(HWND field, UINT message) { return static_cast<Int>(SendMessageA(field, message, 0, 0)); }

FieldText item_text(HWND field, UINT length_message, UINT text_message, Int index)
{
    FieldText text;
    const auto item = static_cast<WPARAM>(index);
    const LRESULT length = SendMessageA(field, length_message, item, 0);
    if (length > 0 && static_cast<std::size_t>(length) <= FieldText::capacity) {
        text.set_size(SendMessageA(field, text_message, item, reinterpret_cast<LPARAM>(text.buffer())));
    }
    return text;
}

void copy_items(HWND from, HWND to, UINT reset, UINT count, UINT length, UINT text, UINT add)
{
    SendMessageA(to, reset, 0, 0);
    const Int items = message_count(from, count);
    for (Int i = 0; i < items; ++i) {
        SendMessageA(to, add, 0, reinterpret_cast<LPARAM>(item_text(from, length, text, i).c_str()));
    }
}

void copy_text(HWND from, HWND to) { SetWindowTextA(to, FieldText::of_window(from).c_str()); }

void copy_combo(HWND from, HWND to)
{
    copy_items(from, to, CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ADDSTRING);
    SendMessageA(to, CB_SETCURSEL, static_cast<WPARAM>(message_count(from, CB_GETCURSEL)), 0);
    // Typing may leave an edit text that is no option, or none selected.
    if (is_editable_combo(from)) copy_text(from, to);
}

void copy_list(HWND from, HWND to)
{
    copy_items(from, to, LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ADDSTRING);
    if (allows_several(from)) {
        const Int items = message_count(from, LB_GETCOUNT);
        for (Int i = 0; i < items; ++i) {
            const LRESULT selected = SendMessageA(from, LB_GETSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(to, LB_SETSEL, selected > 0, static_cast<LPARAM>(i));
        }
    } else {
        SendMessageA(to, LB_SETCURSEL, static_cast<WPARAM>(message_count(from, LB_GETCURSEL)), 0);
    }
}

void copy_field(HWND from, HWND to)
{
    const FieldClass kind = class_of(from);
    if (kind != class_of(to)) return;
    switch (kind) {
    case FieldClass::combo: copy_combo(from, to); break;
    case FieldClass::list: copy_list(from, to); break;
    case FieldClass::edit: copy_text(from, to); break;
    case FieldClass::static_text:
        if (shows_text(from)) copy_text(from, to);
        break;
    case FieldClass::button:
        SendMessageA(to, BM_SETCHECK, static_cast<WPARAM>(SendMessageA(from, BM_GETCHECK, 0, 0)), 0);
        break;
    case FieldClass::other: break;
    }
}

}  // namespace

FieldText FieldText::of_window(HWND window)
{
    FieldText text;
    text.set_size(SendMessageA(window, WM_GETTEXT, capacity + 1, reinterpret_cast<LPARAM>(text.buffer())));
    return text;
}

void FieldText::set_size(LRESULT size)
{
    size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
    if (size_ > capacity) size_ = capacity;
    chars_[size_] = '\0';
}

bool MenuField::find(HWND dialog, Int field_id)
{
    HWND field = GetDlgItem(dialog, field_id);
    if (!field) return false;
    const FieldClass kind = class_of(field);
    if (kind == FieldClass::list && allows_several(field)) return false;
    if (kind != FieldClass::list && kind != FieldClass::combo) return false;
    window_ = field;
    list_ = kind == FieldClass::list;
    editable_ = !list_ && is_editable_combo(field);
    return true;
}

void MenuField::empty() const
{
    SendMessageA(window_, list_ ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    if (!list_) SetWindowTextA(window_, "");
}

void MenuField::add(const char* option) const
{
    SendMessageA(window_, list_ ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option));
}

Int MenuField::count() const { return message_count(window_, list_ ? LB_GETCOUNT : CB_GETCOUNT); }

bool MenuField::select(Int option) const
{
    if (option < 0 || option > count()) return false;
    SendMessageA(window_, list_ ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(option - 1), 0);
    return true;
}

Int MenuField::selection() const
{
    const Int selected = message_count(window_, list_ ? LB_GETCURSEL : CB_GETCURSEL);
    return selected < 0 ? -1 : selected;
}

FieldText MenuField::shown_text() const
{
    if (!list_) return FieldText::of_window(window_);
    const Int selected = selection();
    return selected < 0 ? FieldText{} : item_text(window_, LB_GETTEXTLEN, LB_GETTEXT, selected);
}

// Both dialogs come from one template, so their fields lie in the same order.
void copy_fields(HWND from, HWND to)
{
    HWND source = GetWindow(from, GW_CHILD);
    HWND target = GetWindow(to, GW_CHILD);
    for (; source && target; source = GetWindow(source, GW_HWNDNEXT), target = GetWindow(target, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(source) == GetDlgCtrlID(target)) copy_field(source, target);
    }
}

}  // namespace toolkit
