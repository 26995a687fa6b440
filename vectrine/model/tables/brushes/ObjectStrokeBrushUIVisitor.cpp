#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"

#include "model/objects/FilledDo.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

void CObjectStrokeBrushUIVisitor::VisitObject(CBaseDo* pObject)
{
    VisitChildrenOf(pObject);
    auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
    const auto* pStyle = pFilled != nullptr ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pFilled->GetLineStyle()) : nullptr;
    if (pStyle == nullptr || m_bMixed)
        return;
    const QuarnGDI::CFill* pFill = &pFilled->GetLineFill();
    const QuarnGDI::CStroke_Brush* pBrush = pStyle->GetStroke().GetBrush();
    if (m_nCount++ == 0) {
        m_pFirst = pFilled;
        m_pLineFill = pFill;
        m_pBrush = pBrush;
        return;
    }
    const bool sameBrush = pBrush == m_pBrush || (pBrush != nullptr && m_pBrush != nullptr && pBrush->GetID() == m_pBrush->GetID());
    if (!sameBrush || !(*pFill == *m_pLineFill))
        m_bMixed = true;
}
