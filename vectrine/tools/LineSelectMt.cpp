/*
 * Chooses the context toolbar from the first selected object's line style, and refreshes the brush
 * preview when a document update reports a finished change or new defaults. Both read the
 * selection afresh from the view, so no state is kept here between calls.
 */
#include "tools/LineSelectMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/document/DocHint.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "studio/BrushPreviewWnd.h"
#include "view/VectrineView.h"

#include <QuarnGDI/lines/LineStyleStroke.h>

IMPLEMENT_DYNCREATE(CLineSelectMt, CSelectMt)

void CLineSelectMt::FillContextToolbarIds()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    const auto* pFirst = pSelection != nullptr && pSelection->GetCount() > 0
                             ? dynamic_cast<const CFilledDo*>(pSelection->GetItem(0))
                             : nullptr;
    // With no view, an empty selection or a first object that is not a CFilledDo there is no line
    // style to ask, so the base tool's controls stand alone.
    if (pFirst == nullptr) {
        CSelectMt::FillContextToolbarIds();
        return;
    }
    // Item 0 decides for the whole selection, even when later items have another kind of line.
    const bool brush = dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pFirst->GetLineStyle()) != nullptr;
    if (brush) {
        for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_BRUSH, 0u, ID_CONTEXT_BRUSH_COLOUR, 0u, ID_CONTEXT_BRUSH_WIDTH, 0u,
                         ID_CONTEXT_BRUSH_OPACITY })
            AddContextToolbarId(id);
    } else {
        for (UINT id : std::initializer_list<UINT> { ID_CONTEXT_LINE_COLOUR, ID_CONTEXT_LINE_WIDTH, ID_CONTEXT_LINE_START, 0u,
                         ID_CONTEXT_LINE_STYLE, 0u, ID_CONTEXT_LINE_END })
            AddContextToolbarId(id);
    }
    // Several objects also get the base tool's controls, after the line or brush ones.
    if (pSelection->GetCount() >= 2) {
        AddContextToolbarId(0);
        CSelectMt::FillContextToolbarIds();
    }
}

void CLineSelectMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    CSelectMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    // The base class has already handled the update; only the preview is skipped during a drag or
    // for other hints, 0 included.
    if (m_bDragging || (hint & (DocHint::EndChange | DocHint::EndEdit | DocHint::ObjectDefaults)) == 0)
        return;
    // The brush preview of the context toolbar shows the selection's brush.
    CBrushPreviewWnd::RefreshFromSelection(pView != nullptr ? pView->GetSelection() : nullptr);
}
