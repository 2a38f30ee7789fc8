// Dialogs as the toolkit loads, fills, shows and reads them: real dialogs
// from this program's resources (the installer's dialog 101 and the test
// dialogs 102 and 103) under Wine, with real keys for the modal dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "gui_driver.h"
#include "main_window_environment.h"
#include "main_window.h"
#include "screen.h"
#include "toolkit.h"

using namespace std::string_literals;
using toolkit::Int;
using toolkit::Text;

namespace {

// Ids of the three dialog templates in this program's resources. The rows below expect dialog 101
// to hold combo 1015, dialog 102 to hold fields 2001 to 2006, and dialog 103 to hold neither.
constexpr Int drive_dialog = 101;
constexpr Int fields_dialog = 102;
constexpr Int plain_dialog = 103;
// Field ids. 1015 is the drive field of dialog 101. 2001 is a single-choice list, 2002 a list of
// several choices, 2003 an edit, 2004 a check box and 2006 a drop-down list, all in dialog 102.
constexpr Int drive_field = 1015;
constexpr Int list_field = 2001;
constexpr Int multi_list_field = 2002;
constexpr Int edit_field = 2003;
constexpr Int check_field = 2004;
constexpr Int fixed_combo_field = 2006;

// WorkWithoutAMainWindow closes the main window and then calls open on this environment, so that
// the tests after it find a main window again.
const test_support::MainWindowEnvironment* const environment =
    test_support::add_main_window_environment(10, 10, 300, 200, "Dialog tests");

// The error the toolkit recorded. Callers run clear_errors before the operation they check, so
// this reports only that operation's error.
Int last_error() { return toolkit::QueryLastError(1); }

void clear_errors()
{
    toolkit::QueryLastError(1);
    toolkit::QueryLastError(3);
}

// The same id can be loaded several times; the "101st dialog" row loads dialog 103 a hundred
// times. Each UnloadDialog removes one load, and a nonzero error means none of that id is left.
// The bound of 200 lies above those hundred and keeps the loop finite if unloading never fails.
void unload_all()
{
    for (Int id : {drive_dialog, fields_dialog, plain_dialog}) {
        for (int i = 0; i < 200; ++i) {
            clear_errors();
            toolkit::UnloadDialog(id);
            if (last_error() != 0) break;
        }
    }
    clear_errors();
}

// Null when no dialog is current, for example after the current one was unloaded.
HWND loaded_window()
{
    toolkit::LoadedDialog* dialog = toolkit::current_dialog();
    return dialog ? dialog->window.get() : nullptr;
}

HWND field_of(HWND dialog, Int id) { return GetDlgItem(dialog, id); }

// Lists and combos answer different messages, so the window class picks LB_ or CB_. A failing
// count such as LB_ERR (-1) gives an empty vector, because the loop never runs.
std::vector<std::string> items_of(HWND field)
{
    const bool list = test_support::class_of(field) == "ListBox";
    std::vector<std::string> items;
    const auto count = SendMessageA(field, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[1100] = {};
        SendMessageA(field, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// LB_ERR or CB_ERR (both -1) when nothing is selected; the fill rows expect exactly that value.
LRESULT selection_of(HWND field)
{
    const bool list = test_support::class_of(field) == "ListBox";
    return SendMessageA(field, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
}

using Options = std::array<Text<6>, 10>;

// Ten options, "C:" to "L:". Each one writes two characters into a six-character Text.
Options drive_table()
{
    Options table;
    const char* names[] = {"C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:"};
    for (std::size_t i = 0; i < table.size(); ++i) toolkit::assign_text(table[i], {names[i], 2});
    return table;
}

// Every test starts with no dialog loaded and leaves none behind, even after a failed ASSERT.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { unload_all(); }
    void TearDown() override { unload_all(); }
};

// --- errors -------------------------------------------------------------------

struct ErrorRow {
    // Errors recorded by setup are cleared before provoke runs, so only provoke's error is
    // compared with expected. verify defaults to doing nothing.
    const char* name;
    std::function<void()> setup;
    std::function<void()> provoke;
    Int expected;
    std::function<void(const char*)> verify = [](const char*) {};
};

// Reset before every error row, so an expect_text_untouched check fails if GetMenuFieldChoice
// wrote any character.
Text<2> untouched_text;  // stays NULs when an operation may not write it

// select counts from 1, and 0 means nothing selected: put_drives(3, 1) offers C:, D: and E: with
// C: chosen.
void put_drives(Int count, Int select)
{
    toolkit::PutMenuFieldOptions(drive_field, drive_table(), count, select);
}

// Dialog 101 loaded with the drives C:, D: and E:, C: selected; its window.
HWND load_drive_dialog()
{
    // Leaves this dialog as the only one loaded, so it is also the current one.
    unload_all();
    toolkit::LoadDialog(drive_dialog);
    put_drives(3, 1);
    return loaded_window();
}

// The values of option and the text are not checked here; the rows only look at the recorded error
// and, where they use expect_text_untouched, the text.
void get_drive_choice()
{
    Int option = -7;
    toolkit::GetMenuFieldChoice(drive_field, option, untouched_text);
}

// Several rows expect a failed put to leave the field with no items and no text, even when options
// had been put there before.
void expect_field_empty(const char* row, Int field_id = drive_field)
{
    HWND field = field_of(loaded_window(), field_id);
    EXPECT_TRUE(items_of(field).empty()) << row;
    EXPECT_EQ(test_support::text_of(field), "") << row;
}

void expect_text_untouched(const char* row)
{
    EXPECT_EQ(untouched_text.view(), std::string_view("\0\0", 2)) << row;
}

auto nothing = [] {};
auto load = [](Int id) { return [id] { toolkit::LoadDialog(id); }; };

// Error codes as the rows expect them. 1005: no current dialog, or the id to unload is not loaded.
// 1006: the field is missing or is not a single-choice list or combo. 1007: a missing template, an
// id above 65535, or a load beyond 100. 1008: selecting an id that is not loaded. 1010: reading a
// field with nothing chosen. 1011: count or select out of range. The last row checks that a
// template without field descriptions records nothing.
const ErrorRow error_rows[] = {
    {"nothing loaded: put options", nothing, [] { put_drives(3, 1); }, 1005},
    {"nothing loaded: get the choice", nothing, get_drive_choice, 1005, expect_text_untouched},
    {"nothing loaded: show returns at once", nothing, [] { toolkit::ShowDialog(-1, -1, 0, 1); }, 1005},
    {"nothing loaded: unload", nothing, [] { toolkit::UnloadDialog(drive_dialog); }, 1005},
    {"unload an id that is not loaded", load(drive_dialog), [] { toolkit::UnloadDialog(plain_dialog); },
     1005, [](const char* row) { EXPECT_NE(loaded_window(), nullptr) << row; }},
    {"select an id that is not loaded", load(drive_dialog), [] { toolkit::SelectDialog(plain_dialog); },
     1008,
     [](const char* row) {
         // ASSERT_NE returns from this lambda only: it keeps the next line from reading a null
         // dialog, and the loop goes on with the next row.
         ASSERT_NE(toolkit::current_dialog(), nullptr) << row;
         EXPECT_EQ(toolkit::current_dialog()->id, drive_dialog) << row << ": current unchanged";
     }},
    {"select after unload",
     [] { toolkit::LoadDialog(drive_dialog); toolkit::UnloadDialog(drive_dialog); },
     [] { toolkit::SelectDialog(drive_dialog); }, 1008},
    {"put options after the current dialog was unloaded",
     [] { toolkit::LoadDialog(drive_dialog); toolkit::UnloadDialog(drive_dialog); },
     [] { put_drives(3, 1); }, 1005},
    {"field not in the dialog: put", load(drive_dialog),
     [] { toolkit::PutMenuFieldOptions(9999, drive_table(), 3, 1); }, 1006},
    {"field not in the dialog: get", load(plain_dialog), get_drive_choice, 1006, expect_text_untouched},
    {"field is a static text", load(drive_dialog),
     [] { toolkit::PutMenuFieldOptions(1001, drive_table(), 3, 1); }, 1006},
    {"field is the OK button", load(drive_dialog),
     [] { toolkit::PutMenuFieldOptions(1, drive_table(), 3, 1); }, 1006},
    {"field is an edit", load(fields_dialog),
     [] { toolkit::PutMenuFieldOptions(edit_field, drive_table(), 3, 1); }, 1006},
    {"field is a list of several choices", load(fields_dialog),
     [] { toolkit::PutMenuFieldOptions(multi_list_field, drive_table(), 3, 1); }, 1006},
    {"get from a list of several choices", load(fields_dialog),
     [] { Int option = 0; toolkit::GetMenuFieldChoice(multi_list_field, option, untouched_text); },
     1006, expect_text_untouched},
    {"count 0, select 1", load(drive_dialog), [] { put_drives(0, 1); }, 1011,
     [](const char* row) { expect_field_empty(row); }},
    {"select beyond the count", [] { toolkit::LoadDialog(drive_dialog); put_drives(2, 1); },
     [] { put_drives(3, 4); }, 1011, [](const char* row) { expect_field_empty(row); }},
    {"negative select", load(drive_dialog), [] { put_drives(3, -1); }, 1011,
     [](const char* row) { expect_field_empty(row); }},
    {"count 0, select 0: an empty field, no error", load(drive_dialog), [] { put_drives(0, 0); }, 0,
     [](const char* row) { expect_field_empty(row); }},
    {"get the choice of an empty field with nothing selected",
     [] { toolkit::LoadDialog(drive_dialog); put_drives(0, 0); }, get_drive_choice, 1010,
     expect_text_untouched},
    {"template missing", nothing, [] { toolkit::LoadDialog(999); }, 1007,
     [](const char* row) { EXPECT_EQ(toolkit::current_dialog(), nullptr) << row; }},
    {"template missing keeps the current dialog", load(drive_dialog), [] { toolkit::LoadDialog(999); },
     1007,
     [](const char* row) {
         // The failed load of template 999 must leave dialog 101 current.
         ASSERT_NE(toolkit::current_dialog(), nullptr) << row;
         EXPECT_EQ(toolkit::current_dialog()->id, drive_dialog) << row;
     }},
    {"an id beyond 16 bits does not alias 101", nothing, [] { toolkit::LoadDialog(65536 + 101); }, 1007},
    {"the 101st dialog", [] { for (int i = 0; i < 100; ++i) toolkit::LoadDialog(plain_dialog); },
     [] { toolkit::LoadDialog(drive_dialog); }, 1007,
     [](const char* row) { EXPECT_EQ(toolkit::current_dialog()->id, plain_dialog) << row; }},
    {"the 100th dialog loads", [] { for (int i = 0; i < 99; ++i) toolkit::LoadDialog(plain_dialog); },
     [] { toolkit::LoadDialog(drive_dialog); }, 0,
     [](const char* row) { EXPECT_EQ(toolkit::current_dialog()->id, drive_dialog) << row; }},
    {"no field descriptions: nothing recorded", nothing, [] { toolkit::LoadDialog(plain_dialog); }, 0,
     [](const char* row) { EXPECT_NE(loaded_window(), nullptr) << row; }},
};

// Rows run in a single test, one after the other. Each one begins with unload_all and a fresh
// untouched_text, so a row cannot see what an earlier row loaded or wrote.
TEST_F(Dialogs, EachWrongStateRecordsItsError)
{
    for (const ErrorRow& row : error_rows) {
        unload_all();
        untouched_text = Text<2>{};
        row.setup();
        clear_errors();
        row.provoke();
        EXPECT_EQ(last_error(), row.expected) << "row: " << row.name;
        row.verify(row.name);
    }
}

// --- loading --------------------------------------------------------------------

TEST_F(Dialogs, LoadedDialogIsHiddenOwnedCurrentAndWithoutOptions)
{
    // A freshly loaded dialog is hidden, owned by the main window and current. Its drive field has
    // no items until PutMenuFieldOptions fills it.
    toolkit::LoadDialog(drive_dialog);
    EXPECT_EQ(last_error(), 0);
    HWND dialog = loaded_window();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(toolkit::current_dialog()->id, drive_dialog);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), toolkit::main_window_handle());
    // The test expects the caption "1" for dialog 101.
    EXPECT_EQ(test_support::text_of(dialog), "1");
    EXPECT_TRUE(items_of(field_of(dialog, drive_field)).empty());

    // The loaded dialog's big icon must be the icon of the main window's class.
    const auto main_icon = GetClassLongPtrA(toolkit::main_window_handle(), GCLP_HICON);
    EXPECT_NE(main_icon, 0);
    EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), main_icon);
}

// Dialog 102's field descriptions fill its fields when it loads. Leading blanks are kept ("
// beta"), the list shows its second entry as selected, and the combo shows its first entry in its
// text. The list of several choices gets nothing.
TEST_F(Dialogs, FieldDescriptionsFillListsAndCombos)
{
    toolkit::LoadDialog(fields_dialog);
    EXPECT_EQ(last_error(), 0);
    HWND dialog = loaded_window();
    ASSERT_NE(dialog, nullptr);

    HWND list = field_of(dialog, list_field);
    EXPECT_EQ(items_of(list), (std::vector<std::string>{"alpha", "  beta", "gamma"}));
    EXPECT_EQ(selection_of(list), 1);

    HWND combo = field_of(dialog, fixed_combo_field);
    EXPECT_EQ(items_of(combo), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(selection_of(combo), 0);
    EXPECT_EQ(test_support::text_of(combo), "one");

    EXPECT_TRUE(items_of(field_of(dialog, multi_list_field)).empty());
}

// Loading makes the newest dialog current. SelectDialog switches back to an older one without
// reloading it.
TEST_F(Dialogs, SelectMakesAnotherLoadedDialogCurrent)
{
    toolkit::LoadDialog(drive_dialog);
    toolkit::LoadDialog(fields_dialog);
    EXPECT_EQ(toolkit::current_dialog()->id, fields_dialog);
    toolkit::SelectDialog(drive_dialog);
    EXPECT_EQ(last_error(), 0);
    EXPECT_EQ(toolkit::current_dialog()->id, drive_dialog);

    HWND drive = loaded_window();
    toolkit::UnloadDialog(fields_dialog);
    EXPECT_EQ(last_error(), 0);
    EXPECT_EQ(loaded_window(), drive) << "unloading another dialog keeps the current one";

    // Unloading the current dialog destroys its window and leaves no dialog current.
    toolkit::UnloadDialog(drive_dialog);
    EXPECT_EQ(last_error(), 0);
    EXPECT_FALSE(IsWindow(drive));
    EXPECT_EQ(toolkit::current_dialog(), nullptr);
}

// --- filling and reading ----------------------------------------------------------

struct FillRow {
    const char* name;
    Int dialog;
    Int field;
    // The options are six-character Texts. "ab    " shows as "ab", and "ab\0cd" ends at the NUL.
    std::vector<std::string> options;  // each cut or padded to 6
    // count and select are passed to PutMenuFieldOptions unchanged; select counts from 1 and 0
    // means none.
    Int count;
    Int select;
    // A free text to show when nothing is selected; std::nullopt passes none.
    std::optional<std::string> text;
    std::vector<std::string> expected_items;
    LRESULT expected_selection;
    std::string expected_shown;
};

// Worked example, "more asked than given": count 12 with two options given. Options holds only ten
// entries, so ten items appear: C:, D: and eight empty ones. select 2 picks index 1, so D: is
// shown. In the rows with select 0, a combo shows the free text with its trailing blanks dropped
// ("Q:    " shows as "Q:"). List boxes and drop-down lists ignore the free text.
const FillRow fill_rows[] = {
    {"three drives, the first selected", drive_dialog, drive_field,
     {"C:", "D:", "E:", "F:"}, 3, 1, {}, {"C:", "D:", "E:"}, 0, "C:"},
    {"all ten drives", drive_dialog, drive_field,
     {"C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:"}, 10, 1, {},
     {"C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:"}, 0, "C:"},
    {"the third selected", drive_dialog, drive_field, {"C:", "D:", "E:"}, 3, 3, {},
     {"C:", "D:", "E:"}, 2, "E:"},
    {"trailing blanks dropped, leading kept", drive_dialog, drive_field, {"ab    ", " cd", "e f "}, 3, 2,
     {}, {"ab", " cd", "e f"}, 1, " cd"},
    {"an option ends at a NUL", drive_dialog, drive_field, {"ab\0cd"s}, 1, 1, {}, {"ab"}, 0, "ab"},
    {"more asked than given: only those given", drive_dialog, drive_field, {"C:", "D:"}, 12, 2, {},
     {"C:", "D:", "", "", "", "", "", "", "", ""}, 1, "D:"},
    {"none selected, a free text shown", drive_dialog, drive_field, {"C:", "D:"}, 2, 0, "Q:    "s,
     {"C:", "D:"}, CB_ERR, "Q:"},
    {"none selected, no text", drive_dialog, drive_field, {"C:", "D:"}, 2, 0, {}, {"C:", "D:"}, CB_ERR,
     ""},
    {"a list box", fields_dialog, list_field, {"one", "two", "three"}, 3, 3, {},
     {"one", "two", "three"}, 2, ""},
    {"a list box takes no free text", fields_dialog, list_field, {"one"}, 1, 0, "free"s, {"one"}, LB_ERR,
     ""},
    {"a drop-down list", fields_dialog, fixed_combo_field, {"x", "y"}, 2, 2, {}, {"x", "y"}, 1, "y"},
    {"a drop-down list takes no free text", fields_dialog, fixed_combo_field, {"x", "y"}, 2, 0, "free"s,
     {"x", "y"}, CB_ERR, ""},
};

// Each row loads its dialog afresh and fills the field with old1 and old2 first. A put that
// appended instead of replacing would then show extra items.
TEST_F(Dialogs, PutMenuFieldOptionsReplacesFillsAndSelects)
{
    for (const FillRow& row : fill_rows) {
        unload_all();
        toolkit::LoadDialog(row.dialog);
        // Something there before: the call must empty the field first.
        std::array<Text<6>, 2> before{Text<6>{"old1  "}, Text<6>{"old2  "}};
        toolkit::PutMenuFieldOptions(row.field, before, 2, 1);
        clear_errors();

        Options options;
        for (std::size_t i = 0; i < row.options.size(); ++i) {
            options[i] = Text<6>{};
            toolkit::assign_text(options[i], {row.options[i].data(), row.options[i].size()});
        }
        Text<6> text;
        // The free text is passed only when the row has one; otherwise std::nullopt, and a combo
        // with nothing selected shows "".
        if (row.text) toolkit::assign_text(text, {row.text->data(), row.text->size()});
        toolkit::PutMenuFieldOptions(row.field, options, row.count, row.select,
                                     row.text ? std::optional<toolkit::TextView>(text) : std::nullopt);
        EXPECT_EQ(last_error(), 0) << "row: " << row.name;

        HWND field = field_of(loaded_window(), row.field);
        EXPECT_EQ(items_of(field), row.expected_items) << "row: " << row.name;
        EXPECT_EQ(selection_of(field), row.expected_selection) << "row: " << row.name;
        // Only combos have shown text to compare; a list box has none.
        if (test_support::class_of(field) == "ComboBox") {
            EXPECT_EQ(test_support::text_of(field), row.expected_shown) << "row: " << row.name;
        }
    }
}

struct ChoiceRow {
    const char* name;
    Int dialog;
    Int field;
    std::vector<std::string> options;
    Int select;
    std::optional<std::string> free_text;
    Int expected_option;
    // The Text<5> that GetMenuFieldChoice fills: a shorter choice is padded with blanks ("D:"
    // gives "D:   "), a longer one is cut ("abcdef" gives "abcde").
    std::string expected_text;  // of 5 characters
};

// expected_option is the 1-based option selected. With select 0 and a free text it is 0 and the
// text is the free text ("e:x" gives "e:x  "). A blank option that is selected gives five blanks,
// not an error.
const ChoiceRow choice_rows[] = {
    {"the selected drive, padded", drive_dialog, drive_field, {"C:", "D:"}, 2, {}, 2, "D:   "},
    {"a long option, cut", drive_dialog, drive_field, {"abcdef"}, 1, {}, 1, "abcde"},
    {"a free text, nothing selected", drive_dialog, drive_field, {"C:"}, 0, "e:x"s, 0, "e:x  "},
    {"a blank option selected: blanks", drive_dialog, drive_field, {"      ", "D:"}, 1, {}, 1, "     "},
    {"a list box's selected option", fields_dialog, list_field, {"one", "two"}, 2, {}, 2, "two  "},
    {"a drop-down list's selected option", fields_dialog, fixed_combo_field, {"x", "yz"}, 2, {}, 2,
     "yz   "},
};

TEST_F(Dialogs, GetMenuFieldChoiceGivesTheShownTextAndOption)
{
    for (const ChoiceRow& row : choice_rows) {
        unload_all();
        toolkit::LoadDialog(row.dialog);
        Options options;
        for (std::size_t i = 0; i < row.options.size(); ++i) {
            toolkit::assign_text(options[i], {row.options[i].data(), row.options[i].size()});
        }
        Text<6> free;
        if (row.free_text) toolkit::assign_text(free, {row.free_text->data(), row.free_text->size()});
        // count is the number of options given, so no empty entries take part.
        toolkit::PutMenuFieldOptions(row.field, options, static_cast<Int>(row.options.size()), row.select,
                                     row.free_text ? std::optional<toolkit::TextView>(free) : std::nullopt);
        clear_errors();

        // Starts at -1, so a choice call that left option alone would fail the comparison.
        Int option = -1;
        Text<5> text;
        toolkit::GetMenuFieldChoice(row.field, option, text);
        EXPECT_EQ(last_error(), 0) << "row: " << row.name;
        EXPECT_EQ(option, row.expected_option) << "row: " << row.name;
        EXPECT_EQ(std::string(text.view()), row.expected_text) << "row: " << row.name;
    }
}

// --- the modal dialog -----------------------------------------------------------

// What the driver thread saw of the dialog on the screen.
struct Seen {
    std::string caption;
    RECT frame{};
    int focus = 0;
    LRESULT icon = 0;
    bool main_enabled = true;
    HWND owner = nullptr;
};

// Runs on the driver thread while the dialog is shown. The focus can arrive after the dialog is
// already visible, so the loop waits until some field has it. The main window's enabled state is
// read here, while the dialog is modal.
Seen look_at(HWND dialog, DWORD thread)
{
    Seen seen;
    seen.caption = test_support::text_of(dialog);
    GetWindowRect(dialog, &seen.frame);
    test_support::wait_until([&] { return (seen.focus = gui::focused_field(thread, dialog)) != 0; });
    seen.icon = SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
    seen.main_enabled = IsWindowEnabled(toolkit::main_window_handle());
    seen.owner = GetWindow(dialog, GW_OWNER);
    return seen;
}

struct PlaceRow {
    const char* name;
    Int x;
    Int y;
    // 0 asks for the dialog's default focus; an id the dialog lacks, such as 4242, falls back to
    // that default too.
    Int first_focus;
    bool centred_x;
    bool centred_y;
    int expected_focus;
};

// x or y of -1 means centred. The last row expects y = -5 to be centred as well, while x = 0 is a
// real position at the screen's left edge.
const PlaceRow place_rows[] = {
    {"centred, default focus", -1, -1, 0, true, true, drive_field},
    {"at 10, 20, focus on OK", 10, 20, 1, false, false, 1},
    {"x centred, y at 30", -1, 30, 0, true, false, drive_field},
    {"x at 0, y centred, focus on a missing field: the default", 0, -5, 4242, false, true, drive_field},
};

// drive_modal runs ShowDialog on this thread, while the callback looks at the shown dialog from
// another thread and ends it with Enter.
TEST_F(Dialogs, ModalDialogOpensWhereAskedWithCaptionIconAndFocus)
{
    const DWORD thread = GetCurrentThreadId();
    for (const PlaceRow& row : place_rows) {
        HWND loaded = load_drive_dialog();
        RECT loaded_frame{};
        GetWindowRect(loaded, &loaded_frame);
        Seen seen;
        const std::string failure = gui::drive_modal(
            [&] { toolkit::ShowDialog(row.x, row.y, row.first_focus, 1); },
            [&](HWND dialog) {
                seen = look_at(dialog, thread);
                gui::press(VK_RETURN);
            },
            loaded);
        ASSERT_EQ(failure, "") << "row: " << row.name;

        // Centring example: a recorded screen 800 wide and a frame 200 wide give left = (800 -
        // 200) / 2 = 300. The frame keeps the loaded dialog's size.
        const auto& screen = toolkit::recorded_screen();
        const int width = seen.frame.right - seen.frame.left;
        const int height = seen.frame.bottom - seen.frame.top;
        EXPECT_EQ(width, loaded_frame.right - loaded_frame.left) << "row: " << row.name;
        EXPECT_EQ(height, loaded_frame.bottom - loaded_frame.top) << "row: " << row.name;
        EXPECT_EQ(seen.frame.left, row.centred_x ? (screen.width - width) / 2 : row.x) << "row: " << row.name;
        EXPECT_EQ(seen.frame.top, row.centred_y ? (screen.height - height) / 2 : row.y) << "row: " << row.name;
        EXPECT_EQ(seen.caption, "1") << "row: " << row.name;
        EXPECT_EQ(seen.focus, row.expected_focus) << "row: " << row.name;
        EXPECT_NE(seen.icon, 0) << "row: " << row.name;
        EXPECT_EQ(seen.icon, SendMessageA(loaded, WM_GETICON, ICON_BIG, 0)) << "row: " << row.name;
        EXPECT_EQ(seen.owner, toolkit::main_window_handle()) << "row: " << row.name;
        // The main window is disabled while the dialog is shown and enabled again once it has
        // ended. After that, no shown dialog handle is left.
        EXPECT_FALSE(seen.main_enabled) << "row: " << row.name << ": the main window took input";
        EXPECT_TRUE(IsWindowEnabled(toolkit::main_window_handle())) << "row: " << row.name;
        EXPECT_EQ(toolkit::shown_dialog_handle(), nullptr) << "row: " << row.name;
    }
}

// One step of what the user does in the dialog.
struct Step {
    // key presses vk with its modifiers; text types chars; wait_text waits until field 1015 shows
    // chars; close_message and system_close post to the dialog; the two clicks use the mouse.
    enum Kind { key, text, wait_text, close_message, system_close, click_ok, click_close_box } kind;
    WORD vk = 0;
    std::vector<WORD> modifiers = {};
    std::string chars = {};
};

Step key(WORD vk, std::vector<WORD> modifiers = {}) { return {Step::key, vk, std::move(modifiers)}; }
Step typed(std::string chars) { return {Step::text, 0, {}, std::move(chars)}; }
// Posted messages overtake input: wait until the keys have had their effect.
Step shows(std::string chars) { return {Step::wait_text, 0, {}, std::move(chars)}; }
// End, then Shift+Home, selects the whole text of field 1015, so the next typed characters replace
// it.
const Step select_all[] = {key(VK_END), key(VK_HOME, {VK_SHIFT})};

struct KeysRow {
    const char* name;
    std::vector<Step> steps;
    // expected_error is what reading the choice records after the dialog has ended;
    // expected_command is what last_dialog_command reports.
    std::string expected_drive;  // two characters, NULs when not written
    Int expected_error;
    Int expected_command;
};

// Concatenates two brace lists into one step list; used for the row that selects everything and
// then deletes it.
std::vector<Step> then(std::initializer_list<Step> first, std::initializer_list<Step> rest)
{
    std::vector<Step> steps(first);
    steps.insert(steps.end(), rest);
    return steps;
}

// Replaces the field's text with chars and waits until it shows. Without that wait, Enter or a
// posted close could be handled before the typed keys.
std::vector<Step> retyped(const std::string& chars, std::initializer_list<Step> rest)
{
    std::vector<Step> steps(std::begin(select_all), std::end(select_all));
    steps.push_back(typed(chars));
    steps.push_back(shows(chars));
    steps.insert(steps.end(), rest);
    return steps;
}

// The two characters read back are the field's text as typed, with case kept: "d" gives "d " and
// "d:\x\y" gives "d:". Esc, Alt+F4, WM_CLOSE, the system menu and the close box all give IDCANCEL,
// yet still keep the shown choice. An emptied field writes nothing, so two NULs remain, and
// records 1010.
const KeysRow keys_rows[] = {
    {"Enter at once", {key(VK_RETURN)}, "C:", 0, IDOK},
    {"Down, Enter", {key(VK_DOWN), shows("D:"), key(VK_RETURN)}, "D:", 0, IDOK},
    {"Down twice, Enter", {key(VK_DOWN), key(VK_DOWN), shows("E:"), key(VK_RETURN)}, "E:", 0, IDOK},
    {"Alt+Down opens the list, Down and Enter pick, Enter ends",
     {key(VK_DOWN, {VK_MENU}), key(VK_DOWN), key(VK_RETURN), shows("D:"), key(VK_RETURN)}, "D:", 0, IDOK},
    {"typed lower-case e: stays lower case", retyped("e:", {key(VK_RETURN)}), "e:", 0, IDOK},
    {"a typed drive that is not offered", retyped("Z:", {key(VK_RETURN)}), "Z:", 0, IDOK},
    {"one character: it and a blank", retyped("d", {key(VK_RETURN)}), "d ", 0, IDOK},
    {"a long text: its first two characters", retyped("d:\\x\\y", {key(VK_RETURN)}), "d:", 0, IDOK},
    {"the field emptied: not written, 1010",
     then({select_all[0], select_all[1]}, {key(VK_DELETE), shows(""), key(VK_RETURN)}),
     std::string(2, '\0'), 1010, IDOK},
    {"Esc with the field untouched", {key(VK_ESCAPE)}, "C:", 0, IDCANCEL},
    {"Esc after Down", {key(VK_DOWN), shows("D:"), key(VK_ESCAPE)}, "D:", 0, IDCANCEL},
    {"Alt+F4 with the field untouched", {key(VK_F4, {VK_MENU})}, "C:", 0, IDCANCEL},
    {"Alt+F4 after Down", {key(VK_DOWN), shows("D:"), key(VK_F4, {VK_MENU})}, "D:", 0, IDCANCEL},
    {"WM_CLOSE after Down twice", {key(VK_DOWN), key(VK_DOWN), shows("E:"), {Step::close_message}}, "E:",
     0, IDCANCEL},
    {"the system menu's close after a typed drive", retyped("F:", {{Step::system_close}}), "F:", 0,
     IDCANCEL},
    {"the close box clicked after Down", {key(VK_DOWN), shows("D:"), {Step::click_close_box}}, "D:", 0,
     IDCANCEL},
    {"OK clicked after Down", {key(VK_DOWN), shows("D:"), {Step::click_ok}}, "D:", 0, IDOK},
    {"Tab to OK, Space", {key(VK_DOWN), shows("D:"), key(VK_TAB), key(VK_SPACE)}, "D:", 0, IDOK},
};

// The close box of the title bar, wherever the frame's drawer put it: the
// point of the title bar, from the right, that the window calls HTCLOSE.
POINT close_box_of(HWND dialog)
{
    // GetTitleBarInfo and WM_NCHITTEST both work in screen coordinates, so the hit-test point can
    // be clicked directly. The scan runs leftward along the bar's middle row, and the first
    // HTCLOSE point gets 4 pixels inward so the click lands inside the button. When no point
    // answers HTCLOSE, 8 pixels from the right edge is tried.
    TITLEBARINFO info{};
    info.cbSize = sizeof(info);
    GetTitleBarInfo(dialog, &info);
    const RECT& bar = info.rcTitleBar;
    const int middle = (bar.top + bar.bottom) / 2;
    for (int x = bar.right; x > bar.left; --x) {
        const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(middle));
        if (SendMessageA(dialog, WM_NCHITTEST, 0, at) == HTCLOSE) return {x - 4, middle};
    }
    return {bar.right - 8, middle};
}

// Only wait_text can fail; it returns what the field showed instead. Every other step returns an
// empty string.
std::string perform(HWND dialog, const Step& step)
{
    HWND field = field_of(dialog, drive_field);
    switch (step.kind) {
    case Step::key: gui::press(step.vk, step.modifiers); break;
    case Step::text: gui::type(step.chars); break;
    case Step::wait_text:
        if (!test_support::wait_until([&] { return test_support::text_of(field) == step.chars; })) {
            return "the field never showed '" + step.chars + "' but '" + test_support::text_of(field) + "'";
        }
        break;
    // Posted, not sent, so the dialog's own message loop handles the close, as it does for
    // messages from the rest of the system.
    case Step::close_message: PostMessageA(dialog, WM_CLOSE, 0, 0); break;
    case Step::system_close: PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Step::click_ok: gui::click_at(gui::centre_of(field_of(dialog, IDOK))); break;
    case Step::click_close_box: gui::click_at(close_box_of(dialog)); break;
    }
    return "";
}

// Shows the loaded dialog modally, centred, and once field 1015 has the
// focus lets `user` act in it from another thread. What went wrong, or empty.
std::string show_drive_dialog(HWND loaded, const std::function<std::string(HWND)>& user)
{
    // The dialog runs on this thread while user runs on another, so focused_field is given this
    // thread's id to ask about the right thread's focus.
    const DWORD thread = GetCurrentThreadId();
    std::string step_failure;
    const std::string failure = gui::drive_modal(
        [&] { toolkit::ShowDialog(-1, -1, 0, 1); },
        [&](HWND dialog) {
            if (!test_support::wait_until([&] { return gui::focused_field(thread, dialog) == drive_field; })) {
                step_failure = "field 1015 never had the focus";
                return;
            }
            step_failure = user(dialog);
        },
        loaded);
    // A failure of the driver itself takes precedence over a failed step.
    return failure.empty() ? step_failure : failure;
}

// Carries out steps in the shown dialog until one fails; what failed, or empty.
std::string perform_all(HWND dialog, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (std::string failure = perform(dialog, step); !failure.empty()) return failure;
    }
    return "";
}

// The drive as field 1015 gives it, and the error that reading it recorded.
struct Choice {
    std::string drive;
    Int error;
};

// Clears the errors first, so error is only that of this read. A field that has nothing to give
// leaves the Text<2> as NULs.
Choice read_drive_choice()
{
    clear_errors();
    Int option = -1;
    Text<2> drive;
    toolkit::GetMenuFieldChoice(drive_field, option, drive);
    const Int error = last_error();
    return {std::string(drive.view()), error};
}

// Each row loads dialog 101 afresh with C:, D: and E:. After any way of ending, the loaded dialog
// must still list those three options, even when the user typed a drive that is not among them.
TEST_F(Dialogs, ModalDialogEndsByEveryWayAndTheChoiceIsRead)
{
    for (const KeysRow& row : keys_rows) {
        HWND loaded = load_drive_dialog();
        const std::string failure =
            show_drive_dialog(loaded, [&](HWND dialog) { return perform_all(dialog, row.steps); });
        EXPECT_EQ(failure, "") << "row: " << row.name;
        EXPECT_EQ(toolkit::last_dialog_command(), row.expected_command) << "row: " << row.name;

        const Choice choice = read_drive_choice();
        EXPECT_EQ(choice.error, row.expected_error) << "row: " << row.name;
        EXPECT_EQ(choice.drive, row.expected_drive) << "row: " << row.name;
        EXPECT_EQ(items_of(field_of(loaded, drive_field)), (std::vector<std::string>{"C:", "D:", "E:"}))
            << "row: " << row.name << ": the options went back as they were";
    }
}

// For each quit row, a WM_QUIT is posted by gui::post_quit while the dialog is open with D:
// chosen. The dialog must stay open until Enter ends it with IDOK, re-enable the main window, and
// leave the user's D: to read.
TEST_F(Dialogs, ModalDialogOutlastsAQuitFromAnotherProgram)
{
    const DWORD thread = GetCurrentThreadId();
    for (const gui::QuitRow& row : gui::quit_rows) {
        HWND loaded = load_drive_dialog();
        const gui::PostedMarks marks;
        const std::string failure = show_drive_dialog(loaded, [&](HWND dialog) {
            std::string step_failure = perform_all(dialog, {key(VK_DOWN), shows("D:")});
            if (step_failure.empty()) {
                step_failure = gui::post_quit(row.to, thread, toolkit::main_window_handle(), dialog, marks);
            }
            if (step_failure.empty()) gui::press(VK_RETURN);
            return step_failure;
        });
        // gui::quit_left must report false afterwards.
        EXPECT_FALSE(gui::quit_left()) << "row: " << row.name;
        EXPECT_EQ(failure, "") << "row: " << row.name;
        EXPECT_EQ(toolkit::last_dialog_command(), IDOK) << "row: " << row.name;
        EXPECT_TRUE(IsWindowEnabled(toolkit::main_window_handle())) << "row: " << row.name;

        const Choice choice = read_drive_choice();
        EXPECT_EQ(choice.error, 0) << "row: " << row.name;
        EXPECT_EQ(choice.drive, "D:") << "row: " << row.name << ": the user's choice";
    }
}

// The hidden loaded dialog is changed directly. The shown dialog must start with those values, and
// after Enter the loaded one must hold what the user changed there.
TEST_F(Dialogs, ModalDialogCarriesEveryFieldOverAndBack)
{
    const DWORD thread = GetCurrentThreadId();
    toolkit::LoadDialog(fields_dialog);
    HWND loaded = loaded_window();
    SetWindowTextA(loaded, "Carried caption");
    SetDlgItemTextA(loaded, edit_field, "typed");
    CheckDlgButton(loaded, check_field, BST_CHECKED);
    SetDlgItemTextA(loaded, 2005, "New static");
    SendDlgItemMessageA(loaded, multi_list_field, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("m1"));
    SendDlgItemMessageA(loaded, multi_list_field, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("m2"));
    SendDlgItemMessageA(loaded, multi_list_field, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("m3"));
    // Selects entries 0 and 2 (m1 and m3), so two are selected and the first one is among them.
    SendDlgItemMessageA(loaded, multi_list_field, LB_SETSEL, TRUE, 0);
    SendDlgItemMessageA(loaded, multi_list_field, LB_SETSEL, TRUE, 2);

    struct {
        std::string caption, edit, fixed_combo, static_text;
        UINT check = 0;
        std::vector<std::string> list, multi;
        LRESULT list_selection = -1, multi_selected = 0, multi_first = 0;
        int focus = 0;
        std::string step_failure;
    } seen;
    const std::string failure = gui::drive_modal(
        [&] { toolkit::ShowDialog(-1, -1, edit_field, 1); },
        [&](HWND dialog) {
            seen.caption = test_support::text_of(dialog);
            seen.edit = test_support::text_of(field_of(dialog, edit_field));
            seen.check = static_cast<UINT>(SendDlgItemMessageA(dialog, check_field, BM_GETCHECK, 0, 0));
            seen.static_text = test_support::text_of(field_of(dialog, 2005));
            seen.list = items_of(field_of(dialog, list_field));
            seen.list_selection = selection_of(field_of(dialog, list_field));
            seen.multi = items_of(field_of(dialog, multi_list_field));
            seen.multi_selected = SendDlgItemMessageA(dialog, multi_list_field, LB_GETSELCOUNT, 0, 0);
            seen.multi_first = SendDlgItemMessageA(dialog, multi_list_field, LB_GETSEL, 0, 0);
            seen.fixed_combo = test_support::text_of(field_of(dialog, fixed_combo_field));
            // The keys assume focus starts in the edit. Next, Tab reaches the check box, where
            // Space unchecks it; a further Tab reaches the single-choice list, where Down moves
            // the choice from index 1 to 2.
            test_support::wait_until([&] { return (seen.focus = gui::focused_field(thread, dialog)) == edit_field; });
            // Edit the text, uncheck the box, move the list's choice, then Enter.
            gui::press(VK_END);
            gui::type("!");
            gui::press(VK_TAB);
            gui::press(VK_SPACE);
            gui::press(VK_TAB);
            gui::press(VK_DOWN);
            // Enter must wait until the list's move has been handled, or the dialog could end
            // before it.
            if (!test_support::wait_until([&] { return selection_of(field_of(dialog, list_field)) == 2; })) {
                seen.step_failure = "the list's choice never moved";
            }
            gui::press(VK_RETURN);
        },
        loaded);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(seen.step_failure, "");
    EXPECT_EQ(seen.caption, "Carried caption");
    EXPECT_EQ(seen.edit, "typed");
    EXPECT_EQ(seen.check, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(seen.static_text, "New static");
    EXPECT_EQ(seen.list, (std::vector<std::string>{"alpha", "  beta", "gamma"}));
    EXPECT_EQ(seen.list_selection, 1);
    EXPECT_EQ(seen.multi, (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(seen.multi_selected, 2);
    EXPECT_GT(seen.multi_first, 0);
    EXPECT_EQ(seen.fixed_combo, "one");
    EXPECT_EQ(seen.focus, edit_field);

    EXPECT_EQ(test_support::text_of(field_of(loaded, edit_field)), "typed!");
    EXPECT_EQ(IsDlgButtonChecked(loaded, check_field), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(selection_of(field_of(loaded, list_field)), 2);
    EXPECT_EQ(SendDlgItemMessageA(loaded, multi_list_field, LB_GETSELCOUNT, 0, 0), 2);
    Int option = 0;
    Text<6> text;
    // The list's third entry, read back as option 3 (counting from 1), with "gamma" padded by one
    // blank to six characters.
    toolkit::GetMenuFieldChoice(list_field, option, text);
    EXPECT_EQ(option, 3);
    EXPECT_EQ(std::string(text.view()), "gamma ");
}

// With the main window closed, a dialog loads without an owner and still runs modally.
// put_drives(2, 2) preselects D:, which Enter keeps. The main window is reopened at the end so
// later tests have it.
TEST_F(Dialogs, WorkWithoutAMainWindow)
{
    toolkit::windowclose();
    ASSERT_EQ(toolkit::main_window_handle(), nullptr);
    toolkit::LoadDialog(drive_dialog);
    EXPECT_EQ(last_error(), 0);
    HWND loaded = loaded_window();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetWindow(loaded, GW_OWNER), nullptr);
    put_drives(2, 2);
    const std::string failure = gui::drive_modal([&] { toolkit::ShowDialog(-1, -1, 0, 1); },
                                                 [&](HWND) { gui::press(VK_RETURN); }, loaded);
    EXPECT_EQ(failure, "");
    Int option = 0;
    Text<2> drive;
    toolkit::GetMenuFieldChoice(drive_field, option, drive);
    EXPECT_EQ(std::string(drive.view()), "D:");
    toolkit::UnloadDialog(drive_dialog);
    environment->open();
    EXPECT_NE(toolkit::main_window_handle(), nullptr);
}

}  // namespace
