// The test payload, run where the installer runs "sulrec.exe". It leaves
// records of what it saw in its current folder, so tests can tell that it
// ran, where, and when it ended:
//   payload-started.txt  written first;
//   drumfelt\payload-was-here.txt  when the folder "drumfelt" is there;
//   payload-report.txt   written last: its current folder and the names
//                        it found there, one a line.
// PAYLOAD_WAIT_FOR=PATH makes it wait before the report until the file PATH
// exists: a test releases it when it has seen what it looks for.
// PAYLOAD_SLEEP_SECONDS=N makes it wait N seconds before the report (the
// benchmark's steady load).
// With E2E_STARTED_LOG set, its start is noted there too, and with
// E2E_STARTED_ENVIRONMENT set, its whole environment (started_log.h).
// PAYLOAD_OUTLIVE=N makes it start a detached copy of itself that sleeps N
// seconds and writes the records, and end at once: a payload that outlives
// the command interpreter and keeps its program file in use.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "started_log.h"

namespace {

void write_file(const char* name, const char* text)
{
    if (FILE* file = std::fopen(name, "wb")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

int seconds_from(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? std::atoi(value) : 0;
}

bool start_detached_copy(int seconds)
{
    char program[MAX_PATH];
    if (GetModuleFileNameA(nullptr, program, sizeof program) == 0) return false;
    char value[16];
    std::snprintf(value, sizeof value, "%d", seconds);
    SetEnvironmentVariableA("PAYLOAD_OUTLIVE", nullptr);
    SetEnvironmentVariableA("PAYLOAD_SLEEP_SECONDS", value);
    char command_line[MAX_PATH + 2];
    std::snprintf(command_line, sizeof command_line, "\"%s\"", program);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

void wait_for_release(const char* release)
{
    while (GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES) Sleep(20);
}

void write_report()
{
    static char report[16384];
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    int used = std::snprintf(report, sizeof report, "current folder: %s\n", folder);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("*", &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!std::strcmp(entry.cFileName, ".") || !std::strcmp(entry.cFileName, "..")) continue;
            if (used < static_cast<int>(sizeof report))
                used += std::snprintf(report + used, sizeof report - used, "%s\n", entry.cFileName);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    // Whole or not at all: a test that sees the report may read it at once.
    write_file("payload-report.part", report);
    MoveFileExA("payload-report.part", "payload-report.txt", MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main()
{
    log_start("payload");
    if (int outlive = seconds_from("PAYLOAD_OUTLIVE"); outlive > 0) {
        return start_detached_copy(outlive) ? 0 : 1;
    }
    write_file("payload-started.txt", "started\n");
    write_file("drumfelt\\payload-was-here.txt", "sulrec\n");
    if (const char* release = std::getenv("PAYLOAD_WAIT_FOR"); release && *release) {
        wait_for_release(release);
    }
    if (int seconds = seconds_from("PAYLOAD_SLEEP_SECONDS"); seconds > 0) {
        Sleep(static_cast<DWORD>(seconds) * 1000);
    }
    write_report();
    return 0;
}
