/*
 * Grades levels along a line between two points. RenderRamp hands the stops and points from
 * WinDETransGradient::Render to the linear rasteriser, and SetFromRect replaces the base layout so
 * that the line spans the full width instead of starting at the centre.
 */
#include "model/transparency/WinDETransLinear.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransLinear, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransLinear::WinDETransLinear() : WinDETransGradient(TransKind_Linear, 2)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0) });
}

void WinDETransLinear::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count)
{
    RenderLinearRamp(bitmap, points[0], points[1], greys, positions, count);
}

void WinDETransLinear::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, height / 2);
    points[1] = CPoint(width, height / 2);
}

void WinDETransLinear::SetFromRect(const CRect& rect)
{
    const int middle = (rect.top + rect.bottom) / 2;
    SetDefaultPoints({ CPoint(rect.left, middle), CPoint(rect.right, middle) });
}
