/*
 * Draws square rings round a centre through the shared square renderer. It needs three points, the
 * centre and the end of each axis, so the square can be turned or skewed.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveSquare.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurveSquare, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveSquare::WinDEFillColourCurveSquare() : WinDEFillColourCurve(FillKind_ColourCurveSquare, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillColourCurveSquare::RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count)
{
    RenderSquareRamp(bitmap, points[0], points[1], points[2], colours, curves, count);
}
