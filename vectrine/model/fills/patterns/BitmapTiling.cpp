/*
 * Places a named picture as a tile given by a centre and the ends of two half axes, and passes it
 * to the tiled renderer. A separate test tells callers whether three points still span a proper
 * tile.
 */
#include "model/fills/patterns/BitmapTiling.h"

#include "model/bitmaps/BitmapTable.h"
#include "model/fills/patterns/TiledBitmap.h"

#include <Kernel/BaseBitmap.h>

#include <cmath>

namespace {

// Hundredths of a degree, 0..35999, from the first direction to the second.
int AngleBetween(const CPoint& centre, const CPoint& a, const CPoint& b)
{
    // Pixel y is negated so that angles grow anticlockwise with y pointing down.
    const double first = std::atan2(-double(a.y - centre.y), double(a.x - centre.x));
    const double second = std::atan2(-double(b.y - centre.y), double(b.x - centre.x));
    double degrees = (second - first) * 180.0 / M_PI;
    while (degrees < 0)
        degrees += 360.0;
    int hundredths = int(std::lround(degrees * 100.0));
    // Rounding can reach 36000, a full turn, which must fold back to 0.
    return hundredths % 36000;
}

double Length(const CPoint& a, const CPoint& b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

} // namespace

Kernel::CBaseBitmap* BitmapTiling::GetSource() const
{
    if (CBitmapTable::Instance().GetSize() == 0)
        return nullptr;
    return m_bitmap.GetBitmap();
}

void BitmapTiling::GetSwatchPoints(const Kernel::CBaseBitmap& target, const Kernel::CBaseBitmap& source,
                                   CPoint* points)
{
    CRect fitted;
    FitRectToAspect(fitted, CRect(0, 0, target.Width(), target.Height()), CSize(source.Width(), source.Height()));
    const int halfWidth = fitted.Width() / 2, halfHeight = fitted.Height() / 2;
    // Puts the tile's centre on the fitted rectangle's top right corner: 100 by 50 at the origin
    // gives centre (100, 0) and axis ends (150, 0) and (100, -25).
    fitted.OffsetRect(halfWidth, -halfHeight);
    points[0] = fitted.CenterPoint();
    points[1] = points[0] + CPoint(halfWidth, 0);
    points[2] = points[0] - CPoint(0, halfHeight);
}

void BitmapTiling::Paint(Kernel::CBaseBitmap* target, const CPoint* points, bool useGeometry) const
{
    const Kernel::CBaseBitmap* source = GetSource();
    if (!target || !source)
        return;
    CPoint swatch[3];
    // Without geometry the caller's points are not read.
    if (!useGeometry) {
        GetSwatchPoints(*target, *source, swatch);
        points = swatch;
    }
    RenderTiledBitmap(target, source, points[0], points[1], points[2], m_inverted != 0);
}

bool BitmapTiling::IsUsableTile(const CPoint* points)
{
    if (Length(points[0], points[1]) < 50 || Length(points[0], points[2]) < 50)
        return false;
    const int angle = AngleBetween(points[0], points[1], points[2]);
    // Two ranges, because the second axis may lie on either side of the first: (500, 500), (1000,
    // 500), (500, 1000) gives 27000 and passes.
    return (angle > 200 && angle < 17800) || (angle > 18200 && angle < 35800);
}
