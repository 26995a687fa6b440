#include "model/objects/quickshapes/QuickShapeCurves.h"

#include <Q2DCurve.h>

void AppendClockArc(Q2DCurve& curve, int rx, int ry, int start, int sweep, int cx, int cy)
{
    // The library measures anticlockwise from 3 o'clock.
    curve.AppendEllipse(rx, ry, 45000 - start, -sweep, cx, cy);
}

Q2DCurve* MakeEllipseCurve(int rx, int ry, int cx, int cy)
{
    auto* pCurve = new Q2DCurve;
    pCurve->AppendEllipse(rx, ry, 0, 36000, cx, cy);
    // A whole ellipse bounds an area: rings and faces fill between them.
    pCurve->AddClose();
    return pCurve;
}

Q2DCurve* MakeRectCurve(int left, int top, int right, int bottom)
{
    auto* pCurve = new Q2DCurve;
    // The edges as given: a caller may pass them swapped on purpose.
    RECT rect { left, top, right, bottom };
    pCurve->AddRect(rect);
    return pCurve;
}

Q2DCurve* MakeLineCurve(CPoint a, CPoint b)
{
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(a);
    pCurve->AddLine(b);
    return pCurve;
}
