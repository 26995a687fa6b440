/*
 * Draws curves by handing presses, drags and keys to a mode helper for lines, Beziers or smart
 * curves, and keeps the rest in CLineMt. Activate creates the helper from the saved preference and
 * begins it; Deactivate releases its curve and saves the mode again. Between the two, SetMode can
 * swap helpers without losing their state. Changes that affect the drawn feedback are bracketed by
 * suspending and resuming it, and pan drags bypass the helper.
 */
#include "tools/line/CurveMt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocChangeScope.h"
#include "tools/line/CurveMtBezier.h"
#include "tools/line/CurveMtLine.h"
#include "tools/line/CurveMtSmart.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>

namespace {

constexpr UINT kCloseCurve = 32891;

} // namespace

CCurveMt::CCurveMt() = default;

// Saves the mode here as well, for a tool destroyed without being deactivated.
CCurveMt::~CCurveMt()
{
    if (m_pMode != nullptr)
        CPreferences::Tools().SetCurveCreateMode(m_pMode->GetMode());
}

// True means this call suspended the feedback and the caller must resume it. False means there is
// no view or an outer caller has already suspended it, and resuming would upset that caller's
// count.
bool CCurveMt::SuspendUnlessSuspended()
{
    if (m_pView == nullptr || m_pView->GetFeedbackSuspendCount() > 0)
        return false;
    SuspendFeedback();
    return true;
}

void CCurveMt::SetMode(int mode)
{
    const bool suspended = SuspendUnlessSuspended();
    if (m_pMode == nullptr || m_pMode->GetMode() != mode) {
        std::unique_ptr<CCurveMtHelper> next;
        switch (mode) {
        case CCurveMtHelper::ModeLine:
            next = std::make_unique<CCurveMtLine>(this);
            break;
        case CCurveMtHelper::ModeBezier:
            next = std::make_unique<CCurveMtBezier>(this);
            break;
        // Any value other than line or Bezier, including an unexpected one from the preferences,
        // gives the smart mode.
        default:
            next = std::make_unique<CCurveMtSmart>(this);
            break;
        }
        if (m_pMode != nullptr)
            next->CopyFrom(*m_pMode);
        // The old helper is destroyed here, so its state has to be copied before this.
        m_pMode = std::move(next);
    }
    if (suspended)
        ResumeFeedback();
}

void CCurveMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    CLineMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    if (m_pMode != nullptr)
        m_pMode->OnDocumentUpdate(hint);
}

void CCurveMt::Activate(CVectrineView* pView)
{
    CLineMt::Activate(pView);
    m_bKeyRepeat = false;
    // Creates the helper if there is none, which is why Begin can be called below without a null
    // test.
    SetMode(CPreferences::Tools().GetCurveCreateMode());
    if (CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr)
        pSelection->Sort(CSelection::SortStacking);
    m_pMode->Begin(0);
}

void CCurveMt::Deactivate(CVectrineView* pView)
{
    if (m_pMode != nullptr) {
        // The curve is released while the view is still attached, before the base class
        // deactivates.
        m_pMode->ReleaseCurve();
        CPreferences::Tools().SetCurveCreateMode(m_pMode->GetMode());
    }
    m_bKeyRepeat = false;
    CLineMt::Deactivate(pView);
}

void CCurveMt::DrawFeedback(CVectrineView*, QuarnGDI::CScreenRC* pScreen, int)
{
    if (m_pMode == nullptr || pScreen == nullptr || pScreen->GetDeviceDC() == nullptr)
        return;
    CDC& dc = *CDC::FromHandle(pScreen->GetDeviceDC());
    if (m_bDragging)
        m_pMode->DrawDrag(dc);
    else
        m_pMode->DrawIdle(dc);
}

// Continues the curve from its other end: 1 becomes 2 and 2 becomes 1. With no working end, 0,
// only the explicit handle is dropped. The curve is released before Begin takes it up at the new
// end.
void CCurveMt::SwapWorkingEnd()
{
    if (m_pMode == nullptr)
        return;
    const int end = m_pMode->GetWorkingEnd();
    if (end == 0) {
        m_pMode->SetExplicitHandle(false);
        return;
    }
    SuspendFeedback();
    m_pMode->ReleaseCurve();
    m_pMode->SetExplicitHandle(false);
    m_pMode->Begin(end == 1 ? 2 : 1);
    ResumeFeedback();
}

// Each Escape undoes one stage. A running drag is cancelled and its handles restored; otherwise a
// working end is let go and the selection stays; with no working end the selection is cleared.
// With nothing selected and no start placed, the base class takes the key.
void CCurveMt::OnEscape(CVectrineView* pView)
{
    m_bKeyRepeat = false;
    CSelection* pSelection = pView->GetSelection();
    if (m_bDragging) {
        CLineMt::OnEscape(pView);
        if (m_pMode != nullptr)
            m_pMode->RestoreHandles();
        return;
    }
    const int end = m_pMode != nullptr ? m_pMode->GetWorkingEnd() : 0;
    if (end == 0 && pSelection != nullptr && pSelection->GetCount() > 0 && m_pDoc != nullptr) {
        CDocChangeScope scope(*m_pDoc);
        pView->ClearSelection();
        return;
    }
    if ((pSelection == nullptr || pSelection->GetCount() == 0) && (m_pMode == nullptr || !m_pMode->IsStartPlaced())) {
        CLineMt::OnEscape(pView);
        return;
    }
    if (end != 0) {
        // A nonzero end can only have come from m_pMode, so it is not null here.
        SuspendFeedback();
        m_pMode->SetWorkingEnd(0);
        ResumeFeedback();
        OnSelectionChanged(pSelection, 6);
    }
}

void CCurveMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    if (!m_bDragging && !IsCtrlDown() && !IsAltDown()) {
        switch (key) {
        case VK_TAB:
            SwapWorkingEnd();
            return;
        case VK_DELETE:
            CLineMt::OnKeyDown(pView, key, repeat, flags);
            return;
        case '1':
        case '2':
        case '3':
            // '1' gives 0, '2' gives 1 and '3' gives 2, the same numbers OnCmdMsg uses for the
            // mode buttons.
            SetMode(static_cast<int>(key - '1'));
            return;
        default:
            break;
        }
    }
    // Holding a key down sends repeated messages; feedback is suspended only for the first of
    // them, until OnKeyUp clears the flag.
    const bool first = !m_bKeyRepeat;
    m_bKeyRepeat = true;
    const bool suspended = first && SuspendUnlessSuspended();
    const bool taken = m_pMode != nullptr && m_pMode->OnKeyDown(key, repeat, flags);
    if (suspended)
        ResumeFeedback();
    // The base class sees only keys the helper has declined.
    if (!taken)
        CLineMt::OnKeyDown(pView, key, repeat, flags);
}

void CCurveMt::OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    const bool suspended = SuspendUnlessSuspended();
    const bool taken = m_pMode != nullptr && m_pMode->OnKeyUp(key, repeat, flags);
    if (suspended)
        ResumeFeedback();
    m_bKeyRepeat = false;
    if (!taken)
        CLineMt::OnKeyUp(pView, key, repeat, flags);
}

BOOL CCurveMt::OnSysKeyDown(CVectrineView*, UINT key, UINT repeat, UINT flags)
{
    return m_pMode != nullptr && m_pMode->OnSysKeyDown(key, repeat, flags);
}

BOOL CCurveMt::OnSysKeyUp(CVectrineView*, UINT key, UINT repeat, UINT flags)
{
    return m_pMode != nullptr && m_pMode->OnSysKeyUp(key, repeat, flags);
}

void CCurveMt::FillContextToolbarIds()
{
    CLineMt::FillContextToolbarIds();
    for (UINT id : { 0u, kCloseCurve, UINT(ID_CURVE_MODE_LINE), UINT(ID_CURVE_MODE_BEZIER), UINT(ID_CURVE_MODE_SMART) })
        AddContextToolbarId(id);
}

void CCurveMt::HitTest(UINT flags, const CPoint& layout)
{
    if (m_pMode != nullptr)
        m_pMode->HitTest(flags, layout);
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(2);
}

void CCurveMt::OnPress(UINT flags, const CPoint& layout)
{
    // The helper handles the press before BeginDrag sets up the drag, so it works from the state
    // the pointer found.
    if (m_pMode != nullptr)
        m_pMode->OnPress(flags, layout);
    BeginDrag(HitNewLine, flags, layout);
}

void CCurveMt::OnDragStart()
{
    // A pan moves the view, not the curve, so the base class handles it; the same test guards each
    // later stage of the drag.
    if (m_nHitCode == HitPan || m_pMode == nullptr) {
        CLineMt::OnDragStart();
        return;
    }
    m_pMode->OnDragStart(m_ptDragStart);
}

void CCurveMt::OnDragUpdate(UINT flags)
{
    if (m_nHitCode == HitPan || m_pMode == nullptr) {
        CLineMt::OnDragUpdate(flags);
        return;
    }
    if (m_pMode->OnDragUpdate(flags, m_ptDragStart, m_ptDragCurrent) && m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

void CCurveMt::OnDragEnd(UINT flags)
{
    if (m_nHitCode == HitPan || m_pMode == nullptr) {
        CLineMt::OnDragEnd(flags);
        return;
    }
    m_pMode->OnDragEnd(flags, m_ptDragStart, m_ptDragCurrent);
}

bool CCurveMt::OnDragFinished()
{
    if (m_nHitCode != HitPan && m_pMode != nullptr)
        m_pMode->OnDragFinished();
    // The base class finishes in either case, and its result is the one returned.
    return CLineMt::OnDragFinished();
}

bool CCurveMt::GetCursor(HCURSOR& cursor)
{
    cursor = LoadToolCursor(m_pMode != nullptr ? m_pMode->GetCursorId() : 157);
    return true;
}

bool CCurveMt::GetStatusText(CString& text, CSelectionBox&)
{
    if (m_bDragging) {
        static const CResourceString dragging(IDS_CURVE_DRAGGING);
        CString hint;
        hint.LoadString(m_pMode != nullptr ? m_pMode->GetHint() : IDS_CURVE_HINT_END);
        text = dragging.Get() + L" " + hint;
        return true;
    }
    // Outside a drag, the text depends on whether a click would extend a curve or start one.
    text.LoadString(m_pMode != nullptr && m_pMode->HasWorkingCurve() ? IDS_CURVE_ADD_SEGMENT : IDS_CURVE_SET_START);
    return true;
}

BOOL CCurveMt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID != ID_CURVE_MODE_LINE && nID != ID_CURVE_MODE_BEZIER && nID != ID_CURVE_MODE_SMART)
        return CLineMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    const int mode = nID == ID_CURVE_MODE_LINE ? 0 : (nID == ID_CURVE_MODE_BEZIER ? 1 : 2);
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_pMode != nullptr && m_pMode->GetMode() == mode);
        return TRUE;
    }
    if (nCode == CN_COMMAND) {
        // With handler info the framework is only asking whether the command is handled, so the
        // mode must not change; the answer is still TRUE.
        if (pHandlerInfo == nullptr)
            SetMode(mode);
        return TRUE;
    }
    return FALSE;
}
