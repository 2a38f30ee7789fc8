// The phases of one run, in the order the main routine calls them.
#pragma once

#include "installer_state.h"

namespace installer {

void set_up_main_window(InstallerState& state);
void remember_start_folder(InstallerState& state);
void discover_drives(InstallerState& state);
void ask_for_drive(InstallerState& state);
void check_package(InstallerState& state);
void install_tutorial(InstallerState& state);
[[noreturn]] void close_and_stop();

// Writes the path buffer as the next line of a running log in the main
// window; continue_page 0 starts a new page. Not called on the road.
void WriteWindowLine(const InstallerState& state, Int continue_page);

}  // namespace installer
