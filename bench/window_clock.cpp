// The benchmark's stopwatch, run under Wine beside the program it measures:
//   window_clock PROGRAM TIMEOUT_MS TITLE...
// starts PROGRAM, and for each TITLE in turn waits until a visible top-level
// window of that title exists, printing "shown <ms since start> <title>".
// After the last one it prints "peak_working_set <bytes>" of the program,
// ends the program and exits 0. When the program ends first it prints
// "ended_before <title>", on a timeout "timeout <title>", and exits 1.
// It polls rather than hooks, so the program runs exactly as it does for a user.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

double elapsed_ms(LARGE_INTEGER start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

struct Search {
    const char* title;
    HWND found;
};

BOOL CALLBACK look_at(HWND window, LPARAM search_address)
{
    auto* search = reinterpret_cast<Search*>(search_address);
    char text[256];
    if (IsWindowVisible(window) && GetWindowTextA(window, text, sizeof text) > 0 &&
        lstrcmpA(text, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool visible_window(const char* title, DWORD process_id)
{
    Search search{title, nullptr};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    DWORD owner = 0;
    GetWindowThreadProcessId(search.found, &owner);
    return owner == process_id;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_clock PROGRAM TIMEOUT_MS TITLE...\n");
        return 2;
    }
    const double timeout_ms = std::atof(argv[2]);
    char command_line[MAX_PATH + 2];
    std::snprintf(command_line, sizeof command_line, "\"%s\"", argv[1]);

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
    int result = 0;
    for (int i = 3; i < argc && result == 0; ++i) {
        while (!visible_window(argv[i], process.dwProcessId)) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                std::printf("ended_before %s\n", argv[i]);
                result = 1;
                break;
            }
            if (elapsed_ms(start) > timeout_ms) {
                std::printf("timeout %s\n", argv[i]);
                result = 1;
                break;
            }
            Sleep(1);
        }
        if (result == 0) std::printf("shown %.1f %s\n", elapsed_ms(start), argv[i]);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        std::printf("peak_working_set %llu\n",
                    static_cast<unsigned long long>(memory.PeakWorkingSetSize));
    }
    std::fflush(stdout);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}
