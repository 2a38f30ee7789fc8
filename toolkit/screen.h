// What winitialise measured of the screen, for the operations that place windows.
#pragma once

#include "integer.h"

namespace toolkit {

struct ScreenSize {
    Int width = 0;
    Int height = 0;
    Int colours = 0;
};

const ScreenSize& recorded_screen();

}  // namespace toolkit
