// The main window's 16 redefinable colours and the two drawing colours.
#pragma once

#include <windows.h>

#include <array>

#include "toolkit.h"

namespace toolkit {

// The index that stands for the system's own window-text or window colour.
inline constexpr Int system_colour_index = 16;

struct DrawingColours {
    std::array<COLORREF, 16> palette;
    Int foreground;
    Int background;
};

// The state in which every main window opens: black on white.
DrawingColours default_drawing_colours();

COLORREF foreground_colour(const DrawingColours& colours);
COLORREF background_colour(const DrawingColours& colours);

// A fill colour by index: 0 to 15 the palette, 16 the system's window colour,
// anything else the current background.
COLORREF fill_colour(const DrawingColours& colours, Int index);

}  // namespace toolkit
