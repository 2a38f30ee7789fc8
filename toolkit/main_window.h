// The main window, for the operations that own windows beside it.
#pragma once

#include <windows.h>

namespace toolkit {

// The open main window, or null.
HWND main_window_handle();

}  // namespace toolkit
