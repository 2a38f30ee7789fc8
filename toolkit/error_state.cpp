#include "error_state.h"

namespace toolkit {
namespace {

struct ErrorState {
    Int last_error = 0;
    Int os_code = 0;
};

ErrorState error_state;

}  // namespace

void record_error(Int code) { record_error(code, 0); }

void record_error(Int code, DWORD os_code)
{
    error_state.last_error = code;
    error_state.os_code = static_cast<Int>(os_code);
}

void record_os_failure(Int code) { record_error(code, GetLastError()); }

void record_search_failure()
{
    if (GetLastError() != ERROR_FILE_NOT_FOUND) record_os_failure();
}

void record_start_failure()
{
    if (GetLastError() < 32) record_os_failure();
}

void reset_error_state() { error_state = {}; }

Int QueryLastError(Int item)
{
    // Each item is cleared by its own read only: the drive scan clears the
    // last error before a listing yet reads the OS code recorded after it.
    Int value = 0;
    if (item == error_item::last_error) {
        value = error_state.last_error;
        error_state.last_error = 0;
    } else if (item == error_item::os_code) {
        value = error_state.os_code;
        error_state.os_code = 0;
    }
    return value;
}

}  // namespace toolkit
