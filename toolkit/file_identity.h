// Telling whether two names open one file or folder.
#pragma once

namespace toolkit {

// Whether `one` and `other` open the very same file or folder, whichever of
// its names each goes by: another drive letter, a short name, a share. A
// name that opens nothing is never the same.
bool same_file(const char* one, const char* other);

}  // namespace toolkit
