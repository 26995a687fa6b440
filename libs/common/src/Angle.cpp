/*
 * Computes sines and cosines of angles in hundredths of a degree and converts such angles to and
 * from radians. Whole angles take the reduced sine, others the standard functions.
 */
#include "Common/Angle.h"

#include <Q2DFixedAngle.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerHundredth = std::numbers::pi / 18000.0;

// The sine of a whole angle reduced to a quarter turn, so that the axes come
// out exactly; the geometry library's, which the QuickShapes build with.
double SinOf(long long hundredths)
{
    return Q2DSinQuarterReduced(hundredths);
}

} // namespace

double QCAngle::Sin(int hundredths)
{
    return SinOf(hundredths);
}

double QCAngle::Cos(int hundredths)
{
    // The cosine is the sine a quarter turn (9000) further on; widening first keeps angles near
    // the largest int from overflowing.
    return SinOf(static_cast<long long>(hundredths) + 9000);
}

double QCAngle::Sin(double hundredths)
{
    // Below 9e15 a whole double converts exactly to long long; NaN and infinity fail this test.
    if (hundredths == std::trunc(hundredths) && std::fabs(hundredths) < 9e15)
        return SinOf(static_cast<long long>(hundredths));
    return std::sin(hundredths * kRadiansPerHundredth);
}

double QCAngle::Cos(double hundredths)
{
    if (hundredths == std::trunc(hundredths) && std::fabs(hundredths) < 9e15)
        return SinOf(static_cast<long long>(hundredths) + 9000);
    return std::cos(hundredths * kRadiansPerHundredth);
}

int QCAngle::Normalise(int hundredths)
{
    // The second remainder handles negative angles: -9000 becomes 27000.
    return static_cast<int>(((static_cast<long long>(hundredths) % 36000) + 36000) % 36000);
}

double QCAngle::ToRadians(double hundredths)
{
    return hundredths * kRadiansPerHundredth;
}

int QCAngle::FromRadians(double radians)
{
    const double value = std::round(radians / kRadiansPerHundredth);
    // Only NaN differs from itself; it gives 0, and values beyond int are clamped before the cast.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}
