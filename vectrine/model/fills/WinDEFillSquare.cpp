/*
 * Supplies the square kind's three points, by default the centre, the right middle and the bottom
 * middle in per-mille, and passes them with the stops to the square rasteriser.
 */
#include "model/fills/WinDEFillSquare.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillSquare, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillSquare::WinDEFillSquare() : WinDEFillGradient(FillKind_Square, 3)
{
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillSquare::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count)
{
    RenderSquareRamp(bitmap, points[0], points[1], points[2], colours, positions, count);
}
