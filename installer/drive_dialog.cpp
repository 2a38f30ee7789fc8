/*
 * Asks for the drive: dialog 101 is loaded and selected, filled with the discovered drives, shown
 * modally, read back and unloaded.
 */
#include "fixed_data.h"
#include "phases.h"

namespace installer {

void ask_for_drive(InstallerState& state)
{
    toolkit::LoadDialog(fixed::drive_dialog);
    toolkit::SelectDialog(fixed::drive_dialog);
    // Only the first drive_count entries of the table become options, and option 1 is the one
    // selected when the dialog opens.
    toolkit::PutMenuFieldOptions(fixed::drive_field, state.drive_table, state.drive_count,
                                 fixed::first_drive_option);
    toolkit::ShowDialog(fixed::centred, fixed::centred, state.dialog_focus_field,
                        toolkit::dialog_mode::modal);
    toolkit::GetMenuFieldChoice(fixed::drive_field, state.chosen_option, state.chosen_drive);
    toolkit::UnloadDialog(fixed::drive_dialog);
    toolkit::ClearWindowArea();
}

}  // namespace installer
