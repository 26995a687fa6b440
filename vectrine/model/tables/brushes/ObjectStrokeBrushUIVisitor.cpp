/*
 * Holds the first brush stroke met as the reference for the rest of the walk, and compares each
 * later one with it until a difference is found.
 */
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"

#include "model/objects/FilledDo.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

void CObjectStrokeBrushUIVisitor::VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle)
{
    if (m_bMixed)
        return;
    const QuarnGDI::CStroke_Brush* pBrush = pStyle->GetStroke().GetBrush();
    if (m_nCount++ == 0) {
        m_pFirst = pObject;
        m_pBrush = pBrush;
        return;
    }
    // Separate brush objects count as the same brush when their identities are equal.
    const bool sameBrush = pBrush == m_pBrush || (pBrush != nullptr && m_pBrush != nullptr && pBrush->GetID() == m_pBrush->GetID());
    if (!sameBrush || !(pObject->GetLineFill() == m_pFirst->GetLineFill()))
        m_bMixed = true;
}
