// What the benchmark's bare programs share: the installer's main window and
// drive dialog at their least, straight on Win32, so that each bare program
// differs from the installer only by what the toolkit adds.
#pragma once

#include <windows.h>

namespace bare {

inline const char window_title[] = "Bare Win32 window";
inline constexpr int drive_dialog_id = 101;
inline constexpr int drive_field_id = 1015;

inline LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// A window of the installer's size and place: two thirds of the screen, centred.
inline HWND open_window(HINSTANCE instance)
{
    static const char class_name[] = "BareWindow";
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = class_name;
    if (!RegisterClassA(&window_class)) return nullptr;

    RECT frame{0, 0, GetSystemMetrics(SM_CXSCREEN) * 2 / 3, GetSystemMetrics(SM_CYSCREEN) * 2 / 3};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    AdjustWindowRect(&frame, style, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    return CreateWindowExA(0, class_name, window_title, style,
                           (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                           nullptr, nullptr, instance, nullptr);
}

// offered: a drive name to put into the drive field as its one option,
// selected, or null to leave the field as the template makes it (empty).
// drive: the field's text when the dialog ends, NUL-terminated, at most two
// characters: what the installer takes as the chosen drive.
struct DriveAnswer {
    const char* offered;
    char drive[3];
};

inline INT_PTR CALLBACK drive_dialog_procedure(HWND dialog, UINT message, WPARAM wparam,
                                               LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        const auto* answer = reinterpret_cast<const DriveAnswer*>(lparam);
        if (answer->offered) {
            SendDlgItemMessageA(dialog, drive_field_id, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(answer->offered));
            SendDlgItemMessageA(dialog, drive_field_id, CB_SETCURSEL, 0, 0);
        }
        return TRUE;
    }
    const bool ends = (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) ||
                      message == WM_CLOSE;
    if (!ends) return FALSE;
    if (auto* answer = reinterpret_cast<DriveAnswer*>(GetWindowLongPtrA(dialog, DWLP_USER))) {
        GetDlgItemTextA(dialog, drive_field_id, answer->drive, sizeof answer->drive);
    }
    EndDialog(dialog, IDOK);
    return TRUE;
}

// Dialog 101 from the program's own resources, modal, as the template has it.
inline void ask_drive(HINSTANCE instance, HWND owner, DriveAnswer& answer)
{
    DialogBoxParamA(instance, MAKEINTRESOURCEA(drive_dialog_id), owner, drive_dialog_procedure,
                    reinterpret_cast<LPARAM>(&answer));
}

}  // namespace bare
