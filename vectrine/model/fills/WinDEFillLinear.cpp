/*
 * Supplies the linear kind's two points, the start and end of the ramp line, and passes them with
 * the stops to the linear rasteriser.
 */
#include "model/fills/WinDEFillLinear.h"

#include "model/fills/GradientRamps.h"

#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillLinear, WinDEFillGradient, VERSIONABLE_SCHEMA | 10)

WinDEFillLinear::WinDEFillLinear() : WinDEFillGradient(FillKind_Linear, 2)
{
    SetDefaultPoints({ CPoint(0, 500), CPoint(1000, 500) });
}

void WinDEFillLinear::SetFromRect(const CRect& rect)
{
    // The line runs from edge to edge at mid height, where the base class would start at the
    // centre.
    const int middle = (rect.top + rect.bottom) / 2;
    SetDefaultPoints({ CPoint(rect.left, middle), CPoint(rect.right, middle) });
}

void WinDEFillLinear::CopyGeometryAndStops(const WinDEFillLinear& from)
{
    // Unlike CopyFrom, this leaves the WinDEFill part of the fill untouched.
    CopyStops(from);
    m_points[0] = from.m_points[0];
    m_points[1] = from.m_points[1];
}

void WinDEFillLinear::RenderRamp(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const int* positions, int count)
{
    RenderLinearRamp(bitmap, points[0], points[1], colours, positions, count);
}

void WinDEFillLinear::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, height / 2);
    points[1] = CPoint(width, height / 2);
}
