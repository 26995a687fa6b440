/*
 * Handles OLE drags over the drawing view: moving or copying its own selection, importing data
 * from elsewhere, or handing the drag to the text tool's story target when that accepts it.
 * OnDragEnter settles which applies and records the starting box; OnDragOver turns the pointer
 * position into a fitted box, which the inverting feedback and the selection box then read. For
 * the first two kinds, OnDragLeave and OnDrop go through EndDragFeedback. OnDragScroll takes the
 * drag out while the view scrolls at an edge and enters it again afterwards.
 */
#include "view/VnOleDropTarget.h"

#include "Vectrine/ToolsRes.h"
#include "importexport/import/ImportMan.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "tools/BaseMt.h"
#include "tools/text/TextMt.h"
#include "view/RulerMan.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <QuiStory/StoryDropTarget.h>

#include <algorithm>
#include <cmath>

// Looked up afresh on each call, since the current tool may change during a drag; null when that
// tool is no text tool.
QuiStory::CStoryDropTarget* CVnOleDropTarget::GetStoryTarget() const
{
    auto* pText = m_pView != nullptr ? dynamic_cast<CTextMt*>(m_pView->GetTool()) : nullptr;
    return pText != nullptr ? pText->GetStoryDropTarget() : nullptr;
}

// To be called before the drag enters, since OnDragEnter reads both values. The anchor is in
// layout coordinates: it is later subtracted from layout points. A mode other than DragNone also
// keeps OnDrop from importing the data as if it were foreign.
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
        // A story target that refuses leaves the drag to this class, so objects can still be
        // dropped while a text tool is current.
        if (effect != DROPEFFECT_NONE) {
            m_bStoryOwnsDrag = true;
            return effect;
        }
    }
    m_bInside = true;
    // No spread and nothing shown make the first OnDragOver try to draw, wherever the box lands.
    m_bShown = false;
    m_nSpread = -1;
    m_feedback = m_start = CRect(0, 0, 0, 0);
    if (CBaseMt* pTool = m_pView->GetTool())
        pTool->SuspendFeedback();
    CSelection* pSelection = m_pView->GetSelection();
    m_bCopyMoveAllowed = m_nOwnDrag != DragNone && pSelection != nullptr && pSelection->GetCount() > 0;
    m_outline.DeleteAll();
    m_dataSize = CSize(0, 0);
    m_grab = CPoint(0, 0);
    m_description.Empty();
    CViewSnapper* pSnapper = m_pView->GetSnapper();
    if (pSnapper != nullptr)
        pSnapper->ClearAxis();
    if (m_bCopyMoveAllowed) {
        pSelection->RecalcBounds();
        const CRect bounds = pSelection->GetOutlineBounds();
        m_dataSize = bounds.Size();
        const Q2DLtGeneral toLayout = m_pView->GetSpreadToLayoutTransform(pSelection->GetSpreadIndex());
        // m_start stays at the box's place before the drag, in layout coordinates, while
        // m_feedback moves; their difference is the drag's offset.
        m_start = bounds;
        toLayout.ApplyToMaxRect(m_start);
        m_start.NormalizeRect();
        m_feedback = m_start;
        // Shift keeps the move to one axis from where the drag was taken.
        if (pSnapper != nullptr)
            pSnapper->SetAnchor(m_anchor);
        pSelection->GetOutline(m_outline);
        m_outline.Transform(toLayout);
        m_description = pSelection->GetDescription();
    }
    m_bImportable = !m_bCopyMoveAllowed && pDataObject != nullptr &&
                    m_pView->GetImportMan().CanPaste(pDataObject, CImportMan::PasteCopy);
    if (m_bImportable) {
        CSize size(0, 0);
        CPoint grab(0, 0);
        CString name;
        if (m_pView->GetImportMan().GetPasteInfo(size, grab, name, pDataObject)) {
            m_dataSize = CSize(std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy));
            m_grab = grab;
            m_description = name;
        }
    }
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
    } else {
        m_effect = m_bCopyMoveAllowed ? ((dwKeyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE)
                                      : DROPEFFECT_NONE;
        if (m_effect == DROPEFFECT_NONE)
            return m_effect;
    }
    // Where the data's box lands: the selection keeps its place against the
    // pointer (on one axis with Shift), other data is held at its grab
    // point; either is fitted into the visible page and snapped.
    CPoint layout = ToLayout(point);
    int fitFlags = 0;
    CPoint topLeft;
    if (m_bCopyMoveAllowed) {
        m_pView->ConstrainImportDrop(layout, (dwKeyState & MK_SHIFT) != 0, fitFlags);
        // With the box's left edge at 100 and the drag taken at 120, a pointer at 150 puts the
        // left edge at 130.
        topLeft = CPoint(m_start.left + layout.x - m_anchor.x, m_start.top + layout.y - m_anchor.y);
    } else {
        topLeft = CPoint(layout.x - m_grab.x, layout.y - m_grab.y);
    }
    CRect rect;
    int spread = -1;
    m_pView->FitImportRect(topLeft, m_dataSize, fitFlags, rect, spread);
    // Data of no size shows as a point.
    if (m_dataSize.cx <= 0 && m_dataSize.cy <= 0)
        rect = CRect(rect.TopLeft(), rect.TopLeft());
    CRect moved = rect;
    m_pView->GetSpreadToLayoutTransform(spread).ApplyToMaxRect(moved);
    moved.NormalizeRect();
    // Nothing is redrawn while the box is shown and stays in place. Otherwise the old feedback has
    // to come off before m_nSpread and m_feedback change, because DrawDragFeedback draws from them
    // and would invert the wrong pixels.
    if (spread != m_nSpread || moved.TopLeft() != m_feedback.TopLeft() || !m_bShown) {
        if (m_bShown)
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

// The box's offset since the drag began, as a pure translation in the coordinates of the
// selection's spread. In layout terms, a box gone from (100, 200) to (130, 180) has moved by (30,
// -20). It reads m_feedback and m_start, which EndDragFeedback leaves alone, so OnDrop can still
// call it afterwards.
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
    description = m_description;
    if (description.IsEmpty())
        description.LoadString(IDS_TOOL_DROP_OBJECT);
    prefix += L" " + description;
    CPoint origin(0, 0);
    if (const RulerMan* pRulers = m_pView->GetRulers())
        origin = pRulers->GetOrigin();
    // Positions are given relative to the ruler origin: with it at (200, 100), the point (250,
    // 160) reads as (50, 60).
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

// Flips m_bShown each time it draws; an early return leaves the flag as it was. A drawing and its
// removal need the same m_feedback, m_start, m_outline and view transform.
void CVnOleDropTarget::DrawDragFeedback()
{
    if (!m_bInside || m_nSpread < 0 || m_pView->GetSafeHwnd() == nullptr)
        return;
    // Drawn again at the same place, the feedback takes itself off.
    CClientDC dc(m_pView);
    CPen pen(PS_DOT, 1, RGB(0, 0, 255));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    if (m_outline.IsEmpty()) {
        CRect window(m_pView->LayoutToWindow(m_feedback.TopLeft()), m_pView->LayoutToWindow(m_feedback.BottomRight()));
        window.NormalizeRect();
        // Rectangle leaves out its right and bottom edges, so 1 is added: corners at 10 and 50
        // then cover columns 10 to 50.
        dc.Rectangle(window.left, window.top, window.right + 1, window.bottom + 1);
    } else {
        // The outline taken from its start to where the box is now.
        Q2DLtGeneral toWindow(1, 0, m_feedback.left - m_start.left, 0, 1, m_feedback.top - m_start.top);
        toWindow += m_pView->m_ltLayoutToWindow;
        const double scale = std::max(std::hypot(toWindow.GetM11(), toWindow.GetM21()), 1e-9);
        for (INT_PTR c = 0; c < m_outline.GetSize(); ++c) {
            const Q2DPolyCurve* pCurves = m_outline.GetAt(c);
            for (INT_PTR k = 0; pCurves != nullptr && k < pCurves->GetSize(); ++k) {
                const Q2DCurve* pCurve = pCurves->GetAt(k);
                if (pCurve == nullptr || pCurve->GetPointCount() == 0)
                    continue;
                Q2DPolyPolygon rings;
                // The tolerance is half a window pixel in layout units, as the curve is expanded
                // before it is transformed: at 0.25 pixel per unit it is 2 units. The lower limit
                // on scale keeps this from dividing by zero.
                pCurve->ExpandAdaptive(rings, 0.5 / scale);
                toWindow.ApplyTo(rings);
                Q2DArrayPoint& points = rings.GetPoints();
                for (INT_PTR r = 0; r < rings.GetPolygonCount(); ++r)
                    if (rings.GetPolygonSize(r) > 1)
                        dc.Polyline(&points[rings.GetPolygonStart(r)], rings.GetPolygonSize(r));
            }
        }
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    m_bShown = !m_bShown;
}

void CVnOleDropTarget::EndDragFeedback()
{
    if (!m_bInside)
        return;
    // Taken off while m_bInside and m_outline still stand: DrawDragFeedback does nothing once
    // m_bInside is false, and with the outline emptied it would invert a rectangle instead.
    if (m_bShown)
        DrawDragFeedback();
    m_bShown = false;
    m_bInside = false;
    m_outline.DeleteAll();
    if (CBaseMt* pTool = m_pView->GetTool())
        pTool->ResumeFeedback();
}

// The own drag, its anchor and m_bImportable outlive a leave, so the drag can enter again after
// scrolling and OnDragScroll can still name its effect.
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
    // A drop may come after OnDragLeave, as when OnDragScroll took the feedback away. Suspending
    // here and setting m_bInside below lets EndDragFeedback run through, so that its
    // ResumeFeedback still has a matching suspend.
    if (!m_bInside && pTool != nullptr)
        pTool->SuspendFeedback();
    // Taken before m_bInside is set, so that -1 tells the code below that m_feedback no longer
    // gives the place of the drop.
    const int spreadShown = m_bInside ? m_nSpread : -1;
    m_bInside = true;
    EndDragFeedback();
    BOOL taken = FALSE;
    CSelection* pSelection = m_pView->GetSelection();
    if (m_nOwnDrag != DragNone && pTool != nullptr && pSelection != nullptr && pSelection->GetCount() > 0 &&
        (dropEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) != 0) {
        // Where the feedback showed it (kept to an axis with Shift, fitted
        // and snapped); without feedback, the pointer's move.
        Q2DLtGeneral move = GetDragTransform();
        if (spreadShown < 0) {
            CSize offset = ToLayout(point) - m_anchor;
            m_pView->GetLayoutToSpreadTransform(pSelection->GetSpreadIndex()).ApplyTo(offset);
            move = Q2DLtGeneral(1, 0, offset.cx, 0, 1, offset.cy);
        }
        pTool->DropSelection(move, (dropEffect & DROPEFFECT_MOVE) == 0);
        ClearOwnDrag();
        taken = TRUE;
    } else if (m_nOwnDrag == DragNone && pDataObject != nullptr && (dropEffect & DROPEFFECT_COPY) != 0 &&
               m_pView->GetImportMan().CanPaste(pDataObject, CImportMan::PasteCopy)) {
        // The import manager reads and checks what came; damaged data
        // places nothing and says so.
        // Files come in as files only: a list naming what is no picture
        // places nothing, never its names as text.
        const CPoint layout = ToLayout(point) - CSize(m_grab);
        const CLIPFORMAT format = pDataObject->IsDataAvailable(CF_HDROP) ? static_cast<CLIPFORMAT>(CF_HDROP) : 0;
        taken = m_pView->GetImportMan().PasteData(pDataObject, CImportMan::PasteCopy, layout.x, layout.y, format) ? TRUE
                                                                                                                   : FALSE;
    }
    m_bImportable = false;
    m_pView->UpdateMouseFeedback(26);
    return taken;
}

// True when at least one axis can still move the way asked; a code such as 0xFF asks for no
// movement. With paper from 0 to 1000 and 200 to 1000 visible, a line up can scroll and a line
// down cannot.
bool CVnOleDropTarget::CanScroll(BYTE horizontal, BYTE vertical) const
{
    const CRect& paper = m_pView->GetPaperRect();
    const CRect& visible = m_pView->m_rcVisible;
    auto can = [](BYTE code, LONG low, LONG high, LONG shownLow, LONG shownHigh) {
        if (code == SB_LINEUP)
            return shownLow > low;
        if (code == SB_LINEDOWN)
            return shownHigh < high;
        return false;
    };
    return can(horizontal, paper.left, paper.right, visible.left, visible.right) ||
           can(vertical, paper.top, paper.bottom, visible.top, visible.bottom);
}

// MFC asks this before OnDragEnter and OnDragOver, and calls them only when the answer lacks
// DROPEFFECT_SCROLL. DROPEFFECT_NONE here therefore means no scrolling rather than a refused drop.
DROPEFFECT CVnOleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    if (m_bStoryOwnsDrag)
        if (QuiStory::CStoryDropTarget* pStory = GetStoryTarget())
            return pStory->OnDragScroll(pWnd, dwKeyState, point);
    if (m_pView == nullptr || m_pView->GetSafeHwnd() == nullptr)
        return DROPEFFECT_NONE;
    constexpr WORD kNoScroll = 0xFFFF;
    // The band along the view area's edges where the view scrolls.
    const CRect area = m_pView->GetViewArea();
    CRect inner = area;
    inner.DeflateRect(nScrollInset, nScrollInset);
    WORD code = kNoScroll;
    BYTE horizontal = 0xFF, vertical = 0xFF;
    // PtInRect leaves out the right and bottom edges, hence the >= on the far sides. With an area
    // from 0 to 500 and an inset of 10, x from 0 to 9 scrolls left and 490 to 499 right; a corner
    // sets both directions.
    if (area.PtInRect(point) && !inner.PtInRect(point)) {
        if (point.x < inner.left)
            horizontal = SB_LINEUP;
        else if (point.x >= inner.right)
            horizontal = SB_LINEDOWN;
        if (point.y < inner.top)
            vertical = SB_LINEUP;
        else if (point.y >= inner.bottom)
            vertical = SB_LINEDOWN;
        // Where the view is already at its end, the band acts like the rest of the window and the
        // drag goes on there.
        if (CanScroll(horizontal, vertical))
            code = MAKEWORD(horizontal, vertical);
    }
    if (code == kNoScroll) {
        if (m_nScrollCode != kNoScroll) {
            // Back from the edge: the drag enters again and shows its feedback.
            m_nScrollCode = kNoScroll;
            if (m_lpDataObject != nullptr) {
                COleDataObject data;
                // The drop target holds m_lpDataObject; FALSE keeps the local data object from
                // releasing it when it goes out of scope.
                data.Attach(m_lpDataObject, FALSE);
                OnDragEnter(pWnd, &data, dwKeyState, point);
            }
        }
        return DROPEFFECT_NONE;
    }
    const DWORD tick = ::GetTickCount();
    // A new direction waits nScrollDelay first, so crossing the band does not scroll at once;
    // later steps wait nScrollInterval.
    if (code != m_nScrollCode) {
        m_dwLastTick = tick;
        m_nWait = nScrollDelay;
    }
    // The feedback goes while the view scrolls under it.
    if (m_bInside)
        OnDragLeave(pWnd);
    // Unsigned subtraction stays right when the tick count wraps: 5 minus 0xFFFFFFFB is 10.
    if (tick - m_dwLastTick >= m_nWait) {
        if (horizontal != 0xFF)
            m_pView->SendMessage(WM_HSCROLL, MAKEWPARAM(horizontal, 0), 0);
        if (vertical != 0xFF)
            m_pView->SendMessage(WM_VSCROLL, MAKEWPARAM(vertical, 0), 0);
        m_dwLastTick = tick;
        m_nWait = nScrollInterval;
    }
    m_nScrollCode = code;
    // OnDragOver does not run while the view scrolls, so the effect is worked out here from the
    // keys and m_bImportable: Ctrl gives a copy, Ctrl with Shift a link.
    if ((dwKeyState & MK_CONTROL) != 0)
        return DROPEFFECT_SCROLL | ((dwKeyState & MK_SHIFT) != 0 ? DROPEFFECT_LINK : DROPEFFECT_COPY);
    return DROPEFFECT_SCROLL | (m_bImportable ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
}
