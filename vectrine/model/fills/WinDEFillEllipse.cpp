/*
 * Paints an elliptical ramp from three points, the centre and the two axis ends, through
 * RenderEllipticalRamp.
 */
#include "model/fills/WinDEFillEllipse.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillEllipse, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillEllipse::WinDEFillEllipse() : WinDEFillGradient(FillKind_Ellipse, 3)
{
    // Both half axes are 500 per mille long, so the outline touches the rectangle's edges.
    SetDefaultPoints({ CPoint(500, 500), CPoint(1000, 500), CPoint(500, 1000) });
}

void WinDEFillEllipse::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count)
{
    RenderEllipticalRamp(bitmap, points[0], points[1], points[2], colours, positions, count);
}
