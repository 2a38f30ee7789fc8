/*
 * Keeps the main window's colours: a 16-entry palette that DefineColour overwrites, plus
 * foreground and background indices that SetDrawingColours picks, turned into COLORREF values when
 * drawing. Index 16 reads a system colour instead, and indices out of range are ignored.
 */
#include "palette.h"

#include "main_window.h"

namespace toolkit {
namespace {

// The classic 16 colours of a PC's text screen: dark ones, light grey, dark
// grey, bright ones, white.
constexpr std::array<COLORREF, 16> standard_palette = {
    RGB(0, 0, 0),       RGB(0, 0, 127),     RGB(0, 127, 0),     RGB(0, 127, 127),
    RGB(127, 0, 0),     RGB(127, 0, 127),   RGB(127, 127, 0),   RGB(191, 191, 191),
    RGB(127, 127, 127), RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
};

bool in_palette(Int index) { return index >= 0 && index < 16; }

// Clamps each channel to 0..255: 300 becomes 255, and -5 becomes 0.
BYTE channel(Int value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

COLORREF colour_of(const DrawingColours& colours, Int index, int system_colour)
{
    // Read at each call, so the system's current colour is used rather than a copy taken when it
    // was set.
    if (index == system_colour_index) return GetSysColor(system_colour);
    return colours.palette[static_cast<std::size_t>(index)];
}

}  // namespace

// In the standard palette, foreground 0 is black and background 15 is white.
DrawingColours default_drawing_colours() { return {standard_palette, 0, 15}; }

COLORREF foreground_colour(const DrawingColours& colours)
{
    return colour_of(colours, colours.foreground, COLOR_WINDOWTEXT);
}

COLORREF background_colour(const DrawingColours& colours)
{
    return colour_of(colours, colours.background, COLOR_WINDOW);
}

COLORREF fill_colour(const DrawingColours& colours, Int index)
{
    if (in_palette(index) || index == system_colour_index) {
        return colour_of(colours, index, COLOR_WINDOW);
    }
    // Any other index, such as -1 or 20, gives the background colour.
    return background_colour(colours);
}

void DefineColour(Int index, const Colour& colour)
{
    if (!in_palette(index)) return;
    main_window().colours.palette[static_cast<std::size_t>(index)] =
        RGB(channel(colour[0]), channel(colour[1]), channel(colour[2]));
}

void SetDrawingColours(Int foreground, Int background)
{
    DrawingColours& colours = main_window().colours;
    // Values 0 to 16 are taken; anything else leaves that colour as it was, and each of the two is
    // checked on its own.
    if (foreground >= 0 && foreground <= system_colour_index) colours.foreground = foreground;
    if (background >= 0 && background <= system_colour_index) colours.background = background;
}

}  // namespace toolkit
