// The toolkit's own view of its dialogs, for the operations beside them
// (the message box takes the modal dialog on the screen as its owner).
#pragma once

#include <windows.h>

#include "owned.h"
#include "toolkit.h"

namespace toolkit {

// A dialog that LoadDialog created and keeps, hidden, until UnloadDialog.
struct LoadedDialog {
    Int id = 0;
    OwnedWindow window;
};

// The dialog that the field operations address, or null.
LoadedDialog* current_dialog();

// The modal dialog on the screen while ShowDialog waits, or null.
HWND shown_dialog_handle();

// The command that ended the last modal dialog: IDOK, or IDCANCEL for Esc
// and for every way of closing it.
Int last_dialog_command();

}  // namespace toolkit
