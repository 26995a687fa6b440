/*
 * Supplies the radial kind's two points, the centre and a point on the outer ring, and passes them
 * with the stops to the radial rasteriser.
 */
#include "model/fills/WinDEFillRadial.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillRadial, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillRadial::WinDEFillRadial() : WinDEFillGradient(FillKind_Radial, 2)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500) });
}

void WinDEFillRadial::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count)
{
    RenderRadialRamp(bitmap, points[0], points[1], colours, positions, count);
}

// A 60 by 40 swatch gets centre (30, 20) and edge (30, 40), a radius of 20.
void WinDEFillRadial::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    // The radius is half the shorter side.
    points[1] = height < width ? CPoint(width / 2, height) : CPoint(width, height / 2);
}
