// TEMPORARY STUB: to be replaced by the real implementation.
#include "main_window.h"
#include "toolkit.h"
namespace toolkit {
HWND main_window_handle() { return nullptr; }
void OpenMainWindow(const WindowDescription&, OptionalInt) {}
void DefineColour(Int, const Colour&) {}
void SetDrawingColours(Int, Int) {}
void ClearWindowArea(OptionalInt, OptionalInt, OptionalInt, OptionalInt, OptionalInt) {}
void WriteTextAt(Int, Int, TextView) {}
void windowclose() {}
}
