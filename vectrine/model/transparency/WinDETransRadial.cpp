/*
 * Paints circular rings from a centre and one edge point, using the stops and points that
 * WinDETransGradient::Render supplies.
 */
#include "model/transparency/WinDETransRadial.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransRadial, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransRadial::WinDETransRadial() : WinDETransGradient(TransKind_Radial, 2)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0) });
}

void WinDETransRadial::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count)
{
    RenderRadialRamp(bitmap, points[0], points[1], greys, positions, count);
}

// A 200 by 100 swatch gets centre (100, 50) and edge (100, 100), a radius of 50 that stays inside
// the height.
void WinDETransRadial::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    // The radius is half the shorter side.
    points[1] = height < width ? CPoint(width / 2, height) : CPoint(width, height / 2);
}

