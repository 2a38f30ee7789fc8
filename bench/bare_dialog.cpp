// The installer's road up to the drive dialog at its least: the window of
// bare_window, then dialog 101 from the same template (the installer's own
// resources are linked in), shown modally by DialogBoxParam, and the end.
#include <windows.h>

#include "bare_parts.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    HWND window = bare::open_window(instance);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    bare::DriveAnswer answer{nullptr, {}};
    bare::ask_drive(instance, window, answer);
    DestroyWindow(window);
    return 0;
}
