/*
 * Maps positions, durations and ranges through x * scale + translation, and builds, chains and
 * inverts such maps. Positions pass through MapPosition, which adds the translation before
 * rounding once, so its fraction of a tick can still decide the result. Durations take the scale
 * alone: in a difference of two positions the translation cancels out.
 */
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <cmath>

namespace QuarnAV {

CTimeXForm::CTimeXForm(const CTRange& r1, const CTRange& r2)
{
    SetFromRanges(r1, r2);
}

bool CTimeXForm::HasScale() const
{
    return std::fabs(m_scale - 1.0) > 1e-6;
}

bool CTimeXForm::HasTranslate() const
{
    return std::fabs(double(m_translation)) > 1e-6;
}

bool CTimeXForm::operator==(const CTimeXForm& other) const
{
    return std::fabs(m_scale - other.m_scale) <= 1e-6
        && std::fabs(double(m_translation) - double(other.m_translation)) <= 1e-6;
}

CTimeXForm& CTimeXForm::operator+=(const CTimeXForm& other)
{
    m_scale *= other.m_scale;
    // The old translation is scaled too, since (x * s1 + t1) * s2 + t2 is the chained map: 2x + 3
    // followed by 5x + 1 is 10x + 16.
    m_translation = m_translation * other.m_scale + other.m_translation;
    return *this;
}

CTPos CTimeXForm::MapPosition(const CTPos& pos, Round_Mode mode) const
{
    double scaled = double(pos.Ticks()) * m_scale;
    return CTPos((m_translation + scaled).Round(mode));
}

CTPos CTimeXForm::ApplyTo(const CTPos& pos, Round_Mode mode) const
{
    return MapPosition(pos, mode);
}

CTDur CTimeXForm::ApplyTo(const CTDur& dur, Round_Mode mode) const
{
    return CTDur(Round(double(dur.Ticks()) * m_scale, mode));
}

void CTimeXForm::ApplyTo(CDouble128& value) const
{
    value = value * m_scale + m_translation;
}

void CTimeXForm::ApplyTo(CTRange& range, Round_Mode mode) const
{
    range.SetRange(MapPosition(range.GetLeft(), mode), MapPosition(range.GetRight(), mode));
}

void CTimeXForm::ApplyMax(CTRange& range) const
{
    // A negative scale reverses the order of the ends. With scale -1.5 and no translation, 1..3
    // maps to -4.5..-1.5 and is widened to -5..-1.
    bool forward = m_scale >= 0.0;
    const CTPos& s = forward ? range.GetLeft() : range.GetRight();
    const CTPos& e = forward ? range.GetRight() : range.GetLeft();
    CTPos start = MapPosition(s, Round_Down);
    CTPos end = MapPosition(e, Round_Up);
    range = CTRange(start, end);
}

void CTimeXForm::ApplyMin(CTRange& range) const
{
    bool forward = m_scale >= 0.0;
    const CTPos& s = forward ? range.GetLeft() : range.GetRight();
    const CTPos& e = forward ? range.GetRight() : range.GetLeft();
    // Rounding inward turns -4.5..-1.5 into -4..-2. A mapped range holding no whole tick comes out
    // inverted: 0.2..0.8 gives 1..0.
    CTPos start = MapPosition(s, Round_Up);
    CTPos end = MapPosition(e, Round_Down);
    range = CTRange(start, end);
}

void CTimeXForm::SetFromAB(double scale, const CTPos& a, const CTPos& b)
{
    m_scale = scale;
    m_translation = CDouble128(a.Ticks()) - CDouble128::Multiply(scale, b.Ticks());
}

void CTimeXForm::SetFromRanges(const CTRange& r1, const CTRange& r2)
{
    const LONGLONG s2 = r2.GetLeft().Ticks();
    if (r2.GetLeft() == r2.GetRight())
        return;
    // Both lengths are left minus right, so the signs cancel: 10..20 onto 100..130 gives -30 / -10
    // = 3, and a translation of 100 - 3 * 10 = 70.
    const LONGLONG d1 = (r1.GetLeft() - r1.GetRight()).Ticks();
    const LONGLONG d2 = (r2.GetLeft() - r2.GetRight()).Ticks();
    CDouble128 reciprocal = 1 / CDouble128(d2);
    m_scale = double(CDouble128(d1) * reciprocal);
    m_translation = CDouble128(r1.GetLeft().Ticks()) - CDouble128::Multiply(m_scale, s2);
}

bool CTimeXForm::GetInverse(CTimeXForm& out) const
{
    if (std::fabs(m_scale) < 1e-20)
        return false;
    double inverse = 1.0 / m_scale;
    out.m_scale = inverse;
    out.m_translation = -(double(m_translation) * CDouble128(inverse));
    return true;
}

CTimeXForm CTimeXForm::GetInverse() const
{
    CTimeXForm inverse;
    if (!GetInverse(inverse))
        inverse.SetIdentity();
    return inverse;
}

} // namespace QuarnAV
