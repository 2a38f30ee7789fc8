// Where the file name starts in a path: after its last "\" or ":".
#pragma once

#include <cstddef>

#include "os_text.h"

namespace toolkit {

inline std::size_t file_name_start(const OsText& path)
{
    std::size_t start = path.size();
    while (start > 0 && path.c_str()[start - 1] != '\\' && path.c_str()[start - 1] != ':') --start;
    return start;
}

inline bool names_a_folder(const OsText& path)
{
    return path.empty() || path.back() == '\\' || path.back() == ':';
}

}  // namespace toolkit
