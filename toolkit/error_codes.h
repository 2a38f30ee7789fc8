// The codes that toolkit operations record as their last error.
#pragma once

#include <cstdint>

namespace toolkit::error {

inline constexpr std::int32_t os_command = 13;          // Operating system command error in an OS routine
inline constexpr std::int32_t too_many_names = 40;      // more entries than the listing can hold
inline constexpr std::int32_t copy_onto_itself = 55;    // source and target are the same file
inline constexpr std::int32_t no_dialog_loaded = 1005;  // No dialogs currently loaded
inline constexpr std::int32_t invalid_field = 1006;     // Invalid field identifier
inline constexpr std::int32_t dialog_not_loadable = 1007;   // Unable to load dialog from resource
inline constexpr std::int32_t dialog_not_selectable = 1008; // Unable to select specified dialog
inline constexpr std::int32_t field_value_undefined = 1010; // Field value undefined
inline constexpr std::int32_t option_out_of_range = 1011;   // Option number out of range or invalid item ID
inline constexpr std::int32_t text_too_long = 1023;     // Variable too small to receive text

}  // namespace toolkit::error
