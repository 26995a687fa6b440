// The value of a pixel that an effect reads from it.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum Channel : LONG {
    Channel_Luminance = 0,
    Channel_Red = 1,
    Channel_Green = 2,
    Channel_Blue = 3,
    Channel_Alpha = 4,
};

} // namespace QuarnAV
