// What the file system knows a file or folder by, whatever name it goes by.
#include "file_identity.h"

#include <windows.h>

#include "os_text.h"
#include "owned.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr DWORD longest_final_name = 1024;

OwnedFile open_for_identity(const char* path)
{
    return OwnedFile(CreateFileA(path, FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The full name that a handle's file resolves to: every other name of it
// (another drive letter mapped to its folder, a link) leads to this one.
bool same_final_name(HANDLE one, HANDLE other)
{
    wchar_t one_name[longest_final_name];
    wchar_t other_name[longest_final_name];
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD one_length = GetFinalPathNameByHandleW(one, one_name, longest_final_name, flags);
    const DWORD other_length = GetFinalPathNameByHandleW(other, other_name, longest_final_name, flags);
    return one_length != 0 && one_length < longest_final_name && other_length != 0 &&
           other_length < longest_final_name &&
           CompareStringOrdinal(one_name, static_cast<int>(one_length), other_name,
                                static_cast<int>(other_length), TRUE) == CSTR_EQUAL;
}

}  // namespace

// The volume's serial number and the file's index tell files apart. Wine's
// drives that are mapped onto folders all give the serial 0, and their
// indexes are inode numbers, which repeat from one file system to the next:
// there the final names must agree as well.
bool same_file(const char* one, const char* other)
{
    const OwnedFile one_file = open_for_identity(one);
    const OwnedFile other_file = open_for_identity(other);
    BY_HANDLE_FILE_INFORMATION one_info;
    BY_HANDLE_FILE_INFORMATION other_info;
    if (!one_file || !other_file || !GetFileInformationByHandle(one_file.get(), &one_info) ||
        !GetFileInformationByHandle(other_file.get(), &other_info)) {
        return false;
    }
    if (one_info.dwVolumeSerialNumber != other_info.dwVolumeSerialNumber ||
        one_info.nFileIndexHigh != other_info.nFileIndexHigh ||
        one_info.nFileIndexLow != other_info.nFileIndexLow) {
        return false;
    }
    return one_info.dwVolumeSerialNumber != 0 || same_final_name(one_file.get(), other_file.get());
}

bool IsSameFile(TextView one, TextView other)
{
    const OsPath one_path(one);
    const OsPath other_path(other);
    return same_file(one_path.c_str(), other_path.c_str());
}

}  // namespace toolkit
