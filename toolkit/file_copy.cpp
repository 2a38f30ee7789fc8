// Copying one file, replacing the target.
#include <windows.h>

#include <cstring>

#include "error_state.h"
#include "file_names.h"
#include "os_text.h"
#include "toolkit.h"

namespace toolkit {

void CopyFiles(TextView source, TextView target)
{
    OsText from(source);
    OsText to(target);
    if (names_a_folder(to)) to.append(from.c_str() + file_name_start(from));
    if (std::strcmp(from.c_str(), to.c_str()) == 0) {
        record_error(error::copy_onto_itself);
        return;
    }
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) record_os_failure();
}

}  // namespace toolkit
