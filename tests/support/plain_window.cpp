// The control of the planted-library test: a program of ours that, unlike the
// installer, leaves Windows' DLL search as it is. Wine's user32 loads
// uxtheme.dll when a program makes a window, so it makes one, handles what
// that brought, and ends: started from the folder with the planted library,
// it shows that the library there is found.
#include <windows.h>

int main()
{
    HWND window = CreateWindowExA(0, "STATIC", "plain window", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return 1;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    DestroyWindow(window);
    return 0;
}
