// The arithmetic every effect set rounds, limits and tweens its values with.
#pragma once

#include <windef.h>

#include <cmath>

namespace QuarnAV::Effects {

// floor(x + 0.5): halves go up, for negative values too (-0.5 gives 0). Taken
// as the mean of two nearest-even conversions, which gives exactly that for
// every x in the 32-bit range; values outside it, and NaN, are limited to it.
inline LONG RoundHalfUp(double x)
{
    if (!(x > -2147483648.0))
        return LONG(-2147483647 - 1);
    if (!(x < 2147483647.0))
        return LONG(2147483647);
    return LONG((std::llrint(x) + std::llrint(x + 1.0)) >> 1);
}

inline BYTE LimitToByte(LONG value)
{
    return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Each of the four bytes moves from a's towards b's by t, the step rounded.
inline DWORD TweenColour(DWORD a, DWORD b, double t)
{
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const LONG from = LONG((a >> shift) & 0xFF);
        const LONG to = LONG((b >> shift) & 0xFF);
        result |= DWORD(LimitToByte(from + RoundHalfUp((to - from) * t))) << shift;
    }
    return result;
}

} // namespace QuarnAV::Effects
