// Whether a folder exists, and making one.
#include <windows.h>

#include "error_state.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {

bool DirectoryExists(TextView path)
{
    OsPath entry_name(path);
    // The folder's own "." entry: a file of the folder's name has none.
    if (!entry_name.cut_at_nul()) {
        if (entry_name.back() != '\\') entry_name.append("\\");
        entry_name.append(".");
    }

    WIN32_FIND_DATAA entry;
    OwnedFind search(FindFirstFileA(entry_name.c_str(), &entry));
    if (!search) {
        record_search_failure();
        return false;
    }
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeDirectory(TextView path)
{
    OsPath folder(path);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) record_os_failure();
}

}  // namespace toolkit
