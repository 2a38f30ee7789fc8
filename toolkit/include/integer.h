// The toolkit's one integer type, for the interface and the headers behind it
// alike: 32 bits on both builds.
#pragma once

#include <cstdint>

namespace toolkit {

using Int = std::int32_t;

}  // namespace toolkit
