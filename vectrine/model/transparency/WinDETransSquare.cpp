/*
 * Paints nested squares from a centre and two axis ends. The layout from a rectangle, the swatch
 * points and the streaming are inherited from WinDETransGradient's three-point handling.
 */
#include "model/transparency/WinDETransSquare.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransSquare, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransSquare::WinDETransSquare() : WinDETransGradient(TransKind_Square, 3)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0), CPoint(0, 1000) });
}

void WinDETransSquare::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count)
{
    RenderSquareRamp(bitmap, points[0], points[1], points[2], greys, positions, count);
}


