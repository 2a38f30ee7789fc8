// The built installer's resources as Windows itself reads them: the program
// file is loaded as data, and Windows' own resource lookup and dialog manager
// work from it. The byte-level tables are check_program.py's; this shows that
// they mean to Windows what the installer relies on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"

namespace {

// Each suite built on this fixture loads the built installer once, before its first test, and
// frees it after its last; every test reads the same static module.
class InstallerResources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const char* path = std::getenv("INSTALLER_PROGRAM");
        ASSERT_NE(path, nullptr) << "INSTALLER_PROGRAM names the built installer.exe";
        // Loaded as a data file, the program is mapped for resource lookups only: none of its code
        // runs and no import is resolved.
        module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << path << ": error " << GetLastError();
    }
    static void TearDownTestSuite()
    {
        // When set-up failed, the module is still null and there is nothing to free.
        if (module) FreeLibrary(module);
        module = nullptr;
    }

    // The raw bytes of one resource, or an empty string when it is not found or cannot be locked.
    // The string holds its own copy, so callers may hand it to calls that take non-const bytes.
    static std::string resource_bytes(LPCSTR name, LPCSTR type)
    {
        HRSRC found = FindResourceA(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
    }

    static HMODULE module;
};

HMODULE InstallerResources::module = nullptr;

// The lookups name no language: each finds the one English (United States) entry.
TEST_F(InstallerResources, EachResourceIsFoundWithoutNamingALanguage)
{
    struct Row {
        const char* what;
        LPCSTR name;
        LPCSTR type;
        DWORD size;
    };
    // Types 3, 5, 10 and 14 are RT_ICON, RT_DIALOG, RT_RCDATA and RT_GROUP_ICON; the icon group is
    // the only one named by a string.
    const Row rows[] = {
        {"icon 1", MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(3), 744},
        {"dialog 101", MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5), 282},
        {"raw data 101", MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(10), 21},
        {"icon group ICON1", "ICON1", MAKEINTRESOURCEA(14), 20},
    };
    for (const Row& row : rows) {
        HRSRC found = FindResourceA(module, row.name, row.type);
        ASSERT_NE(found, nullptr) << row.what;
        EXPECT_EQ(SizeofResource(module, found), row.size) << row.what;
        // FindResourceEx takes the type before the name, the reverse of FindResource.
        EXPECT_NE(FindResourceExA(module, row.type, row.name,
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                  nullptr)
            << row.what;
    }
}

// String resource names match without regard to letter case, both in the lookup and in LoadImage;
// a name that is not there gives null.
TEST_F(InstallerResources, TheIconGroupIsFoundWhateverTheLetterCase)
{
    for (const char* name : {"icon1", "ICON1", "Icon1"}) {
        EXPECT_NE(FindResourceA(module, name, MAKEINTRESOURCEA(14)), nullptr) << name;
        HICON icon = static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 32, 32, 0));
        EXPECT_NE(icon, nullptr) << name;
        if (icon) DestroyIcon(icon);
    }
    EXPECT_EQ(FindResourceA(module, "ICON2", MAKEINTRESOURCEA(14)), nullptr);
}

// Follows the group the way Windows does: pick the image id for a 32 by 32 icon at the default
// colour depth, then build the icon from that RT_ICON entry's bytes.
TEST_F(InstallerResources, TheIconGroupLeadsToA32By32IconOf16Colours)
{
    std::string group = resource_bytes("icon1", MAKEINTRESOURCEA(14));
    ASSERT_EQ(group.size(), 20u);
    // TRUE marks the bytes as an icon directory, not a cursor's; the answer is the id of the
    // RT_ICON entry to use.
    int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(group.data()), TRUE, 32, 32,
                                         LR_DEFAULTCOLOR);
    ASSERT_EQ(id, 1);
    std::string image = resource_bytes(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
    ASSERT_EQ(image.size(), 744u);
    // 0x00030000 is the format version that CreateIconFromResourceEx expects for icons and
    // cursors.
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(image.data()),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000, 32,
                                          32, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask{};
    // The mask bitmap is measured because every icon has one, while hbmColor is null for a
    // monochrome icon.
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_TRUE(info.fIcon);
    // GetIconInfo hands back its own bitmaps, which the caller must delete.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

// Handles no message, so every control, style and default seen in the tests comes from the
// template and the dialog manager.
INT_PTR CALLBACK no_handling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Each test builds its own dialog 101 from the template bytes, with no owner, and destroys it
// afterwards.
class Dialog101 : public InstallerResources {
protected:
    void SetUp() override
    {
        std::string bytes = resource_bytes(MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5));
        ASSERT_EQ(bytes.size(), 282u);
        template_bytes = bytes;
        // Built from the bytes rather than by resource id, with this test program as the instance;
        // nothing here shows the dialog.
        dialog = CreateDialogIndirectParamA(
            GetModuleHandleA(nullptr),
            reinterpret_cast<const DLGTEMPLATE*>(template_bytes.data()), nullptr, no_handling, 0);
        ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
    }

    std::string template_bytes;
    HWND dialog = nullptr;
};

TEST_F(Dialog101, IsMadeHiddenWithCaption1AndAFixedFrame)
{
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(test_support::text_of(dialog), "1");
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE));
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
}

TEST_F(Dialog101, ClientAreaIs142By124DialogUnits)
{
    // Dialog units scale with the dialog's font, and MapDialogRect converts them with this
    // dialog's own base units, so the check holds at any screen DPI.
    RECT units{0, 0, 142, 124};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
}

TEST_F(Dialog101, UsesMsSansSerif8Point)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA face{};
    ASSERT_TRUE(GetObjectA(font, sizeof face, &face));
    EXPECT_STREQ(face.lfFaceName, "MS Sans Serif");
    HDC screen = GetDC(nullptr);
    // Eight points as a character height in pixels, negative as LOGFONT holds it: at 96 DPI,
    // -MulDiv(8, 96, 72) = -11.
    const int pixels = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(face.lfHeight, pixels);
}

TEST_F(Dialog101, HoldsItsFourControlsAsTheUserMeetsThem)
{
    struct Row {
        int id;
        const char* window_class;
        const char* text;  // null: a combo box does not show its template text
        LONG style;
        RECT units;  // left, top, right, bottom in dialog units
    };
    const Row rows[] = {
        {1001, "Static", "Select the Drive on which", 0x50020000, {20, 12, 130, 20}},
        {1024, "Static", "you will/have installed Kandro", 0x50020000, {20, 24, 128, 32}},
        // The combo box hands WS_VSCROLL on to its drop-down list, which shows the
        // scroll bar only when the options need it.
        {1015, "ComboBox", nullptr, 0x50030202, {45, 40, 97, 88}},
        {1, "Button", "OK", 0x50030001, {51, 96, 91, 110}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        HWND control = GetDlgItem(dialog, row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(test_support::class_of(control), row.window_class);
        if (row.text) {
            EXPECT_EQ(test_support::text_of(control), row.text);
        }
        // A mask test: every bit in the row must be set, and the dialog manager may add others.
        EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & row.style, row.style);
        RECT expected = row.units;
        MapDialogRect(dialog, &expected);
        RECT actual{};
        GetWindowRect(control, &actual);
        // Turns both corners from screen to dialog client coordinates in one call, so that they
        // compare with the mapped template rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right - expected.left);
        if (row.id != 1015) {  // a combo box's own height is its edit field's, not the template's
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom - expected.top);
        }
    }
}

TEST_F(Dialog101, TabMovesBetweenField1015AndOkOnly)
{
    HWND field = GetDlgItem(dialog, 1015);
    HWND ok = GetDlgItem(dialog, IDOK);
    // With only two tab stops, forward from the field reaches OK, from OK it wraps to the field,
    // and backward from the field also reaches OK.
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, FALSE), field);
    EXPECT_EQ(GetNextDlgTabItem(dialog, field, FALSE), ok);
    EXPECT_EQ(GetNextDlgTabItem(dialog, ok, FALSE), field);
    EXPECT_EQ(GetNextDlgTabItem(dialog, field, TRUE), ok);
}

TEST_F(Dialog101, OkIsTheDefaultButton)
{
    // DM_GETDEFID answers with DC_HASDEFID in the high word when a default button is set, and with
    // that button's id in the low word.
    LRESULT answer = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(answer), DC_HASDEFID);
    EXPECT_EQ(LOWORD(answer), IDOK);
    // The low four bits of a button's style hold its type.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
}

TEST_F(Dialog101, Field1015IsAnEditableDropDownWithNoOptionsOfItsOwn)
{
    HWND field = GetDlgItem(dialog, 1015);
    // The template brings no options; the drive list is put in when the dialog is shown.
    EXPECT_EQ(SendMessageA(field, CB_GETCOUNT, 0, 0), 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(field, &info));
    ASSERT_NE(info.hwndItem, nullptr);
    // An editable drop-down keeps its typed text in an Edit child window.
    EXPECT_EQ(test_support::class_of(info.hwndItem), "Edit");
    const LONG style = GetWindowLongA(field, GWL_STYLE);
    // The low two bits hold the combo box type: simple, drop-down or drop-down list.
    EXPECT_EQ(style & 0x3, CBS_DROPDOWN);
    // Unsorted, the options keep the order they are added in; without auto-scroll, the edit field
    // takes no more text than its width shows.
    EXPECT_FALSE(style & (CBS_SORT | CBS_AUTOHSCROLL));
}

}  // namespace
