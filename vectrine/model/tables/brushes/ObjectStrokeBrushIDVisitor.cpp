/*
 * Gathers brush identities as strokes are visited: each is searched for in m_ids and appended only
 * when absent, so brushes A, B, A leave A, B.
 */
#include "model/tables/brushes/ObjectStrokeBrushIDVisitor.h"

#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <algorithm>

bool CObjectStrokeBrushIDVisitor::Contains(const QCCryptoID& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void CObjectStrokeBrushIDVisitor::VisitStrokeObject(CFilledDo*, QuarnGDI::CLineStyleStroke* pStyle)
{
    const QuarnGDI::CStroke_Brush* pBrush = pStyle->GetStroke().GetBrush();
    if (pBrush != nullptr && !Contains(pBrush->GetID()))
        m_ids.push_back(pBrush->GetID());
}
