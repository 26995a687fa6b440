/*
 * Draws separate line segments in one colour at a constant width on the device.
 */
#include "model/document/PenLines.h"

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <afxgdi.h>

#include <cmath>

void DrawColourLines(QuarnGDI::CRenderContextStack& stack, COLORREF colour, const CPoint* points, int pairCount)
{
    if (pairCount <= 0)
        return;
    // One device pixel wide, whatever the zoom.
    const Q2DLtGeneral toDevice = stack.GetDeviceTransform();
    // This is the device length of one logical unit along x, also under rotation. A scale of 4
    // gives a width of 0.25.
    const double scale = std::hypot(toDevice.GetM11(), toDevice.GetM21());
    QuarnGDI::CFillSolid fill(colour);
    QuarnGDI::CLineStyleSolid style(scale > 0 ? 1.0 / scale : 1.0);
    stack.PushPen(&fill, nullptr, &style);
    stack.PushBrush(nullptr, nullptr);
    // Segments are not joined: three pairs read six points.
    for (int i = 0; i < pairCount; ++i)
        stack.DrawLine(points[2 * i], points[2 * i + 1]);
    stack.PopBrush();
    stack.PopPen();
}

void DrawPenLines(QuarnGDI::CRenderContextStack& stack, CPen* pen, const CPoint* points, int pairCount)
{
    // Only the pen's colour is taken over, not its width or style.
    LOGPEN described {};
    if (!pen || !pen->GetLogPen(&described))
        return;
    DrawColourLines(stack, described.lopnColor, points, pairCount);
}
