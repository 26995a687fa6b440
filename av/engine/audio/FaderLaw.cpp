/*
 * Converts between fader position, dB and linear factor through two mirrored branches that meet at
 * 0; the Safe variants answer silence themselves and pass ordinary values to the plain ones.
 */
#include "engine/audio/FaderLaw.h"

#include <cmath>
#include <limits>

namespace QuarnAV {

namespace {
constexpr double kSixtyLog10Two = 18.06179973983887; // 60 log10 2
constexpr double kLog2TenOverSixty = 0.055365468248122704; // log2 10 / 60
} // namespace

double FaderPosTodB20Safe(double pos)
{
    if (pos == -1.0)
        return -std::numeric_limits<double>::infinity();
    return FaderPosTodB20(pos);
}

double FaderPosTodB20(double pos)
{
    // 60 log10(1 + pos) is 20 log10 of the cube: -0.5 gives about -18.06 dB, and 0.5 mirrors it to
    // +18.06.
    if (pos <= 0.0)
        return std::log2(1.0 + pos) * kSixtyLog10Two;
    return -std::log2(1.0 - pos) * kSixtyLog10Two;
}

double dB20ToFaderPosSafe(double dB)
{
    if (std::isinf(dB))
        return dB < 0.0 ? -1.0 : 1.0;
    return dB20ToFaderPos(dB);
}

double dB20ToFaderPos(double dB)
{
    if (dB <= 0.0)
        return std::exp2(dB * kLog2TenOverSixty) - 1.0;
    return 1.0 - std::exp2(-dB * kLog2TenOverSixty);
}

double FaderPosToLinear(double pos)
{
    if (pos <= 0.0) {
        double a = 1.0 + pos;
        return a * a * a;
    }
    double a = 1.0 - pos;
    return 1.0 / (a * a * a);
}

} // namespace QuarnAV
