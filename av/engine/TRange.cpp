/*
 * Compares, combines and maps tick intervals, working on the raw 64-bit ends and consulting the
 * open or closed flags where ends coincide. Intersection is the base of the overlap test and,
 * together with the hull, of Subtract. Mapping goes through doubles: GetParam turns a position
 * into a fraction, Interpolate turns a fraction into a position, and EvaluatePos chains the two
 * across ranges. Ends may stand in reverse order until Normalize is called, and such a range
 * counts as empty.
 */
#include "TRange.h"
#include "Double128.h"
#include "EngineMath.h"
#include "Rounding.h"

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

bool CTRange::IsEmpty() const
{
    LONGLONG l = m_left, r = m_right;
    // With equal ends, [5, 5] holds one point, while a single open end leaves none.
    return r < l || (l == r && !(m_closedLeft && m_closedRight));
}

void CTRange::Normalize()
{
    if (LONGLONG(m_left) <= LONGLONG(m_right))
        return;
    std::swap(m_left, m_right);
    std::swap(m_closedLeft, m_closedRight);
}

bool CTRange::operator==(const CTRange& other) const
{
    return LONGLONG(m_left) == LONGLONG(other.m_left) && LONGLONG(m_right) == LONGLONG(other.m_right)
        && m_closedLeft == other.m_closedLeft && m_closedRight == other.m_closedRight;
}

bool CTRange::operator<(const CTRange& other) const
{
    LONGLONG r = m_right, l = other.m_left;
    // Touching ranges are ordered unless both include the shared point: [0, 10) is before [10,
    // 20), but [0, 10] is not.
    return r < l || (r == l && !(m_closedRight && other.m_closedLeft));
}

CTRange CTRange::operator&(const CTRange& other) const
{
    CTRange result;
    LONGLONG al = m_left, bl = other.m_left, ar = m_right, br = other.m_right;
    // At a shared end the point must belong to both ranges; otherwise the inner end wins and
    // brings its flag along. So [0, 10] & [10, 20) is the single point [10, 10], while [0, 10) &
    // [10, 20) is empty and becomes the default range.
    if (al == bl) {
        result.m_left = m_left;
        result.m_closedLeft = m_closedLeft && other.m_closedLeft;
    } else if (al > bl) {
        result.m_left = m_left;
        result.m_closedLeft = m_closedLeft;
    } else {
        result.m_left = other.m_left;
        result.m_closedLeft = other.m_closedLeft;
    }
    if (ar == br) {
        result.m_right = m_right;
        result.m_closedRight = m_closedRight && other.m_closedRight;
    } else if (ar < br) {
        result.m_right = m_right;
        result.m_closedRight = m_closedRight;
    } else {
        result.m_right = other.m_right;
        result.m_closedRight = other.m_closedRight;
    }
    return result.IsEmpty() ? CTRange() : result;
}

CTRange CTRange::operator|(const CTRange& other) const
{
    // An empty side must not stretch the hull: [5, 5) | [10, 20) is [10, 20), not [5, 20).
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    CTRange result;
    LONGLONG al = m_left, bl = other.m_left, ar = m_right, br = other.m_right;
    if (al == bl) {
        result.m_left = m_left;
        result.m_closedLeft = m_closedLeft || other.m_closedLeft;
    } else if (al < bl) {
        result.m_left = m_left;
        result.m_closedLeft = m_closedLeft;
    } else {
        result.m_left = other.m_left;
        result.m_closedLeft = other.m_closedLeft;
    }
    if (ar == br) {
        result.m_right = m_right;
        result.m_closedRight = m_closedRight || other.m_closedRight;
    } else if (ar > br) {
        result.m_right = m_right;
        result.m_closedRight = m_closedRight;
    } else {
        result.m_right = other.m_right;
        result.m_closedRight = other.m_closedRight;
    }
    return result.IsEmpty() ? CTRange() : result;
}

bool CTRange::Contains(const CTPos& pos) const
{
    LONGLONG p = pos, l = m_left, r = m_right;
    if (p < l || p > r)
        return false;
    if (p == l && !m_closedLeft)
        return false;
    if (p == r && !m_closedRight)
        return false;
    return true;
}

// Taking [3, 20) from [0, 10) leaves [0, 3), as the piece after it has reversed ends and drops
// out. Taking [3, 5) leaves [0, 10) whole, because the hull closes the gap.
void CTRange::Subtract(const CTRange& other)
{
    // A piece ends at the other range's end and includes that point only when the
    // other range does not.
    CTRange before(m_left, other.m_left, true, !other.m_closedLeft);
    CTRange after(other.m_right, m_right, !other.m_closedRight, true);
    *this = (before & *this) | (after & *this);
}

void CTRange::Offset(const CTPos& by)
{
    m_left = CTPos(Detail::WrapAdd(m_left, by));
    m_right = CTPos(Detail::WrapAdd(m_right, by));
}

CTRange CTRange::operator+(const CTBase& shift) const
{
    CTRange moved(*this);
    moved.Offset(CTPos(shift));
    return moved;
}

// The division cuts towards zero: ends 0 and 5 give 2, ends -5 and 0 give -2.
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
    // The fraction is not clamped: in [10, 20), 0.25 gives 12.5 and so 13, and 1.5 gives 25.
    // Beyond 2^53 a double no longer holds every single tick.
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
    // Position 5 in [0, 10) has the fraction 0.5, which in [100, 300) is 200.
    return Interpolate(other.GetParam(pos));
}

bool CTRange::IsFull() const
{
    return LONGLONG(m_left) == kFullStart && LONGLONG(m_right) == kFullEnd;
}

// The flags stay as they were, so with the default open right end the greatest tick itself is not
// contained.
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
