// The road of one run, from the toolkit's start to the stop.
#include "phases.h"

namespace installer {
namespace {

// Zero-filled before the main routine runs and alive until the stop.
InstallerState state;

[[noreturn]] void main_routine()
{
    toolkit::winitialise(toolkit::Text<1>{" "});
    set_up_main_window(state);
    remember_start_folder(state);
    discover_drives(state);
    ask_for_drive(state);
    check_package(state);
    if (state.installed == 1) install_tutorial(state);
    close_and_stop();
}

}  // namespace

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

// Runs the constructors of the program's static objects (the compiler's own
// support library has it).
extern "C" void __main();

// Where those constructors register destructors for the end of the run. The
// run ends in the toolkit's stop, which runs none of them, as ExitProcess
// never does: there is nothing to keep.
extern "C" int atexit(void (*)()) { return 0; }

// The process starts here. The program needs nothing else of a C run-time's
// start-up (no arguments, no console, no thread-local data, nothing to run at
// exit), and the main routine ends the process itself. On 32 bits Windows
// enters with the stack aligned to 4 bytes only.
extern "C" [[noreturn]]
#ifdef __i386__
__attribute__((force_align_arg_pointer))
#endif
void installer_start()
{
    __main();
    installer::main_routine();
}
