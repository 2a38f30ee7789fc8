// What the window tests share: waiting on the real windows while their
// messages flow, reading back what the screen shows, and running this test
// program again as a child for what must happen in a fresh process.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "status_bar.h"
#include "test_support.h"

namespace window_test {

using test_support::pump_messages;
using test_support::wait_until;

// A rectangle of the screen as the user sees it, read in one go.
class ScreenShot {
public:
    ScreenShot(HWND window, RECT client_part)
        : left_(client_part.left), top_(client_part.top),
          width_(client_part.right - client_part.left),
          height_(client_part.bottom - client_part.top),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_))
    {
        POINT origin{left_, top_};
        ClientToScreen(window, &origin);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* quads = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            const std::uint32_t q = quads[i];  // 0x00RRGGBB
            pixels_[i] = RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }

    // A pixel by client coordinates.
    COLORREF at(int x, int y) const
    {
        return pixels_[static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x - left_)];
    }
    int left() const { return left_; }
    int top() const { return top_; }
    int right() const { return left_ + width_; }
    int bottom() const { return top_ + height_; }

private:
    int left_, top_, width_, height_;
    std::vector<COLORREF> pixels_;
};

inline std::string colour_name(COLORREF colour)
{
    return "(" + std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) +
           "," + std::to_string(GetBValue(colour)) + ")";
}

inline HWND status_bar_of(HWND window)
{
    return FindWindowExA(window, nullptr, toolkit::status_bar_class, nullptr);
}

inline int height_of(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.bottom - rect.top;
}

// This test program started again with the given arguments: its output is
// read through a pipe, and closing its input tells it to end.
class Child {
public:
    explicit Child(const std::string& arguments)
    {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE child_out = nullptr, child_in = nullptr;
        CreatePipe(&from_child_, &child_out, &inherit, 0);
        CreatePipe(&child_in, &to_child_, &inherit, 0);
        SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        std::string command = "\"" + std::string(program) + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child_in;
        startup.hStdOutput = child_out;
        startup.hStdError = child_out;
        started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process_);
        CloseHandle(child_out);
        CloseHandle(child_in);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (started_) {
            end_input();
            if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
                TerminateProcess(process_.hProcess, 99);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (to_child_) CloseHandle(to_child_);
        CloseHandle(from_child_);
    }

    bool started() const { return started_; }
    DWORD id() const { return process_.dwProcessId; }

    // The output up to and including a line that equals `marker`, or all of
    // it so far if the marker has not come within the bound.
    std::string read_until(const std::string& marker,
                           std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        wait_until([&] {
            read_available();
            return output_.find(marker + "\n") != std::string::npos || exited();
        }, bound);
        read_available();
        return output_;
    }

    void end_input()
    {
        if (to_child_) CloseHandle(to_child_);
        to_child_ = nullptr;
    }

    bool exited() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

    // The exit code once the child has ended, or STILL_ACTIVE.
    DWORD wait_for_exit(std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        wait_until([&] { read_available(); return exited(); }, bound);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    const std::string& output() const { return output_; }

private:
    void read_available()
    {
        DWORD waiting = 0;
        while (PeekNamedPipe(from_child_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(from_child_, buffer, sizeof(buffer), &got, nullptr) || got == 0) return;
            for (DWORD i = 0; i < got; ++i) {
                if (buffer[i] != '\r') output_ += buffer[i];  // the child's stdout is text mode
            }
        }
    }

    HANDLE from_child_ = nullptr;
    HANDLE to_child_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    std::string output_;
};

// In a child: blocks until the parent closes our input.
inline void wait_for_parent()
{
    char c;
    DWORD got;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {}
}

}  // namespace window_test
