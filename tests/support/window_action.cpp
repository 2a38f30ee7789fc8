// Does to a window of another process what another program may do to it, for
// the end-to-end tests. Usage: window_action HWND ACTION, ACTION one of
//   minimise, restore   as a task bar does;
//   close               sends WM_CLOSE and waits until the window has taken it,
//                       as programs that close other programs' windows do;
//   post-close          posts WM_CLOSE and returns at once;
//   post-quit           posts WM_QUIT to the window and returns at once;
//   post-thread-quit    posts WM_QUIT to the window's thread and returns at once.
// A sent message reaches the window's thread even while that thread drops
// every posted message (clicks, keys, the close box).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_action HWND "
                             "minimise|restore|close|post-close|post-quit|post-thread-quit\n");
        return 2;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[1], nullptr, 10)));
    if (!IsWindow(window)) return 1;
    const char* action = argv[2];
    if (std::strcmp(action, "close") == 0) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &result) ? 0 : 1;
    }
    if (std::strcmp(action, "post-close") == 0) return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (std::strcmp(action, "post-quit") == 0) return PostMessageA(window, WM_QUIT, 0, 0) ? 0 : 1;
    if (std::strcmp(action, "post-thread-quit") == 0) {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        return thread != 0 && PostThreadMessageA(thread, WM_QUIT, 0, 0) ? 0 : 1;
    }
    int show = 0;
    if (std::strcmp(action, "minimise") == 0) show = SW_MINIMIZE;
    else if (std::strcmp(action, "restore") == 0) show = SW_RESTORE;
    else return 2;
    ShowWindow(window, show);
    return 0;
}
