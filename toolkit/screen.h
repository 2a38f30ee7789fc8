// What winitialise measured of the screen, for the operations that place windows.
#pragma once

#include <cstdint>

namespace toolkit {

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t colours = 0;
};

const ScreenSize& recorded_screen();

}  // namespace toolkit
