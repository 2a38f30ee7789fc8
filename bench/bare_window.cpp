// The least a Win32 GUI program does to show a window: the benchmark's
// yardstick for the installer's size, start-up time and memory.
//
// It opens a window of the installer's size and place (two thirds of the
// screen, centred) and runs until the window is closed, or, with the
// argument "--exit-when-shown", ends as soon as the window is shown and painted.
#include <windows.h>

#include <cstring>

namespace {

const char class_name[] = "BareWindow";
const char title[] = "Bare Win32 window";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND open_window(HINSTANCE instance)
{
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
    return CreateWindowExA(0, class_name, title, style,
                           (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                           nullptr, nullptr, instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    HWND window = open_window(instance);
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
