#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

#include "model/objects/FilledDo.h"

#include <QuarnGDI/lines/LineStyleStroke.h>

void CObjectStrokeBrushVisitorBase::VisitObject(CBaseDo* pObject)
{
    // Groups arrive opened; other containers keep their children to
    // themselves until asked.
    VisitChildrenOf(pObject);
    auto* pFilled = dynamic_cast<CFilledDo*>(pObject);
    if (pFilled == nullptr)
        return;
    if (auto* pStyle = dynamic_cast<QuarnGDI::CLineStyleStroke*>(pFilled->GetLineStyle()))
        VisitStrokeObject(pFilled, pStyle);
}
