#include "fixed_data.h"
#include "phases.h"

namespace installer {
namespace {

namespace error_item = toolkit::error_item;

// A drive letter with no drive behind it: the listing of its root stored
// nothing and failed with "path not found". Every other outcome is a drive.
bool listed_drive_is_missing(const InstallerState& state)
{
    if (state.listing_count != 0) return false;
    if (toolkit::QueryLastError(error_item::last_error) != toolkit::error::os_command) return false;
    return toolkit::QueryLastError(error_item::os_code) == fixed::os_path_not_found;
}

}  // namespace

void discover_drives(InstallerState& state)
{
    for (int k = 0; k < drive_table_size; ++k) state.drive_table[k] = fixed::drive_names[k];

    state.drive_count = drive_table_size;
    for (state.drive_entry = 1; state.drive_entry <= drive_table_size; ++state.drive_entry) {
        state.root_path = state.drive_table[state.drive_entry - 1] + fixed::root_suffix;
        // Whatever an earlier call left must not decide this drive.
        toolkit::QueryLastError(error_item::last_error);
        state.listing_count = fixed::listing_capacity;
        toolkit::ListDirectory(state.root_path, fixed::all_entries, state.listing_names,
                               state.listing_count);
        if (listed_drive_is_missing(state)) {
            state.drive_count = state.drive_entry - 1;
            break;
        }
    }
}

}  // namespace installer
