#include "engine/time/TRange.h"
#include "engine/time/Double128.h"
#include "engine/EngineMath.h"
#include "engine/time/Rounding.h"

#include <limits>

namespace QuarnAV {

namespace {

constexpr LONGLONG kFullStart = std::numeric_limits<LONGLONG>::min();
constexpr LONGLONG kFullEnd = std::numeric_limits<LONGLONG>::max();

// Exact difference: the full range's length does not fit in 64 bits.
double Span(const CTPos& from, const CTPos& to)
{
    return double(__int128(LONGLONG(to)) - __int128(LONGLONG(from)));
}

} // namespace

CTRange CTRange::operator+(const CTBase& shift) const
{
    CTRange moved(*this);
    moved.Offset(CTPos(shift));
    return moved;
}

CTPos CTRange::Centre() const
{
    // The sum in 128 bits cannot overflow, so the centre of a range near the ends of
    // time is still between its ends.
    return CTPos(LONGLONG((__int128(LONGLONG(m_left)) + LONGLONG(m_right)) / 2));
}

void CTRange::Centre(CDouble128& centre) const
{
    centre = CDouble128(Detail::WrapAdd(m_left, m_right)) * CDouble128(0.5);
}

CTPos CTRange::Interpolate(double t) const
{
    return CTPos(RoundTiesUp(double(LONGLONG(m_left)) + t * Span(m_left, m_right)));
}

double CTRange::GetParam(const CTPos& pos) const
{
    if (LONGLONG(m_left) == LONGLONG(m_right))
        return LONGLONG(pos) <= LONGLONG(m_left) ? 0.0 : 1.0;
    return Span(m_left, pos) / Span(m_left, m_right);
}

CTPos CTRange::EvaluatePos(const CTPos& pos, const CTRange& other) const
{
    return Interpolate(other.GetParam(pos));
}

bool CTRange::IsFull() const
{
    return LONGLONG(m_left) == kFullStart && LONGLONG(m_right) == kFullEnd;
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
