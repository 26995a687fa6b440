#include "commands/targets/styles/LinesCT.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"

#include <QuarnGDI/lines/LineStyleStroke.h>

IMPLEMENT_DYNAMIC(CLinesCT, CBaseCt)

BEGIN_MESSAGE_MAP(CLinesCT, CBaseCt)
    ON_UPDATE_COMMAND_UI(ID_CONTEXT_BRUSH, &CLinesCT::OnUpdateEditCurrentBrush)
END_MESSAGE_MAP()

void CLinesCT::OnUpdateEditCurrentBrush(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    if (pSelection != nullptr && pSelection->GetCount() > 0) {
        CObjectStrokeBrushUIVisitor brushes;
        brushes.VisitSelection(pSelection);
        pCmdUI->Enable(brushes.GetFirst() != nullptr);
        return;
    }
    CVectrineDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc != nullptr &&
                   dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&pDoc->GetObjectDefaults().GetBrushLineStyle()) != nullptr);
}
