#include "model/base/Angles.h"

#include "model/base/LtBase.h"

#include <windows.h>

#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// sin(a) x 32767 for a in 0..9000 hundredths of a degree.
const std::array<int, 9001>& QuarterSineTable()
{
    static std::array<int, 9001> table;
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int a = 0; a <= 9000; ++a)
            table[a] = RoundToInt(std::sin(a * std::numbers::pi / 18000.0) * 32767.0);
    });
    return table;
}

} // namespace

unsigned short AddAngles(unsigned short a, unsigned short b)
{
    return static_cast<unsigned short>(a >= 36000 - b ? a + b - 36000 : a + b);
}

unsigned short NormaliseAngle(int angle)
{
    angle %= 36000;
    if (angle < 0)
        angle += 36000;
    return static_cast<unsigned short>(angle);
}

int SinFixed(int angle)
{
    angle = NormaliseAngle(angle);
    if (angle >= 18000)
        return -SinFixed(angle - 18000);
    if (angle > 9000)
        angle = 18000 - angle;
    return QuarterSineTable()[angle];
}

int MulSin(int angle, int r)
{
    return MulDiv(SinFixed(angle), r, 32767);
}

int MulCos(int angle, int r)
{
    return MulSin(AddAngles(NormaliseAngle(angle), 9000), r);
}

float SinAngle(int angle)
{
    return static_cast<float>(SinFixed(angle)) * (1.0f / 32767.0f);
}

float CosAngle(int angle)
{
    return SinAngle(AddAngles(NormaliseAngle(angle), 9000));
}
