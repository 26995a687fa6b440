/*
 * Hands a line style's results back to the context as polygon fills, one by one.
 */
#include "effects/draw/LineDrawer.h"

#include "effects/draw/GDIContext.h"

#include <Q2DOutline.h>
#include <Q2DPolyPolygon.h>

namespace QuarnAV {

void CLineDrawer::VisitOutline(const Q2DOutline& outline)
{
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        if (const Q2DPolyPolygon* polygons = outline.GetAt(i))
            m_context.PolyPolygon(*polygons);
}

void CLineDrawer::OnPiece(const Q2DPolyPolygon& piece)
{
    // Under this rule, overlapping polygons that wind the same way do not cut holes.
    m_context.PushFillMode(QuarnGDI::PolyFill_Winding);
    m_context.PolyPolygon(piece);
    m_context.PopFillMode();
}

} // namespace QuarnAV
