/*
 * Keeps a level as dB, with minus infinity as an ordinary stored value, so arithmetic and
 * comparison test for silence first. Fader positions pass through the Safe fader functions, linear
 * factors through 20 log10.
 */
#include "engine/audio/Gain.h"
#include "engine/audio/FaderLaw.h"

#include <cmath>
#include <limits>

namespace QuarnAV {

bool CGain::IsUnity() const
{
    return std::fabs(m_dB) <= 1e-6;
}

void CGain::SetMinusInf()
{
    m_dB = -std::numeric_limits<double>::infinity();
}

bool CGain::IsMinusInf() const
{
    return m_dB == -std::numeric_limits<double>::infinity();
}

CGain CGain::GetMinusInf()
{
    return CGain(-std::numeric_limits<double>::infinity());
}

double CGain::GetFaderPos() const
{
    return dB20ToFaderPosSafe(m_dB);
}

void CGain::SetFaderPos(double pos)
{
    m_dB = FaderPosTodB20Safe(pos);
}

CGain CGain::FromFaderPos(double pos)
{
    return CGain(FaderPosTodB20Safe(pos));
}

double CGain::GetLinear() const
{
    if (IsMinusInf())
        return 0.0;
    return std::pow(10.0, m_dB * 0.05);
}

void CGain::SetLinear(double factor)
{
    if (factor <= 0.0)
        SetMinusInf();
    else
        m_dB = 20.0 * std::log10(factor);
}

CGain& CGain::operator+=(const CGain& other)
{
    // Silence wins even over a level of plus infinity, where a plain sum would be NaN.
    if (IsMinusInf() || other.IsMinusInf())
        SetMinusInf();
    else
        m_dB += other.m_dB;
    return *this;
}

bool CGain::operator==(const CGain& other) const
{
    // Subtracting minus infinity from itself gives NaN, which would fail the tolerance test below.
    if (IsMinusInf() || other.IsMinusInf())
        return IsMinusInf() && other.IsMinusInf();
    return std::fabs(m_dB - other.m_dB) <= 1e-6;
}

} // namespace QuarnAV
