// TEMPORARY STUB: to be replaced by the real implementation.
#include "toolkit.h"
namespace toolkit {
void GetCurrentDirectoryName(TextSpan d) { assign_text(d, TextView{"", 0}); }
void ListDirectory(TextView, TextView, TextArraySpan, Int& count) { count = 0; }
bool DirectoryExists(TextView) { return false; }
bool IsCurrentDirectory(TextView) { return false; }
void ChangeDirectory(TextView) {}
void MakeDirectory(TextView) {}
void DeleteFiles(TextView) {}
void CopyFiles(TextView, TextView) {}
}
