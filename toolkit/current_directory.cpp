// The process's current folder: reading it into a field, changing it, and
// telling whether a path names it.
#include <windows.h>

#include <cstring>

#include "error_state.h"
#include "os_text.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr TextView no_text{"", 0};

// GetCurrentDirectoryA into `buffer`; 0 when it failed or did not fit.
DWORD read_current_directory(char* buffer, DWORD size)
{
    DWORD length = GetCurrentDirectoryA(size, buffer);
    return length < size ? length : 0;
}

// A folder path without the one trailing "\" a root or a full path may carry.
void drop_trailing_backslash(char* path)
{
    std::size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\\') path[length - 1] = '\0';
}

}  // namespace

void GetCurrentDirectoryName(TextSpan directory)
{
    char buffer[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (length == 0) {
        assign_text(directory, no_text);
        record_os_failure();
    } else if (length >= sizeof buffer || length > directory.length) {
        assign_text(directory, no_text);
        record_error(error::text_too_long);
    } else {
        assign_text(directory, TextView{buffer, length});
    }
}

void ChangeDirectory(TextView path)
{
    OsPath folder(path);
    if (!SetCurrentDirectoryA(folder.c_str())) record_os_failure();
}

bool IsCurrentDirectory(TextView path)
{
    OsPath folder(path);
    char full[MAX_PATH + 1];
    char current[MAX_PATH + 1];
    DWORD full_length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
    if (full_length == 0 || full_length >= sizeof full) return false;
    if (read_current_directory(current, sizeof current) == 0) return false;
    drop_trailing_backslash(full);
    drop_trailing_backslash(current);
    return lstrcmpiA(full, current) == 0;
}

}  // namespace toolkit
