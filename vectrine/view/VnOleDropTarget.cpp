#include "view/VnOleDropTarget.h"

#include "Vectrine/ToolsRes.h"
#include "importexport/import/ImportMan.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "tools/BaseMt.h"
#include "tools/text/TextMt.h"
#include "view/RulerMan.h"
#include "view/VectrineView.h"

#include <Q2DLtGeneral.h>
#include <QuiStory/StoryDropTarget.h>

QuiStory::CStoryDropTarget* CVnOleDropTarget::GetStoryTarget() const
{
    auto* pText = m_pView != nullptr ? dynamic_cast<CTextMt*>(m_pView->GetTool()) : nullptr;
    return pText != nullptr ? pText->GetStoryDropTarget() : nullptr;
}

void CVnOleDropTarget::SetOwnDrag(int mode, const CPoint& anchor)
{
    m_nOwnDrag = mode;
    m_anchor = anchor;
}

CPoint CVnOleDropTarget::ToLayout(const CPoint& window) const
{
    return m_pView->WindowToLayout(window);
}

DROPEFFECT CVnOleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    m_bStoryOwnsDrag = false;
    if (m_pView == nullptr)
        return DROPEFFECT_NONE;
    if (QuiStory::CStoryDropTarget* pStory = GetStoryTarget()) {
        const DROPEFFECT effect = pStory->OnDragEnter(pWnd, pDataObject, dwKeyState, point);
        if (effect != DROPEFFECT_NONE) {
            m_bStoryOwnsDrag = true;
            return effect;
        }
    }
    m_bInside = true;
    m_bShown = false;
    m_nSpread = -1;
    m_feedback = m_start = CRect(0, 0, 0, 0);
    if (CBaseMt* pTool = m_pView->GetTool())
        pTool->SuspendFeedback();
    CSelection* pSelection = m_pView->GetSelection();
    m_bCopyMoveAllowed = m_nOwnDrag != DragNone && pSelection != nullptr && pSelection->GetCount() > 0;
    if (m_bCopyMoveAllowed) {
        pSelection->RecalcBounds();
        m_start = pSelection->GetOutlineBounds();
        m_pView->GetSpreadToLayoutTransform(pSelection->GetSpreadIndex()).ApplyToMaxRect(m_start);
        m_start.NormalizeRect();
        m_feedback = m_start;
    }
    m_bImportable = !m_bCopyMoveAllowed && pDataObject != nullptr &&
                    m_pView->GetImportMan().CanPaste(pDataObject, CImportMan::PasteCopy);
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CVnOleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    if (m_bStoryOwnsDrag)
        if (QuiStory::CStoryDropTarget* pStory = GetStoryTarget())
            return pStory->OnDragOver(pWnd, pDataObject, dwKeyState, point);
    if (!m_bInside || m_pView == nullptr)
        return DROPEFFECT_NONE;
    if (m_bImportable) {
        // Data from elsewhere is always copied in.
        m_effect = DROPEFFECT_COPY;
        m_pView->UpdateMouseFeedback(2);
        return m_effect;
    }
    m_effect = m_bCopyMoveAllowed ? ((dwKeyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
    if (m_effect == DROPEFFECT_NONE)
        return m_effect;
    const CPoint layout = ToLayout(point);
    CRect moved = m_start;
    moved.OffsetRect(layout - m_anchor);
    CSelection* pSelection = m_pView->GetSelection();
    const int spread = pSelection != nullptr ? pSelection->GetSpreadIndex() : -1;
    if (spread != m_nSpread || moved.TopLeft() != m_feedback.TopLeft() || !m_bShown) {
        DrawDragFeedback();
        m_nSpread = spread;
        m_feedback = moved;
        DrawDragFeedback();
        m_pView->UpdateMouseFeedback(26);
    } else {
        // Ctrl pressed or let go in place turns a move into a copy: the
        // status text says so.
        m_pView->UpdateMouseFeedback(2);
    }
    return m_effect;
}

Q2DLtGeneral CVnOleDropTarget::GetDragTransform() const
{
    CSize offset = m_feedback.TopLeft() - m_start.TopLeft();
    if (CSelection* pSelection = m_pView->GetSelection())
        m_pView->GetLayoutToSpreadTransform(pSelection->GetSpreadIndex()).ApplyTo(offset);
    return Q2DLtGeneral(1, 0, offset.cx, 0, 1, offset.cy);
}

bool CVnOleDropTarget::GetStatusText(CString& text, CSelectionBox& box)
{
    if (!m_bInside || m_bStoryOwnsDrag || m_pView == nullptr)
        return false;
    UINT verb = IDS_TOOL_DROPPING;
    if ((m_effect & DROPEFFECT_COPY) != 0)
        verb = IDS_TOOL_COPYING;
    else if ((m_effect & DROPEFFECT_MOVE) != 0)
        verb = IDS_TOOL_MOVING;
    else if ((m_effect & DROPEFFECT_LINK) != 0)
        verb = IDS_TOOL_LINKING;
    CString prefix, description;
    prefix.LoadString(verb);
    CSelection* pSelection = m_pView->GetSelection();
    if (m_bCopyMoveAllowed && pSelection != nullptr)
        description = pSelection->GetDescription();
    if (description.IsEmpty())
        description.LoadString(IDS_TOOL_DROP_OBJECT);
    prefix += L" " + description;
    CPoint origin(0, 0);
    if (const RulerMan* pRulers = m_pView->GetRulers())
        origin = pRulers->GetOrigin();
    box.FormatStatus(text, prefix, Q2DLtGeneral(1, 0, -origin.x, 0, 1, -origin.y));
    return true;
}

bool CVnOleDropTarget::SetupSelectionBox(CSelectionBox& box)
{
    if (!m_bInside || m_bStoryOwnsDrag || m_pView == nullptr || m_nSpread < 0)
        return false;
    CSelection* pSelection = m_pView->GetSelection();
    if (m_bCopyMoveAllowed && pSelection != nullptr) {
        // The selection's own transform, then the drag's move.
        Q2DLtGeneral transform = pSelection->GetTransform();
        transform += GetDragTransform();
        return pSelection->SetupSelectionBox(box, &transform);
    }
    CRect rect = m_feedback;
    m_pView->GetLayoutToSpreadTransform(m_nSpread).ApplyToMaxRect(rect);
    box.InitRectAndTransform(m_nSpread, rect, Q2DLtGeneral(), 0);
    return true;
}

void CVnOleDropTarget::DrawDragFeedback()
{
    if (!m_bInside || m_nSpread < 0 || m_pView->GetSafeHwnd() == nullptr)
        return;
    // Drawing the same box again takes it off.
    CRect window(m_pView->LayoutToWindow(m_feedback.TopLeft()), m_pView->LayoutToWindow(m_feedback.BottomRight()));
    window.NormalizeRect();
    CClientDC dc(m_pView);
    dc.DrawFocusRect(&window);
    m_bShown = !m_bShown;
}

void CVnOleDropTarget::EndDragFeedback()
{
    if (!m_bInside)
        return;
    if (m_bShown)
        DrawDragFeedback();
    m_bShown = false;
    m_bInside = false;
    if (CBaseMt* pTool = m_pView->GetTool())
        pTool->ResumeFeedback();
}

void CVnOleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (m_bStoryOwnsDrag) {
        m_bStoryOwnsDrag = false;
        if (QuiStory::CStoryDropTarget* pStory = GetStoryTarget())
            pStory->OnDragLeave(pWnd);
        return;
    }
    if (m_pView == nullptr)
        return;
    EndDragFeedback();
    m_pView->UpdateMouseFeedback(26);
}

BOOL CVnOleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    if (m_bStoryOwnsDrag) {
        m_bStoryOwnsDrag = false;
        QuiStory::CStoryDropTarget* pStory = GetStoryTarget();
        return pStory != nullptr && pStory->OnDrop(pWnd, pDataObject, dropEffect, point) != DROPEFFECT_NONE;
    }
    if (m_pView == nullptr)
        return FALSE;
    CBaseMt* pTool = m_pView->GetTool();
    if (!m_bInside && pTool != nullptr)
        pTool->SuspendFeedback();
    m_bInside = true;
    EndDragFeedback();
    BOOL taken = FALSE;
    CSelection* pSelection = m_pView->GetSelection();
    if (m_nOwnDrag != DragNone && pTool != nullptr && pSelection != nullptr && pSelection->GetCount() > 0 &&
        (dropEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) != 0) {
        // The drag's move in the spread's coordinates.
        CSize offset = ToLayout(point) - m_anchor;
        m_pView->GetLayoutToSpreadTransform(pSelection->GetSpreadIndex()).ApplyTo(offset);
        pTool->DropSelection(Q2DLtGeneral(1, 0, offset.cx, 0, 1, offset.cy), (dropEffect & DROPEFFECT_MOVE) == 0);
        ClearOwnDrag();
        taken = TRUE;
    } else if (m_nOwnDrag == DragNone && pDataObject != nullptr && (dropEffect & DROPEFFECT_COPY) != 0 &&
               m_pView->GetImportMan().CanPaste(pDataObject, CImportMan::PasteCopy)) {
        // The import manager reads and checks what came; damaged data
        // places nothing and says so.
        // Files come in as files only: a list naming what is no picture
        // places nothing, never its names as text.
        const CPoint layout = ToLayout(point);
        const CLIPFORMAT format = pDataObject->IsDataAvailable(CF_HDROP) ? static_cast<CLIPFORMAT>(CF_HDROP) : 0;
        taken = m_pView->GetImportMan().PasteData(pDataObject, CImportMan::PasteCopy, layout.x, layout.y, format) ? TRUE
                                                                                                                   : FALSE;
    }
    m_bImportable = false;
    m_pView->UpdateMouseFeedback(26);
    return taken;
}

DROPEFFECT CVnOleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    if (m_bStoryOwnsDrag)
        if (QuiStory::CStoryDropTarget* pStory = GetStoryTarget())
            return pStory->OnDragScroll(pWnd, dwKeyState, point);
    return COleDropTarget::OnDragScroll(pWnd, dwKeyState, point);
}
