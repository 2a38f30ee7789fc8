// A program put where the installer must not look, under the name of one it
// starts: command.com beside the installer or in the tutorial folder,
// sulrec.exe along PATH, a stale copy of the payload. It only notes that it
// was started (started_log.h). Standing in for the system's own command.com,
// in the system folder, it also hands its command line on to cmd.exe and
// waits for it, so that what the interpreter runs runs as well.
#include <windows.h>

#include <cstring>

#include "started_log.h"

namespace {

bool in_system_folder(const char* program)
{
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, sizeof system);
    const char* name = std::strrchr(program, '\\');
    return length > 0 && name && static_cast<UINT>(name - program) == length &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, program, static_cast<int>(length),
                          system, static_cast<int>(length)) == CSTR_EQUAL;
}

DWORD run_interpreter()
{
    char interpreter[MAX_PATH];
    GetSystemDirectoryA(interpreter, MAX_PATH - 9);
    std::strcat(interpreter, "\\cmd.exe");
    static char command_line[32768];
    std::strncpy(command_line, GetCommandLineA(), sizeof command_line - 1);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(interpreter, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return 1;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return code;
}

}  // namespace

int main()
{
    log_start("stand-in");
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    return in_system_folder(program) ? static_cast<int>(run_interpreter()) : 0;
}
