// Angle snapping of the view snapper: drawing tools keep a segment at steps
// of an angle about its start.
#include "dialogs/controls/canvas/ViewSnapper.h"

#include "model/base/Angles.h"
#include "model/base/RadiansToAngle.h"

#include <afxwin.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Radians, anticlockwise on the page (y grows downward).
double DirectionOf(const CPoint& to, const CPoint& from)
{
    const double dx = double(to.x) - from.x, dy = double(from.y) - to.y;
    return dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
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
    // Whole hundredths of a degree from the reference direction: 0 when
    // the point or the reference lies on the centre.
    if (point == m_angleCentre || m_angleReference == m_angleCentre)
        return 0;
    const double base = DirectionOf(m_angleReference, m_angleCentre);
    unsigned short angle = RadiansToAngle(DirectionOf(point, m_angleCentre) - base);
    if ((keyFlags & MK_SHIFT) == 0 || m_nAngleStep <= 0)
        return angle;
    // The nearest of offset + k x step; halves go up.
    const long long step = m_nAngleStep, offset = m_nAngleOffset;
    const long long from = angle - offset + step / 2;
    const long long k = from >= 0 ? from / step : -((-from + step - 1) / step);
    angle = NormaliseAngle(static_cast<int>((offset + k * step) % 36000));
    const double distance = std::round(std::hypot(double(point.x) - m_angleCentre.x, double(point.y) - m_angleCentre.y));
    const double radians = base + angle * kPi / 18000.0;
    point = CPoint(static_cast<LONG>(std::lround(m_angleCentre.x + distance * std::cos(radians))),
                   static_cast<LONG>(std::lround(m_angleCentre.y - distance * std::sin(radians))));
    return angle;
}
