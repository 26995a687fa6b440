/*
 * Draws a ramp of elliptical rings through the shared elliptical renderer, which takes three
 * points: the centre and one end of each axis. By default both axes are 500 long, which makes a
 * circle.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveEllipse.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurveEllipse, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveEllipse::WinDEFillColourCurveEllipse() : WinDEFillColourCurve(FillKind_ColourCurveEllipse, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillColourCurveEllipse::RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count)
{
    RenderEllipticalRamp(bitmap, points[0], points[1], points[2], colours, curves, count);
}
