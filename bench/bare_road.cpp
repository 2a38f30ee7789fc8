// The installer's whole road at its least: the window and the drive dialog
// of bare_dialog, then the same file and process steps in the same order,
// straight on Win32: the package check, the five folders, the copy of
// sulrec.exe from the start folder, its hidden run through command.com with
// a plain wait, the delete, and the end. Exit code 0 after a run, 1 when the
// package is missing or the interpreter cannot start.
#include <windows.h>

#include "bare_parts.h"

namespace {

const char payload[] = "sulrec.exe";
const char* const sub_folders[] = {"drumfelt", "tolvirens", "zeprak", "vextoria"};

// Into a MAX_PATH buffer: first followed by second.
void join(char* path, const char* first, const char* second)
{
    lstrcpynA(path, first, MAX_PATH);
    lstrcatA(path, second);
}

bool run_hidden_and_wait(const char* command)
{
    char command_line[64];
    lstrcpynA(command_line, command, sizeof command_line);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &started)) {
        return false;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

bool install(const char* drive)
{
    char start_folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof start_folder, start_folder);
    char program_folder[MAX_PATH], tutorial_folder[MAX_PATH], copy[MAX_PATH];
    join(program_folder, drive, "\\exe\\pemvat");
    join(tutorial_folder, program_folder, "\\kandro_tutorial");
    join(copy, tutorial_folder, "\\sulrec.exe");

    const DWORD attributes = GetFileAttributesA(program_folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    SetCurrentDirectoryA(program_folder);
    CreateDirectoryA("kandro_tutorial", nullptr);
    SetCurrentDirectoryA(tutorial_folder);
    DeleteFileA(payload);
    for (const char* folder : sub_folders) CreateDirectoryA(folder, nullptr);
    SetCurrentDirectoryA(start_folder);
    CopyFileA(payload, copy, FALSE);
    SetCurrentDirectoryA(tutorial_folder);
    const bool ran = run_hidden_and_wait("command.com /c sulrec.exe");
    DeleteFileA(payload);
    SetCurrentDirectoryA(start_folder);
    return ran;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    HWND window = bare::open_window(instance);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    // No drive discovery here: the one drive offered is the one the installer
    // offers first.
    bare::DriveAnswer answer{"C:", {}};
    bare::ask_drive(instance, window, answer);
    const bool installed = install(answer.drive);
    DestroyWindow(window);
    return installed ? 0 : 1;
}
