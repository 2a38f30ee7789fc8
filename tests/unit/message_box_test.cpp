// The message box as the user meets it: found on the screen by its class,
// read back control by control, and dismissed by every way a user has.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_driver.h"
#include "main_window_environment.h"
#include "main_window.h"
#include "message_box.h"
#include "toolkit.h"

using toolkit::Int;
using toolkit::Text;

namespace {

const auto* const environment =
    test_support::add_main_window_environment(-1, -1, 400, 300, "Message box tests");

// Filled inside the drive_modal callback while the box is still open, because the box window and
// its controls are gone once it has been dismissed.
struct Seen {
    std::string caption;
    std::string message;
    std::vector<std::string> buttons;  // the visible ones
    HICON icon = nullptr;              // of the visible icon control, if any
    HWND owner = nullptr;
    bool main_enabled = true;
};

// EnumChildWindows callback. The context is the Seen that look_at passes in. It always returns
// TRUE, so every child is visited.
BOOL CALLBACK look_at_control(HWND control, LPARAM context)
{
    auto& seen = *reinterpret_cast<Seen*>(context);
    // Hidden controls are skipped, so buttons and icons that the box creates but does not show are
    // not counted.
    if (!IsWindowVisible(control)) return TRUE;
    const std::string kind = test_support::class_of(control);
    if (kind == "Button") {
        seen.buttons.push_back(test_support::text_of(control));
    } else if (kind == "Static") {
        // A static control with the SS_ICON style holds the icon. Its handle is compared later
        // with the shared system icon from LoadIconA.
        if ((GetWindowLongPtrA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            seen.icon = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
        } else if (!test_support::text_of(control).empty()) {
            // Every non-empty text static overwrites the last one, so the final one in enumeration
            // order wins.
            seen.message = test_support::text_of(control);
        }
    }
    return TRUE;
}

Seen look_at(HWND box)
{
    Seen seen;
    seen.caption = test_support::text_of(box);
    EnumChildWindows(box, look_at_control, reinterpret_cast<LPARAM>(&seen));
    seen.owner = GetWindow(box, GW_OWNER);
    // Read while the box is still up, so it shows whether the main window was disabled during the
    // modal loop, not after it.
    seen.main_enabled = IsWindowEnabled(toolkit::main_window_handle());
    return seen;
}

// The five ways a user or the system can end the box. Each row picks one.
enum class Dismiss { ok_message, ok_click, enter, escape, close_message };

struct Row {
    const char* name;
    Int icon;
    std::string message;
    std::string title;
    Dismiss dismiss;
    std::string expected_message;
    std::string expected_caption;
    // LoadIconA with a null instance returns the same shared handle each time, so comparing
    // handles compares icons.
    LPCSTR expected_icon;  // a system icon, or null for none
};

// In the first rows the title " " is expected to come back as "" once trailing blanks go. The NUL
// row builds its strings with explicit lengths (8 and 3), so the embedded NUL reaches
// ShowMessageBox and "Cut" shows where the text is cut. Icon 9, like 0, expects no icon.
const Row rows[] = {
    {"the package check's box, OK pressed", 3, "Install Kandro first", " ", Dismiss::ok_message,
     "Install Kandro first", "", IDI_EXCLAMATION},
    {"the package check's box, OK clicked", 3, "Install Kandro first", " ", Dismiss::ok_click,
     "Install Kandro first", "", IDI_EXCLAMATION},
    {"the package check's box, Enter", 3, "Install Kandro first", " ", Dismiss::enter,
     "Install Kandro first", "", IDI_EXCLAMATION},
    {"the package check's box, Esc", 3, "Install Kandro first", " ", Dismiss::escape,
     "Install Kandro first", "", IDI_EXCLAMATION},
    {"the package check's box, closed", 3, "Install Kandro first", " ", Dismiss::close_message,
     "Install Kandro first", "", IDI_EXCLAMATION},
    {"trailing blanks of both texts dropped", 4, "Some text   ", "Title  ", Dismiss::enter, "Some text",
     "Title", IDI_ASTERISK},
    {"a text ends at its first NUL", 1, std::string("Cut\0here", 8), std::string("T\0x", 3),
     Dismiss::enter, "Cut", "T", IDI_HAND},
    {"question icon", 2, "Asked", "Q", Dismiss::enter, "Asked", "Q", IDI_QUESTION},
    {"no icon", 0, "Plain", "P", Dismiss::enter, "Plain", "P", nullptr},
    {"an unknown icon is none", 9, "Plain", "P", Dismiss::enter, "Plain", "P", nullptr},
};

void dismiss(HWND box, Dismiss how)
{
    HWND ok = GetDlgItem(box, IDOK);
    switch (how) {
    // BM_CLICK is posted to the OK button rather than sent, so this callback returns before the
    // box handles it.
    case Dismiss::ok_message: PostMessageA(ok, BM_CLICK, 0, 0); break;
    // A real mouse click at the button's centre, unlike ok_message, which bypasses input.
    case Dismiss::ok_click: gui::click_at(gui::centre_of(ok)); break;
    case Dismiss::enter: gui::press(VK_RETURN); break;
    case Dismiss::escape: gui::press(VK_ESCAPE); break;
    case Dismiss::close_message: PostMessageA(box, WM_CLOSE, 0, 0); break;
    }
}

TEST(ShowMessageBox, ShowsWhatItIsGivenAndEndsByEveryWay)
{
    for (const Row& row : rows) {
        Seen seen;
        // The first lambda blocks inside the modal box, and the second gets the box handle. An
        // empty result counts as success.
        const std::string failure = gui::drive_modal(
            [&] {
                // The views are built from data() and size(), so embedded NULs and trailing blanks
                // reach ShowMessageBox unchanged.
                toolkit::ShowMessageBox(0, row.icon, 0, {row.message.data(), row.message.size()},
                                        {row.title.data(), row.title.size()});
            },
            [&](HWND box) {
                seen = look_at(box);
                dismiss(box, row.dismiss);
            });
        // ASSERT stops the whole test at the first row that failed to drive, since seen would hold
        // stale or empty values.
        ASSERT_EQ(failure, "") << "row: " << row.name;
        EXPECT_EQ(seen.message, row.expected_message) << "row: " << row.name;
        EXPECT_EQ(seen.caption, row.expected_caption) << "row: " << row.name;
        EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"}) << "row: " << row.name;
        const HICON expected_icon = row.expected_icon ? LoadIconA(nullptr, row.expected_icon) : nullptr;
        EXPECT_EQ(seen.icon, expected_icon) << "row: " << row.name;
        EXPECT_EQ(seen.owner, toolkit::main_window_handle()) << "row: " << row.name;
        EXPECT_FALSE(seen.main_enabled) << "row: " << row.name << ": the main window took input";
        // Once the box has ended, the main window must take input again.
        EXPECT_TRUE(IsWindowEnabled(toolkit::main_window_handle())) << "row: " << row.name;
        // Each dismissal, Esc and WM_CLOSE included, must leave IDOK as the answer.
        EXPECT_EQ(toolkit::last_message_box_answer(), IDOK) << "row: " << row.name;
    }
}

TEST(ShowMessageBox, OkIsTheDefaultWhateverTheDefaultButtonSays)
{
    for (Int default_button : {0, 1, 2, 3}) {
        UINT default_id = 0;
        const std::string failure = gui::drive_modal(
            [&] { toolkit::ShowMessageBox(0, 3, default_button, Text<4>{"Text"}, Text<1>{" "}); },
            [&](HWND box) {
                // DM_GETDEFID carries the default button's id in its low word. The check expects
                // IDOK for default_button 0, 1, 2 and 3 alike.
                default_id = LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0));
                gui::press(VK_RETURN);
            });
        ASSERT_EQ(failure, "") << "default button " << default_button;
        EXPECT_EQ(default_id, static_cast<UINT>(IDOK)) << "default button " << default_button;
        EXPECT_EQ(toolkit::last_message_box_answer(), IDOK) << "default button " << default_button;
    }
}

TEST(ShowMessageBox, OutlastsAQuitFromAnotherProgram)
{
    const DWORD thread = GetCurrentThreadId();
    for (const gui::QuitRow& row : gui::quit_rows) {
        const gui::PostedMarks marks;
        std::string step_failure;
        const std::string failure = gui::drive_modal(
            [&] {
                toolkit::ShowMessageBox(0, 3, 0, Text<20>{"Install Kandro first"}, Text<1>{" "});
            },
            [&](HWND box) {
                // The quit is posted while the box is open, with this test's thread, the main
                // window and the box given as possible targets.
                step_failure = gui::post_quit(row.to, thread, toolkit::main_window_handle(), box, marks);
                // Enter is pressed only if the quit was posted without a failure. The answer
                // checked below must still be IDOK.
                if (step_failure.empty()) gui::press(VK_RETURN);
            });
        // No quit message may stay pending after the box has ended.
        EXPECT_FALSE(gui::quit_left()) << "row: " << row.name;
        EXPECT_EQ(failure, "") << "row: " << row.name;
        EXPECT_EQ(step_failure, "") << "row: " << row.name;
        EXPECT_EQ(toolkit::last_message_box_answer(), IDOK) << "row: " << row.name;
        EXPECT_TRUE(IsWindowEnabled(toolkit::main_window_handle())) << "row: " << row.name;
    }
}

}  // namespace
