// Drawing into the main window: every operation paints the picture first and
// then shows the part it changed.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "main_window.h"
#include "toolkit.h"

namespace toolkit {
namespace {

constexpr std::int64_t units_across = 9999;

int clamp_to_int(std::int64_t value)
{
    // Values outside the int range saturate at its ends instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Toolkit units 0 to 9999 run from the first pixel to the last one.
int pixel_of(Int unit, LONG pixels)
{
    // The 64-bit product keeps large units from overflowing. For an area 800 pixels wide: unit
    // 9999 gives 799, the last pixel, and unit 5000 gives 799 × 5000 / 9999 = 399 after the
    // division truncates.
    return clamp_to_int((static_cast<std::int64_t>(pixels) - 1) * unit / units_across);
}

}  // namespace

void ClearWindowArea(OptionalInt x1, OptionalInt y1, OptionalInt x2, OptionalInt y2,
                     OptionalInt colour)
{
    MainWindow& window = main_window();
    if (!window.window) return;
    const SIZE area = window.picture.size();
    // Coordinates here are pixels, not toolkit units; omitted corners default to the whole
    // picture.
    const Int left = x1.value_or(0), top = y1.value_or(0);
    const Int right = x2.value_or(area.cx - 1), bottom = y2.value_or(area.cy - 1);
    // Corners may come in either order and both are inclusive: x1 = 10, x2 = 5 gives left 5 and
    // right 11. The +1 goes through 64 bits so INT_MAX does not overflow.
    const RECT part{std::min(left, right), std::min(top, bottom),
                    clamp_to_int(std::int64_t{std::max(left, right)} + 1),
                    clamp_to_int(std::int64_t{std::max(top, bottom)} + 1)};
    window.picture.fill(part, colour ? fill_colour(window.colours, *colour)
                                     : background_colour(window.colours));
    show_picture_part(window, part);
}

void WriteTextAt(Int x, Int y, TextView text)
{
    MainWindow& window = main_window();
    if (!window.window) return;
    HDC dc = window.picture.drawing_dc();
    if (!dc) return;
    const SIZE area = window.picture.size();
    const int column = pixel_of(x, area.cx);
    const int row = pixel_of(y, area.cy);
    // TextOutA takes an int count, so longer texts are cut at INT_MAX.
    const int count = static_cast<int>(std::min<std::size_t>(text.length, INT_MAX));

    // Every character as it stands, trailing blanks too: they paint cells.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // y names the baseline, which is why the shown part reaches from the ascent above it to the
    // descent below.
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetTextColor(dc, foreground_colour(window.colours));
    SetBkColor(dc, background_colour(window.colours));
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, column, row, text.chars, count);

    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.chars, count, &extent);
    // The overhang adds the extra width that synthesized bold or italic glyphs spill past the
    // extent.
    const RECT part{column, row - metrics.tmAscent, column + extent.cx + metrics.tmOverhang,
                    row + metrics.tmDescent};
    show_picture_part(window, part);
}

}  // namespace toolkit
