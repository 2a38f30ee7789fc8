// Deleting every file that matches a name with wildcards.
#include <windows.h>

#include <cstring>

#include "error_state.h"
#include "file_names.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {

void DeleteFiles(TextView name)
{
    OsText pattern(name);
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
        if (!DeleteFileA(file.c_str())) record_os_failure();
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace toolkit
