// The least a Win32 GUI program does to show a window: the benchmark's
// yardstick for the installer's size, start-up time and memory.
//
// It opens a window of the installer's size and place (two thirds of the
// screen, centred) and runs until the window is closed, or, with the
// argument "--exit-when-shown", ends as soon as the window is shown and painted.
#include <windows.h>

#include <cstring>

#include "bare_parts.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    HWND window = bare::open_window(instance);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    if (std::strstr(command_line, "--exit-when-shown")) {
        DestroyWindow(window);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
