/*
 * Turns radians into hundredths of a degree, rounding before wrapping: -pi/2 becomes -9000 and
 * then 27000.
 */
#include "model/base/RadiansToAngle.h"

#include <cmath>

unsigned short RadiansToAngle(double radians)
{
    if (!std::isfinite(radians))
        return 0;
    double hundredths = std::fmod(std::round(radians * 18000.0 / M_PI), 36000.0);
    if (hundredths < 0)
        hundredths += 36000.0;
    return hundredths >= 36000.0 ? 0 : static_cast<unsigned short>(hundredths);
}
