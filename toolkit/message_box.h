// What the last message box answered, kept for a later query.
#pragma once

#include "toolkit.h"

namespace toolkit {

// IDOK (1) for "OK"; 0 before any box, or when the box could not be shown.
Int last_message_box_answer();

}  // namespace toolkit
