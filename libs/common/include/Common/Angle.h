// Angles in hundredths of a degree, as the program stores them. Quarter turns
// are exact: Sin(9000) is 1 and Sin(18000) is 0, not a rounding away from it.
#pragma once

#include "CommonForward.h"

class QCAngle
{
public:
    QCAngle() = delete;

    static double Sin(int hundredths);
    static double Cos(int hundredths);
    static double Sin(double hundredths);
    static double Cos(double hundredths);
    // Into 0..35999.
    static int Normalise(int hundredths);
    static double ToRadians(double hundredths);
    // Rounded to the nearest hundredth, halves away from zero.
    static int FromRadians(double radians);
};
