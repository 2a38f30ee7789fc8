#include "fixed_data.h"
#include "phases.h"

namespace installer {
namespace {

// The toolkit tells of a failure only in its error state: forget what an
// earlier step left there, take the step, and see whether it recorded one.
template <typename Step>
bool succeeds(Step step)
{
    toolkit::QueryLastError(toolkit::error_item::last_error);
    step();
    return toolkit::QueryLastError(toolkit::error_item::last_error) == 0;
}

bool change_folder(toolkit::TextView path)
{
    return succeeds([&] { toolkit::ChangeDirectory(path); });
}

void make_folder(InstallerState& state, toolkit::TextView name)
{
    toolkit::assign_text(state.path_buffer, name);
    toolkit::MakeDirectory(state.path_buffer);
}

// Whether the start folder, the current folder until the first change of
// folder, is the tutorial folder, and its payload the very file there. It
// needs no name of the start folder, which may be blank; and two folders on
// two drives may look alike to the file system while their payloads differ.
bool started_in_tutorial_folder(InstallerState& state)
{
    state.path_buffer = state.chosen_drive + fixed::tutorial_folder;
    if (!toolkit::IsSameFile(fixed::current_folder, state.path_buffer)) return false;
    state.path_buffer = state.chosen_drive + fixed::payload_target;
    return toolkit::IsSameFile(fixed::payload, state.path_buffer);
}

// Whether the payload lies as a file in the current folder, where the
// interpreter runs it: without one there, it would look along PATH.
bool payload_in_current_folder(InstallerState& state)
{
    state.payload_count = 1;
    toolkit::ListDirectory(fixed::current_folder, fixed::payload, state.payload_listing,
                           state.payload_count);
    return state.payload_count == 1;
}

}  // namespace

// Every folder is entered from the one before it: the program folder from
// the start folder, as the package check found it, and the tutorial folder
// from the program folder. A change that succeeded so leaves no doubt where
// the relative names of the next steps land, and a change that failed stops
// them: nothing is made, copied, deleted or run anywhere else.
void install_tutorial(InstallerState& state)
{
    // Started from there, the payload in the tutorial folder is the only one.
    const bool in_place = started_in_tutorial_folder(state);
    bool entered_tutorial_folder = false;
    state.path_buffer = state.chosen_drive + fixed::program_folder;
    if (change_folder(state.path_buffer)) {
        make_folder(state, fixed::tutorial_folder_name);
        state.path_buffer = fixed::tutorial_folder_name;
        entered_tutorial_folder = change_folder(state.path_buffer);
        if (entered_tutorial_folder) {
            if (!in_place) toolkit::DeleteFiles(fixed::payload);
            make_folder(state, fixed::first_sub_folder);
            make_folder(state, fixed::second_sub_folder);
            make_folder(state, fixed::third_sub_folder);
            make_folder(state, fixed::fourth_sub_folder);
        }
    }
    const bool back_in_start_folder = change_folder(state.start_folder);
    if (!entered_tutorial_folder) return;

    // Only a copy that this run made whole runs, or the payload in place.
    bool payload_ready = in_place;
    // A start folder without a name leaves the run in the tutorial folder.
    bool in_tutorial_folder = true;
    if (back_in_start_folder) {
        if (!in_place) {
            state.path_buffer = state.chosen_drive + fixed::payload_target;
            payload_ready = succeeds([&] { toolkit::CopyFiles(fixed::payload, state.path_buffer); });
        }
        state.path_buffer = state.chosen_drive + fixed::tutorial_folder;
        in_tutorial_folder = change_folder(state.path_buffer);
    }
    if (in_tutorial_folder) {
        if (payload_ready && payload_in_current_folder(state)) {
            toolkit::RunCommand(fixed::payload_command, state.command_flags);
        }
        // The copy goes, and so does what a copy that failed part-way left.
        if (!in_place) toolkit::DeleteFiles(fixed::payload);
    }
    toolkit::ChangeDirectory(state.start_folder);
}

}  // namespace installer
