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

// A real key value at t between a (0) and b (1), limited to [lo, hi]; a result
// not below hi, or not a number, is hi.
inline double TweenReal(double a, double b, double t, double lo, double hi)
{
    const double v = a + (b - a) * t;
    if (v < lo)
        return lo;
    if (!(v < hi))
        return hi;
    return v;
}

// An integer key value at t, rounded, then limited to [lo, hi].
inline LONG TweenClampedInt(LONG a, LONG b, double t, LONG lo, LONG hi)
{
    const LONG v = RoundHalfUp(double(a) + (double(b) - double(a)) * t);
    return v < lo ? lo : v > hi ? hi : v;
}

// Reals of effect sets compare equal within a millionth.
inline bool NearlyEqual(double a, double b, double tolerance = 1e-6)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace QuarnAV::Effects
