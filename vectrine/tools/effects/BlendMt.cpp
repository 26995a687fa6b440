/*
 * Lets the user drag from one object to another and replaces the two with the group that CBlend
 * makes. HitTest tracks the object under the pointer as m_start, OnPress opens a drag if there is
 * one, OnDragUpdate looks for m_end on the same spread, and OnDragEnd selects both, asks for the
 * steps and calls Build. The points on the outlines are kept in spread coordinates, the pointer
 * positions in layout coordinates. Feedback is drawn by inverting pixels, so the old state must be
 * erased before the fields change and the new one drawn after.
 */
#include "tools/effects/BlendMt.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ToolsRes.h"
#include "dialogs/LockMessage.h"
#include "dialogs/objects/BlendStepsDlg.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/blends/Blend.h"
#include "model/selection/Selection.h"
#include "model/undo/DocChangeScope.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoRem.h"
#include "tools/ToolText.h"
#include "tools/effects/NearestOnOutline.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Q2DOutline.h>
#include <QuarnGDI/contexts/ScreenRC.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CBlendMt, CBaseMt)

void CBlendMt::Clear()
{
    m_start = nullptr;
    m_end = nullptr;
    m_nSpread = -1;
}

void CBlendMt::Activate(CVectrineView* pView)
{
    if (m_pDoc != nullptr && m_pView != nullptr) {
        CDocChangeScope scope(*m_pDoc);
        // A gesture selects its own pair later, and OnDragFinished reads a count of two as a blend
        // that was not made.
        m_pView->GetSelection()->RemoveAll();
    }
    Clear();
    CBaseMt::Activate(pView);
}

void CBlendMt::Deactivate(CVectrineView* pView)
{
    Clear();
    CBaseMt::Deactivate(pView);
}

// --- candidates -------------------------------------------------------------------------

CBaseDo* CBlendMt::FindCandidate(const CPoint& layout, const CBaseDo* pExcluded, int requiredSpread, int& spread) const
{
    spread = -1;
    if (m_pView == nullptr)
        return nullptr;
    const int under = m_pView->GetSpreadAtPoint(layout);
    if (under < 0 || !m_pView->CheckCurrentLayerEditable(under))
        return nullptr;
    CBaseDoVector hits;
    const auto wanted = [pExcluded](CBaseDo& hit) { return !hit.IsWebObject() && &hit != pExcluded; };
    // The search stops at the first hit that wanted accepts, so that hit is the last in the list;
    // refused ones may stand before it.
    spread = m_pView->HitTestPointUntil(layout, false, hits, CHitStop { wanted });
    // The hover passes -1 and takes an object from whichever spread it is on; a drag passes the
    // spread of its start. A start on spread 2 and an object on spread 3 give null, though spread
    // is then 3, so read it only with a non-null result.
    if (requiredSpread >= 0 && spread != requiredSpread)
        return nullptr;
    // When the search runs out without an accepted hit, the last entry may be a refused one, hence
    // the second test.
    return !hits.empty() && wanted(*hits.back()) ? hits.back().Get() : nullptr;
}

CPoint CBlendMt::NearestOutlinePoint(const CBaseDo& object, const CPoint& reference)
{
    Q2DOutline outline;
    object.GetExpandedOutline(&outline, 1);
    double distance = 0.0;
    return NearestOnOutline(outline, reference, true, distance);
}

CPoint CBlendMt::OutlinePoint(const CBaseDo& object, const CPoint& layout) const
{
    CPoint reference;
    if (m_bExactPoints) {
        reference = layout;
        // The object's outline is in spread units, so the pointer is converted with the transform
        // of the spread it lies on.
        m_pView->GetLayoutToSpreadTransform(m_pView->GetSpreadAtPoint(layout)).ApplyTo(reference);
    } else {
        const CRect bounds = object.GetBoundsRect(0);
        // This reference depends on the object alone, so moving the pointer within the object
        // leaves the mark where it is.
        reference = CPoint(bounds.left, bounds.bottom);
    }
    return NearestOutlinePoint(object, reference);
}

// --- the gesture ------------------------------------------------------------------------

void CBlendMt::HitTest(UINT, const CPoint& layout)
{
    int spread = -1;
    CBaseDo* pCandidate = FindCandidate(layout, nullptr, -1, spread);
    const CPoint point = pCandidate != nullptr ? OutlinePoint(*pCandidate, layout) : CPoint(0, 0);
    // A redraw is needed when the object changes or its outline point moves; with no object the
    // point does not count.
    if (pCandidate != m_start.Get() || (pCandidate != nullptr && point != m_startPoint)) {
        RedrawFeedback(m_pView, true);
        m_start = pCandidate;
        m_nSpread = pCandidate != nullptr ? spread : -1;
        m_startPoint = point;
        m_end = nullptr;
        m_current = layout;
        RedrawFeedback(m_pView, false);
        if (m_pView != nullptr)
            m_pView->UpdateMouseFeedback(2);
    }
    // Set even over an object: OnPress goes by m_start, not by the hit code.
    m_nHitCode = HitNothing;
}

void CBlendMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_start)
        BeginDrag(HitRectDrag, flags, layout);
}

void CBlendMt::OnDragUpdate(UINT)
{
    int spread = -1;
    // The start is excluded and its spread required, so a release over the start itself or on
    // another spread finds no end and OnDragEnd gives up.
    CBaseDo* pCandidate = FindCandidate(m_ptDragCurrent, m_start.Get(), m_nSpread, spread);
    const CPoint point = pCandidate != nullptr ? OutlinePoint(*pCandidate, m_ptDragCurrent) : CPoint(0, 0);
    m_bEndChanged = !(pCandidate == m_end.Get() && point == m_endPoint);
    RedrawFeedback(m_pView, true);
    // m_ptDragCurrent already holds the new position here. DrawFeedback uses this copy instead, so
    // that the erasing pass above repeats the old line.
    m_current = m_ptDragCurrent;
    m_end = pCandidate;
    m_endPoint = point;
    RedrawFeedback(m_pView, false);
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

void CBlendMt::OnDragEnd(UINT)
{
    if (!m_start || !m_end || m_start == m_end || m_pDoc == nullptr || m_pView == nullptr) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    CSelection& selection = *m_pView->GetSelection();
    {
        CDocChangeScope scope(*m_pDoc);
        selection.RemoveAll();
        selection.Add(m_start.Get(), m_nSpread);
        // The start is added before the end, because Build takes item 0 as the object the blend
        // begins with.
        selection.Add(m_end.Get(), m_nSpread);
    }
    const bool startLocked = m_start->HasFlag(CBaseDo::FlagLocked);
    // The question comes up when just one of the two is locked; two locked or two unlocked objects
    // go straight to the steps. Leaving it without a choice ends the gesture with nothing built.
    if (startLocked != m_end->HasFlag(CBaseDo::FlagLocked)) {
        CLockMessage question(m_pView);
        switch (question.DoModal()) {
        case IDC_LOCK_UNLOCK_ALL:
            SendCommand(ID_ARRANGE_UNLOCK);
            break;
        case IDC_LOCK_LOCK_ALL:
            SendCommand(ID_ARRANGE_LOCK);
            break;
        default:
            return;
        }
    }
    CBlendStepsDlg dialog(m_pView);
    if (dialog.DoModal() == IDOK)
        Build(dialog.m_nSteps);
}

void CBlendMt::Build(int steps)
{
    CSelection& selection = *m_pView->GetSelection();
    CSpread* pSpread = m_pDoc->GetSpread(m_nSpread);
    if (pSpread == nullptr || selection.GetCount() != 2)
        return;
    CWaitCursor wait;
    m_pDoc->OpenCmdGroup();
    // Cloned before the sort below, while item 0 is still the start and item 1 the end. Sorting by
    // stacking may swap them, and the blend would then run backwards.
    CBaseDoPtr first(selection.GetItem(0)->Clone()), second(selection.GetItem(1)->Clone());
    // Switched off on the clones alone; the originals, which undo brings back, keep their
    // settings.
    first->Set3dEffectsEnabled(false);
    second->Set3dEffectsEnabled(false);
    selection.Sort(CSelection::SortStacking);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    m_pDoc->BroadcastHint(DocHint::ObjectsRemoving);
    const CString description = LoadToolText(IDS_CMD_BLEND);
    // CUndoRem takes its objects from the selection, so it is made while both originals are still
    // selected and on the spread.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoRem(selection), &description);
    const CBaseDoPtr a = selection.GetItem(0), b = selection.GetItem(1);
    pSpread->RemoveObject(a.Get());
    pSpread->RemoveObject(b.Get());
    CBlend blend(first.Get(), second.Get(), steps);
    // Without exact points the two outline points have served the feedback marks and are not
    // passed on.
    if (m_bExactPoints)
        blend.SetAlignmentPoints(m_startPoint, m_endPoint);
    CBaseDoPtr group = blend.CreateGroup();
    if (group) {
        pSpread->AddObject(group.Get());
        selection.SetSingle(group.Get(), m_nSpread);
    } else {
        selection.RemoveAll();
    }
    // CUndoAdd reads the selection as well, so the group is selected first. Removal and addition
    // share one command group and are undone together.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(selection), nullptr);
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_pDoc->CloseCmdGroup();
}

bool CBlendMt::OnDragFinished()
{
    Clear();
    // Build leaves one object selected or none, so two mean that no blend was made, for instance
    // because a dialog was cancelled. The temporary pair is then deselected.
    if (m_pDoc != nullptr && m_pView != nullptr && m_pView->GetSelection()->GetCount() == 2) {
        CDocChangeScope scope(*m_pDoc);
        m_pView->GetSelection()->RemoveAll();
    }
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
    SendCommand(ID_TOOL_NEXT);
    return CBaseMt::OnDragFinished();
}

// --- feedback ---------------------------------------------------------------------------

void CBlendMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pView == nullptr)
        return;
    if (m_bDragging && m_nHitCode != HitRectDrag) {
        CBaseMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    CDC& dc = *CDC::FromHandle(hdc);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    if (m_nSpread >= 0) {
        Q2DLtGeneral toWindow = GetSpreadToLayout(m_nSpread);
        toWindow += pView->m_ltLayoutToWindow;
        CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
        CPen* pOldPen = dc.SelectObject(&blue);
        auto mark = [&](const CBaseDo& object, const CPoint& point) {
            CPoint corners[2] = { object.GetBoundsRect(0).TopLeft(), object.GetBoundsRect(0).BottomRight() };
            toWindow.ApplyTo(corners[0]);
            toWindow.ApplyTo(corners[1]);
            CRect box(corners[0], corners[1]);
            // A transform that flips an axis leaves the corners swapped; this puts them in order.
            box.NormalizeRect();
            dc.Rectangle(box);
            CPoint at = point;
            toWindow.ApplyTo(at);
            // GDI leaves out the right and bottom edges: at x = 100 the mark covers 98 to 101.
            dc.Rectangle(at.x - 2, at.y - 2, at.x + 2, at.y + 2);
        };
        if (m_start)
            mark(*m_start, m_startPoint);
        if (m_end)
            mark(*m_end, m_endPoint);
        dc.SelectObject(pOldPen);
    }
    if (m_bDragging) {
        const CPoint from = pView->LayoutToWindow(m_ptDragStart), to = pView->LayoutToWindow(m_current);
        CPen line(PS_SOLID, 1, GetObjectHandleColour(nullptr));
        CPen* pOldPen = dc.SelectObject(&line);
        dc.MoveTo(from);
        dc.LineTo(to);
        dc.SelectObject(pOldPen);
        CBrush red(RGB(255, 0, 0));
        for (const CPoint& at : { from, to })
            dc.FillRect(CRect(at.x - 2, at.y - 2, at.x + 2, at.y + 2), &red);
    }
    dc.SelectObject(pOldBrush);
    dc.SetROP2(oldRop);
}

bool CBlendMt::GetCursor(HCURSOR& cursor)
{
    // Without an application object or the resource, the system arrow stands in.
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(266) : nullptr;
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CBlendMt::GetStatusText(CString& text, CSelectionBox&)
{
    const CString from = m_start ? m_start->GetTypeName() : CString();
    const CString to = m_end ? m_end->GetTypeName() : CString();
    if (m_start && m_end)
        text.Format(LoadToolText(IDS_BLEND_FROM_TO), from.GetString(), to.GetString());
    else if (m_start && m_bDragging)
        text = LoadToolText(IDS_BLEND_DROP_ON);
    else if (m_start)
        text.Format(LoadToolText(IDS_BLEND_DRAG_FROM), from.GetString());
    else if (!m_end)
        text = LoadToolText(IDS_BLEND_MOVE_TO);
    else
        return false;
    return true;
}
