// The main window's status bar: a plain strip along the bottom with a size
// grip, drawn by the toolkit itself. The common-controls library would cost
// every run some milliseconds and megabytes for an empty bar.
#pragma once

#include <windows.h>

namespace toolkit {

inline constexpr const char* status_bar_class = "ToolkitStatusBar";
// Class style bit of the bar: it carries a size grip in its right corner.
inline constexpr DWORD status_bar_grip = 0x0100;

// A status bar along the bottom of `parent`, as wide as its client area.
HWND create_status_bar(HWND parent, HINSTANCE instance, bool size_grip);

// Lays the bar along the parent's bottom edge again, after a change of size.
void place_status_bar(HWND bar);

// HTBOTTOMRIGHT where the parent's point (screen coordinates) lies on the
// bar's grip, so that dragging it sizes the window; 0 elsewhere.
LRESULT grip_hit_test(HWND bar, POINT screen_point);

}  // namespace toolkit
