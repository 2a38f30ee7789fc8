/*
 * Turns a window description's flag bits into styles and booleans. It takes the client size as
 * given, or 80% of the screen, and grows it to the outer frame with AdjustWindowRectEx. Any
 * negative coordinate centres the window on that axis. frame_with_status_bar is a later step that
 * adds the bar's height once it is known.
 */
#include "window_layout.h"

namespace toolkit {
namespace {

bool has(Int flags, Int bit) { return (flags & bit) != 0; }

LONG side_or_default(Int requested, Int screen_side)
{
    // A width of zero or less falls back to 80%: on a 1280-pixel screen that gives 1024.
    return requested > 0 ? requested : screen_side * 80 / 100;
}

DWORD style_for(Int flags)
{
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (has(flags, window_flag::system_menu)) style |= WS_SYSMENU;
    if (has(flags, window_flag::minimise_box)) style |= WS_MINIMIZEBOX;
    if (has(flags, window_flag::maximise_box)) style |= WS_MAXIMIZEBOX;
    // size_grip follows the same flag, so a fixed window gets neither a sizing frame nor a grip.
    if (!has(flags, window_flag::fixed_size)) style |= WS_THICKFRAME;
    if (has(flags, window_flag::maximised)) style |= WS_MAXIMIZE;
    return style;
}

}  // namespace

WindowLayout lay_out_window(const WindowDescription& description, const ScreenSize& screen)
{
    const Int flags = description.flags;
    WindowLayout layout{};
    layout.style = style_for(flags);
    layout.ex_style = has(flags, window_flag::topmost) ? WS_EX_TOPMOST : 0;
    layout.maximised = has(flags, window_flag::maximised);
    layout.hidden = has(flags, window_flag::hidden);
    layout.status_bar = has(flags, window_flag::status_bar);
    layout.size_grip = !has(flags, window_flag::fixed_size);
    layout.centred_vertically = description.y < 0;
    layout.client = {side_or_default(description.width, screen.width),
                     side_or_default(description.height, screen.height)};

    RECT frame{0, 0, layout.client.cx, layout.client.cy};
    // WS_MAXIMIZE is left out so that the frame is worked out for the window's normal size. A menu
    // id adds the menu bar's height.
    AdjustWindowRectEx(&frame, layout.style & ~static_cast<DWORD>(WS_MAXIMIZE),
                       description.menu_id != 0, layout.ex_style);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    // A frame 1040 wide on a 1280-wide screen starts at (1280 - 1040) / 2 = 120.
    const LONG left = description.x < 0 ? (screen.width - width) / 2 : description.x;
    const LONG top = description.y < 0 ? (screen.height - height) / 2 : description.y;
    layout.frame = {left, top, left + width, top + height};
    return layout;
}

RECT frame_with_status_bar(const WindowLayout& layout, int status_bar_height)
{
    RECT frame = layout.frame;
    frame.bottom += status_bar_height;
    // A 20-pixel bar moves a centred window 10 pixels up and its bottom 10 down in all. A
    // maximised window is not moved.
    if (layout.centred_vertically && !layout.maximised) {
        frame.top -= status_bar_height / 2;
        frame.bottom -= status_bar_height / 2;
    }
    return frame;
}

}  // namespace toolkit
