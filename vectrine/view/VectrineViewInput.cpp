// The drawing view's tool, command routing and selection changes: every
// change of the selection made through the view is bracketed so that the
// tool's feedback and handles stay consistent.
#include "view/VectrineView.h"

#include "Vectrine/ViewRes.h"
#include "commands/targets/BaseCt.h"
#include "view/RulerMan.h"
#include "model/settings/Preferences.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "dialogs/TipMan.h"
#include "tools/BaseMt.h"
#include "app/MainFrame.h"
#include "tools/SelectMt.h"
#include "tools/ToolCt.h"
#include "Vectrine/ToolsRes.h"
#include "model/objects/BaseDo.h"

#include <afxpriv.h>
#include "model/selection/Selection.h"
#include "model/selection/SelectionBox.h"
#include "view/VnOleDropTarget.h"
#include "studio/frame/StudioManager.h"

// Switches the current tool, routes commands and input to it, and brackets selection changes
// around it. m_pTool is the shared state: input handlers pass events to it first, and OnCmdMsg
// asks it before the registered targets. SetTool and ChangeSelection both suspend feedback,
// deactivate the old state, make the change, activate again and resume, so a tool is never active
// while the selection is swapped under it here. The suspend count nests, and only its outermost
// pair makes the tool redraw. UpdateMouseFeedback then refreshes cursor, rulers, selection box and
// status text, as its flag bits ask.
void CVectrineView::SetTool(CBaseMt* pTool)
{
    m_pToolSet = pTool;
    if (m_pTool != nullptr) {
        // Suspending while m_pTool is still the outgoing tool sends the first redraw call to that
        // tool; the resume below reaches the incoming one.
        SuspendToolFeedback(0);
        m_pTool->Deactivate(this);
    }
    // The pointer changes between Deactivate and Activate, so view methods called from either of
    // them see the tool concerned as current.
    m_pTool = pTool;
    if (m_pTool != nullptr)
        m_pTool->Activate(this);
    ResumeToolFeedback(0);
    // 0x1F contains all four bits that UpdateMouseFeedback tests: 0x1, 0x2, 0x8 and 0x10. A view
    // without a visible window skips the refresh.
    if (GetSafeHwnd() != nullptr && IsWindowVisible())
        UpdateMouseFeedback(0x1F);
}

void CVectrineView::SetToolByClass(CRuntimeClass* pClass)
{
    if (pClass == nullptr || m_pToolCt == nullptr)
        return;
    // A class for which no tool is found leaves the current tool in place.
    if (CBaseMt* pTool = m_pToolCt->FindTool(pClass))
        SetTool(pTool);
}

void CVectrineView::SelectPointerTool() { SetToolByClass(RUNTIME_CLASS(CSelectMt)); }

// Compares for the exact class: a tool derived from pClass does not count, and without a tool the
// answer is false.
bool CVectrineView::IsCurrentTool(const CRuntimeClass* pClass) const
{
    return m_pTool != nullptr && m_pTool->GetRuntimeClass() == pClass;
}

// True when the tool takes typing or when the selection is exactly one text object; two selected
// texts give false.
bool CVectrineView::IsTextContext() const
{
    if (m_pTool != nullptr && m_pTool->AcceptsTyping())
        return true;
    const CSelection* pSelection = GetSelection();
    return pSelection != nullptr && pSelection->GetCount() == 1 && pSelection->GetItem(0)->IsText();
}

void CVectrineView::SuspendToolFeedback(int reason)
{
    // The count rises before the redraw, so a suspend made from within RedrawFeedback only nests.
    // With nested calls it goes 0, 1, 2, and only the step from 0 redraws. OnDraw leaves the
    // tool's feedback out as long as the count is above 0.
    if (m_nFeedbackSuspend++ == 0) {
        // The reason can be read only during this one call; reasons given by nested suspends are
        // dropped.
        m_nFeedbackReason = reason;
        if (m_pTool != nullptr)
            m_pTool->RedrawFeedback(this, true);
        m_nFeedbackReason = 0;
    }
}

void CVectrineView::ResumeToolFeedback(int)
{
    // Resumes without a matching suspend (the first tool) stop at 0.
    if (m_nFeedbackSuspend <= 0)
        return;
    // The count is already back at 0 when the tool redraws, so a paint started from there includes
    // the feedback again.
    if (m_nFeedbackSuspend-- == 1) {
        if (m_pTool != nullptr)
            m_pTool->RedrawFeedback(this, false);
        m_nFeedbackReason = 0;
    }
    // Reached by nested resumes too, not only the outermost; the bar therefore follows a selection
    // changed inside a longer suspension.
    UpdateContextToolbar(m_pTool, false);
}

void CVectrineView::UpdateContextToolbar(CBaseMt* pTool, bool force)
{
    if (pTool == nullptr)
        return;
    pTool->ResetContextToolbarIds();
    pTool->FillContextToolbarIds();
    const std::vector<UINT>& ids = pTool->GetContextToolbarIds();
    // The same list again: the bar stays as it is (no flicker while the
    // mouse moves); its controls are refreshed only when asked.
    if (ids == m_contextIds) {
        if (force)
            pTool->UpdateContextControls();
        return;
    }
    m_contextIds = ids;
    // Only the active view's tool owns the main window's bar.
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (pFrame != nullptr && pFrame->GetSafeHwnd() != nullptr && GetSafeHwnd() != nullptr &&
        GetParentFrame() == pFrame->GetActiveFrame())
        pFrame->SetContextToolBarIds(m_contextIds);
    pTool->UpdateContextControls();
}

// A command goes to the tool, then to the targets, then to the base class, and stops at the first
// that returns TRUE. The same route answers command updates, so a tool can both handle a command
// and set its state.
BOOL CVectrineView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pTool != nullptr && m_pTool->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The targets registered last come first.
    const std::vector<CBaseCt*> targets = m_targets;
    // The loop runs over a copy, so a handler that registers or removes a target does not
    // invalidate these iterators.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if ((*it)->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return Q2DScrollView32::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Runs change with the tool deactivated and feedback suspended. Selection setters of the view go
// through here; changing the selection directly would leave the tool active on objects that are no
// longer selected. With autoLayer, the layer of the first selected object may become current.
template <typename Change> void CVectrineView::ChangeSelection(Change change, bool autoLayer)
{
    SuspendToolFeedback(0);
    if (m_pTool != nullptr)
        m_pTool->Deactivate(this);
    change();
    if (m_pTool != nullptr) {
        // The tool adapts before it is activated, so that Activate already meets the new
        // selection.
        m_pTool->AdaptToSelection(this);
        m_pTool->Activate(this);
    }
    CSelection* pSelection = GetSelection();
    if (autoLayer && pSelection != nullptr && pSelection->GetCount() > 0 &&
        CPreferences::Layers().IsAutoSelectLayer()) {
        if (CSpread* pSpread = GetCurrentSpread()) {
            int index = -1;
            const int layer = pSpread->FindLayerIndexOfObject(pSelection->GetItem(0), index);
            // The first object alone decides. A result outside 0 to count - 1, such as -1, leaves
            // the current layer unchanged.
            if (layer >= 0 && layer < pSpread->GetLayerCount())
                pSpread->SetCurrentLayer(layer);
        }
    }
    ResumeToolFeedback(0);
}

void CVectrineView::SetSelection(const CBaseDoVector& objects, int spread, bool replace)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return;
    ChangeSelection(
        [&] {
            if (replace)
                pSelection->SetObjects(objects, spread);
            else
                pSelection->AddObjects(objects, spread);
        },
        true);
}

void CVectrineView::SelectObject(CBaseDo* pObject, int spread, bool single)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr)
        return;
    ChangeSelection(
        [&] {
            if (single)
                pSelection->SetSingle(pObject, spread);
            else
                pSelection->Add(pObject, spread);
        },
        true);
}

void CVectrineView::ReplaceSelection(const CSelection& selection)
{
    CSelection* pSelection = GetSelection();
    // Replacing the selection with itself returns early, without deactivating the tool.
    if (pSelection == nullptr || pSelection == &selection)
        return;
    ChangeSelection([&] { *pSelection = selection; }, true);
}

// Null stands for the view's own selection. The result is true only when a change was made; an
// empty selection returns false and leaves the tool undisturbed.
bool CVectrineView::ClearSelection(CSelection* pSelection)
{
    CSelection* pOwn = GetSelection();
    if (pSelection == nullptr)
        pSelection = pOwn;
    if (pSelection == nullptr || pOwn == nullptr || pSelection->GetCount() == 0)
        return false;
    ChangeSelection([&] { pOwn->RemoveAll(); }, false);
    return true;
}

void CVectrineView::SelectAdded(CSelection* pSelection)
{
    if (pSelection != nullptr && pSelection->GetCount() > 0)
        ReplaceSelection(*pSelection);
    // Changing the selection does not invalidate the area, so it is done here. Null falls back to
    // the view's own selection; an empty one invalidates nothing.
    InvalidateSelection(pSelection);
}

// Each bit asks for one part: 0x1 cursor, 0x8 rulers, 0x10 selection box, 0x2 status text. Callers
// combine them: a mouse move passes 0x8 alone, while OnSetCursor passes 0x1.
void CVectrineView::UpdateMouseFeedback(int flags)
{
    // A drag inside the view shapes the feedback before the tool does.
    CBaseFbS* pDropFeedback = m_pOleDropTarget && m_pOleDropTarget->IsInside() ? m_pOleDropTarget.get() : nullptr;
    if ((flags & 0x1) != 0 && (m_pTool != nullptr || pDropFeedback != nullptr) && GetSafeHwnd() != nullptr) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        HCURSOR hCursor = nullptr;
        // While the view holds the capture, the cursor is set even outside the view area, as in a
        // drag past the edge. A drop feedback that supplies no cursor passes the question to the
        // tool, and a null cursor changes nothing.
        if ((::GetCapture() == GetSafeHwnd() || GetViewArea().PtInRect(cursor)) &&
            ((pDropFeedback != nullptr && pDropFeedback->GetCursor(hCursor)) ||
             (m_pTool != nullptr && m_pTool->GetCursor(hCursor))) &&
            hCursor != nullptr)
            ::SetCursor(hCursor);
    }
    if ((flags & 0x8) != 0 && m_pRulerMan && m_pRulerMan->IsShown()) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        m_pRulerMan->SetCursorPosition(cursor);
        m_pRulerMan->SetTransforms(m_ltLayoutToWindow);
    }
    if ((flags & 0x10) != 0 && m_pSelectionBox) {
        // The first to return true fills the box: drop feedback, then tool, then the selection
        // itself.
        if ((pDropFeedback == nullptr || !pDropFeedback->SetupSelectionBox(*m_pSelectionBox)) &&
            (m_pTool == nullptr || !m_pTool->SetupSelectionBox(*m_pSelectionBox)))
            if (CSelection* pSelection = GetSelection())
                pSelection->SetupSelectionBox(*m_pSelectionBox, nullptr);
        // The Transform pane shows the box, also while it is dragged.
        if (CStudioManager* pStudio = GetStudioManager())
            pStudio->ShowTransformFeedback(*m_pSelectionBox);
    }
    // Comes after the 0x10 part because the text describes the box: with both bits set it reads
    // the values just filled in, with 0x2 alone those of an earlier call.
    if ((flags & 0x2) != 0 && m_pSelectionBox) {
        // The studio has no pane that describes the box; the drop target,
        // then the tool.
        CString text;
        const bool supplied = (pDropFeedback != nullptr && pDropFeedback->GetStatusText(text, *m_pSelectionBox)) ||
                              (m_pTool != nullptr && m_pTool->GetStatusText(text, *m_pSelectionBox));
        CWnd* pMain = AfxGetMainWnd();
        // SendMessage returns only after the text is handled, which keeps the local string valid;
        // a posted message would carry a dangling pointer.
        if (supplied && pMain != nullptr && pMain != this && pMain->GetSafeHwnd() != nullptr)
            pMain->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    }
}

// A negative index means the current spread. A missing document, spread or layer counts as not
// editable. On false the user has already been told, so callers need no message of their own.
bool CVectrineView::CheckCurrentLayerEditable(int index)
{
    CVectrineDoc* pDoc = GetDocument();
    if (index < 0)
        index = GetCurrentSpreadIndex();
    const CSpread* pSpread = pDoc != nullptr ? pDoc->GetSpread(index) : nullptr;
    const CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    // Bit 0x1 must be clear and bit 0x4 set: flags 0x4 pass, while 0x5 and 0x0 fail.
    if (pLayer != nullptr && (pLayer->GetFlags() & 0x1) == 0 && (pLayer->GetFlags() & 0x4) != 0)
        return true;
    // The tip explains; when the user switched it off, a plain message does.
    CTipMan* pTips = GetTipMan();
    if (pTips == nullptr || !pTips->ShowTip(IDS_TIP_LAYER_LOCKED, false, true, AfxGetMainWnd()))
        AfxMessageBox(IDS_LAYER_NOT_EDITABLE, MB_ICONEXCLAMATION);
    return false;
}

// --- mouse and keys -----------------------------------------------------------------
// Every path tests for a tool: there is none before the tool command target
// makes one current, nor while the view is torn down.

void CVectrineView::CoalesceMouseMove(UINT& flags, CPoint& point)
{
    // Only a left drag with Shift or Ctrl is thinned out; other moves reach the tool one by one.
    if ((flags & MK_LBUTTON) == 0 || (flags & (MK_SHIFT | MK_CONTROL)) == 0)
        return;
    // Only mouse moves are taken out of the queue: keys typed during the drag
    // stay for the tool.
    MSG waiting;
    while (::PeekMessage(&waiting, GetSafeHwnd(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        // Flags and point come from the same message, so the tool gets the key state belonging to
        // the last position.
        flags = static_cast<UINT>(waiting.wParam);
        // The casts keep the sign of positions left of or above the client area: 0xFFF6 becomes
        // -10 instead of 65526.
        point = CPoint(static_cast<short>(LOWORD(waiting.lParam)), static_cast<short>(HIWORD(waiting.lParam)));
    }
}

void CVectrineView::OnMouseMove(UINT nFlags, CPoint point)
{
    CoalesceMouseMove(nFlags, point);
    if (m_pTool != nullptr)
        m_pTool->OnMouseMove(this, nFlags, point);
    UpdateMouseFeedback(0x8);
}

void CVectrineView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnLButtonDown(this, nFlags, point);
}

void CVectrineView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnLButtonUp(this, nFlags, point);
}

void CVectrineView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnLButtonDblClk(this, nFlags, point);
}

void CVectrineView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnRButtonDown(this, nFlags, point);
}

void CVectrineView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnRButtonUp(this, nFlags, point);
}

void CVectrineView::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnRButtonDblClk(this, nFlags, point);
}

void CVectrineView::OnMButtonDown(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnMButtonDown(this, nFlags, point);
    // Unlike the left and right buttons, the middle button also reaches the base class, whatever
    // the tool did with it.
    Q2DScrollView32::OnMButtonDown(nFlags, point);
}

void CVectrineView::OnMButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTool != nullptr)
        m_pTool->OnMButtonUp(this, nFlags, point);
    Q2DScrollView32::OnMButtonUp(nFlags, point);
}

BOOL CVectrineView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd == this && nHitTest == HTCLIENT && m_pTool != nullptr) {
        UpdateMouseFeedback(0x1);
        // TRUE ends the processing even if no cursor was set, so default handling does not put the
        // window class's cursor back.
        return TRUE;
    }
    return Q2DScrollView32::OnSetCursor(pWnd, nHitTest, message);
}

void CVectrineView::OnEscapeCommand()
{
    if (m_pTool != nullptr)
        m_pTool->OnEscape(this);
    // Whatever else holds the mouse gives it up.
    HWND capture = ::GetCapture();
    // The capture is read after the tool's OnEscape, so one the tool has just released is not
    // cancelled again. The view's own capture is left to the tool.
    if (capture != nullptr && capture != GetSafeHwnd())
        ::SendMessage(capture, WM_CANCELMODE, 0, 0);
}

void CVectrineView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool != nullptr)
        m_pTool->OnKeyDown(this, nChar, nRepCnt, nFlags);
    // Plain keys go to both tool and base class; system keys, characters and the wheel reach the
    // base class only when the tool returns false.
    Q2DScrollView32::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CVectrineView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool != nullptr)
        m_pTool->OnKeyUp(this, nChar, nRepCnt, nFlags);
    Q2DScrollView32::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CVectrineView::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool == nullptr || !m_pTool->OnSysKeyDown(this, nChar, nRepCnt, nFlags))
        Q2DScrollView32::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CVectrineView::OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool == nullptr || !m_pTool->OnSysKeyUp(this, nChar, nRepCnt, nFlags))
        Q2DScrollView32::OnSysKeyUp(nChar, nRepCnt, nFlags);
}

void CVectrineView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pTool == nullptr || !m_pTool->OnChar(this, nChar, nRepCnt, nFlags))
        Q2DScrollView32::OnChar(nChar, nRepCnt, nFlags);
}

BOOL CVectrineView::DoMouseWheel(UINT flags, int x, int y, short delta)
{
    if (m_pTool != nullptr && m_pTool->OnMouseWheel(this, flags, x, y, delta))
        return TRUE;
    return Q2DScrollView32::DoMouseWheel(flags, x, y, delta);
}
