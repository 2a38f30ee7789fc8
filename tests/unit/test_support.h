// What the tests with windows in them share: waiting for a condition while
// the calling thread's messages flow, and reading what a window holds.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace test_support {

inline void pump_messages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

inline constexpr std::chrono::milliseconds wait_bound{10000};

// Polls every 20 ms, dispatching this thread's messages, until the condition
// holds or the bound has passed; false then.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds bound = wait_bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        pump_messages();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

inline std::string text_of(HWND window)
{
    char text[1100] = {};
    // WM_GETTEXT, not GetWindowText: the window may belong to another thread.
    SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    return text;
}

inline std::string class_of(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

}  // namespace test_support
