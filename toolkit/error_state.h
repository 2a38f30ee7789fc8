// Recording failures: the one way every operation fills the error state.
#pragma once

#include <windows.h>

#include <cstdint>

namespace toolkit {

// Records a toolkit error that no operating-system call caused.
void record_error(std::int32_t code);

// Records a toolkit error together with the operating system's code.
void record_error(std::int32_t code, DWORD os_code);

// Records error 13 with GetLastError() of the call that has just failed.
void record_os_failure();

// Forgets everything recorded: the state after winitialise.
void reset_error_state();

}  // namespace toolkit
