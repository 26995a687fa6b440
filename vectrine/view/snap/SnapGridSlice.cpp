/*
 * Holds one axis of the snap grid and does its arithmetic: the offset from a coordinate to the
 * nearest grid line, and a drawing spacing wide enough for the zoom. Snapping uses the stored
 * spacing, while drawing may use a coarser one.
 */
#include "view/snap/SnapGridSlice.h"

#include "model/units/Measure.h"

#include <climits>
#include <cmath>

IMPLEMENT_SERIAL(CSnapGridSlice, CObject, 1)

CSnapGridSlice::CSnapGridSlice(int axis) : m_nAxis(axis)
{
    SetDefaults();
}

CSnapGridSlice::CSnapGridSlice(const CSnapGridSlice& other)
    : CObject(), m_nAxis(other.m_nAxis), m_nOrigin(other.m_nOrigin), m_fSpacing(other.m_fSpacing)
{
}

CSnapGridSlice& CSnapGridSlice::operator=(const CSnapGridSlice& other)
{
    m_nAxis = other.m_nAxis;
    m_nOrigin = other.m_nOrigin;
    m_fSpacing = other.m_fSpacing;
    return *this;
}

void CSnapGridSlice::SetDefaults()
{
    m_nOrigin = 0;
    const double unitsPerInch = GetUnitsPerInch();
    // Gives 2 mm for centimetres, otherwise an eighth of an inch. The horizontal unit decides for
    // both axes.
    if (GetHorizontalUnit() == kUnitCentimetres)
        m_fSpacing = static_cast<float>(unitsPerInch * 0.39370078740157477 * 0.2);
    else
        m_fSpacing = static_cast<float>(unitsPerInch / 8);
}

// Checked before the spacing is used as a divisor; a NaN fails too.
bool CSnapGridSlice::IsUsable() const
{
    return std::isfinite(m_fSpacing) && m_fSpacing > 0;
}

int CSnapGridSlice::GetSnapOffset(int x) const
{
    if (!IsUsable())
        return 0;
    const double spacing = m_fSpacing;
    const double d = static_cast<double>(x) - m_nOrigin;
    // Distance past the previous line, counted away from the origin. With origin 0 and spacing 10,
    // 13 gives 3 and offset -3, 17 gives 7 and offset 3, and -13 gives offset 3, landing on -10.
    const double a = std::fabs(std::trunc(std::fmod(d, spacing)));
    double offset = 0;
    if (a < spacing / 2) {
        offset = d < 0 ? a : -a;
    } else {
        const double c = std::round(spacing - a);
        offset = d < 0 ? -c : c;
    }
    // A line beyond the coordinates' range (a spacing wider than they
    // reach) is no place to snap to.
    const double moved = static_cast<double>(x) + offset;
    if (moved < INT_MIN || moved > INT_MAX || std::fabs(offset) > INT_MAX)
        return 0;
    return static_cast<int>(offset);
}

// With unit 1000 and spacing 125, a minimum of 300 gives 500, and a minimum of 3000 gives 5000.
double CSnapGridSlice::ChooseDrawSpacing(double spacing, double minimum, double unitLength)
{
    if (minimum <= spacing)
        return spacing;
    double f = unitLength;
    if (!(f >= spacing))
        f = spacing;
    if (f <= minimum) {
        // 1, 2 and 5 times each power of ten of the display unit; the
        // minimum is finite, so the powers reach it.
        for (double t = 1; t < 1e300; t *= 10)
            for (double k : { 1.0, 2.0, 5.0 })
                if (f * t * k >= minimum)
                    return f * t * k;
        return minimum;
    }
    const double q = f / spacing;
    // The finest split comes first. A divisor must divide q exactly, so the drawn lines stay whole
    // multiples of the snap spacing apart.
    for (double divisor : { 20.0, 10.0, 5.0, 3.0, 2.0 })
        if (std::fmod(q, divisor) == 0 && f / divisor >= minimum)
            return f / divisor;
    return f;
}

double CSnapGridSlice::GetDisplayUnitLength() const
{
    const double factor = GetUnitFactor(m_nAxis == Horizontal ? kUnitHorizontal : kUnitVertical);
    return factor > 0 ? GetUnitsPerInch() / factor : GetUnitsPerInch();
}

bool CSnapGridSlice::GetDrawSpacing(double from, double to, double minimum, double unitLength, double& first,
                                    int& count, double& spacing) const
{
    if (!IsUsable() || !std::isfinite(minimum) || minimum <= 0 || !std::isfinite(from) || !std::isfinite(to))
        return false;
    spacing = ChooseDrawSpacing(m_fSpacing, minimum, unitLength);
    // From 23 to 58 with origin 0 and spacing 10, the first line is 20 and the count 4.
    first = m_nOrigin + std::trunc((from - m_nOrigin) / spacing) * spacing;
    const double lines = std::trunc((to - first) / spacing) + 1;
    // Capped at a million, which also keeps the cast within int.
    count = lines > 0 ? static_cast<int>(std::fmin(lines, 1e6)) : 0;
    return true;
}

void CSnapGridSlice::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The cast to DWORD and back preserves negative origins.
        ar << static_cast<DWORD>(m_nOrigin) << m_fSpacing;
    } else {
        DWORD origin = 0;
        ar >> origin >> m_fSpacing;
        m_nOrigin = static_cast<int>(origin);
    }
}
