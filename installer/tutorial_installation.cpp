#include "fixed_data.h"
#include "phases.h"

namespace installer {
namespace {

// Returns whether the current folder is now the tutorial folder. The deletes
// and the run after it name "sulrec.exe" relative to the current folder; a
// change that failed must not let them act on the distribution medium or on
// the program folder.
bool change_to_tutorial_folder(InstallerState& state)
{
    state.path_buffer = state.chosen_drive + fixed::tutorial_folder;
    toolkit::ChangeDirectory(state.path_buffer);
    return toolkit::IsCurrentDirectory(state.path_buffer);
}

void make_folder(InstallerState& state, toolkit::TextView name)
{
    toolkit::assign_text(state.path_buffer, name);
    toolkit::MakeDirectory(state.path_buffer);
}

}  // namespace

void install_tutorial(InstallerState& state)
{
    state.path_buffer = state.chosen_drive + fixed::program_folder;
    toolkit::ChangeDirectory(state.path_buffer);
    make_folder(state, fixed::tutorial_folder_name);

    if (change_to_tutorial_folder(state)) toolkit::DeleteFiles(fixed::payload);
    make_folder(state, fixed::first_sub_folder);
    make_folder(state, fixed::second_sub_folder);
    make_folder(state, fixed::third_sub_folder);
    make_folder(state, fixed::fourth_sub_folder);
    toolkit::ChangeDirectory(state.start_folder);

    state.path_buffer = state.chosen_drive + fixed::payload_target;
    toolkit::CopyFiles(fixed::payload, state.path_buffer);

    if (change_to_tutorial_folder(state)) {
        toolkit::RunCommand(fixed::payload_command, state.command_flags);
        toolkit::DeleteFiles(fixed::payload);
    }
    toolkit::ChangeDirectory(state.start_folder);
}

}  // namespace installer
