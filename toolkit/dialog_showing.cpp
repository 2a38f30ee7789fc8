// Showing the current dialog. The modal copy is rebuilt from the template, so
// the loaded dialog's caption, size and fields are carried over to it as it
// opens and carried back before it closes.
#include "dialog_fields.h"
#include "dialogs.h"
#include "error_state.h"
#include "main_window.h"
#include "quit_ignored.h"
#include "screen.h"

namespace toolkit {
namespace {

// A picture static's text names its image: copying it would reload it.
bool shows_text(HWND static_text)
{
    const LONG_PTR type = style_of(static_text) & SS_TYPEMASK;
    return type != SS_ICON && type != SS_BITMAP && type != SS_ENHMETAFILE;
}

void copy_items(HWND from, HWND to, UINT reset, UINT count, UINT length, UINT text, UINT add)
{
    SendMessageA(to, reset, 0, 0);
    const Int items = message_count(from, count);
    for (Int i = 0; i < items; ++i) {
        SendMessageA(to, add, 0, reinterpret_cast<LPARAM>(item_text(from, length, text, i).c_str()));
    }
}

void copy_text(HWND from, HWND to) { SetWindowTextA(to, window_text(from).c_str()); }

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

// Both dialogs come from one template, so their fields lie in the same order.
void copy_fields(HWND from, HWND to)
{
    HWND source = GetWindow(from, GW_CHILD);
    HWND target = GetWindow(to, GW_CHILD);
    for (; source && target; source = GetWindow(source, GW_HWNDNEXT), target = GetWindow(target, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(source) == GetDlgCtrlID(target)) copy_field(source, target);
    }
}

struct ModalShow {
    HWND loaded;
    Int x;
    Int y;
    Int first_focus;
};

HWND shown = nullptr;
Int last_command = 0;

// Negative coordinates centre the dialog on the screen recorded at start-up.
void place(HWND dialog, SIZE outer, Int x, Int y)
{
    const ScreenSize& screen = recorded_screen();
    const int left = x < 0 ? (screen.width - outer.cx) / 2 : x;
    const int top = y < 0 ? (screen.height - outer.cy) / 2 : y;
    SetWindowPos(dialog, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE outer_size(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// True: the dialog manager gives the default focus.
bool focus_field(HWND dialog, Int field_id)
{
    HWND field = field_id != 0 ? GetDlgItem(dialog, field_id) : nullptr;
    if (!field) return true;
    SetFocus(field);
    return false;
}

INT_PTR on_init(HWND dialog, const ModalShow& show)
{
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&show));
    shown = dialog;
    SetWindowTextA(dialog, window_text(show.loaded).c_str());
    const LRESULT icon = SendMessageA(show.loaded, WM_GETICON, ICON_BIG, 0);
    if (icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, icon);
    copy_fields(show.loaded, dialog);
    place(dialog, outer_size(show.loaded), show.x, show.y);
    return focus_field(dialog, show.first_focus);
}

// Every ending is alike: the fields go back to the loaded dialog first.
void end_modal(HWND dialog, Int command)
{
    const auto* show = reinterpret_cast<const ModalShow*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (show) copy_fields(dialog, show->loaded);
    last_command = command;
    EndDialog(dialog, command);
}

INT_PTR CALLBACK modal_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: return on_init(dialog, *reinterpret_cast<const ModalShow*>(lparam));
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
            end_modal(dialog, LOWORD(wparam));
            return TRUE;
        }
        break;
    case WM_CLOSE: end_modal(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

}  // namespace

HWND shown_dialog_handle() { return shown; }

Int last_dialog_command() { return last_command; }

void ShowDialog(Int x, Int y, Int first_focus, Int mode)
{
    const LoadedDialog* dialog = current_dialog();
    if (!dialog) {
        record_error(error::no_dialog_loaded);
        return;
    }
    if (mode != dialog_mode::modal) return;
    const ModalShow show{dialog->window.get(), x, y, first_focus};
    const QuitIgnored until_the_user_ends_it;
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialog->id), main_window_handle(),
                    modal_dialog_proc, reinterpret_cast<LPARAM>(&show));
    shown = nullptr;
}

}  // namespace toolkit
