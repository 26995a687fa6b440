/*
 * Draws a ramp turning round a centre, by handing the points, colours and curves that RenderCurves
 * receives to the shared conical renderer. Point 0 is the centre and point 1 sets the direction,
 * by default horizontally to the right.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurveConical, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveConical::WinDEFillColourCurveConical() : WinDEFillColourCurve(FillKind_ColourCurveConical, 2)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500) });
}

void WinDEFillColourCurveConical::RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count)
{
    RenderConicalRamp(bitmap, points[0], points[1], colours, curves, count);
}

void WinDEFillColourCurveConical::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    points[1] = CPoint(std::min(width, height) / 2, height / 2);
}
