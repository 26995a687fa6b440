// How a real value becomes a whole number of ticks or pixels. Every conversion of
// the engine names one of these modes; ties upward is the engine's default for
// seconds, pixel sizes and tap positions.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum Round_Mode : LONG {
    Round_NearestEven = 0,
    Round_Down = 1,
    Round_Up = 2,
    Round_TowardZero = 3,
    Round_NearestTiesUp = 4,
};

LONGLONG RoundNearestEven(double x);
LONGLONG RoundDown(double x);
LONGLONG RoundUp(double x);
LONGLONG RoundTowardZero(double x);
// k + 0.5 goes to k + 1 for every k, negative ones too (-2.5 gives -2).
LONGLONG RoundTiesUp(double x);
// Any mode outside the five gives 0.
LONGLONG Round(double x, Round_Mode mode);

// The pixel arithmetic's 32-bit forms; results beyond 32 bits saturate.
LONG RoundDown32(double x);
LONG RoundUp32(double x);
LONG RoundTiesUp32(double x);

// |a - b| <= tolerance.
bool IsWithin(double a, double b, double tolerance);

} // namespace QuarnAV
