/*
 * Draws a ramp between two points through the shared linear renderer, and can also take over a
 * plain linear fill by turning its stops into straight curves.
 */
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"

#include "model/fills/GradientRamps.h"
#include "model/fills/WinDEFillLinear.h"
#include <algorithm>

IMPLEMENT_SERIAL(WinDEFillColourCurveLinear, WinDEFillColourCurve, VERSIONABLE_SCHEMA | 10)

WinDEFillColourCurveLinear::WinDEFillColourCurveLinear() : WinDEFillColourCurve(FillKind_ColourCurveLinear, 2)
{
    SetDefaultPoints({ CPoint(0, 500), CPoint(1000, 500) });
}

void WinDEFillColourCurveLinear::SetFromRect(const CRect& rect)
{
    // The ramp runs level through the middle: top 100 and bottom 300 put both points at y 200.
    const int middle = (rect.top + rect.bottom) / 2;
    SetDefaultPoints({ CPoint(rect.left, middle), CPoint(rect.right, middle) });
}

void WinDEFillColourCurveLinear::CopyFrom(const WinDEFill& other)
{
    const WinDEFillLinear* linear = dynamic_cast<const WinDEFillLinear*>(&other);
    if (!linear) {
        WinDEFillColourCurve::CopyFrom(other);
        return;
    }
    // Calls the root class directly, as a plain linear fill has no curves to copy. The kind is set
    // again afterwards, so this fill keeps its own whatever the root copied.
    WinDEFill::CopyFrom(other);
    m_kind = FillKind_ColourCurveLinear;
    CopyStopsAsCurves(*linear);
    m_points[0] = linear->GetPoint(0);
    m_points[1] = linear->GetPoint(1);
}

void WinDEFillColourCurveLinear::RenderCurves(Kernel::CBaseBitmap* bitmap, const CPoint* points, const COLORREF* colours, const CColourCurve* curves, int count)
{
    RenderLinearRamp(bitmap, points[0], points[1], colours, curves, count);
}

void WinDEFillColourCurveLinear::GetSwatchPoints(int width, int height, CPoint* points) const
{
    points[0] = CPoint(0, height / 2);
    points[1] = CPoint(width, height / 2);
}
