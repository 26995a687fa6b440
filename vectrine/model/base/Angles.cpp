#include "model/base/Angles.h"

#include <Q2DFixedAngle.h>

// The arithmetic lives in the geometry library, which the QuickShapes build
// with too, so that both compute with one table.

unsigned short AddAngles(unsigned short a, unsigned short b)
{
    return Q2DAddAngles(a, b);
}

unsigned short NormaliseAngle(int angle)
{
    return Q2DNormaliseAngle(angle);
}

int SinFixed(int angle)
{
    return Q2DSinFixed(angle);
}

int MulSin(int angle, int r)
{
    return Q2DMulSin(angle, r);
}

int MulCos(int angle, int r)
{
    return Q2DMulCos(angle, r);
}

float SinAngle(int angle)
{
    return static_cast<float>(SinFixed(angle)) * (1.0f / 32767.0f);
}

float CosAngle(int angle)
{
    return SinAngle(AddAngles(NormaliseAngle(angle), 9000));
}
