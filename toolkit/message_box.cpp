#include "message_box.h"

#include <windows.h>

#include "dialogs.h"
#include "error_state.h"
#include "main_window.h"
#include "os_text.h"
#include "quit_ignored.h"

namespace toolkit {
namespace {

Int answer = 0;

UINT icon_style(Int icon)
{
    switch (icon) {
    case message_icon::stop: return MB_ICONHAND;
    case message_icon::question: return MB_ICONQUESTION;
    case message_icon::exclamation: return MB_ICONEXCLAMATION;
    case message_icon::information: return MB_ICONASTERISK;
    default: return 0;
    }
}

}  // namespace

Int last_message_box_answer() { return answer; }

// Button set 0, the only one offered, is a lone "OK", which is then the
// default button whatever the caller asks for.
void ShowMessageBox(Int /*buttons*/, Int icon, Int /*default_button*/, TextView message, TextView title)
{
    const OsText text(message);
    // An empty caption, never a missing one: Windows would show "Error".
    const OsText caption(title);
    HWND owner = shown_dialog_handle() ? shown_dialog_handle() : main_window_handle();
    const QuitIgnored until_the_user_ends_it;
    answer = MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | icon_style(icon));
    if (answer == 0) {
        record_os_failure();
    } else {
        // Esc and the close box end a lone "OK" as "OK" does; Windows answers
        // IDOK for them, Wine IDCANCEL.
        answer = IDOK;
    }
}

}  // namespace toolkit
