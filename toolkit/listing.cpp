// Listing the files of a folder into a row of fixed-length names.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "error_state.h"
#include "file_names.h"
#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {

// On entry count is the most names the caller wants; on return it is how many were stored, and it
// stays 0 when the search cannot start.
void ListDirectory(TextView directory, TextView filter, TextArraySpan names, Int& count)
{
    // Capacity is the smaller of count and the row's length, and 0 for a count of 0 or less: count
    // 10 with a row of 4 gives 4.
    const std::size_t capacity =
        count > 0 ? std::min(static_cast<std::size_t>(count), names.count) : 0;
    count = 0;

    OsPath pattern(directory);
    if (!names_a_folder(pattern)) pattern.append("\\");
    pattern.append(OsText(filter).c_str());

    WIN32_FIND_DATAA entry;
    OwnedFind search(FindFirstFileA(pattern.c_str(), &entry));
    if (!search) {
        record_search_failure();
        return;
    }
    std::size_t stored = 0;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // Checked only when there is a file still to store, so a full row with only folders left
        // records no error.
        if (stored == capacity) {
            record_error(error::too_many_names);
            break;
        }
        assign_text(names[stored], TextView{entry.cFileName, std::strlen(entry.cFileName)});
        ++stored;
        // Updated after each store, so count is right even when the loop breaks early.
        count = static_cast<Int>(stored);
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace toolkit
