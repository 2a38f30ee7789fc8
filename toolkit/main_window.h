// The main window, for the operations that own windows beside it and for the
// drawing operations that paint into its picture.
#pragma once

#include <windows.h>

#include "owned.h"
#include "palette.h"
#include "picture.h"

namespace toolkit {

inline constexpr const char* main_window_class = "ToolkitMainWindow";

// The toolkit's one main window and what belongs to it.
struct MainWindow {
    OwnedWindow window;
    HWND status_bar = nullptr;  // a child: it goes with the window
    Picture picture;            // the drawing area, client size as opened
    DrawingColours colours = default_drawing_colours();
    bool class_registered = false;
};

MainWindow& main_window();

// The open main window, or null.
HWND main_window_handle();

// Shows a part of the picture on the screen now: the installer's road runs
// no message loop of its own between the toolkit's operations.
void show_picture_part(const MainWindow& window, const RECT& part);

}  // namespace toolkit
