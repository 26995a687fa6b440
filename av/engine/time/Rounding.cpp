#include "engine/time/Rounding.h"
#include "engine/base/EngineMath.h"

#include <cmath>

namespace QuarnAV {

using Detail::SaturateToInt64;

LONGLONG RoundNearestEven(double x)
{
    // nearbyint follows the default rounding mode, which is to nearest with ties to even.
    return SaturateToInt64(std::nearbyint(x));
}

LONGLONG RoundDown(double x) { return SaturateToInt64(std::floor(x)); }
LONGLONG RoundUp(double x) { return SaturateToInt64(std::ceil(x)); }
LONGLONG RoundTowardZero(double x) { return SaturateToInt64(std::trunc(x)); }

LONGLONG RoundTiesUp(double x)
{
    // Half the sum of the even roundings of x and x + 1: every tie k + 0.5 meets
    // one odd and one even neighbour and so goes to k + 1.
    __int128 sum = __int128(RoundNearestEven(x)) + __int128(RoundNearestEven(x + 1.0));
    return LONGLONG(Detail::FloorDiv(sum, 2));
}

LONGLONG Round(double x, Round_Mode mode)
{
    switch (mode) {
    case Round_NearestEven: return RoundNearestEven(x);
    case Round_Down: return RoundDown(x);
    case Round_Up: return RoundUp(x);
    case Round_TowardZero: return RoundTowardZero(x);
    case Round_NearestTiesUp: return RoundTiesUp(x);
    }
    return 0;
}

LONG RoundDown32(double x) { return Detail::SaturateToInt32(RoundDown(x)); }
LONG RoundUp32(double x) { return Detail::SaturateToInt32(RoundUp(x)); }
LONG RoundTiesUp32(double x) { return Detail::SaturateToInt32(RoundTiesUp(x)); }

bool IsWithin(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

} // namespace QuarnAV
