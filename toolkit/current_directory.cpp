// The process's current folder: reading it into a field and changing it.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "error_state.h"
#include "file_identity.h"
#include "os_text.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr TextView no_text{"", 0};

// A path in the ANSI code page, the one the toolkit's texts are in; false
// unless every character came through as it is, which converting it back
// shows. GetCurrentDirectoryA would put a character that the code page
// lacks by "best fit" instead: "S:\Mediā" comes out as "S:\Media", which
// may be another folder, one that holds another program.
bool to_code_page_exactly(const wchar_t* path, char (&text)[2 * MAX_PATH + 1])
{
    if (!WideCharToMultiByte(CP_ACP, 0, path, -1, text, sizeof text, nullptr, nullptr)) return false;
    wchar_t back[MAX_PATH + 1];
    return MultiByteToWideChar(CP_ACP, 0, text, -1, back, MAX_PATH + 1) != 0 &&
           std::wcscmp(back, path) == 0;
}

// The current folder under a name that the code page writes exactly: its
// own or, failing that, its short name; false when it has neither. Wine
// makes up a short name from the long one and gives it even where a real
// folder of that name stands beside: the name must open this very folder.
bool exact_current_directory(const wchar_t* current, char (&text)[2 * MAX_PATH + 1])
{
    if (!to_code_page_exactly(current, text)) {
        wchar_t short_name[MAX_PATH + 1];
        const DWORD length = GetShortPathNameW(current, short_name, MAX_PATH + 1);
        if (length == 0 || length > MAX_PATH || !to_code_page_exactly(short_name, text)) return false;
    }
    return same_file(text, ".");
}

}  // namespace

void GetCurrentDirectoryName(TextSpan directory)
{
    wchar_t current[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, current);
    char text[2 * MAX_PATH + 1];
    if (length == 0) {
        assign_text(directory, no_text);
        record_os_failure();
    } else if (length > MAX_PATH) {
        assign_text(directory, no_text);
        record_error(error::text_too_long);
    } else if (!exact_current_directory(current, text)) {
        // Better no start folder than a lookalike's.
        assign_text(directory, no_text);
        record_error(error::os_command, ERROR_NO_UNICODE_TRANSLATION);
    } else if (const std::size_t size = std::strlen(text); size > directory.length) {
        assign_text(directory, no_text);
        record_error(error::text_too_long);
    } else {
        assign_text(directory, TextView{text, size});
    }
}

void ChangeDirectory(TextView path)
{
    OsPath folder(path);
    if (!SetCurrentDirectoryA(folder.c_str())) record_os_failure();
}

}  // namespace toolkit
