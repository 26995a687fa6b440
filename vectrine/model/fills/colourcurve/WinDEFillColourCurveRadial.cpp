/*
 * Draws rings round a centre through the shared radial renderer, with the distance from point 0 to
 * point 1 as the radius.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveRadial.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurveRadial, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveRadial::WinDEFillColourCurveRadial() : WinDEFillColourCurve(FillKind_ColourCurveRadial, 2)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500) });
}

void WinDEFillColourCurveRadial::RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count)
{
    RenderRadialRamp(bitmap, points[0], points[1], colours, curves, count);
}

void WinDEFillColourCurveRadial::GetSwatchPoints(int width, int height, CPoint* points) const
{
    // A 100 by 40 swatch gives (50, 20) and (50, 40), a 40 by 100 one (20, 50) and (40, 50):
    // radius 20 both times.
    points[0] = CPoint(width / 2, height / 2);
    // The radius is half the shorter side.
    points[1] = height < width ? CPoint(width / 2, height) : CPoint(width, height / 2);
}
