// The codes that toolkit operations record as their last error.
#pragma once

#include "integer.h"

namespace toolkit::error {

inline constexpr Int os_command = 13;          // Operating system command error in an OS routine
inline constexpr Int too_many_names = 40;      // more entries than the listing can hold
inline constexpr Int copy_onto_itself = 55;    // source and target are the same file
inline constexpr Int no_dialog_loaded = 1005;  // No dialogs currently loaded
inline constexpr Int invalid_field = 1006;     // Invalid field identifier
inline constexpr Int dialog_not_loadable = 1007;   // Unable to load dialog from resource
inline constexpr Int dialog_not_selectable = 1008; // Unable to select specified dialog
inline constexpr Int field_value_undefined = 1010; // Field value undefined
inline constexpr Int option_out_of_range = 1011;   // Option number out of range or invalid item ID
inline constexpr Int text_too_long = 1023;     // Variable too small to receive text

}  // namespace toolkit::error
