// The one record of a run: what each phase leaves for the later ones, and the
// phases' own working fields. It starts zero-filled (texts hold NULs, not
// blanks, until a phase assigns them) and is never reset.
#pragma once

#include <array>
#include <iterator>

#include "fixed_data.h"
#include "toolkit.h"

namespace installer {

using toolkit::Int;
using toolkit::Text;

using DriveName = Text<2>;
inline constexpr int drive_table_size = static_cast<int>(std::size(fixed::drive_names));

struct InstallerState {
    // Shared between phases, in the order a run first sets them.
    Text<80> start_folder;
    Int command_flags;
    std::array<DriveName, drive_table_size> drive_table;
    Int drive_count;
    DriveName chosen_drive;
    Int installed;
    Text<80> path_buffer;

    // Main window set-up.
    toolkit::WindowDescription window;
    toolkit::Colour background_colour;
    Int foreground_colour_index;

    // Drive discovery.
    Text<3> root_path;
    Int listing_count;
    std::array<Text<30>, fixed::listing_capacity> listing_names;
    Int drive_entry;

    // Drive dialog.
    Int dialog_focus_field;
    Int chosen_option;

    // Package check.
    Int message_buttons;
    Int message_default_button;

    // Tutorial installation: the tutorial folder's listing of the payload.
    Int payload_count;
    std::array<Text<10>, 1> payload_listing;
};

}  // namespace installer
