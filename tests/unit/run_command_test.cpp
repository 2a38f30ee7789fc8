// RunCommand with the real command interpreter stand-in of the test prefix
// and the test payload (TEST_PAYLOAD), beside a window of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "folder_fixture.h"
#include "test_support.h"
#include "top_windows.h"

namespace {

using namespace files_testing;
using toolkit::Int;
using toolkit::OptionalInt;

constexpr auto poll_step = std::chrono::milliseconds(20);
constexpr auto poll_bound = std::chrono::seconds(30);

template <typename Condition>
bool poll_until(Condition condition)
{
    return test_support::wait_until(condition, poll_bound);
}

// A test program's path as Wine names the Linux file CMake built.
std::string built_program(const char* variable)
{
    const char* built = std::getenv(variable);
    if (!built) return "";
    std::string path = built;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// The value of a variable of the test's own environment; none when it has
// none (an empty value is one).
std::optional<std::wstring> own_variable(const wchar_t* name)
{
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

// Sets a variable of the test's own environment for as long as it lives,
// then puts back the value it had before, or removes it again.
class VariableSetting {
public:
    VariableSetting(const wchar_t* name, const wchar_t* value) : name_(name), earlier_(own_variable(name))
    {
        set_ = SetEnvironmentVariableW(name, value) != FALSE;
    }
    ~VariableSetting() { SetEnvironmentVariableW(name_.c_str(), earlier_ ? earlier_->c_str() : nullptr); }
    VariableSetting(const VariableSetting&) = delete;
    VariableSetting& operator=(const VariableSetting&) = delete;

    bool set() const { return set_; }

private:
    std::wstring name_;
    std::optional<std::wstring> earlier_;
    bool set_ = false;
};

// What the test's own window saw while RunCommand ran and after.
struct WindowLog {
    std::atomic<int> paints{0};
    std::atomic<int> paints_while_payload_ran{0};
    std::atomic<int> dropped_kinds_delivered{0};  // WM_USER, WM_KEYDOWN, WM_LBUTTONDOWN
    std::string folder;
};
WindowLog* window_log = nullptr;

LRESULT CALLBACK test_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (window_log) {
            ++window_log->paints;
            if (is_file(window_log->folder + "\\payload-started.txt") &&
                !is_file(window_log->folder + "\\payload-report.txt")) {
                ++window_log->paints_while_payload_ran;
            }
        }
        return 0;
    }
    case WM_USER:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        if (window_log) ++window_log->dropped_kinds_delivered;
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

HWND open_test_window()
{
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = test_window_procedure;
        window_class.hInstance = instance;
        window_class.lpszClassName = "RunCommandTestWindow";
        window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        registered = RegisterClassA(&window_class) != 0;
    }
    HWND window = CreateWindowA("RunCommandTestWindow", "run command test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                10, 10, 300, 200, nullptr, nullptr, instance, nullptr);
    UpdateWindow(window);
    return window;
}

// Pumps the test window's queue as a normal program would, for a while.
void pump_messages_for(std::chrono::milliseconds span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        std::this_thread::sleep_for(poll_step);
    }
}

// The visible top-level windows of other processes, by handle.
std::set<HWND> foreign_visible_windows()
{
    std::set<HWND> found;
    for (HWND window : window_search::top_level_windows()) {
        if (window_search::process_of(window) != GetCurrentProcessId() && IsWindowVisible(window)) {
            found.insert(window);
        }
    }
    return found;
}

class RunCommandTest : public InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        const std::string payload = built_program("TEST_PAYLOAD");
        ASSERT_FALSE(payload.empty()) << "TEST_PAYLOAD names the built test payload";
        ASSERT_TRUE(CopyFileA(payload.c_str(), path("sulrec.exe").c_str(), FALSE)) << payload;
        make_folder(path("drumfelt"));
        // The payload holds its report back until the test releases it.
        SetEnvironmentVariableA("PAYLOAD_WAIT_FOR", path("release").c_str());
        SetEnvironmentVariableA("PAYLOAD_OUTLIVE", nullptr);
        SetEnvironmentVariableA("E2E_STARTED_LOG", path("started.log").c_str());
        SetEnvironmentVariableA("E2E_STARTED_ENVIRONMENT", path("started-environment").c_str());
    }

    void TearDown() override
    {
        // A payload still running keeps its folder: let it end first.
        release();
        poll_until([&] { return !is_file(path("payload-started.txt")) || is_file(path("payload-report.txt")); });
        SetEnvironmentVariableA("PAYLOAD_WAIT_FOR", nullptr);
        SetEnvironmentVariableA("PAYLOAD_OUTLIVE", nullptr);
        SetEnvironmentVariableA("E2E_STARTED_LOG", nullptr);
        SetEnvironmentVariableA("E2E_STARTED_ENVIRONMENT", nullptr);
        InTempFolder::TearDown();
    }

    void release() { write_file(path("release"), "released\n"); }

    void forget_payload_records()
    {
        DeleteFileA(path("payload-started.txt").c_str());
        DeleteFileA(path("payload-report.txt").c_str());
        DeleteFileA(path("drumfelt\\payload-was-here.txt").c_str());
        DeleteFileA(path("release").c_str());
        DeleteFileA(path("started.log").c_str());
        DeleteFileA(path("started-environment").c_str());
    }

    bool report_written() const { return is_file(path("payload-report.txt")); }

    // The programs that started, as started_log.h notes them: kind and path.
    std::vector<std::string> started() const
    {
        std::vector<std::string> found;
        const std::string log = is_file(path("started.log")) ? read_file(path("started.log")) : "";
        for (std::size_t at = 0; at < log.size();) {
            const std::size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            const std::size_t second = line.find('|', line.find('|') + 1);
            found.push_back(line.substr(0, second));
            at = end == std::string::npos ? log.size() : end + 1;
        }
        return found;
    }

    // What each program that started saw of NoDefaultCurrentDirectoryInExePath
    // ("-": nothing), the fourth item of its line; "<no such item>" when its
    // line has fewer.
    std::vector<std::string> variable_seen() const
    {
        std::vector<std::string> seen;
        const std::string log = is_file(path("started.log")) ? read_file(path("started.log")) : "";
        for (std::size_t at = 0; at < log.size();) {
            const std::size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            std::size_t field = 0;
            for (int i = 0; i < 3 && field != std::string::npos; ++i) {
                const std::size_t bar = line.find('|', field);
                field = bar == std::string::npos ? bar : bar + 1;
            }
            seen.push_back(field == std::string::npos ? "<no such item>"
                                                      : line.substr(field, line.find('|', field) - field));
            at = end == std::string::npos ? log.size() : end + 1;
        }
        return seen;
    }

    // The environment of each program that started, entry by entry, exactly
    // as started_log.h wrote its block.
    std::vector<std::vector<std::wstring>> environments_seen() const
    {
        std::vector<std::vector<std::wstring>> seen;
        HANDLE file = CreateFileA(path("started-environment").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return seen;
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        std::wstring blocks(static_cast<std::size_t>(size.QuadPart) / sizeof(wchar_t), L'\0');
        DWORD got = 0;
        ReadFile(file, blocks.data(), static_cast<DWORD>(blocks.size() * sizeof(wchar_t)), &got, nullptr);
        CloseHandle(file);
        blocks.resize(got / sizeof(wchar_t));
        // Each block is its entries, each ended by a NUL, and one NUL more.
        std::vector<std::wstring> entries;
        for (std::size_t at = 0; at < blocks.size();) {
            std::size_t end = blocks.find(L'\0', at);
            if (end == std::wstring::npos) end = blocks.size();
            if (end == at) {
                seen.push_back(entries);
                entries.clear();
            } else {
                entries.push_back(blocks.substr(at, end - at));
            }
            at = end + 1;
        }
        if (!entries.empty()) seen.push_back(entries);  // a block cut short shows as one
        return seen;
    }
};

TEST_F(RunCommandTest, WaitsForThePayloadWhilePaintingAndDroppingAllElse)
{
    // When the payload may end: at once, once the test has poked the window
    // while it ran (and seen it painted), or once RunCommand has returned.
    enum Release { at_once, when_poked, after_return };
    struct Row {
        const char* name;
        const char* command;
        Int flags;
        OptionalInt timeout;
        Release release;
        bool ended_at_return;  // the payload's report exists when RunCommand returns
        bool console_visible;  // a window of another process is shown meanwhile
    };
    const Row rows[] = {
        {"hidden, waited for", "command.com /c sulrec.exe", 3, {}, when_poked, true, false},
        {"hidden, waited for, padded with blanks", "command.com /c sulrec.exe          ", 3, {}, at_once, true, false},
        {"hidden, time-out longer than the run", "command.com /c sulrec.exe", 3, 30, at_once, true, false},
        {"hidden, time-out shorter than the run", "command.com /c sulrec.exe", 3, 1, after_return, false, false},
        {"hidden, not waited for", "command.com /c sulrec.exe", 1, {}, after_return, false, false},
        {"shown, waited for", "command.com /c sulrec.exe", 2, {}, when_poked, true, true},
    };
    WindowLog log;
    log.folder = root_;
    window_log = &log;
    HWND window = open_test_window();
    ASSERT_NE(window, nullptr);
    pump_messages_for(std::chrono::milliseconds(100));

    for (const Row& row : rows) {
        forget_payload_records();
        log.paints = 0;
        log.paints_while_payload_ran = 0;
        log.dropped_kinds_delivered = 0;
        if (row.release == at_once) release();
        const std::set<HWND> before = foreign_visible_windows();

        // A second thread pokes the window while the payload runs: it asks
        // for paints, posts input, and looks for windows that others show.
        std::atomic<bool> stop{false};
        std::atomic<bool> posted_while_running{false};
        std::atomic<bool> console_seen{false};
        std::thread poker([&] {
            if (!poll_until([&] { return stop || is_file(path("payload-started.txt")); })) return;
            // What does not come in time fails the row rather than hanging it.
            const auto give_up = std::chrono::steady_clock::now() + poll_bound;
            while (!stop) {
                if (std::chrono::steady_clock::now() > give_up) release();
                for (HWND shown : foreign_visible_windows()) {
                    if (!before.count(shown)) console_seen = true;
                }
                if (row.release == when_poked && !posted_while_running) {
                    PostMessageA(window, WM_USER, 0, 0);
                    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
                    PostMessageA(window, WM_LBUTTONDOWN, 0, 0);
                    posted_while_running = !report_written();
                }
                // A console that shows is seen before the payload may end.
                if (row.release == when_poked && posted_while_running && log.paints_while_payload_ran > 0 &&
                    (console_seen || !row.console_visible)) {
                    release();
                }
                InvalidateRect(window, nullptr, TRUE);
                std::this_thread::sleep_for(poll_step);
            }
        });
        // Input already waiting when the run starts is dropped as well.
        PostMessageA(window, WM_USER, 0, 0);
        PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
        leave_marker();

        toolkit::RunCommand(view(row.command), row.flags, row.timeout);

        const bool ended = report_written();
        // The poker may still post after the return; keep its posts inside the run.
        stop = true;
        poker.join();
        release();
        const int delivered_in_run = log.dropped_kinds_delivered;
        const int paints_in_run = log.paints_while_payload_ran;
        EXPECT_EQ(ended, row.ended_at_return) << row.name;
        EXPECT_EQ(take_recorded(), untouched) << row.name << ": records nothing";
        EXPECT_TRUE(poll_until([&] { return report_written(); })) << row.name << ": the payload ends";
        EXPECT_TRUE(is_file(path("drumfelt\\payload-was-here.txt"))) << row.name;
        EXPECT_EQ(read_file(path("payload-report.txt")).substr(0, 16 + root_.size() + 1),
                  "current folder: " + root_ + "\n")
            << row.name << ": the current folder is the payload's";
        EXPECT_EQ(console_seen, row.console_visible) << row.name << ": a console window shown";
        if (row.release == when_poked) {
            EXPECT_TRUE(posted_while_running) << row.name;
            EXPECT_GT(paints_in_run, 0) << row.name << ": painted while the payload ran";
            EXPECT_EQ(delivered_in_run, 0) << row.name << ": input reached the window during the run";
            pump_messages_for(std::chrono::milliseconds(300));
            EXPECT_EQ(log.dropped_kinds_delivered, 0) << row.name << ": dropped input came later";
        } else {
            pump_messages_for(std::chrono::milliseconds(100));
        }
    }
    window_log = nullptr;
    DestroyWindow(window);
}

TEST_F(RunCommandTest, ACommandThatCannotRunReturnsAtOnce)
{
    write_file(path("notaprogram.exe"), "this is text, not a program");
    struct Row {
        const char* name;
        std::string command;
        Recorded expected;
    };
    const std::vector<Row> rows = {
        {"blank", field("", 25), untouched},
        {"empty", "", untouched},
        {"a missing program", field("nosuchprogram.exe /c x", 25), {13, 2}},
        {"a missing program, waited for and hidden", field("nosuch.exe"), {13, 2}},
        {"a file that is no program: code 193, from 32 up not recorded", field(path("notaprogram.exe")), untouched},
        {"a bare name is looked for in the system folder only", field("notaprogram.exe"), {13, 2}},
        {"a bare name too long for a path there", std::string(300, 'x') + ".exe /c x", {13, 2}},
    };
    for (const Row& row : rows) {
        leave_marker();
        toolkit::RunCommand(view(row.command), 3);
        Recorded recorded = take_recorded();
        EXPECT_EQ(recorded, row.expected) << row.name << ": " << describe(recorded);
        EXPECT_FALSE(is_file(path("payload-started.txt"))) << row.name << ": nothing ran";
    }
}

// A payload that starts a detached copy of itself and ends: the wait ends
// with the interpreter, and the running copy keeps the program file in use.
TEST_F(RunCommandTest, APayloadThatOutlivesTheInterpreter)
{
    SetEnvironmentVariableA("PAYLOAD_OUTLIVE", "1");
    leave_marker();

    toolkit::RunCommand(view(field("command.com /c sulrec.exe", 25)), 3);

    EXPECT_EQ(take_recorded(), untouched);
    EXPECT_FALSE(report_written()) << "returned while the copy still runs";
    ASSERT_TRUE(poll_until([&] { return is_file(path("payload-started.txt")); })) << "the copy started";
    EXPECT_EQ(started(), (std::vector<std::string>{"payload|" + path("sulrec.exe"), "payload|" + path("sulrec.exe")}))
        << "the payload, then its own copy";
    toolkit::DeleteFiles(view(field("sulrec.exe", 10)));
    Recorded recorded = take_recorded();
    const bool deleted = !is_file(path("sulrec.exe"));
    if (deleted) {
        EXPECT_EQ(recorded, untouched) << "Wine let the running program's file go";
    } else {
        EXPECT_EQ(recorded.last_error, 13) << describe(recorded);
        EXPECT_NE(recorded.os_code, 0) << describe(recorded);
    }
    RecordProperty("delete_of_running_copy", deleted ? "deleted" : "refused " + describe(recorded));
    std::printf("delete of the running copy: %s\n", deleted ? "deleted" : ("refused " + describe(recorded)).c_str());
    release();
    EXPECT_TRUE(poll_until([&] { return report_written(); })) << "the copy ends";
}

// Windows would take a command.com from the current folder before its own;
// and where the system has none (64-bit Windows), cmd.exe runs the command.
TEST_F(RunCommandTest, TheInterpreterIsTheSystemFoldersOwn)
{
    const std::string stand_in = built_program("TEST_STAND_IN");
    ASSERT_FALSE(stand_in.empty()) << "TEST_STAND_IN names the built stand-in";
    ASSERT_TRUE(CopyFileA(stand_in.c_str(), path("command.com").c_str(), FALSE));
    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, sizeof system), 0u);
    const std::string interpreter = std::string(system) + "\\command.com";
    const std::string away = interpreter + ".away";
    release();
    struct Row {
        const char* name;
        bool system_has_command_com;
    };
    for (const Row& row : {Row{"the system's command.com", true}, Row{"no command.com: cmd.exe", false}}) {
        forget_payload_records();
        release();
        if (!row.system_has_command_com) {
            ASSERT_TRUE(MoveFileA(interpreter.c_str(), away.c_str()));
        }
        leave_marker();

        toolkit::RunCommand(view(field("command.com /c sulrec.exe", 25)), 3);

        const Recorded recorded = take_recorded();
        if (!row.system_has_command_com) {
            ASSERT_TRUE(MoveFileA(away.c_str(), interpreter.c_str()));
        }
        EXPECT_EQ(recorded, untouched) << row.name << ": " << describe(recorded);
        EXPECT_TRUE(report_written()) << row.name << ": the payload ran and ended";
        EXPECT_EQ(started(), std::vector<std::string>{"payload|" + path("sulrec.exe")})
            << row.name << ": the payload ran, and no command.com from the current folder";
    }
}

// Whether an entry of an environment block sets NoDefaultCurrentDirectoryInExePath,
// in any letter case.
bool sets_no_current_folder_search(const std::wstring& entry)
{
    constexpr std::wstring_view name = L"NoDefaultCurrentDirectoryInExePath";
    if (entry.size() <= name.size() || entry[name.size()] != L'=') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (entry[i] != name[i] && entry[i] != (name[i] ^ 0x20)) return false;
    }
    return true;
}

// Set, NoDefaultCurrentDirectoryInExePath makes Windows' cmd.exe look for
// sulrec.exe along PATH only, never in the tutorial folder. Everything else
// of the environment reaches the program exactly, the names that Windows
// reads as other variables among it, however alike they look.
TEST_F(RunCommandTest, TheProgramGetsTheEnvironmentWithoutNoDefaultCurrentDirectoryInExePath)
{
    struct Setting {
        const wchar_t* variable;
        const wchar_t* value;
        bool reaches;  // the started program gets it, name and value exactly
    };
    struct Row {
        const char* name;
        std::vector<Setting> settings;
    };
    const wchar_t* const real = L"NoDefaultCurrentDirectoryInExePath";
    const wchar_t* const soft_hyphen = L"NoDefaultCur\u00ADrentDirectoryInExePath";
    const wchar_t* const zero_width_joiner = L"NoDefaultCurrent\u200DDirectoryInExePath";
    const std::vector<Row> rows = {
        {"set", {{real, L"1", false}}},
        {"set in other letter case", {{L"nodefaultcurrentdirectoryinexepath", L"1", false}}},
        {"set to nothing", {{real, L"", false}}},
        {"a soft hyphen inside the name", {{soft_hyphen, L"1", true}}},
        {"a zero-width joiner inside the name", {{zero_width_joiner, L"1", true}}},
        {"a longer name", {{L"NoDefaultCurrentDirectoryInExePathX", L"1", true}}},
        {"another variable", {{L"RunCommandTestControl", L"caf\u00E9 \u03A9\u200D", true}}},
        {"set, beside a lookalike", {{real, L"1", false}, {soft_hyphen, L"2", true}}},
    };
    for (const Row& row : rows) {
        forget_payload_records();
        release();
        std::list<VariableSetting> settings;
        bool real_one_set = false;
        for (const Setting& setting : row.settings) {
            ASSERT_TRUE(settings.emplace_back(setting.variable, setting.value).set()) << row.name;
            ASSERT_EQ(own_variable(setting.variable), std::wstring(setting.value)) << row.name;
            real_one_set = real_one_set || !setting.reaches;
        }
        // Only the very variable counts as it, in the test's own environment too.
        ASSERT_EQ(own_variable(real).has_value(), real_one_set) << row.name;
        leave_marker();

        toolkit::RunCommand(view(field("command.com /c sulrec.exe", 25)), 3);

        const Recorded recorded = take_recorded();
        EXPECT_EQ(recorded, untouched) << row.name << ": " << describe(recorded);
        EXPECT_TRUE(report_written()) << row.name << ": the payload ran and ended";
        EXPECT_EQ(variable_seen(), std::vector<std::string>{"-"})
            << row.name << ": what the payload saw of the variable";
        const std::vector<std::vector<std::wstring>> environments = environments_seen();
        ASSERT_EQ(environments.size(), 1u) << row.name << ": the payload's environment, noted once";
        const std::vector<std::wstring>& got = environments[0];
        for (const Setting& setting : row.settings) {
            if (!setting.reaches) continue;
            const std::wstring entry = std::wstring(setting.variable) + L"=" + setting.value;
            EXPECT_EQ(std::count(got.begin(), got.end(), entry), 1) << row.name << ": " << entry;
        }
        EXPECT_EQ(std::count_if(got.begin(), got.end(), sets_no_current_folder_search), 0)
            << row.name << ": NoDefaultCurrentDirectoryInExePath reached the payload";
    }
}

}  // namespace
