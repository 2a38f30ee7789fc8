// A library that someone left in the folder the installer starts from, named
// like one that is loaded on the installer's road. If it is ever loaded, it leaves a mark
// beside itself, so a test can tell that the program took it.
#include <windows.h>

namespace {

void leave_mark(HINSTANCE library)
{
    char path[MAX_PATH + 32];
    DWORD length = GetModuleFileNameA(library, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    while (length > 0 && path[length - 1] != '\\') --length;
    lstrcpyA(path + length, "planted-library-loaded.txt");
    HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE library, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) leave_mark(library);
    return TRUE;
}

