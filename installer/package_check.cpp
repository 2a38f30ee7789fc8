/*
 * Sets installed to 1 only when the program folder exists on the chosen drive; otherwise it leaves
 * installed at 0 and shows the exclamation message "Install Kandro first".
 */
#include "fixed_data.h"
#include "phases.h"

namespace installer {

void check_package(InstallerState& state)
{
    state.installed = 1;
    state.path_buffer = state.chosen_drive + fixed::program_folder;
    if (!toolkit::DirectoryExists(state.path_buffer)) state.installed = 0;

    if (state.installed == 0) {
        toolkit::ShowMessageBox(state.message_buttons, toolkit::message_icon::exclamation,
                                state.message_default_button, fixed::package_missing,
                                fixed::no_title);
    }
}

}  // namespace installer
