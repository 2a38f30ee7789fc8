// The toolkit's file and folder operations on real folders of the Wine prefix.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "folder_fixture.h"

namespace {

using namespace files_testing;
using toolkit::Int;
using toolkit::Text;

// --- GetCurrentDirectoryName -------------------------------------------------

class CurrentDirectoryName : public InTempFolder {};

// A current folder path of up to 80 characters comes back whole in the 80-character field. A
// longer one leaves the field blank and records text_too_long with OS code 0, as the rows expect.
TEST_F(CurrentDirectoryName, IsReturnedWholeUpToTheFieldsLengthAndOtherwiseBlank)
{
    struct Row {
        const char* name;
        int length;  // of the current folder's path; 0: the test's own folder
        bool whole;
    };
    const Row rows[] = {
        {"exactly 80 characters", 80, true},
        {"81 characters", 81, false},
        {"120 characters", 120, false},
        {"a short path", 0, true},
    };
    // The padding folder's name is row.length - root_.size() - 1 characters long. A temp path
    // under 70 keeps that length positive for the 80-character row. For example, a 40-character
    // root_ gives a 39-character name, and 40 + 1 + 39 = 80.
    ASSERT_LT(root_.size(), 70u) << "the temp folder leaves room for the long paths";
    for (const Row& row : rows) {
        std::string folder = root_;
        if (row.length) {
            folder += "\\" + std::string(row.length - root_.size() - 1, 'd');
            make_folder(folder);
        }
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str())) << row.name;
        // Confirms that the OS reports the path at exactly the intended length, so each row really
        // sits on its side of the 80 boundary.
        std::string current = current_directory();
        if (row.length) {
            ASSERT_EQ(current.size(), static_cast<std::size_t>(row.length)) << row.name;
        }
        leave_marker();
        Text<80> directory;  // never assigned: NULs, so padding must be written

        toolkit::GetCurrentDirectoryName(directory);

        // A whole row expects the padded path. The others expect a blank field.
        std::string expected = row.whole ? field(current) : field("");
        EXPECT_EQ(std::string(directory.view()), expected) << row.name;
        Recorded recorded = take_recorded();
        // The recorded value pairs a last error with an OS code, here text_too_long and 0.
        Recorded expected_error = row.whole ? untouched : Recorded{toolkit::error::text_too_long, 0};
        EXPECT_EQ(recorded, expected_error) << row.name << ": " << describe(recorded);
    }
}

// Converts an ANSI code page text to UTF-16. If the conversion fails and returns 0, the result is
// an empty string.
std::wstring widened(const std::string& text)
{
    wchar_t wide[MAX_PATH + 1];
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH + 1);
    return length > 0 ? std::wstring(wide) : L"";
}

// Converts back to the ANSI code page, with room for two bytes per character of a MAX_PATH path. A
// failed conversion gives an empty string.
std::string in_code_page(const std::wstring& text)
{
    char narrow[2 * MAX_PATH + 1];
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return length > 0 ? std::string(narrow) : "";
}

// GetCurrentDirectoryA writes a letter that the ANSI code page lacks by "best
// fit": "Medi\u0101" as "Media", which may be another folder. The name comes
// whole where the code page writes it, and as the short name elsewhere, but
// only where that name opens the very folder: Wine makes one up from the
// long name, the same one when a real folder of that name stands beside.
TEST_F(CurrentDirectoryName, NamesTheVeryFolderStartedIn)
{
    // whole expects the folder's full path, by_short_name expects its short path, and not_at_all
    // expects a blank field with an error.
    enum Named { whole, by_short_name, not_at_all };
    struct Row {
        const char* name;
        const wchar_t* folder;
        Named named;
        bool beside_its_short_name;  // a real folder of that name stands beside
    };
    const Row rows[] = {
        {"a name that the code page writes", L"M\u00e9nage d'\u00e9t\u00e9", whole, false},
        {"a letter that the code page lacks, beside its lookalike", L"Medi\u0101", by_short_name, false},
        {"no letter that the code page has", L"\u03a9\u03bc\u03b5\u03b3\u03b1", by_short_name, false},
        {"a short name that opens another folder", L"\u03a9mega", not_at_all, true},
    };
    // Each row's outcome depends on which of its letters this code page holds, so another code
    // page would change the expectations.
    ASSERT_EQ(GetACP(), 1252u) << "the rows' names are chosen for Windows-1252";
    // The lookalike folder exists, so a best-fit name would open a real but wrong folder instead
    // of failing.
    make_folder(path("Media"));
    for (const Row& row : rows) {
        // The folder is built in UTF-16, so letters outside the code page reach the file system
        // intact.
        const std::wstring folder = widened(root_) + L"\\" + row.folder;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << row.name;
        wchar_t short_name[MAX_PATH + 1];
        // The short name is taken while the folder exists, to be compared with what the call
        // returns.
        ASSERT_GT(GetShortPathNameW(folder.c_str(), short_name, MAX_PATH + 1), 0u) << row.name;
        if (row.beside_its_short_name) {
            // Wine takes the made-up name for the folder it is made from:
            // the other folder comes first.
            ASSERT_TRUE(RemoveDirectoryW(folder.c_str())) << row.name;
            // A real folder now holds the made-up short name. The long folder created after it
            // keeps that same short name, which opens the other folder, so this row expects no
            // name at all.
            ASSERT_TRUE(CreateDirectoryW(short_name, nullptr)) << row.name;
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << row.name;
            wchar_t short_again[MAX_PATH + 1];
            ASSERT_GT(GetShortPathNameW(folder.c_str(), short_again, MAX_PATH + 1), 0u) << row.name;
            ASSERT_TRUE(std::wstring(short_again) == short_name)
                << row.name << ": the short name stays, and opens the other folder";
        }
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str())) << row.name;
        // Converts whichever name the row expects into the code page, to compare it with the
        // padded field.
        const std::string expected =
            row.named == not_at_all ? "" : in_code_page(row.named == by_short_name ? short_name : folder);
        leave_marker();
        Text<80> directory;

        toolkit::GetCurrentDirectoryName(directory);

        EXPECT_EQ(std::string(directory.view()), field(expected)) << row.name;
        Recorded recorded = take_recorded();
        // Only the row with no usable name records an error: os_command with
        // ERROR_NO_UNICODE_TRANSLATION.
        const Recorded expected_error =
            row.named == not_at_all ? Recorded{toolkit::error::os_command, ERROR_NO_UNICODE_TRANSLATION}
                                    : untouched;
        EXPECT_EQ(recorded, expected_error) << row.name << ": " << describe(recorded);
        if (row.named == not_at_all) continue;
        wchar_t long_name[MAX_PATH + 1];
        // Expands the returned name back to its long form. It must equal the folder started in,
        // which rules out the lookalike.
        ASSERT_GT(GetLongPathNameW(widened(expected).c_str(), long_name, MAX_PATH + 1), 0u) << row.name;
        EXPECT_TRUE(std::wstring(long_name) == folder) << row.name << ": the name is the folder's own";
    }
}

// --- ListDirectory --------------------------------------------------------------

struct FileToMake {
    // Names a file to create inside the row's folder.
    std::string name;
    // Attributes handed to write_file with the name; rows set hidden, system or read-only.
    DWORD attributes = 0;
};

// For example, 3 gives file0.dat, file1.dat and file2.dat.
std::vector<FileToMake> numbered_files(int count)
{
    std::vector<FileToMake> files;
    for (int i = 0; i < count; ++i) files.push_back({"file" + std::to_string(i) + ".dat"});
    return files;
}

class Listing : public InTempFolder {};

TEST_F(Listing, StoresTheFilesThatMatchAndRecordsWhatItMeets)
{
    // A drive letter with no drive behind it, for the row that expects OS code 3. If none is free,
    // that row would prove nothing, hence the assertion.
    const std::string no_drive = letter_without_drive();
    ASSERT_FALSE(no_drive.empty());
    const std::string long_name(40, 'L');
    struct Row {
        std::string name;
        std::vector<FileToMake> files;
        std::vector<std::string> folders;
        std::string directory;  // "@" stands for the row's own folder, "~" for its name
        std::string filter;
        Int count_in;
        std::vector<std::string> expected;  // each as stored: 30 characters
        Int expected_count;
        Recorded expected_error;
    };
    // The 30-character form that one Text<30> entry holds.
    auto thirty = [](const std::string& name) { return field(name, 30); };
    std::vector<std::string> forty;
    for (int i = 0; i < 40; ++i) forty.push_back(thirty("file" + std::to_string(i) + ".dat"));
    // With 41 files, any 40 of them may be stored, so all 41 names count as possible. The check is
    // a set of candidates, not an order.
    std::vector<std::string> forty_one = forty;
    forty_one.push_back(thirty("file40.dat"));

    // count_in acts as the capacity. In "capacity 2 of the 40", three files give count 2 and
    // too_many_names, with any two of the three names stored. The 40-character name must come back
    // cut to 30.
    const std::vector<Row> rows = {
        {"files only, folders skipped", {{"a.txt"}, {"b.dat"}}, {"sub1", "sub2.dat"}, "@", "*.*", 40,
         {thirty("a.txt"), thirty("b.dat")}, 2, untouched},
        {"hidden, system and read-only files count",
         {{"h.txt", FILE_ATTRIBUTE_HIDDEN}, {"s.sys", FILE_ATTRIBUTE_SYSTEM}, {"r.txt", FILE_ATTRIBUTE_READONLY}},
         {}, "@", "*.*", 40, {thirty("h.txt"), thirty("r.txt"), thirty("s.sys")}, 3, untouched},
        {"names cut and padded to 30", {{long_name}, {"x"}}, {}, "@", "*.*", 40,
         {std::string(30, 'L'), thirty("x")}, 2, untouched},
        {"exactly 40 files", numbered_files(40), {}, "@", "*.*", 40, forty, 40, untouched},
        {"41 files: the first 40 and error 40", numbered_files(41), {}, "@", "*.*", 40, forty_one, 40,
         {toolkit::error::too_many_names, 0}},
        {"capacity 2 of the 40: three files", numbered_files(3), {}, "@", "*.*", 2,
         {thirty("file0.dat"), thirty("file1.dat"), thirty("file2.dat")}, 2, {toolkit::error::too_many_names, 0}},
        {"a filter", {{"a.txt"}, {"b.dat"}, {"c.txt"}}, {"d.txt"}, "@", "*.txt", 40,
         {thirty("a.txt"), thirty("c.txt")}, 2, untouched},
        {"directory ending in a backslash", {{"a.txt"}}, {}, "@\\", "*.*", 40, {thirty("a.txt")}, 1, untouched},
        {"a relative directory", {{"inner\\a.txt"}}, {"inner"}, "~\\inner", "*.*", 40, {thirty("a.txt")}, 1,
         untouched},
        {"an empty folder", {}, {}, "@", "*.*", 40, {}, 0, untouched},
        {"only folders", {}, {"one", "two"}, "@", "*.*", 40, {}, 0, untouched},
        {"a filter that matches nothing", {{"a.txt"}}, {}, "@", "*.none", 40, {}, 0, untouched},
        {"a missing folder", {}, {}, "@\\missing", "*.*", 40, {}, 0, {toolkit::error::os_command, 3}},
        {"a drive letter without drive", {}, {}, no_drive + "\\", "*.*", 40, {}, 0,
         {toolkit::error::os_command, 3}},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // Each row gets its own folder row<r>, so files from earlier rows never appear in a later
        // listing.
        const std::string folder = path("row" + std::to_string(r));
        make_folder(folder);
        for (const std::string& sub : row.folders) make_folder(folder + "\\" + sub);
        for (const FileToMake& file : row.files) write_file(folder + "\\" + file.name, "x", file.attributes);
        std::string directory = row.directory;
        // '@' becomes the row folder's full path. '~' becomes its bare name, which is resolved
        // against the current folder.
        if (directory[0] == '@') directory = folder + directory.substr(1);
        if (directory[0] == '~') directory = "row" + std::to_string(r) + directory.substr(1);
        // Zero-initialised, so unwritten entries stay all NULs; the check past the count relies on
        // this.
        std::array<Text<30>, 40> names{};
        // Carries the capacity in and the stored count out.
        Int count = row.count_in;
        leave_marker();

        toolkit::ListDirectory(view(field(directory)), view(field(row.filter, 3)), names, count);

        Recorded recorded = take_recorded();
        EXPECT_EQ(count, row.expected_count) << row.name;
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
        std::vector<std::string> stored;
        // Reads no more than the 40 slots, even if the count were larger.
        for (Int i = 0; i < count && i < 40; ++i) stored.push_back(std::string(names[i].view()));
        std::set<std::string> possible(row.expected.begin(), row.expected.end());
        // Order is free, but no name may appear twice and every stored name must be one of the
        // row's candidates.
        EXPECT_EQ(stored.size(), std::set<std::string>(stored.begin(), stored.end()).size())
            << row.name << ": a name stored twice";
        for (const std::string& name : stored) {
            EXPECT_TRUE(possible.count(name)) << row.name << ": stored \"" << name << "\"";
        }
        // The entry just past the count must still be all NULs, proving nothing was stored beyond
        // what was counted.
        if (count < 40) {
            EXPECT_EQ(names[count].view(), std::string(30, '\0')) << row.name << ": nothing stored after the count";
        }
    }
}

// A failed listing leaves two values pending. Each QueryLastError item returns its value once and
// then 0, and reading one item does not clear the other.
TEST_F(Listing, ReadingTheLastErrorLeavesTheOsCodeForItsOwnRead)
{
    std::array<Text<30>, 40> names{};
    Int count = 40;
    // This folder does not exist, so the listing fails and records os_command with OS code 3.
    toolkit::ListDirectory(view(field(path("missing\\"))), view(field("*.*", 3)), names, count);

    EXPECT_EQ(count, 0);
    EXPECT_EQ(toolkit::QueryLastError(1), toolkit::error::os_command);
    EXPECT_EQ(toolkit::QueryLastError(1), 0) << "the read cleared the last error";
    EXPECT_EQ(toolkit::QueryLastError(3), 3) << "and left the OS code";
    EXPECT_EQ(toolkit::QueryLastError(3), 0) << "which its own read cleared";
}

// --- DirectoryExists and IsSameFile ---------------------------------------------

class Folders : public InTempFolder {};

TEST_F(Folders, DirectoryExistsFindsFoldersOnly)
{
    const std::string no_drive = letter_without_drive();
    make_folder(path("pkg"));
    write_file(path("plain"), "a file, not a folder");
    // The installer's own relative form: the program folder on the current drive.
    const bool made_exe = !is_folder("\\exe");
    make_folder("\\exe");
    const bool made_pemvat = !is_folder("\\exe\\pemvat");
    make_folder("\\exe\\pemvat");
    struct Row {
        std::string name;
        std::string text;
        bool expected;
        Recorded expected_error;
    };
    const std::string pkg = path("pkg");
    // A missing last folder records nothing, while a folder missing above it records 13 with 3.
    // Text after a NUL is not read: "pkg", NUL, "\missing" is found, but "pk", NUL, "g" is not.
    const std::vector<Row> rows = {
        {"a folder", field(pkg), true, untouched},
        {"a relative folder", field("pkg"), true, untouched},
        // Wine answers the search for "missing\." with file not found (2).
        {"a missing folder", field(path("missing")), false, untouched},
        {"a folder inside a missing one", field(path("missing\\pkg")), false, {13, 3}},
        {"a file of that name", field(path("plain")), false, untouched},
        {"leading and trailing blanks", field("   " + pkg + "   "), true, untouched},
        {"ending in a backslash", field(pkg + "\\"), true, untouched},
        {"a drive letter without drive", field(no_drive + "\\exe\\pemvat"), false, {13, 3}},
        {"a NUL ends the text", field(pkg + std::string(1, '\0') + "\\missing"), true, untouched},
        {"a NUL cuts a folder's name", field(path("pk") + std::string(1, '\0') + "g"), false, untouched},
        {"a NUL after a missing folder's name", field(path("missing") + std::string(1, '\0') + "\\pkg"),
         false, untouched},
        {"NULs from the start: a drive never chosen", field(std::string(2, '\0') + "\\exe\\pemvat"), false,
         {13, 3}},
        {"two blanks and a path from the drive's root", field("  \\exe\\pemvat"), true, untouched},
        {"from the root, missing", field("  \\exe\\pemvat\\nothing"), false, untouched},
        {"from the root, missing above", field("  \\exe\\nothing\\pemvat"), false, {13, 3}},
    };
    for (const Row& row : rows) {
        leave_marker();
        bool exists = toolkit::DirectoryExists(view(row.text));
        Recorded recorded = take_recorded();
        EXPECT_EQ(exists, row.expected) << row.name;
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
    }
    // The inner folder is removed before the outer one, since a folder with contents cannot be
    // removed.
    if (made_pemvat) RemoveDirectoryA("\\exe\\pemvat");
    if (made_exe) RemoveDirectoryA("\\exe");
}

// The same folder under another drive: Wine's Z: is the Linux root.
std::string unix_drive_name(const std::string& path)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Looks up the Wine export at run time. If it is absent, the result is "" and the assertion in
    // the IsSameFile test fails.
    const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix_name) return "";
    wchar_t wide[MAX_PATH + 1];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH + 1);
    // The returned string lives on the process heap, so it is copied before HeapFree.
    char* linux_path = unix_name(wide);
    if (!linux_path) return "";
    std::string name = std::string("Z:") + linux_path;
    HeapFree(GetProcessHeap(), 0, linux_path);
    // Turns the Linux path into a Z: path; "/tmp/x" becomes "Z:\tmp\x".
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

// Every row, true or false, must record nothing.
TEST_F(Folders, IsSameFileKnowsAFileOrFolderByAnyOfItsNames)
{
    const std::string here = path("the current folder");
    make_folder(here);
    make_folder(here + "\\below");
    make_folder(path("the current folder too"));
    write_file(path("a plain file"), "a file, not a folder");
    ASSERT_TRUE(CopyFileA(path("a plain file").c_str(), path("its copy").c_str(), FALSE));
    // Making this folder current lets "." name it in the rows.
    ASSERT_TRUE(SetCurrentDirectoryA(here.c_str()));
    std::string upper = here;
    // Upper-cases the path in place for the other-case row.
    CharUpperBuffA(upper.data(), static_cast<DWORD>(upper.size()));
    char short_name[MAX_PATH + 1];
    ASSERT_GT(GetShortPathNameA(here.c_str(), short_name, sizeof short_name), 0u);
    // If the short name equalled the long one, the short-name row would test nothing.
    ASSERT_NE(std::string(short_name), here) << "the folder has a short name of its own";
    char file_short_name[MAX_PATH + 1];
    ASSERT_GT(GetShortPathNameA(path("a plain file").c_str(), file_short_name, sizeof file_short_name), 0u);
    ASSERT_NE(std::string(file_short_name), path("a plain file")) << "the file has a short name of its own";
    const std::string on_z = unix_drive_name(here);
    // Checks that the name starts with "Z:\", which also fails when the Wine lookup returned "".
    ASSERT_EQ(on_z.rfind("Z:\\", 0), 0u) << on_z;
    struct Row {
        std::string name;
        std::string one;
        std::string other;
        bool expected;
    };
    // A file and its copy, with the same content, are still different files. A missing file named
    // twice with identical text is not the same file. Prefixes, longer names, a parent and a child
    // of the folder all fail to match.
    const std::vector<Row> rows = {
        {"the current folder", field("."), field(here), true},
        {"in other case", field("."), field(upper), true},
        {"by its short name", field("."), field(short_name), true},
        {"under another drive letter", field("."), field(on_z, 300), true},
        {"with a trailing backslash", field(here + "\\"), field("."), true},
        {"with blanks around", field("  " + here + "  "), field("."), true},
        {"relative: below\\..", field("below\\.."), field(here), true},
        {"the parent", field("."), field(root_), false},
        {"a folder below", field("."), field(here + "\\below"), false},
        {"a prefix of the name", field("."), field(path("the current folde")), false},
        {"a longer name", field("."), field(path("the current folder too")), false},
        {"a missing folder", field("."), field(path("the current folder gone")), false},
        {"blank", field("."), field(""), false},
        {"both blank", field(""), field(""), false},
        {"a file, relative", field("..\\a plain file"), field(path("a plain file")), true},
        {"a file by its short name", field(file_short_name), field(path("a plain file")), true},
        {"a file under another drive letter", field(unix_drive_name(path("a plain file")), 300),
         field(path("a plain file")), true},
        {"a file and its copy", field(path("a plain file")), field(path("its copy")), false},
        {"a file and a folder", field(path("a plain file")), field("."), false},
        {"a missing file twice", field(path("no such file")), field(path("no such file")), false},
    };
    for (const Row& row : rows) {
        leave_marker();
        EXPECT_EQ(toolkit::IsSameFile(view(row.one), view(row.other)), row.expected) << row.name;
        Recorded recorded = take_recorded();
        EXPECT_EQ(recorded, untouched) << row.name << ": records nothing, " << describe(recorded);
    }
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    EXPECT_TRUE(toolkit::IsSameFile(view(field(".")), view(field("c:\\")))) << "a root";
    EXPECT_FALSE(toolkit::IsSameFile(view(field(".")), view(field("C:\\windows")))) << "a folder below the root";
}

// --- ChangeDirectory and MakeDirectory ------------------------------------------

TEST_F(Folders, ChangeDirectoryChangesOrRecordsAndStays)
{
    make_folder(path("there"));
    write_file(path("plain"), "a file, not a folder");
    struct Row {
        std::string name;
        std::string text;
        std::string expected_current;
        Recorded expected_error;
    };
    // The rows run in order on one shared current folder. Each failed row must leave the folder
    // where the previous success put it, "there". ".." goes back to root_, and the next row's
    // relative "there" starts from root_.
    const std::vector<Row> rows = {
        {"an absolute folder", field(path("there")), path("there"), untouched},
        {"back by \"..\"", field(".."), root_, untouched},
        {"a relative folder", field("there"), path("there"), untouched},
        {"a missing folder", field(path("missing")), path("there"), {13, 2}},
        {"a file", field(path("plain")), path("there"), {13, 267}},
        {"inside a missing folder", field(path("missing\\inner")), path("there"), {13, 3}},
        {"a blank text", field(""), path("there"), {13, ERROR_INVALID_NAME}},
        // Every path operation drops leading blanks, as DirectoryExists does.
        {"leading blanks", field("  " + path("there")), path("there"), untouched},
    };
    for (const Row& row : rows) {
        leave_marker();
        toolkit::ChangeDirectory(view(row.text));
        Recorded recorded = take_recorded();
        // The current folder is checked after every row, so a failed call that moved anyway would
        // show.
        EXPECT_EQ(current_directory(), row.expected_current) << row.name;
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
    }
}

TEST_F(Folders, MakeDirectoryMakesOneFolderOrRecordsWhy)
{
    make_folder(path("old"));
    write_file(path("old\\keep.txt"), "kept");
    struct Row {
        std::string name;
        std::string text;
        std::string made;  // the folder that exists afterwards; "": none
        Recorded expected_error;
    };
    // The relative row expects its folder at root_, so it runs in root_ as the current folder. An
    // existing folder records 13 with 183 and keeps its contents.
    const std::vector<Row> rows = {
        {"a new folder", field(path("new")), path("new"), untouched},
        {"a relative name, in the current folder", field("relative"), path("relative"), untouched},
        {"a folder that exists", field(path("old")), path("old"), {13, 183}},
        {"its parent missing", field(path("no\\such")), "", {13, 3}},
        {"leading blanks", field("  blanks"), path("blanks"), untouched},
    };
    for (const Row& row : rows) {
        leave_marker();
        toolkit::MakeDirectory(view(row.text));
        Recorded recorded = take_recorded();
        if (!row.made.empty()) {
            EXPECT_TRUE(is_folder(row.made)) << row.name;
        }
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
    }
    // A missing parent is not created along the way.
    EXPECT_FALSE(is_folder(path("no"))) << "nothing made above a missing parent";
    EXPECT_EQ(read_file(path("old\\keep.txt")), "kept") << "an existing folder keeps its contents";
}

// --- DeleteFiles -------------------------------------------------------------------

class Deleting : public InTempFolder {};

TEST_F(Deleting, DeletesEveryMatchingFileAndRecordsWhatResists)
{
    struct Row {
        std::string name;
        std::vector<FileToMake> files;
        std::vector<std::string> folders;
        std::string text;  // "@": the row's folder
        std::vector<std::string> files_left;
        Recorded expected_error;
    };
    // Hidden and read-only matches go like any other. With no match, 13 with 2 is recorded, and a
    // pattern that matches only folders deletes nothing and records nothing.
    const std::vector<Row> rows = {
        {"one file by name", {{"sulrec.exe"}, {"other.txt"}}, {}, "sulrec.exe", {"other.txt"}, untouched},
        {"a wildcard, folders skipped", {{"a.exe"}, {"b.exe"}, {"c.txt"}}, {"d.exe"}, "*.exe", {"c.txt"},
         untouched},
        {"an absolute pattern", {{"a.exe"}, {"b.txt"}}, {}, "@\\*.exe", {"b.txt"}, untouched},
        {"a hidden match", {{"h.exe", FILE_ATTRIBUTE_HIDDEN}}, {}, "*.exe", {}, untouched},
        {"no match", {{"other.txt"}}, {}, "sulrec.exe", {"other.txt"}, {13, 2}},
        // A copy that an earlier run left read-only goes like any other.
        {"a read-only match", {{"a.exe"}, {"b.exe", FILE_ATTRIBUTE_READONLY}, {"c.exe"}}, {}, "*.exe", {},
         untouched},
        {"leading blanks", {{"sulrec.exe"}}, {}, "  sulrec.exe", {}, untouched},
        {"a missing folder", {{"a.exe"}}, {}, "missing\\a.exe", {"a.exe"}, {13, 3}},
        {"only folders match", {{"a.txt"}}, {"x.exe"}, "*.exe", {"a.txt"}, untouched},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const std::string folder = path("row" + std::to_string(r));
        make_folder(folder);
        for (const std::string& sub : row.folders) make_folder(folder + "\\" + sub);
        for (const FileToMake& file : row.files) write_file(folder + "\\" + file.name, "x", file.attributes);
        // The row's folder is made current because most patterns are relative.
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        std::string text = row.text[0] == '@' ? folder + row.text.substr(1) : row.text;
        leave_marker();

        toolkit::DeleteFiles(view(field(text)));

        Recorded recorded = take_recorded();
        // Files left must match exactly, and the folders, per the check's own message, must all
        // remain.
        EXPECT_EQ(entries(folder), row.files_left) << row.name;
        EXPECT_EQ(entries(folder, true), row.folders) << row.name << ": folders stay";
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
    }
}

// A file that still resists, here one held open by a program, is recorded,
// keeps the read-only attribute it had, and the other matches still go.
TEST_F(Deleting, AFileInUseStaysAsItWas)
{
    write_file(path("a.exe"), "x");
    write_file(path("b.exe"), "in use", FILE_ATTRIBUTE_READONLY);
    write_file(path("c.exe"), "x");
    // Opened with read sharing only, so the delete of b.exe is refused while the handle is open.
    HANDLE in_use = CreateFileA(path("b.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in_use, INVALID_HANDLE_VALUE);
    leave_marker();

    toolkit::DeleteFiles(view(field("*.exe")));

    Recorded recorded = take_recorded();
    CloseHandle(in_use);
    // The OS code is only required to be nonzero, not a particular value.
    EXPECT_EQ(recorded.last_error, 13) << describe(recorded);
    EXPECT_NE(recorded.os_code, 0) << describe(recorded);
    // a.exe and c.exe are gone despite the failure on b.exe.
    EXPECT_EQ(entries(root_), std::vector<std::string>{"b.exe"});
    EXPECT_TRUE(GetFileAttributesA(path("b.exe").c_str()) & FILE_ATTRIBUTE_READONLY) << "still read-only";
}

// --- CopyFiles -------------------------------------------------------------------------

class Copying : public InTempFolder {};

TEST_F(Copying, CopiesOneFileReplacingTheTarget)
{
    struct Row {
        std::string name;
        std::string source;
        std::string target;       // relative to the row's folder
        std::string copy;         // the file that should then hold the source's text; "": none
        Recorded expected_error;
    };
    // A target ending in "\" receives the source's file name. A blank target or the source's own
    // text records copy_onto_itself with 0. A missing source records 13 with 2, and a missing
    // target folder records 13 with 3.
    const std::vector<Row> rows = {
        {"to a new file", "sulrec.exe", "copy.exe", "copy.exe", untouched},
        {"replacing a file", "sulrec.exe", "existing.exe", "existing.exe", untouched},
        {"to a folder ending in \\", "sulrec.exe", "dir\\", "dir\\sulrec.exe", untouched},
        {"a source with a folder, to a folder", "src\\inner.exe", "dir\\", "dir\\inner.exe", untouched},
        {"to a full path", "sulrec.exe", "@\\dir\\full.exe", "dir\\full.exe", untouched},
        {"onto the same text", "sulrec.exe", "sulrec.exe", "", {toolkit::error::copy_onto_itself, 0}},
        {"to a blank target: the same name", "sulrec.exe", "", "", {toolkit::error::copy_onto_itself, 0}},
        {"a missing source", "none.exe", "copy.exe", "", {13, 2}},
        {"a missing target folder", "sulrec.exe", "nodir\\copy.exe", "", {13, 3}},
        {"leading blanks in both", "  sulrec.exe", "  copy.exe", "copy.exe", untouched},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const std::string folder = path("row" + std::to_string(r));
        make_folder(folder);
        make_folder(folder + "\\dir");
        make_folder(folder + "\\src");
        // The payload carries the row number, so a file copied from another row's folder would not
        // match.
        write_file(folder + "\\sulrec.exe", "payload " + std::to_string(r));
        write_file(folder + "\\src\\inner.exe", "payload " + std::to_string(r));
        write_file(folder + "\\existing.exe", "old");
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        std::string target = row.target[0] == '@' ? folder + row.target.substr(1) : row.target;
        // A snapshot to compare against when the row should create nothing.
        const std::vector<std::string> before = entries(folder);
        leave_marker();

        toolkit::CopyFiles(view(field(row.source, 10)), view(field(target)));

        Recorded recorded = take_recorded();
        EXPECT_EQ(recorded, row.expected_error) << row.name << ": " << describe(recorded);
        // The source keeps its text in every row.
        EXPECT_EQ(read_file(folder + "\\sulrec.exe"), "payload " + std::to_string(r)) << row.name;
        // existing.exe keeps "old" unless it is this row's target.
        EXPECT_EQ(read_file(folder + "\\existing.exe") == "old", row.copy != "existing.exe") << row.name;
        if (!row.copy.empty()) {
            EXPECT_EQ(read_file(folder + "\\" + row.copy), "payload " + std::to_string(r)) << row.name;
        } else {
            EXPECT_EQ(entries(folder), before) << row.name << ": no file made";
            EXPECT_EQ(entries(folder + "\\dir"), std::vector<std::string>{}) << row.name;
        }
    }
}

// A payload on read-only media arrives read-only; its copy is made writable,
// so the installer's own deletes and the next run's copy can remove it.
TEST_F(Copying, AReadOnlySourceGivesAWritableCopy)
{
    // The source is read-only, standing in for a payload from read-only media.
    write_file(path("sulrec.exe"), "from the medium", FILE_ATTRIBUTE_READONLY);
    make_folder(path("tutorial"));
    const std::string copy = path("tutorial\\sulrec.exe");

    leave_marker();
    toolkit::CopyFiles(view(field("sulrec.exe", 10)), view(field(copy)));
    EXPECT_EQ(take_recorded(), untouched);
    ASSERT_EQ(read_file(copy), "from the medium");
    EXPECT_FALSE(GetFileAttributesA(copy.c_str()) & FILE_ATTRIBUTE_READONLY) << "the copy is writable";
    EXPECT_TRUE(GetFileAttributesA(path("sulrec.exe").c_str()) & FILE_ATTRIBUTE_READONLY)
        << "the source keeps its attribute";

    write_file(path("newer.exe"), "a newer payload");
    leave_marker();
    // Copying over the earlier copy succeeds, showing the copy was left writable.
    toolkit::CopyFiles(view(field("newer.exe", 10)), view(field(copy)));
    EXPECT_EQ(take_recorded(), untouched);
    EXPECT_EQ(read_file(copy), "a newer payload");

    ASSERT_TRUE(SetCurrentDirectoryA(path("tutorial").c_str()));
    leave_marker();
    // Deleting the copy from its own folder records nothing and removes it.
    toolkit::DeleteFiles(view(field("sulrec.exe", 10)));
    EXPECT_EQ(take_recorded(), untouched);
    EXPECT_FALSE(is_file(copy));
}

}  // namespace
