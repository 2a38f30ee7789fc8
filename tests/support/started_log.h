// One line for every test program that starts, in the file that
// E2E_STARTED_LOG names: which test program it is, its own path, its current
// folder, the value of NoDefaultCurrentDirectoryInExePath in its environment
// ("-" when it has none; Windows' command interpreter then looks for a
// program along PATH only) and its command line, separated by "|". Tests
// read it to tell what ran, where, and with what.
// With E2E_STARTED_ENVIRONMENT set, each also appends its whole environment
// block to the file it names, as GetEnvironmentStringsW gives it (raw UTF-16,
// each entry ends in a NUL, the block in one more): the narrow environment
// would lose names and values outside the ANSI code page.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

inline void log_environment()
{
    wchar_t log[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"E2E_STARTED_ENVIRONMENT", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return;
    const wchar_t* end = block;
    while (*end) end += std::wcslen(end) + 1;
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        // One write of the whole block, appended: starts that overlap stay whole.
        DWORD written = 0;
        WriteFile(file, block, static_cast<DWORD>((end + 1 - block) * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
    }
    FreeEnvironmentStringsW(block);
}

inline void log_start(const char* kind)
{
    log_environment();
    const char* log = std::getenv("E2E_STARTED_LOG");
    if (!log || !*log) return;
    char program[MAX_PATH] = "";
    char folder[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    GetCurrentDirectoryA(sizeof folder, folder);
    const char* no_current_folder = std::getenv("NoDefaultCurrentDirectoryInExePath");
    // One write of the whole line, appended: starts that overlap stay whole.
    char line[4 * MAX_PATH + 32];
    const int length = std::snprintf(line, sizeof line, "%s|%s|%s|%.*s|%s\n", kind, program, folder,
                                     MAX_PATH, no_current_folder ? no_current_folder : "-",
                                     GetCommandLineA());
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (length > 0) {
        const DWORD size = length < static_cast<int>(sizeof line) ? length : sizeof line - 1;
        WriteFile(file, line, size, &written, nullptr);
    }
    CloseHandle(file);
}
