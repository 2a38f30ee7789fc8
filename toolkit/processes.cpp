// Running a command line as a process of its own, and waiting for its end
// while the windows still repaint.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "error_state.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr DWORD wait_step_ms = 100;

using ProgramPath = std::array<char, MAX_PATH + 1>;

// The first word of a command line: up to the first blank, or the text
// inside the quotes it starts with.
std::string_view first_word(const OsText& command)
{
    const char* start = command.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    const bool quoted = *start == '"';
    if (quoted) ++start;
    const char* end = start;
    while (*end != '\0' && (quoted ? *end != '"' : *end != ' ' && *end != '\t')) ++end;
    return {start, static_cast<std::size_t>(end - start)};
}

bool is_file(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `name` in the Windows system folder; false when the path does not fit.
bool in_system_folder(std::string_view name, ProgramPath& path)
{
    const UINT length = GetSystemDirectoryA(path.data(), MAX_PATH);
    if (length == 0 || length + 1 + name.size() > MAX_PATH) return false;
    path[length] = '\\';
    std::memcpy(path.data() + length + 1, name.data(), name.size());
    path[length + 1 + name.size()] = '\0';
    return true;
}

// The program for CreateProcessA: null where the command line names it with
// a folder, as Windows then takes it; false where it cannot be found.
// Windows looks for a program named without a folder in the program's own
// folder and in the current one before the system folder: folders that
// anyone may have put a program of that name into, a medium or a download
// folder. So a bare name is taken from the system folder only.
// 64-bit Windows has no command.com; its command interpreter cmd.exe reads
// the same "/c" command.
bool program_of(const OsText& command, ProgramPath& path, const char*& program)
{
    program = nullptr;
    const std::string_view name = first_word(command);
    if (name.find_first_of("\\/:") != std::string_view::npos) return true;
    if (!in_system_folder(name, path)) return false;
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(), static_cast<int>(name.size()),
                       "command.com", -1) == CSTR_EQUAL &&
        !is_file(path.data())) {
        in_system_folder("cmd.exe", path);
    }
    program = path.data();
    return true;
}

// Set, this variable makes Windows' command interpreter look for a program along PATH
// only, never in its current folder: a folder on PATH that anyone may write
// to would then supply the program that runs, and the one in the current
// folder would never run.
constexpr wchar_t no_current_folder_search[] = L"NoDefaultCurrentDirectoryInExePath";

// Whether an entry of an environment block ("NAME=value") sets `name`, in
// any letter case, as Windows reads names: character by character through
// the system's upper-case table. A linguistic comparison would skip
// characters it deems ignorable (a soft hyphen, a zero-width joiner) and
// take another variable for this one. A name may begin with "=", as the
// hidden "=C:" ones do.
bool sets(const wchar_t* entry, const wchar_t* name)
{
    const wchar_t* equals = std::wcschr(entry + (*entry == L'=' ? 1 : 0), L'=');
    return equals && CompareStringOrdinal(entry, static_cast<int>(equals - entry), name, -1, TRUE) == CSTR_EQUAL;
}

// The installer's own environment without `name`, as a block of wide
// strings, so every value reaches the new process exactly; null when it
// cannot be made.
OwnedHeapBlock environment_without(const wchar_t* name)
{
    const OwnedEnvironment own(GetEnvironmentStringsW());
    if (!own) return {};
    const wchar_t* end = own.get();
    while (*end) end += std::wcslen(end) + 1;
    // Two NULs end even a block that is left with no entry at all.
    const std::size_t size = static_cast<std::size_t>(end - own.get()) + 2;
    OwnedHeapBlock block(HeapAlloc(GetProcessHeap(), 0, size * sizeof(wchar_t)));
    if (!block) return {};
    auto* out = static_cast<wchar_t*>(block.get());
    for (const wchar_t* entry = own.get(); *entry; entry += std::wcslen(entry) + 1) {
        if (sets(entry, name)) continue;
        const std::size_t length = std::wcslen(entry) + 1;
        std::wmemcpy(out, entry, length);
        out += length;
    }
    out[0] = L'\0';
    out[1] = L'\0';
    return block;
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
            record_start_failure();
            return;
        }
    }
}

}  // namespace

void RunCommand(TextView command, Int flags, OptionalInt timeout_seconds)
{
    OsText trimmed(command);
    if (trimmed.empty()) return;
    ProgramPath path{};
    const char* program = nullptr;
    if (!program_of(trimmed, path, program)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        record_start_failure();
        return;
    }
    const OwnedHeapBlock environment = environment_without(no_current_folder_search);
    if (!environment) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        record_start_failure();
        return;
    }
    // CreateProcessA may write into the command line it is given.
    std::array<char, OsText::capacity + 1> command_line{};
    std::memcpy(command_line.data(), trimmed.c_str(), trimmed.size() + 1);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = (flags & run_flag::hidden) ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS | CREATE_UNICODE_ENVIRONMENT,
                        environment.get(), nullptr, &startup, &started)) {
        record_start_failure();
        return;
    }
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    if (flags & run_flag::wait) wait_for_end(process.get(), timeout_seconds);
}

}  // namespace toolkit
