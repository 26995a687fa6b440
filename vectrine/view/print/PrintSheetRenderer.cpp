/*
 * Draws imposed pages one placement at a time: look up the spread, clip to its place on the sheet,
 * map page to sheet, draw, then undo both pushes. Placements with a spread index out of range or
 * an empty page rectangle are skipped.
 */
#include "view/print/PrintSheetRenderer.h"

#include "core/VectrineDoc.h"
#include "core/document/Spread.h"
#include "objects/BaseDo.h"
#include "view/Selection.h"

#include <Q2DLtGeneral.h>
#include <QuarnGDI/RenderContextStack.h>

void CPrintSheetRenderer::RenderPlacements(QuarnGDI::CRenderContextStack& stack, CVectrineDoc& doc,
                                           const std::vector<QuarnUiGdi::CPagePlacement>& placements,
                                           CSelection* pSelection)
{
    for (const QuarnUiGdi::CPagePlacement& placement : placements) {
        if (placement.spreadId < 0 || placement.spreadId >= doc.GetSpreadCount() || placement.pageRect.IsRectEmpty())
            continue;
        CSpread* pSpread = doc.GetSpread(placement.spreadId);
        // A selection belongs to one spread, so placements of other spreads leave their place on
        // the sheet blank.
        if (pSelection && pSelection->GetSpreadIndex() != placement.spreadId)
            continue;
        // Pushed before the transform because the rectangle is in sheet coordinates.
        stack.PushClip(placement.sheetRect);
        // Destination first: the page onto its place on the sheet.
        stack.PushTransform(Q2DLtGeneral(placement.sheetRect, placement.pageRect));
        if (pSelection) {
            for (int i = 0; i < pSelection->GetCount(); ++i)
                if (CBaseDo* pObject = pSelection->GetItem(i))
                    pObject->Render(&stack);
        } else {
            pSpread->Render(stack, CSpread::DrawFlagLayers);
        }
        stack.PopTransform();
        stack.PopClip();
    }
}
