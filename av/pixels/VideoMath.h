// Small rules the video commands share: rounding halves upwards and which pixel
// formats carry alpha.
#pragma once

#include <windef.h>

#include <cmath>

namespace QuarnAV::Cmd::Video {

// Halves upwards: the nearest integers to x and to x + 1, summed and halved
// towards minus infinity.
inline LONG RoundHalfUp(double x)
{
    return LONG(std::floor((std::nearbyint(x) + std::nearbyint(x + 1.0)) / 2.0));
}

// The formats the blend and format commands treat as carrying alpha.
inline bool CarriesAlpha(LONG format)
{
    return format == 3 || format == 6 || format == 7;
}

} // namespace QuarnAV::Cmd::Video
