// The benchmark's stopwatch, run under Wine beside the program it measures:
//   window_clock [--enter-in TITLE] [--to-end] [--cpu-when FILE]... PROGRAM TIMEOUT_MS TITLE...
// starts PROGRAM, and for each TITLE in turn waits until a visible top-level
// window of that title exists, printing "shown <ms since start> <title>".
// After the last one it prints "peak_working_set <bytes>" of the program,
// ends the program and exits 0. When the program ends first it prints
// "ended_before <title>", on a timeout "timeout <title>", and exits 1.
//
// --enter-in TITLE  presses Enter in the window of that title once it is shown,
//                   as a user answering a dialog at once would; again, printing
//                   "enter_again", should the window still be up a second later.
// --to-end          does not end the program after the last title but waits for
//                   its end: "ended <ms since start> <exit code>" ("timeout end",
//                   exit 1, when it does not end in time).
// --cpu-when FILE   while waiting for the end, once FILE exists (each FILE in the
//                   order given), prints "cpu <ms since start> <ms of CPU>": the
//                   program's user + kernel time so far.
// It polls rather than hooks, so the program runs exactly as it does for a user.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int max_files = 8;

struct Options {
    const char* enter_in = nullptr;
    bool to_end = false;
    const char* cpu_files[max_files] = {};
    int cpu_file_count = 0;
    const char* program = nullptr;
    double timeout_ms = 0;
    char** titles = nullptr;
    int title_count = 0;
};

bool parse(int argc, char** argv, Options& options)
{
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (!std::strcmp(argv[i], "--to-end")) {
            options.to_end = true;
        } else if (!std::strcmp(argv[i], "--enter-in") && i + 1 < argc) {
            options.enter_in = argv[++i];
        } else if (!std::strcmp(argv[i], "--cpu-when") && i + 1 < argc &&
                   options.cpu_file_count < max_files) {
            options.cpu_files[options.cpu_file_count++] = argv[++i];
        } else {
            return false;
        }
    }
    if (argc - i < 3) return false;
    options.program = argv[i];
    options.timeout_ms = std::atof(argv[i + 1]);
    options.titles = argv + i + 2;
    options.title_count = argc - i - 2;
    return true;
}

double elapsed_ms(LARGE_INTEGER start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// The owner is part of the match: another process's window of the same
// title, found first, would otherwise hide the program's own for good.
struct Search {
    const char* title;
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK look_at(HWND window, LPARAM search_address)
{
    auto* search = reinterpret_cast<Search*>(search_address);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char text[256];
    if (owner == search->process_id && IsWindowVisible(window) &&
        GetWindowTextA(window, text, sizeof text) > 0 && lstrcmpA(text, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND visible_window(const char* title, DWORD process_id)
{
    Search search{title, process_id, nullptr};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posted to the control that has the focus, as the key would arrive: the
// dialog's own message loop turns it into its default button.
void press_enter(HWND window)
{
    GUITHREADINFO thread_info{};
    thread_info.cbSize = sizeof thread_info;
    HWND target = window;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread_info) &&
        thread_info.hwndFocus) {
        target = thread_info.hwndFocus;
    }
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

double filetime_ms(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 10000.0;
}

// The sum over the program's threads: Wine's GetProcessTimes answers with
// the caller's own times for another process, but its thread times are right.
double cpu_ms(DWORD process_id)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    double total = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process_id) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        FILETIME created, ended, kernel, user;
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user)) {
            total += filetime_ms(kernel) + filetime_ms(user);
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return total;
}

constexpr double enter_again_ms = 1000;

struct Answered {
    HWND window = nullptr;
    double pressed_ms = 0;
};

// 0: every title shown; 1: ended before one, or a timeout.
int wait_for_titles(const Options& options, const PROCESS_INFORMATION& process, LARGE_INTEGER start,
                    Answered& answered)
{
    for (int i = 0; i < options.title_count; ++i) {
        const char* title = options.titles[i];
        HWND window;
        while (!(window = visible_window(title, process.dwProcessId))) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                std::printf("ended_before %s\n", title);
                return 1;
            }
            if (elapsed_ms(start) > options.timeout_ms) {
                std::printf("timeout %s\n", title);
                return 1;
            }
            Sleep(1);
        }
        std::printf("shown %.1f %s\n", elapsed_ms(start), title);
        if (options.enter_in && !std::strcmp(options.enter_in, title)) {
            press_enter(window);
            answered = {window, elapsed_ms(start)};
        }
    }
    return 0;
}

int wait_for_end(const Options& options, const PROCESS_INFORMATION& process, LARGE_INTEGER start,
                 Answered& answered)
{
    int next_file = 0;
    while (WaitForSingleObject(process.hProcess, 1) != WAIT_OBJECT_0) {
        if (answered.window && elapsed_ms(start) - answered.pressed_ms > enter_again_ms) {
            if (!IsWindowVisible(answered.window)) {
                answered.window = nullptr;
            } else {
                std::printf("enter_again\n");
                press_enter(answered.window);
                answered.pressed_ms = elapsed_ms(start);
            }
        }
        if (next_file < options.cpu_file_count &&
            GetFileAttributesA(options.cpu_files[next_file]) != INVALID_FILE_ATTRIBUTES) {
            const double cpu = cpu_ms(process.dwProcessId);
            std::printf("cpu %.1f %.1f\n", elapsed_ms(start), cpu);
            ++next_file;
        }
        if (elapsed_ms(start) > options.timeout_ms) {
            std::printf("timeout end\n");
            return 1;
        }
    }
    const double ended = elapsed_ms(start);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    std::printf("ended %.1f %lu\n", ended, exit_code);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: window_clock [--enter-in TITLE] [--to-end] [--cpu-when FILE]..."
                             " PROGRAM TIMEOUT_MS TITLE...\n");
        return 2;
    }
    char command_line[MAX_PATH + 2];
    std::snprintf(command_line, sizeof command_line, "\"%s\"", options.program);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot_start %lu\n", GetLastError());
        return 1;
    }
    Answered answered;
    int result = wait_for_titles(options, process, start, answered);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        std::printf("peak_working_set %llu\n",
                    static_cast<unsigned long long>(memory.PeakWorkingSetSize));
    }
    if (result == 0 && options.to_end) result = wait_for_end(options, process, start, answered);
    std::fflush(stdout);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
