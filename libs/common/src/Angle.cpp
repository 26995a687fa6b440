#include "Common/Angle.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerHundredth = std::numbers::pi / 18000.0;

// The sine of a whole angle reduced to a quarter turn, so that the axes come
// out exactly.
double SinOf(long long hundredths)
{
    const long long n = ((hundredths % 36000) + 36000) % 36000;
    const double rest = static_cast<double>(n % 9000) * kRadiansPerHundredth;
    switch (n / 9000) {
    case 0: return std::sin(rest);
    case 1: return std::cos(rest);
    case 2: return -std::sin(rest);
    default: return -std::cos(rest);
    }
}

} // namespace

double QCAngle::Sin(int hundredths)
{
    return SinOf(hundredths);
}

double QCAngle::Cos(int hundredths)
{
    return SinOf(static_cast<long long>(hundredths) + 9000);
}

double QCAngle::Sin(double hundredths)
{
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
    return static_cast<int>(((static_cast<long long>(hundredths) % 36000) + 36000) % 36000);
}

double QCAngle::ToRadians(double hundredths)
{
    return hundredths * kRadiansPerHundredth;
}

int QCAngle::FromRadians(double radians)
{
    const double value = std::round(radians / kRadiansPerHundredth);
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}
