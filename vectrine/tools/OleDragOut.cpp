// Dragging the selection out of its view: the drag within the view becomes
// an OLE drag of the selection's data once the pointer leaves the window.
#include "tools/BaseMt.h"

#include "Vectrine/ToolsRes.h"
#include "model/document/VectrineDoc.h"
#include "app/VectrineSrvrItem.h"
#include "model/undo/ObjectPlacing.h"
#include "Vectrine/ViewRes.h"
#include "dialogs/TipMan.h"
#include "dialogs/controls/canvas/ViewSnapper.h"
#include "studio/GalleryDropFlag.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"
#include "view/VnOleDropTarget.h"

#include <memory>

void CBaseMt::DragOutOfView(const CPoint& layout)
{
    if (!m_bDragging || (m_nHitCode != HitDragOutline && m_nHitCode != HitDragRealTime) || m_pView == nullptr ||
        m_pView->GetOleDropTarget() == nullptr)
        return;
    CRect client;
    m_pView->GetClientRect(&client);
    if (client.IsRectEmpty() || client.PtInRect(m_pView->LayoutToWindow(layout)))
        return;
    const bool realTime = m_nHitCode == HitDragRealTime;
    const CPoint press = m_ptDragStart;
    m_moveOutline = Q2DPolyPolyCurve();
    CancelDrag();
    StartOleDrag(press, realTime);
}

bool CBaseMt::StartOleDrag(const CPoint& layout, bool realTime)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CVnOleDropTarget* pTarget = m_pView != nullptr ? m_pView->GetOleDropTarget() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || pTarget == nullptr || m_pDoc == nullptr)
        return false;
    SuspendFeedback();
    pSelection->Sort(CSelection::SortStacking);
    pSelection->RecalcBounds();
    // The selection's box and the grab point in window pixels, the box then on the screen.
    CRect bounds = pSelection->GetOutlineBounds();
    GetSpreadToLayout(pSelection->GetSpreadIndex()).ApplyToMaxRect(bounds);
    CRect screen = LayoutToWindowRect(bounds);
    const CPoint grab = m_pView->LayoutToWindow(layout) - screen.TopLeft();
    m_pView->ClientToScreen(&screen);

    pTarget->SetOwnDrag(realTime ? CVnOleDropTarget::DragRealTime : CVnOleDropTarget::DragOutline, layout);
    CViewSnapper* pSnapper = m_pView->GetSnapper();
    if (pSnapper != nullptr)
        pSnapper->SetAnchor(layout);
    DROPEFFECT effect = DROPEFFECT_NONE;
    {
        std::unique_ptr<CVectrineSrvrItem> item(new CVectrineSrvrItem(pSelection, 1));
        effect = item->DoDragDrop(&screen, grab, FALSE, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
    // Moved somewhere the view did not see: the objects leave the drawing.
    if ((effect & DROPEFFECT_MOVE) != 0 && pTarget->GetOwnDragMode() != CVnOleDropTarget::DragNone) {
        CString title;
        title.LoadString(IDS_TOOL_DRAG);
        DeleteSelection(*pSelection, &title);
    }
    if (realTime)
        m_pView->Invalidate(FALSE);
    pTarget->ClearOwnDrag();
    if (pSnapper != nullptr)
        pSnapper->ClearAxis();
    ResumeFeedback();
    m_pView->UpdateMouseFeedback(19);
    ShowDragOutTip(effect);
    return true;
}

void CBaseMt::ShowDragOutTip(DWORD effect)
{
    // The gallery's mark is read only after a copy, so that it is cleared
    // by the drag that left it.
    if ((effect & DROPEFFECT_COPY) == 0 || TakeGalleryDropFlag())
        return;
    if (CTipMan* pTips = GetTipMan())
        pTips->ShowTip(IDS_TIP_COPYING_OBJECTS, false, true, AfxGetMainWnd());
}

void CBaseMt::DropSelection(const Q2DLtGeneral& move, bool copy)
{
    if (copy)
        CopySelection(move, IDS_TOOL_COPYING);
    else
        MoveSelection(move, IDS_TOOL_MOVE);
}
