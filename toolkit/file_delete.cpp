// Deleting every file that matches a name with wildcards.
#include <windows.h>

#include "error_state.h"
#include "file_names.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {
namespace {

// A read-only file resists a plain delete, and a copy that an earlier run
// left read-only would then stay and be run again. Should the delete still
// fail, the file keeps the attributes it had.
bool delete_file(const char* file, DWORD attributes)
{
    const bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
    if (read_only) SetFileAttributesA(file, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (DeleteFileA(file)) return true;
    const DWORD code = GetLastError();
    if (read_only) SetFileAttributesA(file, attributes);
    SetLastError(code);
    return false;
}

}  // namespace

void DeleteFiles(TextView name)
{
    OsPath pattern(name);
    // The search returns bare names: each is deleted in the pattern's folder.
    const TextView folder{pattern.c_str(), file_name_start(pattern)};

    WIN32_FIND_DATAA entry;
    OwnedFind search(FindFirstFileA(pattern.c_str(), &entry));
    if (!search) {
        record_os_failure();
        return;
    }
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        OsText file(folder);
        file.append(entry.cFileName);
        // A file that resists is recorded; the others are still tried.
        if (!delete_file(file.c_str(), entry.dwFileAttributes)) record_os_failure();
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace toolkit
