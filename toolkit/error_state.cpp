#include "error_state.h"

#include "toolkit.h"

namespace toolkit {
namespace {

struct ErrorState {
    std::int32_t last_error = 0;
    std::int32_t os_code = 0;
};

ErrorState error_state;

}  // namespace

void record_error(std::int32_t code) { record_error(code, 0); }

void record_error(std::int32_t code, DWORD os_code)
{
    error_state.last_error = code;
    error_state.os_code = static_cast<std::int32_t>(os_code);
}

void record_os_failure() { record_error(error::os_command, GetLastError()); }

void reset_error_state() { error_state = {}; }

Int QueryLastError(Int item)
{
    // Each item is cleared by its own read only: the drive scan clears the
    // last error before a listing yet reads the OS code recorded after it.
    Int value = 0;
    if (item == 1) {
        value = error_state.last_error;
        error_state.last_error = 0;
    } else if (item == 3) {
        value = error_state.os_code;
        error_state.os_code = 0;
    }
    return value;
}

}  // namespace toolkit
