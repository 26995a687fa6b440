/*
 * Swaps the brush of each visited stroke whose present brush has the sought identity, and
 * remembers whether any stroke was touched.
 */
#include "model/tables/brushes/ObjectStrokeBrushUpdateVisitor.h"

#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

void CObjectStrokeBrushUpdateVisitor::VisitStrokeObject(CFilledDo*, QuarnGDI::CLineStyleStroke* pStyle)
{
    QuarnGDI::CStroke& stroke = pStyle->GetStroke();
    if (stroke.GetBrush() == nullptr || stroke.GetBrush()->GetID() != m_id)
        return;
    stroke.SetBrush(m_pBrush);
    m_changed |= 1;
}
