/*
 * Does angle arithmetic in hundredths of a degree, 36000 to the turn, with sines scaled to 32767.
 * The integer sine folds an angle into the first quarter and reads a table filled once on first
 * use; the cosine is the sine a quarter turn on.
 */
#include "Q2DFixedAngle.h"

#include <windows.h>

#include <array>
#include <climits>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// sin(a) x 32767 for a in 0..9000 hundredths of a degree.
const std::array<int, 9001> &QuarterSineTable()
{
    static std::array<int, 9001> table;
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int a = 0; a <= 9000; ++a)
            table[a] = Q2DRoundHalfOut(std::sin(a * std::numbers::pi / 18000.0) * 32767.0);
    });
    return table;
}

}  // namespace

unsigned short Q2DAddAngles(unsigned short a, unsigned short b)
{
    // Both angles must be below 36000, as one turn at most is taken off: 35000 + 2000 gives 1000.
    return static_cast<unsigned short>(a >= 36000 - b ? a + b - 36000 : a + b);
}

unsigned short Q2DNormaliseAngle(int angle)
{
    angle %= 36000;
    // The remainder keeps the sign of the angle, so -9000 needs a turn added to become 27000.
    if (angle < 0) angle += 36000;
    return static_cast<unsigned short>(angle);
}

int Q2DSinFixed(int angle)
{
    angle = Q2DNormaliseAngle(angle);
    // The second half turn is the first one negated; the recursion goes one level deep.
    if (angle >= 18000) return -Q2DSinFixed(angle - 18000);
    if (angle > 9000) angle = 18000 - angle;
    return QuarterSineTable()[angle];
}

int Q2DMulSin(int angle, int r)
{
    return MulDiv(Q2DSinFixed(angle), r, 32767);
}

int Q2DMulCos(int angle, int r)
{
    return Q2DMulSin(Q2DAddAngles(Q2DNormaliseAngle(angle), 9000), r);
}

double Q2DSinQuarterReduced(long long hundredths)
{
    constexpr double radiansPerHundredth = std::numbers::pi / 18000.0;
    const long long n = ((hundredths % 36000) + 36000) % 36000;
    // Reducing to a quarter makes whole quarter turns exact: 9000 gives cos(0) = 1.
    const double rest = static_cast<double>(n % 9000) * radiansPerHundredth;
    switch (n / 9000) {
    case 0: return std::sin(rest);
    case 1: return std::cos(rest);
    case 2: return -std::sin(rest);
    default: return -std::cos(rest);
    }
}

int Q2DRoundHalfOut(double value)
{
    const double rounded = value > 0 ? value + 0.5 : value - 0.5;
    if (!(rounded == rounded)) return 0;
    // The limits are checked before the cast, which is undefined for a value an int cannot hold.
    if (rounded >= 2147483647.0) return INT_MAX;
    if (rounded <= -2147483648.0) return INT_MIN;
    return static_cast<int>(rounded);
}

// The upper bound is excluded, so low must be below high: (0, 5, 5) gives 4.
int Q2DClampIndex(int low, int value, int high)
{
    if (value < low) return low;
    if (value >= high) return high - 1;
    return value;
}
