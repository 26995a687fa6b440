// Angle snapping of the view snapper: drawing tools keep a segment at steps
// of an angle about its start.
#include "dialogs/ViewSnapper.h"

#include <afxwin.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Hundredths of a degree, anticlockwise on the page (y grows downward).
double AngleOf(const CPoint& to, const CPoint& from)
{
    const double dx = double(to.x) - from.x, dy = double(from.y) - to.y;
    return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx) * 18000.0 / kPi;
}

unsigned short Wrap(double hundredths)
{
    long long v = std::llround(hundredths) % 36000;
    if (v < 0)
        v += 36000;
    return static_cast<unsigned short>(v);
}

} // namespace

void CViewSnapper::SetAngleSnap(const CPoint& centre, const CPoint& reference, int offset, int step)
{
    m_angleCentre = centre;
    m_angleReference = reference;
    m_nAngleOffset = offset;
    m_nAngleStep = step;
}

unsigned short CViewSnapper::SnapAngle(CPoint& point, UINT keyFlags) const
{
    const double base = AngleOf(m_angleReference, m_angleCentre);
    double angle = AngleOf(point, m_angleCentre) - base;
    if ((keyFlags & MK_SHIFT) != 0 && m_nAngleStep > 0 && point != m_angleCentre) {
        angle = std::floor((angle - m_nAngleOffset) / m_nAngleStep + 0.5) * m_nAngleStep + m_nAngleOffset;
        const double distance = std::hypot(double(point.x) - m_angleCentre.x, double(point.y) - m_angleCentre.y);
        const double radians = (angle + base) * kPi / 18000.0;
        point = CPoint(static_cast<LONG>(std::lround(m_angleCentre.x + distance * std::cos(radians))),
                       static_cast<LONG>(std::lround(m_angleCentre.y - distance * std::sin(radians))));
    }
    return Wrap(angle);
}
