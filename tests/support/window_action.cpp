// Minimises or restores a window of another process, as a task bar does, for
// the end-to-end tests. Usage: window_action HWND minimise|restore
// The change reaches the window's thread as a sent message, which arrives even
// while that thread drops every posted message (clicks, keys, the close box).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_action HWND minimise|restore\n");
        return 2;
    }
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(argv[1], nullptr, 10)));
    if (!IsWindow(window)) return 1;
    int show = 0;
    if (std::strcmp(argv[2], "minimise") == 0) show = SW_MINIMIZE;
    else if (std::strcmp(argv[2], "restore") == 0) show = SW_RESTORE;
    else return 2;
    ShowWindow(window, show);
    return 0;
}
