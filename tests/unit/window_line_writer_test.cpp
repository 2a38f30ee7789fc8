// The window line writer on a real main window: each call sequence runs in a
// fresh child process (the line position lives for a whole run), and this
// program reads back what the child's window shows on the screen. The child
// also reports what each WM_PAINT of its window covered, which tells clears
// (the whole drawing area) from lines (one row of cells) and their order.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "main_window.h"
#include "phases.h"
#include "top_windows.h"
#include "window_test_support.h"

using namespace std::chrono_literals;
using namespace window_test;
using toolkit::Int;

namespace {

constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF black = RGB(0, 0, 0);
// Palette colour 7 as run_sequence defines it, and the background check_picture expects for tinted
// sequences.
constexpr COLORREF tint = RGB(180, 180, 210);
constexpr COLORREF marker = RGB(127, 0, 0);  // palette colour 4
constexpr int marker_width = 4;              // columns left of every line

// path writes a 29-character path padded with blanks, and blanks writes an empty string, which the
// field pads to 80 blanks.
enum class Line { path, blanks };

// One case; its index in the table is what the parent passes to the child, so both processes read
// the same row.
struct Sequence {
    const char* name;
    int width, height;  // of the drawing area
    bool tinted;        // background 7 as the installer sets it, else 15
    std::vector<Int> flags;
    Line line;
    bool black_stripe;  // across the first line's place before the calls
    // Each event is matched by events_of against the child's paint log, for example "C 300" for a
    // clear followed by a line at y 300.
    std::string events; // "C" a clear, a number a line at that y
};

// times(3, 1) gives {1, 1, 1}.
std::vector<Int> times(int count, Int flag) { return std::vector<Int>(static_cast<std::size_t>(count), flag); }

std::vector<Int> then(std::vector<Int> first, const std::vector<Int>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Lists the y of each line on a page in steps of 300, so page(3) is "300 600 900" and page(30)
// ends at 9000, the last y events_of tries.
std::string page(int lines)
{
    std::string ys;
    for (int i = 1; i <= lines; ++i) ys += (i > 1 ? " " : "") + std::to_string(300 * i);
    return ys;
}

const std::vector<Sequence>& sequences()
{
    // As these rows expect, a first flag of 0 clears before writing at 300, while 1, -1 and 7 go
    // on 300 lower. After 30 lines the next one clears and starts again at 300.
    static const std::vector<Sequence> table = {
        {"worked example, first line", 600, 400, true, {1}, Line::path, false, "300"},
        {"worked example, two lines", 600, 400, true, {1, 1}, Line::path, false, "300 600"},
        {"worked example, a full page", 600, 400, true, times(30, 1), Line::path, false, page(30)},
        {"first call 1: no clear, then 300 and 600", 600, 700, true, {1, 1}, Line::path, false,
         "300 600"},
        {"first call 0: one clear", 600, 700, true, {0}, Line::path, false, "C 300"},
        {"thirty lines fill a page", 600, 700, true, times(30, 1), Line::path, false, page(30)},
        {"the 31st line clears once and starts at 300", 600, 700, true, times(31, 1), Line::path,
         false, page(30) + " C 300"},
        {"the 32nd goes on at 600", 600, 700, true, times(32, 1), Line::path, false,
         page(30) + " C 300 600"},
        {"flag -1 continues like 1", 600, 700, true, {-1, -1, 7}, Line::path, false, "300 600 900"},
        {"flag 0 mid-page clears once", 600, 700, true, {1, 1, 1, 0}, Line::path, false,
         "300 600 900 C 300"},
        {"flag 0 mid-page, then on", 600, 700, true, {1, 1, 0, 1}, Line::path, false,
         "300 600 C 300 600"},
        {"a short path's trailing blanks show as cells", 1000, 700, true, {1}, Line::path, false,
         "300"},
        {"80 blanks paint a strip over what lay there", 1000, 700, true, {1}, Line::blanks, true,
         "300"},
        {"black on white", 1000, 700, false, then({0}, {1}), Line::path, false, "C 300 600"},
    };
    return table;
}

// Assigning "" leaves all 80 characters blank, because Text pads a shorter assignment with blanks.
toolkit::Text<80> line_text(Line line)
{
    toolkit::Text<80> text;
    if (line == Line::path) text = "C:\\exe\\pemvat\\kandro_tutorial";
    else text = "";
    return text;
}

// Maps a y in 0..9999 to a pixel row by truncating division. With height 400, y 300 gives 399 *
// 300 / 9999 = 11.97, so row 11, as the test asserts.
int pixel_row(const Sequence& s, Int y) { return ((s.height - 1) * y) / 9999; }
// Lines start at x 100. With width 600, this gives 599 * 100 / 9999 = 5.99, so column 5.
int pixel_column(const Sequence& s) { return ((s.width - 1) * 100) / 9999; }

struct FontMeasure {
    // line_width is the pixel width of the whole 80-character field, not of its visible text.
    int ascent, descent, line_width;
};

// The system font's cells, as any program on this display measures them.
FontMeasure measure(Line line)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    const toolkit::Text<80> text = line_text(line);
    SIZE extent{};
    // All 80 characters are measured, trailing blanks included, since check_picture expects cells
    // across the whole field.
    GetTextExtentPoint32A(screen, text.chars.data(), 80, &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return {metrics.tmAscent, metrics.tmDescent, extent.cx};
}

// --- the child: one sequence on a fresh main window ----------------------------

WNDPROC toolkit_proc = nullptr;
// Filled in the child by log_paints and printed ahead of "ready" for the parent to parse.
std::string paint_log;

// Reads the update rectangle before passing WM_PAINT on, because the toolkit's BeginPaint
// validates the region. A WM_PAINT with an empty update region is not logged.
LRESULT CALLBACK log_paints(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    RECT update;
    if (message == WM_PAINT && GetUpdateRect(window, &update, FALSE)) {
        paint_log += "paint " + std::to_string(update.left) + " " + std::to_string(update.top) +
                     " " + std::to_string(update.right) + " " + std::to_string(update.bottom) + "\n";
    }
    return CallWindowProcA(toolkit_proc, window, message, wparam, lparam);
}

installer::InstallerState state;

// Runs in the child. The logger is installed only after the set-up drawing, and the expected
// events in the table hold only the line writer's paints.
int run_sequence(const Sequence& s)
{
    toolkit::winitialise(toolkit::Text<1>{" "});
    toolkit::WindowDescription window{toolkit::window_flag::status_bar, 0, 0, s.width, s.height, 0, {}};
    window.title = "line writer";
    toolkit::OpenMainWindow(window);
    // Without the tint the drawing colours stay as they are, and check_picture then takes the
    // background as white.
    if (s.tinted) {
        toolkit::DefineColour(7, toolkit::Colour{180, 180, 210});
        toolkit::SetDrawingColours(0, 7);
    }
    // A strip of palette colour 4 over x 0..3 at full height. It survives unless a clear repaints
    // the whole drawing area.
    toolkit::ClearWindowArea(0, 0, marker_width - 1, s.height - 1, 4);
    if (s.black_stripe) {
        const int row = pixel_row(s, 300);
        // Black strip of 41 rows centred on the first line's row, so the blanks sequence can show
        // that its cells overwrite what was there.
        toolkit::ClearWindowArea(marker_width, row - 20, s.width - 1, row + 20, 0);
    }
    HWND handle = toolkit::main_window_handle();
    toolkit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(log_paints)));

    state.path_buffer = line_text(s.line);
    // One WriteWindowLine call per flag, in table order, all on the same state and path.
    for (Int flag : s.flags) installer::WriteWindowLine(state, flag);

    // The log comes before "ready" because the parent reads only up to that word. The flush makes
    // it reach the pipe at once.
    std::printf("%sready\n", paint_log.c_str());
    std::fflush(stdout);
    // The window stays on screen until the parent ends the child's input, so the parent can take
    // its screenshots first.
    wait_for_parent();
    toolkit::windowclose();
    return 0;
}

// --- the parent: what the screen shows ------------------------------------------

// The paint log as events: "C" for the whole drawing area, else the y whose
// baseline row ends the painted cells.
std::string events_of(const std::string& log, const Sequence& s, const FontMeasure& font)
{
    std::istringstream lines(log);
    std::string word, events;
    int left, top, right, bottom;
    // Stops at the first word that is not "paint", which is "ready" at the end of the log.
    while (lines >> word && word == "paint" && lines >> left >> top >> right >> bottom) {
        std::string event = "?";
        if (left == 0 && top == 0 && right == s.width && bottom == s.height) event = "C";
        // Tried only when the paint was not a clear. A paint matching no y stays "?", so the
        // comparison with the table fails.
        for (Int y = 300; y <= 9000 && event == "?"; y += 300) {
            if (pixel_row(s, y) + font.descent == bottom) event = std::to_string(y);
        }
        events += (events.empty() ? "" : " ") + event;
    }
    return events;
}

// Lines before the last clear have been erased, so "300 600 C 300" leaves {300}.
std::vector<Int> lines_after_last_clear(const std::string& events)
{
    std::istringstream words(events);
    std::vector<Int> lines;
    std::string word;
    while (words >> word) {
        if (word == "C") lines.clear();
        else lines.push_back(std::stoi(word));
    }
    return lines;
}

HWND window_of(DWORD process)
{
    // The child printed "ready" only after opening its window, so the window exists by the time
    // this search runs.
    return window_search::find_top_window([process](HWND window) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof(name));
        return window_search::process_of(window) == process &&
               std::strcmp(name, toolkit::main_window_class) == 0;
    });
}

// Black ink, or the smoothed edge between it and the background: darker in
// every channel, and grey the way the background is.
bool is_ink(COLORREF seen, COLORREF background)
{
    const int r = GetRValue(seen), g = GetGValue(seen), b = GetBValue(seen);
    const bool darker = r < GetRValue(background) && g < GetGValue(background) &&
                        b < GetBValue(background);
    // The grey test asks r == g exactly when the background has equal red and green, as both white
    // and the tint do. On the tint, an edge pixel (90, 90, 105) is darker in every channel, has r
    // == g and has b >= r, so it counts as ink.
    return darker && (r == g) == (GetRValue(background) == GetGValue(background)) && b >= r;
}

// Mismatches of the shown picture against what the sequence leaves, empty
// when none.
std::string check_picture(HWND window, const Sequence& s, const FontMeasure& font)
{
    const ScreenShot shot(window, RECT{0, 0, s.width, s.height});
    const bool cleared = s.events.find('C') != std::string::npos;
    const std::vector<Int> lines = lines_after_last_clear(s.events);
    const COLORREF background = s.tinted ? tint : white;
    // Without a clear, the drawing area outside the lines keeps the window's first white even when
    // the drawing colours are tinted.
    const COLORREF untouched = cleared ? background : white;
    const int column = pixel_column(s);
    const int stripe_row = pixel_row(s, 300);

    std::ostringstream wrong;
    // Every mismatch is counted but only the first five are described, so any mismatch leaves the
    // result non-empty.
    int reported = 0;
    auto fail = [&](int x, int y, const char* what) {
        if (reported++ < 5) {
            wrong << what << " at " << x << "," << y << ": " << colour_name(shot.at(x, y)) << "; ";
        }
    };
    // which ends up as the last line in event order covering y. When cells overlap, that is the
    // line drawn later, whose paint lies on top.
    auto in_line = [&](int y, Int* which) {
        bool found = false;
        for (Int line : lines) {
            const int row = pixel_row(s, line);
            if (y >= row - font.ascent && y < row + font.descent) {
                found = true;
                if (which) *which = line;
            }
        }
        return found;
    };
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < marker_width; ++x) {
            // A clear covers x 0..3 too, so after one the marker column must show the background.
            if (shot.at(x, y) != (cleared ? background : marker)) fail(x, y, "marker column");
        }
        const bool line_row = in_line(y, nullptr);
        const bool stripe = s.black_stripe && y >= stripe_row - 20 && y <= stripe_row + 20;
        for (int x = marker_width; x < s.width; ++x) {
            const COLORREF seen = shot.at(x, y);
            const bool in_cells = line_row && x >= column && x < column + font.line_width;
            if (in_cells) {
                if (seen != background && !is_ink(seen, background)) {
                    fail(x, y, "cell neither ink nor background");
                }
                // Blank cells paint pure background, so even smoothed ink counts as wrong here.
                if (s.line == Line::blanks && seen != background) fail(x, y, "blank cell");
            } else if (stripe) {
                // A line's paint covers only its cells, so the stripe must stay black to their
                // left and right.
                if (seen != black) fail(x, y, "stripe outside the cells");
            } else if (seen != untouched) {
                fail(x, y, "outside the lines");
            }
        }
    }
    // Each line left standing shows ink in the part no later line covers.
    if (s.line == Line::path) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int row = pixel_row(s, lines[i]);
            int black_pixels = 0;
            for (int y = row - font.ascent; y < row + font.descent; ++y) {
                Int owner = 0;
                // Rows above the screenshot are skipped, which matters when a line's ascent
                // reaches above row 0. So are rows a later line has painted over.
                if (y < 0 || !in_line(y, &owner) || owner != lines[i]) continue;
                for (int x = column; x < s.width; ++x) black_pixels += shot.at(x, y) == black;
            }
            if (black_pixels == 0) wrong << "no black ink in the line at y " << lines[i] << "; ";
        }
    }
    return wrong.str();
}

TEST(WindowLineWriter, WritesEachSequenceAsTheScreenShows)
{
    // The pixel mapping this test expects, against the worked example.
    const Sequence example{"", 600, 400, true, {}, Line::path, false, ""};
    // Pins the pixel mapping the table's expectations rest on, using the worked example's 600 x
    // 400 area.
    ASSERT_EQ(pixel_column(example), 5);
    ASSERT_EQ(pixel_row(example, 300), 11);
    ASSERT_EQ(pixel_row(example, 600), 23);
    ASSERT_EQ(pixel_row(example, 9000), 359);

    const std::vector<Sequence>& table = sequences();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Sequence& s = table[i];
        SCOPED_TRACE(s.name);
        const FontMeasure font = measure(s.line);
        // The same program in child mode, running table row i.
        Child child("--sequence " + std::to_string(i));
        ASSERT_TRUE(child.started());
        const std::string log = child.read_until("ready");
        ASSERT_NE(log.find("ready\n"), std::string::npos) << log;
        EXPECT_EQ(events_of(log, s, font), s.events);

        HWND window = window_of(child.id());
        ASSERT_NE(window, nullptr);
        std::string wrong;
        // The screen can lag the logged paints, so the picture is compared again for up to five
        // seconds, keeping the last mismatch text.
        wait_until([&] { return (wrong = check_picture(window, s, font)).empty(); }, 5s);
        EXPECT_EQ(wrong, "");
        // Ending the input releases the child's wait_for_parent, after which run_sequence closes
        // the window and returns 0.
        child.end_input();
        EXPECT_EQ(child.wait_for_exit(), 0u);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Child mode. at() throws for an index past the table, and a non-numeric argument reads as row
    // 0.
    if (argc == 3 && std::strcmp(argv[1], "--sequence") == 0) {
        return run_sequence(sequences().at(static_cast<std::size_t>(std::atoi(argv[2]))));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
