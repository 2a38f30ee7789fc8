// Windows' modal loop, a dialog's or a message box's, ends at once on a
// WM_QUIT, which any other program may post to this thread, to the main
// window or to the dialog: the dialog would vanish without the user's answer.
// While a QuitIgnored lives, this thread takes every WM_QUIT as WM_NULL,
// which the loop passes over, and none is kept to act on later. The program
// itself never ends by a quit message.
#pragma once

#include "owned.h"

namespace toolkit {

class QuitIgnored {
public:
    QuitIgnored();

private:
    OwnedHook hook_;
};

}  // namespace toolkit
