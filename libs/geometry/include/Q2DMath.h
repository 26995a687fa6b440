// Numeric rules shared by the whole library: how doubles become document
// units, and sines of angles in hundredths of a degree.
//
// Coordinates are document units on the page with y growing downward.
// Integer results round to the nearest unit, halves away from zero, and
// saturate at the ends of the 32-bit range instead of wrapping; a value that
// is not a number becomes 0.
#pragma once
#include <windef.h>
#include <cmath>
#include <cstdint>

inline constexpr double Q2D_PI = 3.14159265358979323846;

// Nearest integer, halves away from zero, saturated to LONG.
inline LONG Q2DRound(double v) noexcept
{
    // The false branch also takes NaN.
    if (v > -2147483648.5 && v < 2147483647.5) {
        // Adding the double just below one half, then truncating, rounds
        // halves away from zero and nothing else up: the sum cannot round up
        // to the next integer unless v is at or past the half.
        return static_cast<LONG>(static_cast<long long>(v + std::copysign(0.49999999999999994, v)));
    }
    if (!(v == v)) return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}

// Largest integer not above v / smallest not below v, saturated like Q2DRound.
inline LONG Q2DFloor(double v) noexcept
{
    if (!(v == v)) return 0;
    return Q2DRound(std::floor(v));
}
inline LONG Q2DCeil(double v) noexcept
{
    if (!(v == v)) return 0;
    return Q2DRound(std::ceil(v));
}

// Sine and cosine of an angle in hundredths of a degree (any value, any
// sign). Multiples of 90 degrees give exact 0 and +-1, so that quarter turns
// map integer points onto integer points.
inline void Q2DSinCosHundredths(double angle, double &s, double &c) noexcept
{
    double a = std::fmod(angle, 36000.0);
    if (a < 0) a += 36000.0;
    if (a == 0.0 || a == 36000.0) { s = 0; c = 1; return; }
    if (a == 9000.0) { s = 1; c = 0; return; }
    if (a == 18000.0) { s = 0; c = -1; return; }
    if (a == 27000.0) { s = -1; c = 0; return; }
    const double r = a * (Q2D_PI / 18000.0);
    s = std::sin(r);
    c = std::cos(r);
}
