// The luminance the effects give a pixel: 0.299 red, 0.587 green and 0.114 blue
// in 20-bit fixed point. The weights sum to 2^20, so the result is 0 to 255.
#pragma once

#include <windef.h>

namespace QuarnAV::Effects {

inline BYTE Luminance(BYTE blue, BYTE green, BYTE red)
{
    return BYTE((119538u * blue + 615514u * green + 313524u * red + 0x80000u) >> 20);
}

} // namespace QuarnAV::Effects
