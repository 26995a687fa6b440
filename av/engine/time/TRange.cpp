#include "engine/time/TRange.h"
#include "engine/time/Double128.h"
#include "engine/base/EngineMath.h"
#include "engine/time/Rounding.h"

#include <limits>

namespace QuarnAV {

namespace {

constexpr LONGLONG kFullStart = std::numeric_limits<LONGLONG>::min();
constexpr LONGLONG kFullEnd = std::numeric_limits<LONGLONG>::max();

// Exact difference: the full range's length does not fit in 64 bits.
double Span(const CTPos& from, const CTPos& to)
{
    return double(__int128(to.Ticks()) - __int128(from.Ticks()));
}

} // namespace

void CTRange::Offset(const CTDur& by)
{
    m_left += by;
    m_right += by;
}

CTRange CTRange::operator+(const CTDur& shift) const
{
    CTRange moved(*this);
    moved.Offset(shift);
    return moved;
}

CTPos CTRange::Centre() const
{
    // The sum in 128 bits cannot overflow, so the centre of a range near the ends of
    // time is still between its ends.
    return CTPos(LONGLONG((__int128(m_left.Ticks()) + m_right.Ticks()) / 2));
}

void CTRange::Centre(CDouble128& centre) const
{
    centre = CDouble128(Detail::WrapAdd(m_left.Ticks(), m_right.Ticks())) * CDouble128(0.5);
}

CTPos CTRange::Interpolate(double t) const
{
    return CTPos(RoundTiesUp(double(m_left.Ticks()) + t * Span(m_left, m_right)));
}

double CTRange::GetParam(const CTPos& pos) const
{
    if (m_left == m_right)
        return pos <= m_left ? 0.0 : 1.0;
    return Span(m_left, pos) / Span(m_left, m_right);
}

CTPos CTRange::EvaluatePos(const CTPos& pos, const CTRange& other) const
{
    return Interpolate(other.GetParam(pos));
}

bool CTRange::IsFull() const
{
    return m_left == CTPos(kFullStart) && m_right == CTPos(kFullEnd);
}

void CTRange::SetFull()
{
    m_left = CTPos(kFullStart);
    m_right = CTPos(kFullEnd);
}

void CTRange::SetToStandardRate(double rate)
{
    m_left.SetToStandardRate(rate);
    m_right.SetToStandardRate(rate);
}

void CTRange::SetFromStandardRate(double rate)
{
    m_left.SetFromStandardRate(rate);
    m_right.SetFromStandardRate(rate);
}

} // namespace QuarnAV
