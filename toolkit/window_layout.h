// Where the main window goes and how it looks, worked out from its description
// before any window exists.
#pragma once

#include <windows.h>

#include "screen.h"
#include "toolkit.h"

namespace toolkit {

struct WindowLayout {
    DWORD style;
    DWORD ex_style;
    SIZE client;  // the drawing area between title bar and status bar
    RECT frame;   // the whole window, status bar not yet counted
    bool maximised;
    bool hidden;
    bool status_bar;
    bool size_grip;
    bool centred_vertically;
};

WindowLayout lay_out_window(const WindowDescription& description, const ScreenSize& screen);

// The frame made taller by a status bar below the client area; a window
// centred vertically moves up by half of it, so it stays centred.
RECT frame_with_status_bar(const WindowLayout& layout, int status_bar_height);

}  // namespace toolkit
