/*
 * Both visits end by adding an object to the target container: a display-list element as a
 * transformed clone, an outline as one filled curve per polygon set.
 */
#include "commands/targets/objects/GetObjectsLineVisitor.h"

#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/tables/gallery/DisplayList.h"

#include <Q2DOutline.h>
#include <Q2DPolyPolygon.h>
#include <QuarnGDI/lines/LineStyle.h>

void CGetObjectsLineVisitor::VisitChainElement(const QuarnGDI::CChain& chain, int element, const Q2DLtGeneral& placement)
{
    const auto* pList = dynamic_cast<const CDisplayList*>(&chain);
    const CBaseDo* pElement = pList != nullptr ? pList->GetAt(element) : nullptr;
    if (pElement == nullptr)
        return;
    // The placement goes to a clone, so the display list's own element keeps its position for the
    // next time it is placed.
    CBaseDoPtr copy(pElement->Clone());
    copy->Transform(placement);
    m_target.Add(copy.Get());
}

void CGetObjectsLineVisitor::VisitOutline(const Q2DOutline& outline)
{
    for (INT_PTR i = 0; i < outline.GetSize(); ++i)
        OnPiece(*outline.GetAt(i));
}

void CGetObjectsLineVisitor::OnPiece(const Q2DPolyPolygon& polygons)
{
    Kernel::CPtr<CPolyCurveDo> piece(new CPolyCurveDo(polygons, true));
    piece->CopyAttributes(&m_source);
    // Line and fill are set after CopyAttributes, so that they win over what comes from the
    // source.
    piece->SetLineStyle(QuarnGDI::CLineStyle::GetNull(), static_cast<unsigned long>(-1));
    piece->SetFill(m_source.GetLineFill(), false, false);
    m_target.Add(piece.Get());
}
