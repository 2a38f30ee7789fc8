// The main window as the user gets it: real windows on the virtual display,
// their styles, places and sizes, and the pixels the screen shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "main_window.h"
#include "toolkit.h"
#include "top_windows.h"
#include "window_test_support.h"

using namespace std::chrono_literals;
using namespace window_test;
using toolkit::Int;

namespace {

// The test display's size in pixels; the expected places below centre the frame on it.
constexpr int screen_width = 1024;  // the test display
constexpr int screen_height = 768;
constexpr COLORREF white = RGB(255, 255, 255);
// The colour that the tests define as palette entry 7: neither white nor any colour of the default
// palette used here, so a clear to it shows on screen.
constexpr COLORREF tint = RGB(180, 180, 210);

// The title has no blanks, so the title test can compare it exactly; the two trailing fields stay
// 0 and empty in every window these tests open.
toolkit::WindowDescription description(Int flags, Int x, Int y, Int width, Int height)
{
    toolkit::WindowDescription d{flags, x, y, width, height, 0, {}};
    d.title = "Tutorial window";
    return d;
}

// The part of the client area above the status bar: what drawing uses.
RECT drawing_area(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // Without a status bar, the whole client area is the drawing area.
    if (HWND status = status_bar_of(window)) client.bottom -= height_of(status);
    return client;
}

class MainWindowTest : public ::testing::Test {
protected:
    // Initialised once for the suite; TearDown closes the window after each test because a second
    // OpenMainWindow while one is open does nothing.
    static void SetUpTestSuite() { toolkit::winitialise(toolkit::Text<1>{" "}); }
    void TearDown() override { toolkit::windowclose(); }

    HWND open(const toolkit::WindowDescription& d)
    {
        toolkit::OpenMainWindow(d);
        HWND window = toolkit::main_window_handle();
        // Pumps this thread's messages before returning, so the tests read the window after it has
        // handled them.
        pump_messages();
        return window;
    }
};

struct LayoutCase {
    const char* name;
    Int flags, x, y, width, height;
    // The expected right and bottom of drawing_area(), not of the frame.
    int client_width, client_height;  // expected drawing area
};

TEST_F(MainWindowTest, LaysOutStylesPlacesAndSizesAsTheFlagsSay)
{
    using namespace toolkit::window_flag;
    // Zero or negative sizes expect 80% of the 1024 by 768 screen, rounded down: 1024 * 0.8 =
    // 819.2 gives 819, and 768 * 0.8 = 614.4 gives 614. Flags 39 is the installer's set, which
    // asks for a status bar.
    const std::vector<LayoutCase> cases = {
        {"the installer's window", 39, -1, -1, 682, 512, 682, 512},
        {"zero sizes: 80% of the screen, fixed", system_menu | status_bar | fixed_size, -1, -1, 0, 0,
         819, 614},
        {"negative sizes, placed, bare", 0, 30, 40, -5, -1, 819, 614},
        {"topmost, centred, no status bar", topmost | system_menu, -1, -1, 300, 200, 300, 200},
        {"status bar but placed: no shift", status_bar | minimise_box, 10, 20, 400, 300, 400, 300},
        {"centred across only", status_bar, -1, 50, 400, 300, 400, 300},
        {"hidden", hidden | status_bar | system_menu, -1, -1, 400, 300, 400, 300},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = open(description(c.flags, c.x, c.y, c.width, c.height));
        ASSERT_NE(window, nullptr);
        const LONG style = GetWindowLongA(window, GWL_STYLE);
        const LONG ex_style = GetWindowLongA(window, GWL_EXSTYLE);
        // A caption is expected whatever the flags, even for the bare flags 0.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, true);
        EXPECT_EQ((style & WS_SYSMENU) != 0, (c.flags & system_menu) != 0);
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, (c.flags & minimise_box) != 0);
        EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, (c.flags & maximise_box) != 0);
        // A thick, sizable frame is expected unless fixed_size is given.
        EXPECT_EQ((style & WS_THICKFRAME) != 0, (c.flags & fixed_size) == 0);
        EXPECT_EQ((ex_style & WS_EX_TOPMOST) != 0, (c.flags & topmost) != 0);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, (c.flags & hidden) == 0);
        EXPECT_FALSE(IsZoomed(window));
        EXPECT_EQ(GetMenu(window), nullptr);
        // Focus is only expected when the window is shown.
        if ((c.flags & hidden) == 0) { EXPECT_EQ(GetFocus(), window); }

        HWND status = status_bar_of(window);
        EXPECT_EQ(status != nullptr, (c.flags & status_bar) != 0);
        const int status_height = status ? height_of(status) : 0;
        if (status) {
            // The bar's size grip follows the frame: present only when the window is sizable.
            EXPECT_EQ((GetWindowLongA(status, GWL_STYLE) & toolkit::status_bar_grip) != 0,
                      (c.flags & fixed_size) == 0);
            RECT client{}, bar{};
            GetClientRect(window, &client);
            GetWindowRect(status, &bar);
            // Turns the bar's screen rectangle into the window's client coordinates, so that its
            // bottom and width can be compared with the client rectangle.
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&bar), 2);
            EXPECT_EQ(bar.bottom, client.bottom) << "the status bar lies along the bottom";
            EXPECT_EQ(bar.right - bar.left, client.right);
        }

        const RECT area = drawing_area(window);
        EXPECT_EQ(area.right, c.client_width);
        EXPECT_EQ(area.bottom, c.client_height);

        RECT frame{};
        GetWindowRect(window, &frame);
        const int frame_width = frame.right - frame.left;
        const int frame_height = frame.bottom - frame.top;
        // A negative coordinate means centred. Across, the whole frame is centred on the 1024
        // pixels.
        const int left = c.x < 0 ? (screen_width - frame_width) / 2 : c.x;
        // Down, the frame less its status bar is centred, then raised by half the bar. For
        // example, a 340-pixel frame with a 20-pixel bar gives (768 - 320) / 2 - 10 = 214. An
        // explicit y, as in the placed cases, is used unchanged.
        const int top = c.y < 0 ? (screen_height - (frame_height - status_height)) / 2 -
                                      status_height / 2
                                : c.y;
        EXPECT_EQ(frame.left, left);
        EXPECT_EQ(frame.top, top);
        // Closed in the loop, so that the next case's open is not ignored.
        toolkit::windowclose();
        EXPECT_FALSE(IsWindow(window));
    }
}

// The grip in the status bar's right corner sizes the window as its frame's
// corner does; a fixed-size window's bar has none.
TEST_F(MainWindowTest, TheStatusBarsGripSizesTheWindow)
{
    using namespace toolkit::window_flag;
    struct Row {
        const char* name;
        Int flags;
        // The expected hit-test result 3 pixels inside the bar's bottom-right corner.
        LRESULT at_grip;
    };
    const Row rows[] = {
        {"sizable", 39, HTBOTTOMRIGHT},
        {"fixed size", 39 | fixed_size, HTCLIENT},
    };
    for (const Row& row : rows) {
        HWND window = open(description(row.flags, -1, -1, 400, 300));
        HWND bar = status_bar_of(window);
        ASSERT_NE(bar, nullptr) << row.name;
        RECT on_screen{};
        GetWindowRect(bar, &on_screen);
        // Screen coordinates go to the main window, not to the bar, so it is the main window's
        // answer that must report the grip.
        const auto hit = [window](LONG x, LONG y) {
            return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        };
        EXPECT_EQ(hit(on_screen.right - 3, on_screen.bottom - 3), row.at_grip) << row.name;
        // The bar's left end is client area even when the window is sizable.
        EXPECT_EQ(hit(on_screen.left + 3, on_screen.bottom - 3), HTCLIENT) << row.name << ": left end";
        toolkit::windowclose();
    }
}

TEST_F(MainWindowTest, OpensMaximisedAndRestoresToTheCentredFrame)
{
    using namespace toolkit::window_flag;
    HWND window = open(description(maximised | maximise_box | system_menu | status_bar, -1, -1,
                                   400, 300));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_TRUE(IsWindowVisible(window));
    ShowWindow(window, SW_RESTORE);
    // The restore may take effect after ShowWindow returns, so the test polls for it.
    ASSERT_TRUE(wait_until([&] { return !IsZoomed(window); }));
    const RECT area = drawing_area(window);
    EXPECT_EQ(area.right, 400);
    EXPECT_EQ(area.bottom, 300);
    RECT frame{};
    GetWindowRect(window, &frame);
    // Maximised: the status bar's half height is not taken off the top.
    const int status_height = height_of(status_bar_of(window));
    EXPECT_EQ(frame.left, (screen_width - (frame.right - frame.left)) / 2);
    // Unlike the non-maximised case, no half bar height is subtracted from the top.
    EXPECT_EQ(frame.top, (screen_height - (frame.bottom - frame.top - status_height)) / 2);
}

TEST_F(MainWindowTest, TitleHasNoTrailingBlanksAndTheClassHasTheProgramIcon)
{
    HWND window = open(description(39, -1, -1, 400, 300));
    char title[100] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "Tutorial window");
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
    EXPECT_NE(icon, nullptr) << "LoadIcon(\"icon1\") finds the group stored as ICON1";
}

TEST_F(MainWindowTest, ASecondOpenDoesNothingAndCloseIsSafeWhenNoneIsOpen)
{
    HWND first = open(description(39, -1, -1, 400, 300));
    // A different description whose flags, place and size are all other values; the first window
    // must keep its handle and its 400-pixel width.
    toolkit::OpenMainWindow(description(0, 0, 0, 200, 100));
    EXPECT_EQ(toolkit::main_window_handle(), first);
    EXPECT_EQ(drawing_area(first).right, 400);
    toolkit::windowclose();
    EXPECT_EQ(toolkit::main_window_handle(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    // These calls run with no window open: they must not fail, and none of them may open one.
    toolkit::windowclose();  // none open
    toolkit::ClearWindowArea();
    toolkit::WriteTextAt(0, 5000, toolkit::Text<3>{"abc"});
    EXPECT_EQ(toolkit::main_window_handle(), nullptr);
}

// The close box, Alt+F4 and other programs all ask by WM_CLOSE; the window
// would take the dialog or message box it owns with it.
TEST_F(MainWindowTest, OnlyWindowcloseClosesTheWindow)
{
    HWND first = open(description(39, -1, -1, 400, 300));
    // Both sent and posted close requests, as the system command and as WM_CLOSE; the pump lets
    // the posted ones arrive before the check.
    SendMessageA(first, WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageA(first, WM_CLOSE, 0, 0);
    PostMessageA(first, WM_CLOSE, 0, 0);
    PostMessageA(first, WM_SYSCOMMAND, SC_CLOSE, 0);
    pump_messages();
    EXPECT_TRUE(IsWindow(first)) << "asked to close, the window stays";
    EXPECT_EQ(toolkit::main_window_handle(), first);
    toolkit::windowclose();
    EXPECT_FALSE(IsWindow(first));
}

TEST_F(MainWindowTest, AWindowDestroyedOtherwiseIsLetGoOfButNotTheRun)
{
    HWND first = open(description(39, -1, -1, 400, 300));
    // Destroyed outside windowclose: the toolkit must drop the handle, and must still let a later
    // open create a new window.
    DestroyWindow(first);
    EXPECT_EQ(toolkit::main_window_handle(), nullptr);
    HWND second = open(description(39, -1, -1, 300, 200));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(drawing_area(second).right, 300);
}

// --- pixels ------------------------------------------------------------------

// Every 37th pixel of a part of the drawing area, plus its last row and
// column; empty when all of them have the colour.
std::string wrong_pixels(HWND window, RECT part, COLORREF expected)
{
    // ScreenShot::at is indexed with the same coordinates as the part.
    const ScreenShot shot(window, part);
    int wrong = 0;
    std::string first_wrong;
    auto check = [&](int x, int y) {
        if (shot.at(x, y) == expected) return;
        // Every mismatch is counted, but only the first is described.
        if (wrong++ == 0) {
            first_wrong = "first at " + std::to_string(x) + "," + std::to_string(y) + " " +
                          colour_name(shot.at(x, y));
        }
    };
    // For a part 0 to 400 wide, the sampled columns are 0, 37, …, 370 and then 399. The last row
    // is added separately below.
    for (int y = part.top; y < part.bottom; y += 37) {
        for (int x = part.left; x < part.right; x += 37) check(x, y);
        check(part.right - 1, y);
    }
    for (int x = part.left; x < part.right; x += 37) check(x, part.bottom - 1);
    if (wrong == 0) return {};
    return std::to_string(wrong) + " pixels not " + colour_name(expected) + ", " + first_wrong;
}

// Wine shows what a window painted a little later, with its message flow.
void expect_area_colour(HWND window, RECT part, COLORREF expected, const std::string& what)
{
    std::string wrong;
    // Repeats the whole check for up to 5 seconds until every sampled pixel matches; the message
    // is from the last try.
    wait_until([&] { return (wrong = wrong_pixels(window, part, expected)).empty(); }, 5s);
    EXPECT_EQ(wrong, "") << what;
}

void expect_pixel(HWND window, int x, int y, COLORREF expected, const std::string& what)
{
    expect_area_colour(window, RECT{x, y, x + 1, y + 1}, expected, what);
}

COLORREF screen_pixel(HWND window, int x, int y)
{
    // A single read with no waiting, for checks that a pixel is not some colour.
    return ScreenShot(window, RECT{x, y, x + 1, y + 1}).at(x, y);
}

TEST_F(MainWindowTest, OpensWhiteAndClearsTheDrawingAreaOnlyToTheTint)
{
    HWND window = open(description(39, -1, -1, 682, 512));
    const RECT area = drawing_area(window);
    expect_area_colour(window, area, white, "newly opened");

    toolkit::DefineColour(7, toolkit::Colour{180, 180, 210});
    toolkit::SetDrawingColours(0, 7);
    // Clearing with no arguments fills the drawing area in the background colour, here entry 7.
    toolkit::ClearWindowArea();
    expect_area_colour(window, area, tint, "after the clear");

    // The middle row of the status bar, just below the drawing area.
    const int status_middle = area.bottom + height_of(status_bar_of(window)) / 2;
    EXPECT_NE(screen_pixel(window, area.right / 2, status_middle), tint) << "status bar";
    EXPECT_NE(screen_pixel(window, area.right - 3, status_middle), tint) << "size grip";
    // A negative client y lies above the client area, in the title bar.
    EXPECT_NE(screen_pixel(window, area.right / 2, -8), tint) << "title bar";
}

struct FillCase {
    const char* name;
    std::function<void()> draw;
    // ClearWindowArea's corners are inclusive: (10, 20, 29, 39) fills columns 10 to 29, so the
    // exclusive rectangle is {10, 20, 30, 40}.
    RECT filled;  // corners exclusive at right and bottom
    COLORREF colour;
};

TEST_F(MainWindowTest, FillsRectanglesWithTheirCornersInclusive)
{
    const std::vector<FillCase> cases = {
        {"explicit corners and colour 4",
         [] { toolkit::ClearWindowArea(10, 20, 29, 39, 4); }, {10, 20, 30, 40}, RGB(127, 0, 0)},
        {"corners given the other way round",
         [] { toolkit::ClearWindowArea(29, 39, 10, 20, 2); }, {10, 20, 30, 40}, RGB(0, 127, 0)},
        {"one pixel", [] { toolkit::ClearWindowArea(50, 60, 50, 60, 0); }, {50, 60, 51, 61},
         RGB(0, 0, 0)},
        {"right and bottom left out: to the last pixel, in the background",
         [] {
             // Entry 12 becomes the background; the two-argument clear fills from (350, 250) to
             // the last pixel (399, 299) in it.
             toolkit::SetDrawingColours(0, 12);
             toolkit::ClearWindowArea(350, 250);
         },
         {350, 250, 400, 300}, RGB(255, 0, 0)},
        {"colour index out of range: the background",
         [] {
             toolkit::SetDrawingColours(0, 9);
             // Index 99 is out of range, so the background set just above, entry 9, fills the
             // square.
             toolkit::ClearWindowArea(100, 100, 119, 109, 99);
         },
         {100, 100, 120, 110}, RGB(0, 0, 255)},
        {"all but the last column and row", [] { toolkit::ClearWindowArea(0, 0, 398, 298, 2); },
         {0, 0, 399, 299}, RGB(0, 127, 0)},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = open(description(39, -1, -1, 400, 300));
        c.draw();
        const RECT& f = c.filled;
        // As drawn, and as painted again from the picture.
        for (const char* when : {"drawn", "repainted"}) {
            SCOPED_TRACE(when);
            expect_area_colour(window, f, c.colour, "inside");
            expect_pixel(window, f.left, f.top, c.colour, "first corner");
            expect_pixel(window, f.right - 1, f.bottom - 1, c.colour, "second corner");
            // Each strip beside the fill, bounded by the 400 by 300 area, must stay white; a strip
            // is skipped when the fill reaches that edge.
            if (f.left > 0) expect_area_colour(window, {0, f.top, f.left, f.bottom}, white, "left");
            if (f.top > 0) expect_area_colour(window, {f.left, 0, f.right, f.top}, white, "above");
            if (f.right < 400) expect_area_colour(window, {f.right, f.top, 400, f.bottom}, white, "right");
            if (f.bottom < 300) expect_area_colour(window, {f.left, f.bottom, f.right, 300}, white, "below");
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        toolkit::windowclose();
    }
}

struct ColourCase {
    const char* name;
    std::function<void()> set_up;
    // The colour expected over the whole drawing area after the clear.
    COLORREF background;  // what ClearWindowArea() then fills with
};

TEST_F(MainWindowTest, PaletteAndDrawingColoursIgnoreIndexesOutOfRange)
{
    const std::vector<ColourCase> cases = {
        {"defaults: background 15, white", [] {}, white},
        {"colour 7 redefined and chosen",
         [] {
             toolkit::DefineColour(7, toolkit::Colour{180, 180, 210});
             toolkit::SetDrawingColours(0, 7);
         },
         tint},
        {"DefineColour 16 and -1 ignored; background 16 is the system's window colour",
         [] {
             toolkit::DefineColour(16, toolkit::Colour{1, 2, 3});
             toolkit::DefineColour(-1, toolkit::Colour{1, 2, 3});
             // DefineColour ignores 16 and -1, but SetDrawingColours takes 16 as the background.
             // The expected fill is then the system's window colour.
             toolkit::SetDrawingColours(0, 16);
         },
         GetSysColor(COLOR_WINDOW)},
        {"drawing colours out of range leave each as it was",
         [] {
             toolkit::SetDrawingColours(0, 4);
             // Both indexes are out of range, so the colours stay 0 and 4; entry 4 is RGB(127, 0,
             // 0).
             toolkit::SetDrawingColours(17, -1);
         },
         RGB(127, 0, 0)},
        {"a reopened window has the default palette and colours",
         [] {
             toolkit::DefineColour(15, toolkit::Colour{10, 20, 30});
             toolkit::SetDrawingColours(0, 7);
             // The window is replaced inside set_up, which is why the handle is fetched only after
             // set_up runs.
             toolkit::windowclose();
             toolkit::OpenMainWindow(description(39, -1, -1, 400, 300));
         },
         white},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        open(description(39, -1, -1, 400, 300));
        c.set_up();
        HWND window = toolkit::main_window_handle();
        toolkit::ClearWindowArea();
        expect_area_colour(window, drawing_area(window), c.background, "cleared");
        toolkit::windowclose();
    }
}

TEST_F(MainWindowTest, TheDefaultPaletteHasBlackLightGreyAndWhiteAt0_7_15)
{
    HWND window = open(description(39, -1, -1, 400, 300));
    toolkit::DefineColour(-1, toolkit::Colour{1, 2, 3});
    // Out-of-range definitions must leave entries 0, 7 and 15 as they are.
    toolkit::DefineColour(16, toolkit::Colour{1, 2, 3});
    // On a ground of none of them, so that a square left unfilled shows.
    toolkit::ClearWindowArea(0, 0, 399, 299, 4);
    struct Entry {
        Int index;
        COLORREF colour;
    };
    const Entry documented[] = {
        {0, RGB(0, 0, 0)}, {7, RGB(191, 191, 191)}, {15, RGB(255, 255, 255)}};
    // Each index fills a 20-pixel square at x = index * 20: 0 at 0–19, 7 at 140–159, 15 at
    // 300–319.
    for (const Entry& e : documented) toolkit::ClearWindowArea(e.index * 20, 0, e.index * 20 + 19, 19, e.index);
    for (const Entry& e : documented) {
        expect_area_colour(window, RECT{e.index * 20, 0, e.index * 20 + 20, 20}, e.colour,
                           "palette colour " + std::to_string(e.index));
    }
}

// Part of the window drawn in colours, so that white shows a lost picture.
void draw_pattern()
{
    toolkit::DefineColour(7, toolkit::Colour{180, 180, 210});
    toolkit::SetDrawingColours(0, 7);
    toolkit::ClearWindowArea();
    toolkit::ClearWindowArea(100, 50, 199, 149, 4);
    // Text coordinates run from 0 to 9999 over the drawing area; the comment in expect_pattern
    // traces them to pixels.
    toolkit::WriteTextAt(500, 8000, toolkit::Text<10>{"Repainted "});
}

bool shows_colour(HWND window, RECT part, COLORREF colour)
{
    const ScreenShot shot(window, part);
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            if (shot.at(x, y) == colour) return true;
    return false;
}

bool shows_pattern(HWND window)
{
    // The same checks as expect_pattern, done once without waiting, for use inside another
    // thread's polling predicate.
    return shows_colour(window, {19, 225, 120, 245}, RGB(0, 0, 0)) &&
           wrong_pixels(window, RECT{0, 0, 100, 200}, tint).empty() &&
           wrong_pixels(window, RECT{100, 50, 200, 150}, RGB(127, 0, 0)).empty();
}

void expect_pattern(HWND window)
{
    // The text's baseline: column 399 * 500 / 9999 = 19, row 299 * 8000 / 9999 = 239.
    EXPECT_TRUE(wait_until([&] { return shows_colour(window, {19, 225, 120, 245}, RGB(0, 0, 0)); },
                           5s))
        << "the text";
    // Left of the rectangle and above the text's rows, so only the cleared background shows there.
    expect_area_colour(window, RECT{0, 0, 100, 200}, tint, "background");
    expect_area_colour(window, RECT{100, 50, 200, 150}, RGB(127, 0, 0), "rectangle");
}

void expect_whole_area(HWND window, COLORREF colour)
{
    expect_area_colour(window, drawing_area(window), colour, "the whole drawing area");
}

struct RepaintCase {
    const char* name;
    std::function<void()> draw;
    std::function<void(HWND)> expect_shown;
    // The point (150, 100) lies inside the pattern's rectangle (100–199, 50–149) and under the
    // cover at client (50, 30), 300 by 250. Its colour therefore tells cover from picture.
    COLORREF at_middle;  // where the cover lies, so its white tells it apart
};

TEST_F(MainWindowTest, RepaintsFromThePictureWhenUncovered)
{
    const COLORREF red = RGB(127, 0, 0);
    const std::vector<RepaintCase> cases = {
        {"cleared, a rectangle and a text", draw_pattern, expect_pattern, red},
        {"only cleared, nothing drawn yet",
         [] {
             toolkit::SetDrawingColours(0, 4);
             toolkit::ClearWindowArea();
         },
         [](HWND window) { expect_whole_area(window, red); }, red},
        {"cleared twice", [] {
             toolkit::ClearWindowArea(0, 0, 399, 299, 12);
             toolkit::ClearWindowArea(0, 0, 399, 299, 4);
         },
         [](HWND window) { expect_whole_area(window, red); }, red},
    };
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = open(description(39, 0, 0, 400, 300));
        c.draw();
        c.expect_shown(window);
        const ScreenShot before(window, drawing_area(window));

        // Another program's window over part of the client area, then gone.
        POINT corner{50, 30};
        ClientToScreen(window, &corner);
        // A white, topmost popup that does not belong to the toolkit, so the toolkit must repaint
        // what it hid.
        HWND cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_WHITERECT,
                                     corner.x, corner.y, 300, 250, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(cover, nullptr);
        // Waits until the cover really shows; otherwise the repaint check could pass without
        // anything having been hidden.
        ASSERT_TRUE(wait_until([&] { return screen_pixel(window, 150, 100) != c.at_middle; }))
            << "the cover shows";
        DestroyWindow(cover);
        EXPECT_TRUE(wait_until([&] { return screen_pixel(window, 150, 100) == c.at_middle; }));
        c.expect_shown(window);

        // Minimised and restored: the whole client area is painted again.
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }));
        ShowWindow(window, SW_RESTORE);
        ASSERT_TRUE(wait_until([&] { return !IsIconic(window); }));
        EXPECT_TRUE(wait_until([&] { return screen_pixel(window, 150, 100) == c.at_middle; }));
        c.expect_shown(window);

        const ScreenShot after(window, drawing_area(window));
        int differing = 0;
        // Every pixel of the 400 by 300 area must match the shot taken before the cover.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) differing += before.at(x, y) != after.at(x, y);
        EXPECT_EQ(differing, 0) << "pixels that did not come back";
        toolkit::windowclose();
    }
}

// The toolkit's window procedure, with the WM_PAINTs it gets counted.
WNDPROC toolkit_procedure = nullptr;
// Counted by count_paints; reset just before RunCommand, so the snapshot covers only the run.
int paints = 0;

LRESULT CALLBACK count_paints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) ++paints;
    // Every message is passed on, so the toolkit still paints as it would without the count.
    return CallWindowProcA(toolkit_procedure, window, message, wparam, lparam);
}

std::string program_path()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

// While a command runs, only RunCommand's own wait dispatches this thread's
// messages: what the window shows meanwhile, it painted.
TEST_F(MainWindowTest, RunCommandRepaintsTheWindowWhileTheCommandRuns)
{
    HWND window = open(description(39, 0, 0, 400, 300));
    draw_pattern();
    expect_pattern(window);
    // SetWindowLongPtrA returns the previous procedure, which count_paints then forwards to.
    toolkit_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(count_paints)));

    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // The process id keeps concurrent runs of this program from sharing a signal file.
    const std::string signal =
        std::string(folder) + "main_window_test_" + std::to_string(GetCurrentProcessId()) + ".txt";
    // A file left over from an earlier run would end the command at once.
    DeleteFileA(signal.c_str());
    // The program by its full path: this test program, waiting for the signal.
    const std::string command = "\"" + program_path() + "\" --wait-for \"" + signal + "\"";

    // Another program's window over part of the client area while the
    // command runs, then gone; the command ends once the pattern is back.
    bool covered = false;
    bool shown_again = false;
    // Runs while this thread is inside RunCommand. It covers part of the window, removes the
    // cover, waits for the pattern to return, and then creates the signal file. The file is
    // written on every path, so the command always ends.
    std::thread user([&] {
        POINT corner{50, 30};
        ClientToScreen(window, &corner);
        HWND cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_WHITERECT,
                                     corner.x, corner.y, 300, 250, nullptr, nullptr, nullptr, nullptr);
        // RGB(127, 0, 0) is the pattern rectangle's colour at (150, 100).
        covered = cover && wait_until([&] { return screen_pixel(window, 150, 100) != RGB(127, 0, 0); });
        if (cover) DestroyWindow(cover);
        // While RunCommand waits, no other code runs on this thread. The pattern can only come
        // back if RunCommand's wait dispatches the paint messages.
        shown_again = covered && wait_until([&] { return shows_pattern(window); });
        HANDLE file = CreateFileA(signal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    });
    // Leaves the window and its children invalid, so the paints have to happen during the run.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    paints = 0;
    // Reading the error state clears it, so the later check sees only what RunCommand records.
    toolkit::QueryLastError(1);
    toolkit::RunCommand({command.data(), command.size()}, toolkit::run_flag::hidden | toolkit::run_flag::wait);
    const int paints_in_run = paints;
    user.join();
    DeleteFileA(signal.c_str());

    EXPECT_EQ(toolkit::QueryLastError(1), 0) << command;
    EXPECT_TRUE(covered) << "the cover showed";
    EXPECT_TRUE(shown_again) << "the pattern came back while the command ran";
    EXPECT_GT(paints_in_run, 0);
    RECT update{};
    // A FALSE result means no region is still waiting to be painted, in the window and in its
    // status bar.
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "all painted";
    EXPECT_FALSE(GetUpdateRect(status_bar_of(window), &update, FALSE)) << "the status bar painted";
    expect_pattern(window);
}

// --- what ends the run: in a child, whose message box the parent answers -------

HWND message_box_of(DWORD process)
{
    // The toolkit's message box is recognised by its caption and the child's process id.
    return window_search::find_top_window([process](HWND window) {
        char caption[64] = {};
        GetWindowTextA(window, caption, sizeof(caption));
        return window_search::process_of(window) == process && IsWindowVisible(window) &&
               std::strcmp(caption, "Toolkit Window") == 0;
    });
}

std::vector<std::string> static_texts(HWND box)
{
    std::vector<std::string> texts;
    // Collects the text of every child control, buttons included, so the message is found among
    // them.
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            char text[256] = {};
            GetWindowTextA(child, text, sizeof(text));
            reinterpret_cast<std::vector<std::string>*>(data)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Whether the box's icon control shows the system icon, compared pixel by
// pixel with the icon drawn here on the control's own background.
bool shows_icon(HWND box, LPCSTR system_icon)
{
    HWND control = nullptr;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            // Stops the enumeration at the first control with the icon style.
            if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&control));
    if (!control) return false;
    const int size = GetSystemMetrics(SM_CXICON);
    const ScreenShot shown(control, RECT{0, 0, size, size});

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, size, size};
    // The reference icon is drawn over the shown control's top-left colour, as its background.
    SetDCBrushColor(memory, shown.at(0, 0));
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // Any differing pixel makes the result false.
    DrawIconEx(memory, 0, 0, LoadIconA(nullptr, system_icon), size, size, 0, nullptr, DI_NORMAL);
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) differing += GetPixel(memory, x, y) != shown.at(x, y);
    // The bitmap is deselected before it is deleted, and the DC is freed last.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return differing == 0;
}

struct AbortCase {
    const char* argument;
    const char* message;
};

TEST(MainWindowFailure, ShowsTheToolkitsMessageAndEndsWithExitCode0)
{
    const std::vector<AbortCase> cases = {
        {"--class-taken", "Failed to register class - aborting."},
        {"--creation-refused", "Failed to create window - aborting."},
    };
    for (const AbortCase& c : cases) {
        SCOPED_TRACE(c.argument);
        // The argument is one of run_child's two branches; main routes a single argument that does
        // not start with --gtest there.
        Child child(c.argument);
        ASSERT_TRUE(child.started());
        HWND box = nullptr;
        ASSERT_TRUE(wait_until([&] { return (box = message_box_of(child.id())) != nullptr; }))
            << child.output();
        const std::vector<std::string> texts = static_texts(box);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
        EXPECT_TRUE(wait_until([&] { return shows_icon(box, IDI_HAND); }, 5s)) << "the stop icon";
        // Guards against a comparison that would match any icon.
        EXPECT_FALSE(shows_icon(box, IDI_EXCLAMATION)) << "not just any icon";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // An exit code of 0, where run_child would return 3, shows the process ended inside
        // OpenMainWindow.
        EXPECT_EQ(child.wait_for_exit(), 0u) << child.output();
        EXPECT_EQ(child.output().find("returned"), std::string::npos) << child.output();
    }
}

LRESULT CALLBACK refuse_main_window(int code, WPARAM wparam, LPARAM lparam)
{
    char name[64] = {};
    if (code == HCBT_CREATEWND) {
        GetClassNameA(reinterpret_cast<HWND>(wparam), name, sizeof(name));
        // A CBT hook that returns nonzero for HCBT_CREATEWND stops the window from being created.
        // Only the toolkit's main window class is refused.
        if (std::strcmp(name, toolkit::main_window_class) == 0) return 1;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

int run_child(const std::string& argument)
{
    toolkit::winitialise(toolkit::Text<1>{" "});
    if (argument == "--class-taken") {
        WNDCLASSA taken{};
        taken.lpfnWndProc = DefWindowProcA;
        taken.hInstance = GetModuleHandleA(nullptr);
        taken.lpszClassName = toolkit::main_window_class;
        // Registers the toolkit's class name first, so that the toolkit's own registration fails.
        RegisterClassA(&taken);
    } else {
        // The hook covers this thread only.
        SetWindowsHookExA(WH_CBT, refuse_main_window, nullptr, GetCurrentThreadId());
    }
    toolkit::OpenMainWindow(description(39, -1, -1, 400, 300));
    std::printf("returned\n");
    // A value the toolkit's exit never gives, so a return from OpenMainWindow shows up in the exit
    // code.
    return 3;
}

// A command for RunCommand to wait on: it ends once the file exists.
int wait_for_file(const char* path)
{
    // Gives up after 60 seconds with exit code 1.
    return wait_until([&] { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }, 60s) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--wait-for") == 0) return wait_for_file(argv[2]);
    // A single gtest flag, such as a filter, still runs the tests; any other single argument runs
    // a child.
    if (argc == 2 && std::strncmp(argv[1], "--gtest", 7) != 0) {
        return run_child(argv[1]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
