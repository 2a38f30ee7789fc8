// The road of one run: the main routine, which the toolkit's start-up
// (toolkit/start_and_stop.cpp) calls, from winitialise to the stop.
#include "fixed_data.h"
#include "phases.h"

namespace installer {
namespace {

// Zero-filled before the main routine runs and alive until the stop.
InstallerState state;

}  // namespace
}  // namespace installer

void main_routine()
{
    using namespace installer;
    toolkit::winitialise(fixed::settings_file);
    set_up_main_window(state);
    remember_start_folder(state);
    discover_drives(state);
    ask_for_drive(state);
    check_package(state);
    if (state.installed == 1) install_tutorial(state);
    close_and_stop();
}

namespace installer {

void remember_start_folder(InstallerState& state)
{
    toolkit::GetCurrentDirectoryName(state.start_folder);
    state.command_flags = toolkit::run_flag::hidden | toolkit::run_flag::wait;
}

void close_and_stop()
{
    toolkit::windowclose();
    toolkit::Stop();
}

}  // namespace installer
