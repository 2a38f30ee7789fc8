// The top-level windows on the screen, for tests that look for a window of
// their own or of a child process.
#pragma once

#include <windows.h>

#include <vector>

namespace window_search {

inline std::vector<HWND> top_level_windows()
{
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM into) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

inline DWORD process_of(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The first top-level window that matches, or null.
template <typename Match>
HWND find_top_window(Match match)
{
    for (HWND window : top_level_windows()) {
        if (match(window)) return window;
    }
    return nullptr;
}

}  // namespace window_search
