/*
 * Paints a conical ramp from two points, the centre and a direction, handing the colours and
 * positions it receives straight to RenderConicalRamp.
 */
#include "model/fills/WinDEFillConical.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillConical, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillConical::WinDEFillConical() : WinDEFillGradient(FillKind_Conical, 2)
{
    // In per-mille of the rectangle: the centre in the middle, the direction point halfway along
    // the edge at x = 1000.
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500) });
}

void WinDEFillConical::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count)
{
    RenderConicalRamp(bitmap, points[0], points[1], colours, positions, count);
}

void WinDEFillConical::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    points[1] = CPoint(std::min(width, height) / 2, height / 2);
}
