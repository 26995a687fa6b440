/*
 * Sweeps a conical ramp around its first point, with the second giving the direction.
 * WinDETransGradient::Render picks stored or swatch points and calls RenderRamp, which needs just
 * two of them; stops and streaming stay in the base class.
 */
#include "model/transparency/WinDETransConical.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDETransConical, WinDETransGradient, VERSIONABLE_SCHEMA | 10)

WinDETransConical::WinDETransConical() : WinDETransGradient(TransKind_Conical, 2)
{
    SetDefaultPoints({ CPoint(0, 0), CPoint(1000, 0) });
}

void WinDETransConical::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* greys, const int* positions,
                    int count)
{
    RenderConicalRamp(bitmap, points[0], points[1], greys, positions, count);
}

void WinDETransConical::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(width / 2, height / 2);
    points[1] = CPoint(std::min(width, height) / 2, height / 2);
}

