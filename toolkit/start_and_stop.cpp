// The process's start and its stop. The program starts here, in place of the
// C run-time's start-up, and ends in Stop: in between runs its main routine.
// Linked into the program alone: a test program has the C run-time's
// start-up, and GoogleTest supplies its main.
#include <windows.h>

#include "toolkit.h"

// Runs the constructors of the program's static objects (the compiler's own
// support library has it).
extern "C" void __main();

// Where those constructors register destructors for the end of the run. The
// run ends in Stop, which runs none of them, as ExitProcess never does: there
// is nothing to keep. This file is an object of its own on the program's link
// line, not an archive member, so this definition is the one linked.
extern "C" int atexit(void (*)()) { return 0; }

// The process starts here. The program needs nothing else of a C run-time's
// start-up (no arguments, no console, nothing to run at exit), and the main
// routine ends the process itself. What this start-up leaves out, the program
// must not need (tests/static/check_program.py looks at the built programs
// for thread-local data, pseudo-relocations and the re-alignment):
// - no thread-local data: nothing sets it up;
// - no guarded (thread-safe) function-local statics: the guards need the
//   thread library's own start-up; the build makes none
//   (-fno-threadsafe-statics);
// - no destructor that must run: atexit above keeps none;
// - no pseudo-relocations: nothing applies them, so the link refuses data
//   imported from a DLL (--disable-auto-import);
// - on 32 bits, the stack re-aligned here: Windows enters with it aligned to
//   4 bytes only.
extern "C" [[noreturn]]
#ifdef __i386__
__attribute__((force_align_arg_pointer))
#endif
void toolkit_start()
{
    __main();
    main_routine();
}

namespace toolkit {

void Stop() { ExitProcess(0); }

}  // namespace toolkit
