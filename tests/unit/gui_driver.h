// What a user does to a modal window, done from a second thread while the
// test's own thread waits inside the toolkit call that shows the window:
// real key presses and clicks through SendInput, polling, never sleeping
// for a fixed time.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_support.h"
#include "top_windows.h"

namespace gui {

// The visible dialog-class window of this process other than `except`.
inline HWND shown_dialog(HWND except = nullptr)
{
    return window_search::find_top_window([except](HWND window) {
        return window_search::process_of(window) == GetCurrentProcessId() && window != except &&
               IsWindowVisible(window) && test_support::class_of(window) == "#32770";
    });
}

// The window with the keyboard focus in a thread, and the dialog field it is
// part of (a combo box's edit is part of the combo box).
inline HWND focus_of(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

inline int focused_field(DWORD thread, HWND dialog)
{
    HWND window = focus_of(thread);
    while (window && GetParent(window) != dialog) window = GetParent(window);
    return window ? GetDlgCtrlID(window) : 0;
}

inline bool is_extended(WORD key)
{
    switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
    case VK_DELETE: case VK_INSERT: case VK_PRIOR: case VK_NEXT: return true;
    default: return false;
    }
}

inline void send_key(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (is_extended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &input, sizeof(input));
}

// Presses a key while holding the modifiers (VK_MENU for Alt, VK_SHIFT).
inline void press(WORD key, const std::vector<WORD>& modifiers = {})
{
    for (WORD modifier : modifiers) send_key(modifier, false);
    send_key(key, false);
    send_key(key, true);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) send_key(*m, true);
}

// Types characters as they stand, letter case and all.
inline void type(std::string_view text)
{
    for (char c : text) {
        INPUT input[2]{};
        for (INPUT& i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = static_cast<unsigned char>(c);
            i.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

// A left click at a point of the screen.
inline void click_at(POINT point)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3]{};
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        i.mi.dx = (point.x * 65535 + width / 2) / (width - 1);
        i.mi.dy = (point.y * 65535 + height / 2) / (height - 1);
        i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

inline POINT centre_of(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A hidden window of the calling thread that counts what is posted to it.
// A thread takes its posted messages in the order they came, so once a mark
// posted after some message is counted, that message has been taken.
class PostedMarks {
public:
    PostedMarks()
    {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = proc;
        window_class.lpszClassName = "TestPostedMarks";
        RegisterClassA(&window_class);  // fails harmlessly from the second on
        window_ = CreateWindowExA(0, window_class.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count_));
    }
    PostedMarks(const PostedMarks&) = delete;
    PostedMarks& operator=(const PostedMarks&) = delete;
    ~PostedMarks() { DestroyWindow(window_); }

    void post() const { PostMessageA(window_, WM_APP, 0, 0); }
    int count() const { return count_; }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto* count = reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_APP && count) {
            ++*count;
            return 0;
        }
        return DefWindowProcA(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    std::atomic<int> count_{0};
};

// Where another program may post a WM_QUIT.
enum class QuitTo { thread, main_window, shown_window };

// The tests' rows, one for each of those places.
struct QuitRow {
    const char* name;
    QuitTo to;
};

inline constexpr QuitRow quit_rows[] = {
    {"posted to the thread", QuitTo::thread},
    {"posted to the main window", QuitTo::main_window},
    {"posted to the dialog or box itself", QuitTo::shown_window},
};

// Posts a WM_QUIT as another program would, to the thread that shows
// `shown`, then waits until that thread has taken it. The result names what
// went wrong (the window ended on it), or is empty.
inline std::string post_quit(QuitTo to, DWORD thread, HWND main_window, HWND shown,
                             const PostedMarks& marks)
{
    const int before = marks.count();
    switch (to) {
    case QuitTo::thread: PostThreadMessageA(thread, WM_QUIT, 0, 0); break;
    case QuitTo::main_window: PostMessageA(main_window, WM_QUIT, 0, 0); break;
    case QuitTo::shown_window: PostMessageA(shown, WM_QUIT, 0, 0); break;
    }
    marks.post();
    const auto gone = [&] { return !IsWindow(shown) || !IsWindowVisible(shown); };
    if (!test_support::wait_until([&] { return marks.count() > before || gone(); })) {
        return "the thread never took the quit";
    }
    return gone() ? "the window ended on the quit" : "";
}

// Takes a WM_QUIT left in the calling thread's queue, so that it ends
// nothing after; true when there was one.
inline bool quit_left()
{
    MSG message;
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Runs `user` on a second thread once a dialog-class window shows, while the
// calling thread runs `show` (which returns when the window has ended).
// The result names what went wrong, or is empty.
inline std::string drive_modal(const std::function<void()>& show,
                               const std::function<void(HWND)>& user, HWND except = nullptr)
{
    std::string failure;
    std::thread driver([&] {
        HWND window = nullptr;
        if (!test_support::wait_until([&] { return (window = shown_dialog(except)) != nullptr; })) {
            failure = "no window showed";
            return;
        }
        // Keys go to the active window: wait until it is this one.
        if (!test_support::wait_until([&] { return GetForegroundWindow() == window; })) {
            failure = "the window never became the foreground window";
        } else {
            user(window);
        }
        if (!test_support::wait_until([&] { return !IsWindow(window) || !IsWindowVisible(window); })) {
            failure += " the window did not end";
            PostMessageA(window, WM_CLOSE, 0, 0);  // let the test go on to fail
        }
    });
    show();
    driver.join();
    return failure;
}

}  // namespace gui
