#include "engine/time/TBase.h"
#include "engine/time/Double128.h"
#include "engine/base/EngineMath.h"
#include "engine/time/Rounding.h"
#include "engine/time/TimeScale.h"

#include <cmath>

namespace QuarnAV {

using Detail::Wrap128;

namespace {
constexpr double kTickSeconds = 1.1337868480725624e-10; // 1 / 8,820,000,000
constexpr double kTicksPerSecondF = 8.82e9;
} // namespace

double CTBase::GetSeconds() const
{
    return double(m_ticks) * kTickSeconds;
}

void CTBase::SetSeconds(double seconds)
{
    m_ticks = RoundTiesUp(seconds * kTicksPerSecondF);
}

void CTBase::Set100Nanoseconds(LONGLONG units)
{
    m_ticks = Detail::WrapMul(units, 882);
}

// The exact paths multiply before they divide, so that every whole frame at the
// television rates is counted; the product is kept in 128 bits, where 64 would
// overflow after about 9.7 hours at 29.97 frames per second.

LONGLONG CTBase::GetSamplesAtRate(double rate) const
{
    if (const StandardRate* row = FindStandardRate(rate))
        return Wrap128(__int128(m_ticks) * row->count / row->ticks);
    return RoundNearestEven(double(m_ticks) * rate * kTickSeconds);
}

void CTBase::SetSamplesAtRate(const LONGLONG& count, double rate)
{
    if (const StandardRate* row = FindStandardRate(rate)) {
        m_ticks = Wrap128(__int128(count) * row->ticks / row->count);
        return;
    }
    // A rate of 0 has no duration per unit; it counts one tick per unit, as its scale does.
    if (std::fabs(rate) <= 1e-6) {
        m_ticks = count;
        return;
    }
    m_ticks = RoundNearestEven(double(count) / rate * kTicksPerSecondF);
}

void CTBase::SetToStandardRate(double rate)
{
    if (const StandardRate* row = FindStandardRate(rate)) {
        m_ticks = Wrap128(__int128(m_ticks) * row->ticks / row->count);
        return;
    }
    if (std::fabs(rate) <= 1e-6)
        return;
    CDouble128 perUnit = CDouble128(TicksPerSecond) / CDouble128(rate);
    m_ticks = (perUnit * CDouble128(m_ticks)).Round(Round_NearestEven);
}

void CTBase::SetFromStandardRate(double rate)
{
    if (const StandardRate* row = FindStandardRate(rate)) {
        m_ticks = Wrap128(__int128(m_ticks) * row->count / row->ticks);
        return;
    }
    if (std::fabs(rate) <= 1e-6)
        return;
    CDouble128 perTick = CDouble128(rate) * CDouble128(kTickSeconds);
    m_ticks = (perTick * CDouble128(m_ticks)).Round(Round_NearestEven);
}

} // namespace QuarnAV
