/*
 * Draws separate line segments in one colour through a render context stack; a GDI pen contributes
 * only its colour.
 */
#include "core/document/PenLines.h"

#include <QuarnGDI/FillSolid.h>
#include <QuarnGDI/LineStyleSolid.h>

#include <afxgdi.h>

void DrawColourLines(QuarnGDI::CRenderContextStack& stack, COLORREF colour, const CPoint* points, int pairCount)
{
    if (pairCount <= 0)
        return;
    QuarnGDI::CFillSolid fill(colour);
    QuarnGDI::CLineStyleSolid style(0);
    stack.PushPen(&fill, nullptr, &style);
    stack.PushBrush(nullptr, nullptr);
    // Each pair is a line of its own, so a pairCount of 3 needs six points.
    for (int i = 0; i < pairCount; ++i)
        stack.DrawLine(points[2 * i], points[2 * i + 1]);
    // Pops mirror the pushes, restoring the caller's pen and brush.
    stack.PopBrush();
    stack.PopPen();
}

void DrawPenLines(QuarnGDI::CRenderContextStack& stack, CPen* pen, const CPoint* points, int pairCount)
{
    LOGPEN described {};
    if (!pen || !pen->GetLogPen(&described))
        return;
    DrawColourLines(stack, described.lopnColor, points, pairCount);
}
