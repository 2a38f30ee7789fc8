// Starts a program in a current folder named exactly as asked, for the
// end-to-end tests: left to itself, Wine names a program's current folder
// after the Linux folder it starts in, one way only. Usage:
//   launcher FOLDER_FILE [--short] FOLDER PROGRAM [ARGUMENT...]
// FOLDER "." keeps the launcher's own current folder; --short takes the
// folder's short (8.3) name instead. PROGRAM is taken from the launcher's
// current folder when it names none. The launcher writes the current folder
// it gave the program into FOLDER_FILE (UTF-8, one line), waits for the
// program and ends with its exit code.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr int usage_error = 120;
constexpr int start_error = 121;
constexpr int most_arguments = 64;

// The launcher's own arguments, split at blanks outside quotes. Wine quotes
// an argument that holds a blank; none of the tests' holds a quote. (Shell32's
// splitter would cost the start of a large library, each run.)
int split_arguments(wchar_t* line, wchar_t* (&arguments)[most_arguments])
{
    int count = 0;
    wchar_t* out = line;
    while (*line) {
        while (*line == L' ' || *line == L'\t') ++line;
        if (!*line || count == most_arguments) break;
        arguments[count++] = out;
        bool quoted = false;
        for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
            if (*line == L'"') {
                quoted = !quoted;
            } else {
                *out++ = *line;
            }
        }
        if (*line) ++line;
        *out++ = L'\0';
    }
    return count;
}

// Command-line arguments as the C run-time would split them. None of the
// tests' arguments holds a quote, so a blank is the only thing to protect.
bool append_argument(wchar_t* line, std::size_t size, const wchar_t* argument)
{
    if (std::wcschr(argument, L'"')) return false;
    const bool quote = *argument == L'\0' || std::wcspbrk(argument, L" \t");
    const std::size_t used = std::wcslen(line);
    const int written = std::swprintf(line + used, size - used, quote ? L"%ls\"%ls\"" : L"%ls%ls",
                                      used ? L" " : L"", argument);
    return written > 0;
}

// Written whole under another name first: the harness reads it while it waits.
bool write_folder_file(const wchar_t* path, const wchar_t* folder)
{
    char utf8[4 * MAX_PATH];
    if (!WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof utf8, nullptr, nullptr)) return false;
    wchar_t part[MAX_PATH + 8];
    if (std::swprintf(part, sizeof part / sizeof *part, L"%ls.part", path) < 0) return false;
    FILE* file = _wfopen(part, L"wb");
    if (!file) return false;
    std::fprintf(file, "%s\n", utf8);
    return std::fclose(file) == 0 && MoveFileExW(part, path, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    static wchar_t own_line[32768];
    if (std::wcslen(GetCommandLineW()) >= sizeof own_line / sizeof *own_line) return usage_error;
    std::wcscpy(own_line, GetCommandLineW());
    wchar_t* argv[most_arguments];
    const int count = split_arguments(own_line, argv);
    int next = 1;
    if (count < 4) return usage_error;
    const wchar_t* folder_file = argv[next++];
    const bool short_name = std::wcscmp(argv[next], L"--short") == 0;
    if (short_name) ++next;
    if (count < next + 2) return usage_error;
    const wchar_t* asked = argv[next++];

    static wchar_t folder[MAX_PATH + 1];
    if (std::wcscmp(asked, L".") == 0) {
        const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH) return start_error;
    } else {
        if (std::wcslen(asked) > MAX_PATH) return usage_error;
        std::wcscpy(folder, asked);
    }
    if (short_name) {
        static wchar_t long_name[MAX_PATH + 1];
        std::wcscpy(long_name, folder);
        const DWORD length = GetShortPathNameW(long_name, folder, MAX_PATH + 1);
        if (length == 0 || length > MAX_PATH) return start_error;
    }

    static wchar_t line[32768];
    for (int i = next; i < count; ++i) {
        if (!append_argument(line, sizeof line / sizeof *line, argv[i])) return usage_error;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(argv[next], line, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                        &started)) {
        return start_error;
    }
    CloseHandle(started.hThread);
    if (!write_folder_file(folder_file, folder)) {
        TerminateProcess(started.hProcess, start_error);
        return start_error;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = start_error;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return static_cast<int>(code);
}
