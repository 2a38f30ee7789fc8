// Recording failures: the one way every operation fills the error state.
#pragma once

#include <windows.h>

#include "toolkit.h"

namespace toolkit {

// Records a toolkit error that no operating-system call caused.
void record_error(Int code);

// Records a toolkit error together with the operating system's code.
void record_error(Int code, DWORD os_code);

// Records `code` (error 13 unless named) with GetLastError() of the call
// that has just failed.
void record_os_failure(Int code = error::os_command);

// A search whose first step failed: one that found nothing to match is an
// empty result, not a failure, and records nothing.
void record_search_failure();

// A program that could not be started: only the operating system's codes
// below 32 are recorded, the ones that the older ways of starting a program
// reported as failures.
void record_start_failure();

// Forgets everything recorded: the state after winitialise.
void reset_error_state();

}  // namespace toolkit
