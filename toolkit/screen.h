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

// Whether a warning beep sounds when a control rejects input.
bool beep_is_on();

}  // namespace toolkit
