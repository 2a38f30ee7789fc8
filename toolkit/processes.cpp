// Running a command line as a process of its own, and waiting for its end
// while the windows still repaint.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "error_state.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr DWORD wait_step_ms = 100;

// Only codes below 32 reach the error state; higher ones pass unrecorded.
void record_process_failure()
{
    DWORD code = GetLastError();
    if (code < 32) record_error(error::os_command, code);
}

// Paints every window that asks for it and drops every other message, so a
// click or a key during the run does nothing, then or later.
void paint_pending_windows()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_PAINT) DispatchMessageA(&message);
    }
}

void wait_for_end(HANDLE process, OptionalInt timeout_seconds)
{
    const Int seconds = timeout_seconds ? std::clamp<Int>(*timeout_seconds, 0, MAXDWORD / 1000) : 0;
    const DWORD limit_ms = 1000 * static_cast<DWORD>(seconds);
    const DWORD started = GetTickCount();
    for (;;) {
        paint_pending_windows();
        DWORD step = wait_step_ms;
        if (timeout_seconds) {
            // Unsigned differences stay right when the tick count wraps.
            DWORD elapsed = GetTickCount() - started;
            if (elapsed >= limit_ms) return;
            if (limit_ms - elapsed < step) step = limit_ms - elapsed;
        }
        // Wakes early for a message, so painting never waits the full step.
        DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, step, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) return;
        if (woken == WAIT_FAILED) {
            record_process_failure();
            return;
        }
    }
}

}  // namespace

void RunCommand(TextView command, Int flags, OptionalInt timeout_seconds)
{
    OsText trimmed(command);
    if (trimmed.empty()) return;
    // CreateProcessA may write into the command line it is given.
    std::array<char, OsText::capacity + 1> command_line{};
    std::memcpy(command_line.data(), trimmed.c_str(), trimmed.size() + 1);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = (flags & run_flag::hidden) ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &started)) {
        record_process_failure();
        return;
    }
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    if (flags & run_flag::wait) wait_for_end(process.get(), timeout_seconds);
}

}  // namespace toolkit
