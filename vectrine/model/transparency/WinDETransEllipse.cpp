/*
 * Paints elliptical rings from a centre and two axis ends. Streaming, SetFromRect and the swatch
 * points come from WinDETransGradient, whose three-point cases match the count of 3 passed here.
 */
#include "model/transparency/WinDETransEllipse.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransEllipse, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransEllipse::WinDETransEllipse() : WinDETransGradient(TransKind_Ellipse, 3)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDETransEllipse::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count)
{
    RenderEllipticalRamp(bitmap, points[0], points[1], points[2], greys, positions, count);
}


