// Copying one file, replacing the target.
#include <windows.h>

#include <cstring>

#include "error_state.h"
#include "file_names.h"
#include "os_text.h"
#include "toolkit.h"

namespace toolkit {
namespace {

void make_writable(const char* file)
{
    DWORD attributes = GetFileAttributesA(file);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(file, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
}

}  // namespace

void CopyFiles(TextView source, TextView target)
{
    OsPath from(source);
    OsPath to(target);
    if (names_a_folder(to)) to.append(from.c_str() + file_name_start(from));
    if (std::strcmp(from.c_str(), to.c_str()) == 0) {
        record_error(error::copy_onto_itself);
        return;
    }
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
        record_os_failure();
        return;
    }
    // A file from a read-only medium arrives read-only, and the copy would
    // then resist its own removal and the next run's replacement.
    make_writable(to.c_str());
}

}  // namespace toolkit
