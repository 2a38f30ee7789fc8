// Reports what a user sees of the windows of other processes, one JSON object
// per line, for the end-to-end tests. Usage:
//   probe screen                     the screen as Windows reports it
//   probe windows                    every top-level window
//   probe controls HWND              the child windows of one window
//   probe hittest HWND CODE          a screen point where WM_NCHITTEST gives CODE
//   probe icon NAME R G B            a standard icon drawn on a colour, as hex rows
//   probe short-names FOLDER         each entry of a folder with the short name
//                                    that Windows gives it
// Window handles are decimal. Texts are read with the wide messages: Wine's
// cross-process copy of the narrow combo box texts can cut them short.
// A top-level window's "run" is the E2E_RUN of its process's environment: the
// harness gives each run of the installer its own, which every process that
// the run starts inherits.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr LRESULT no_answer = -12345;
constexpr UINT reply_timeout_ms = 2000;

void put_json_text(const wchar_t* text)
{
    char utf8[8192];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (length <= 0) utf8[0] = 0;
    std::putchar('"');
    for (const char* c = utf8; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') std::printf("\\%c", u);
        else if (u < 0x20) std::printf("\\u%04x", u);
        else std::putchar(u);
    }
    std::putchar('"');
}

void put_key(const char* key, bool first = false) { std::printf(first ? "\"%s\":" : ",\"%s\":", key); }

void put_rect(const char* key, const RECT& r)
{
    put_key(key);
    std::printf("[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
}

LRESULT ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, reply_timeout_ms,
                             &result))
        return no_answer;
    return static_cast<LRESULT>(result);
}

void read_text(HWND window, wchar_t* text, int capacity)
{
    text[0] = 0;
    LRESULT length = ask(window, WM_GETTEXT, static_cast<WPARAM>(capacity),
                         reinterpret_cast<LPARAM>(text));
    if (length == no_answer) text[0] = 0;
    text[capacity - 1] = 0;
}

HWND thread_focus(HWND window, HWND* active)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    *active = nullptr;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    *active = info.hwndActive;
    return info.hwndFocus;
}

void put_common(HWND window)
{
    wchar_t class_name[256];
    wchar_t text[4096];
    GetClassNameW(window, class_name, 256);
    read_text(window, text, 4096);
    RECT rect{};
    GetWindowRect(window, &rect);
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);

    put_key("hwnd", true);
    std::printf("%llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    put_key("class");
    put_json_text(class_name);
    put_key("text");
    put_json_text(text);
    put_rect("rect", rect);
    put_rect("client", client);
    put_key("style");
    std::printf("%lu", static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)));
    put_key("exstyle");
    std::printf("%lu", static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    put_key("visible");
    std::printf("%s", IsWindowVisible(window) ? "true" : "false");
    put_key("enabled");
    std::printf("%s", IsWindowEnabled(window) ? "true" : "false");
}

// Where the environment block lies in a 64-bit process's parameters; the
// public RTL_USER_PROCESS_PARAMETERS leaves it out.
constexpr SIZE_T environment_offset = 0x80;
constexpr SIZE_T most_environment = 65536;

// The value of E2E_RUN in another process's environment, read from its
// memory; empty where there is none or it cannot be read.
void run_of(DWORD pid, char (&run)[128])
{
    run[0] = '\0';
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return;
    static wchar_t environment[most_environment / sizeof(wchar_t) + 2];
    PROCESS_BASIC_INFORMATION basic{};
    PVOID parameters = nullptr;
    PVOID block = nullptr;
    MEMORY_BASIC_INFORMATION region{};
    SIZE_T got = 0;
    const bool read =
        NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
        ReadProcessMemory(process, reinterpret_cast<char*>(basic.PebBaseAddress) + offsetof(PEB, ProcessParameters),
                          &parameters, sizeof parameters, nullptr) &&
        ReadProcessMemory(process, static_cast<char*>(parameters) + environment_offset, &block, sizeof block,
                          nullptr) &&
        VirtualQueryEx(process, block, &region, sizeof region) != 0 &&
        ReadProcessMemory(process, block, environment,
                          std::min<SIZE_T>(most_environment, static_cast<char*>(region.BaseAddress) +
                                                                 region.RegionSize - static_cast<char*>(block)),
                          &got);
    CloseHandle(process);
    if (!read) return;
    // Two NULs end the block even where the read stops inside an entry: the
    // walk below never reaches what an earlier process left in the buffer.
    environment[got / sizeof(wchar_t)] = L'\0';
    environment[got / sizeof(wchar_t) + 1] = L'\0';
    for (const wchar_t* entry = environment; *entry; entry += std::wcslen(entry) + 1) {
        if (std::wcsncmp(entry, L"E2E_RUN=", 8) == 0) {
            WideCharToMultiByte(CP_UTF8, 0, entry + 8, -1, run, sizeof run, nullptr, nullptr);
            return;
        }
    }
}

BOOL CALLBACK put_top_level(HWND window, LPARAM)
{
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(window, &pid);
    HWND active = nullptr;
    HWND focus = thread_focus(window, &active);
    std::putchar('{');
    put_common(window);
    put_key("pid");
    std::printf("%lu", static_cast<unsigned long>(pid));
    put_key("tid");
    std::printf("%lu", static_cast<unsigned long>(tid));
    char run[128];
    run_of(pid, run);
    put_key("run");
    std::printf("\"%s\"", run);
    put_key("owner");
    std::printf("%llu", static_cast<unsigned long long>(
                            reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))));
    put_key("has_menu");
    std::printf("%s", GetMenu(window) ? "true" : "false");
    put_key("xid");
    std::printf("%llu", static_cast<unsigned long long>(
                            reinterpret_cast<UINT_PTR>(GetPropA(window, "__wine_x11_whole_window"))));
    put_key("focus");
    std::printf("%llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(focus)));
    put_key("active");
    std::printf("%llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(active)));
    std::printf("}\n");
    return TRUE;
}

void put_combo_box(HWND combo)
{
    LRESULT count = ask(combo, CB_GETCOUNT, 0, 0);
    put_key("items");
    std::putchar('[');
    for (LRESULT i = 0; i >= 0 && i < count; ++i) {
        wchar_t item[1024] = {0};
        LRESULT length = ask(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length >= 0 && length < 1024)
            ask(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        if (i) std::putchar(',');
        put_json_text(item);
    }
    std::putchar(']');
    put_key("selection");
    std::printf("%ld", static_cast<long>(ask(combo, CB_GETCURSEL, 0, 0)));
    put_key("dropped");
    std::printf("%s", ask(combo, CB_GETDROPPEDSTATE, 0, 0) == TRUE ? "true" : "false");
}

struct ChildWalk {
    HWND focus;
};

BOOL CALLBACK put_child(HWND window, LPARAM walk_address)
{
    const ChildWalk& walk = *reinterpret_cast<const ChildWalk*>(walk_address);
    wchar_t class_name[256];
    GetClassNameW(window, class_name, 256);
    std::putchar('{');
    put_common(window);
    put_key("id");
    std::printf("%ld", static_cast<long>(GetWindowLongPtrW(window, GWLP_ID)));
    put_key("parent");
    std::printf("%llu",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(window))));
    put_key("focused");
    std::printf("%s", window == walk.focus ? "true" : "false");
    if (_wcsicmp(class_name, L"ComboBox") == 0) put_combo_box(window);
    std::printf("}\n");
    return TRUE;
}

HWND parse_window(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text, nullptr, 10)));
}

int put_screen()
{
    HDC dc = GetDC(nullptr);
    std::printf("{\"width\":%d,\"height\":%d,\"bits\":%d,\"planes\":%d,\"caption\":%d,"
                "\"frame\":%d}\n",
                GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                GetDeviceCaps(dc, BITSPIXEL), GetDeviceCaps(dc, PLANES),
                GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CXSIZEFRAME));
    ReleaseDC(nullptr, dc);
    return 0;
}

int put_controls(HWND window)
{
    if (!IsWindow(window)) return 1;
    HWND active = nullptr;
    ChildWalk walk{thread_focus(window, &active)};
    EnumChildWindows(window, put_child, reinterpret_cast<LPARAM>(&walk));
    return 0;
}

// Scans the window's rectangle for the first point (top to bottom, right to
// left: the caption buttons sit at the top right) that gives the code.
int put_hit_point(HWND window, long code)
{
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return 1;
    for (long y = rect.top + 1; y < rect.bottom; y += 2) {
        for (long x = rect.right - 2; x > rect.left; x -= 2) {
            LRESULT hit = ask(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit == code) {
                std::printf("{\"x\":%ld,\"y\":%ld}\n", x, y);
                return 0;
            }
        }
    }
    return 1;
}

int put_icon(const char* name, int red, int green, int blue)
{
    int id = 0;  // the IDI_ numbers: the wide forms of the header's names
    if (std::strcmp(name, "exclamation") == 0) id = 32515;
    else if (std::strcmp(name, "hand") == 0) id = 32513;
    else if (std::strcmp(name, "question") == 0) id = 32514;
    else if (std::strcmp(name, "asterisk") == 0) id = 32516;
    else if (std::strcmp(name, "application") == 0) id = 32512;
    else return 2;
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(id));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(red, green, blue));
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, brush);
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const unsigned char* pixel = static_cast<const unsigned char*>(bits);
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column, pixel += 4)
            std::printf("%02x%02x%02x", pixel[2], pixel[1], pixel[0]);
        std::putchar('\n');
    }
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return 0;
}

int put_short_names(const char* folder)
{
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", folder) >= static_cast<int>(sizeof pattern)) return 2;
    wchar_t wide_pattern[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, pattern, -1, wide_pattern, MAX_PATH)) return 1;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(wide_pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return 1;
    do {
        std::putchar('{');
        put_key("name", true);
        put_json_text(entry.cFileName);
        put_key("short");
        put_json_text(entry.cAlternateFileName);
        std::printf("}\n");
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "screen") == 0) return put_screen();
    if (argc >= 2 && std::strcmp(argv[1], "windows") == 0) {
        EnumWindows(put_top_level, 0);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "controls") == 0) return put_controls(parse_window(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "hittest") == 0)
        return put_hit_point(parse_window(argv[2]), std::strtol(argv[3], nullptr, 10));
    if (argc >= 6 && std::strcmp(argv[1], "icon") == 0)
        return put_icon(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc >= 3 && std::strcmp(argv[1], "short-names") == 0) return put_short_names(argv[2]);
    std::fprintf(stderr, "usage: probe screen | windows | controls HWND | hittest HWND CODE | "
                         "icon NAME R G B | short-names FOLDER\n");
    return 2;
}
