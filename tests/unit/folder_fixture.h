// Real folders for the file tests: a fresh folder under the prefix's temp
// folder per test, the current folder put back afterwards, and short helpers
// that make and read files through Win32 itself.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "error_state.h"
#include "toolkit.h"

namespace files_testing {

// Both items of the toolkit error state, read (and so cleared) together.
struct Recorded {
    toolkit::Int last_error;
    toolkit::Int os_code;
    bool operator==(const Recorded&) const = default;
};

inline std::string describe(const Recorded& recorded)
{
    return "{" + std::to_string(recorded.last_error) + ", " + std::to_string(recorded.os_code) + "}";
}

inline void PrintTo(const Recorded& recorded, std::ostream* out) { *out << describe(recorded); }

inline Recorded take_recorded()
{
    toolkit::Int last_error = toolkit::QueryLastError(1);
    toolkit::Int os_code = toolkit::QueryLastError(3);
    return {last_error, os_code};
}

// Left in the error state before an operation, so that "records nothing"
// can fail: the operation must leave exactly this behind.
inline constexpr Recorded untouched{77, 7};

inline void leave_marker() { toolkit::record_error(untouched.last_error, untouched.os_code); }

// A text as the installer hands it over: blank-padded to its field's length.
inline std::string field(const std::string& text, std::size_t length = 80)
{
    std::string padded = text;
    if (padded.size() < length) padded.resize(length, ' ');
    return padded;
}

inline toolkit::TextView view(const std::string& text) { return {text.data(), text.size()}; }

inline std::string current_directory()
{
    char buffer[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return std::string(buffer, length);
}

inline bool is_folder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool is_file(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline void write_file(const std::string& path, const std::string& content, DWORD attributes = 0)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << GetLastError();
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    if (attributes) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
        ASSERT_EQ(GetFileAttributesA(path.c_str()) & attributes, attributes)
            << path << ": Wine kept the attributes";
    }
}

inline std::string read_file(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content(65536, '\0');
    DWORD got = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    CloseHandle(file);
    content.resize(got);
    return content;
}

inline void make_folder(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << path;
}

// Everything in a folder, read-only files too, then the folder itself.
inline void remove_tree(const std::string& path)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string inner = path + "\\" + name;
            SetFileAttributesA(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(inner);
            } else {
                DeleteFileA(inner.c_str());
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

// The names of the files (folders: `folders`) directly in a folder, sorted.
inline std::vector<std::string> entries(const std::string& path, bool folders = false)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = entry.cFileName;
        bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (name != "." && name != ".." && folder == folders) names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// A drive letter that names no drive in this prefix.
inline std::string letter_without_drive()
{
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return std::string(1, letter) + ":";
    }
    return "";
}

// A fresh folder for each test, made the current folder; removed afterwards.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_ = current_directory();
        char temp[MAX_PATH + 1];
        GetTempPathA(sizeof temp, temp);
        char long_temp[MAX_PATH + 1];
        GetLongPathNameA(temp, long_temp, sizeof long_temp);
        // Short, so that the paths a test makes inside it can reach 80 characters.
        static int made = 0;
        root_ = std::string(long_temp) + "ff" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++made);
        remove_tree(root_);
        make_folder(root_);
        ASSERT_TRUE(SetCurrentDirectoryA(root_.c_str())) << root_;
        take_recorded();
    }

    void TearDown() override
    {
        SetCurrentDirectoryA(start_.c_str());
        remove_tree(root_);
    }

    std::string path(const std::string& inner) const { return root_ + "\\" + inner; }

    std::string start_;
    std::string root_;
};

}  // namespace files_testing
