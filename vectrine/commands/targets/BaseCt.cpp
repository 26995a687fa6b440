/*
 * Gives command targets their common services: access to the selection and spread, handing
 * commands to the document, picking objects, drag cursors, lock checks and the object defaults
 * commands. The functions work through the bound document and view and check for null first where
 * they need them, so a target that is not bound does nothing or returns an empty result. Changes
 * to the selection or its objects are wrapped in a scope on the document. Screen points pass
 * through client coordinates to layout coordinates before a hit test.
 */
#include "commands/targets/BaseCt.h"

#include "dialogs/LockMessage.h"
#include "dialogs/document/SynchroniseDefaultsDlg.h"

#include "Vectrine/CommandsRes.h"
#include "app/VectrineApp.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/undo/DocEditScope.h"
#include "model/objects/FilledDo.h"
#include "model/undo/DocChangeScope.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"
#include "view/ViewHit.h"
#include "view/hittest/HitTester.h"
#include "Vectrine/FillsRes.h"

#include <Common/Cmd.h>
#include <Common/ResString.h>

#include <map>

// The menu variant of the synchronise command shares its handlers with the plain one, so both
// always show the same state.
IMPLEMENT_DYNAMIC(CBaseCt, CBaseCommandTarget)

BEGIN_MESSAGE_MAP(CBaseCt, CBaseCommandTarget)
    ON_COMMAND(ID_DEFAULTS_SYNCHRONIZE, &CBaseCt::OnSynchronizeDefaults)
    ON_UPDATE_COMMAND_UI(ID_DEFAULTS_SYNCHRONIZE, &CBaseCt::OnUpdateSynchronizeDefaults)
    ON_COMMAND(ID_DEFAULTS_SYNCHRONIZE_MENU, &CBaseCt::OnSynchronizeDefaults)
    ON_UPDATE_COMMAND_UI(ID_DEFAULTS_SYNCHRONIZE_MENU, &CBaseCt::OnUpdateSynchronizeDefaults)
    ON_COMMAND(ID_DEFAULTS_SYNC_SETTINGS, &CBaseCt::OnSynchronizationSettings)
    ON_UPDATE_COMMAND_UI(ID_DEFAULTS_SYNC_SETTINGS, &CBaseCt::EnableAlways)
    ON_COMMAND(ID_DEFAULTS_RESET, &CBaseCt::OnResetObjectDefaults)
    ON_UPDATE_COMMAND_UI(ID_DEFAULTS_RESET, &CBaseCt::EnableAlways)
    ON_COMMAND(ID_DEFAULTS_RESET_CURRENT, &CBaseCt::OnResetCurrentObjectDefaults)
    ON_UPDATE_COMMAND_UI(ID_DEFAULTS_RESET_CURRENT, &CBaseCt::OnUpdateResetCurrentObjectDefaults)
END_MESSAGE_MAP()

CSelection* CBaseCt::GetSelection() const { return m_pDoc != nullptr ? &m_pDoc->GetSelection() : nullptr; }

CSpread* CBaseCt::GetCurrentSpread() const { return m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr; }

// Without a view the index is 0, so it cannot tell a caller that the view is missing;
// GetCurrentSpread gives null then.
int CBaseCt::GetCurrentSpreadIndex() const { return m_pView != nullptr ? m_pView->GetCurrentSpreadIndex() : 0; }

void CBaseCt::DoCmd(const Kernel::CPtr<QCCmd>& cmd)
{
    // The caller's pointer comes by reference and could be reset while the command runs; this copy
    // stays for the whole call.
    const Kernel::CPtr<QCCmd> hold = cmd;
    if (m_pDoc != nullptr)
        m_pDoc->DoCmd(hold);
}

void CBaseCt::SelectAtPoint(const CPoint& screen)
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    CPoint client = screen;
    m_pView->ScreenToClient(&client);
    const CPoint layout = m_pView->WindowToLayout(client);
    CBaseDoVector hits;
    // The hit test finishes before the selection is touched. It also gives the spread index that
    // must go with the hit when the object is selected.
    const int spread = m_pView->HitTestPointUntil(layout, false, hits, CHitStop());
    {
        // The inner block ends the change scope before the mouse feedback is updated.
        CDocChangeScope scope(*m_pDoc);
        CSelection& selection = m_pDoc->GetSelection();
        selection.RemoveAll();
        // Only the first hit is selected, whatever else lies under the point.
        if (!hits.empty())
            selection.SetSingle(hits.front().Get(), spread);
    }
    m_pView->UpdateMouseFeedback(31);
}

void CBaseCt::SetDropCursor(LRESULT* pResult, UINT overObject, bool askTool) const
{
    if (m_pView == nullptr || pResult == nullptr)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    m_pView->ScreenToClient(&point);
    // Outside the view the drag is over something else: its cursor stays.
    CRect area;
    m_pView->GetClientRect(&area);
    if (!area.PtInRect(point))
        return;
    const CPoint layout = m_pView->WindowToLayout(point);
    CViewHit hit;
    if (askTool)
        m_pView->GetObjectAtPoint(layout, hit);
    else
        m_pView->GetObjectAtPointOnly(layout, hit);
    // The result carries the cursor handle itself. Hits of other kinds fall through both tests and
    // leave the caller's value alone.
    if (hit.m_nKind == CViewHit::Object)
        *pResult = reinterpret_cast<LRESULT>(GetDropCursor(overObject));
    else if (hit.m_nKind == CViewHit::None)
        *pResult = reinterpret_cast<LRESULT>(GetDropCursor(IDC_DROP_NOWHERE));
}

HCURSOR CBaseCt::GetDropCursor(UINT id)
{
    // Asked on every move of a drag: each cursor is loaded once.
    static std::map<UINT, HCURSOR> cursors;
    // The handle is stored even when loading failed, so a null one is returned again without
    // another attempt.
    auto found = cursors.find(id);
    if (found == cursors.end())
        found = cursors.emplace(id, ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))).first;
    return found->second;
}

void CBaseCt::EnableAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// --- object defaults -------------------------------------------------------------------------

namespace {

// Gives every selected filled object the defaults of its kind, as one step.
void ApplyToSelection(CVectrineDoc& doc, const CObjectDefaults& defaults)
{
    const CString description = QCResString(IDS_CMD_RESET_DEFAULTS);
    // One scope spans the whole loop; a scope for each object would split the reset into several
    // steps.
    CDocEditScope scope(doc, &description);
    CSelection& selection = doc.GetSelection();
    // Selected objects that are not filled objects are passed over.
    for (int i = 0; i < selection.GetCount(); ++i)
        if (auto* pFilled = dynamic_cast<CFilledDo*>(selection.GetItem(i)))
            defaults.ApplyTo(pFilled, false);
}

} // namespace

void CBaseCt::OnUpdateSynchronizeDefaults(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(CVectrineApp::IsSynchronizeDefaultsOn() ? 1 : 0);
}

void CBaseCt::OnSynchronizeDefaults()
{
    // The setting belongs to the program, so it changes even when no document is bound.
    const bool on = !CVectrineApp::IsSynchronizeDefaultsOn();
    CVectrineApp::SetSynchronizeDefaults(on);
    // Turned on: the defaults follow the selection at once.
    if (on && m_pDoc != nullptr)
        m_pDoc->GetObjectDefaults().SynchroniseFromSelection(false);
}

void CBaseCt::OnSynchronizationSettings()
{
    CSynchroniseDefaultsDlg dialog(m_pView);
    // Cancelling the dialog leaves the document's defaults untouched.
    if (dialog.DoModal() == IDOK && m_pDoc != nullptr)
        m_pDoc->GetObjectDefaults().SynchroniseFromSelection(false);
}

void CBaseCt::OnResetObjectDefaults()
{
    if (m_pDoc == nullptr || m_pView == nullptr)
        return;
    // A reference to the document's own defaults: they are reset and saved first, so the selection
    // then receives the built-in values.
    CObjectDefaults& defaults = m_pDoc->GetObjectDefaults();
    defaults.SetDefaults();
    defaults.Save();
    // With nothing selected no scope is opened, so the reset adds no empty step.
    if (m_pDoc->GetSelection().GetCount() > 0)
        ApplyToSelection(*m_pDoc, defaults);
}

void CBaseCt::OnUpdateResetCurrentObjectDefaults(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->GetSelection().GetCount() > 0);
}

void CBaseCt::OnResetCurrentObjectDefaults()
{
    // The same condition that enables the menu item, checked again because a command can arrive
    // without its menu being updated first.
    if (m_pDoc == nullptr || m_pDoc->GetSelection().GetCount() == 0)
        return;
    // Built-in values for this once; the document's own defaults stay.
    CObjectDefaults builtIn(m_pDoc);
    builtIn.SetDefaults();
    ApplyToSelection(*m_pDoc, builtIn);
}

void CBaseCt::SendToMainWindow(UINT id)
{
    // Sent, not posted: the command has been handled when this returns, which CheckLocks relies
    // on. The high word of the parameter is zero, as it is for a menu choice.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, id, 0);
    else if (m_pView != nullptr)
        m_pView->SendMessage(WM_COMMAND, id, 0);
}

// Asks about the layer first and the locks second, so the user is not questioned about objects
// whose layer refuses edits anyway.
bool CBaseCt::CheckLocks()
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || m_pView == nullptr)
        return false;
    if (!m_pView->CheckCurrentLayerEditable(pSelection->GetSpreadIndex()))
        return false;
    // Only a mixture needs the question: of three objects, one or two locked ones ask, none or
    // three do not. True therefore does not mean unlocked, and a caller must still expect a
    // selection that is locked throughout.
    if (!pSelection->AnyChildHasFlag(CBaseDo::FlagLocked) || pSelection->AllChildrenHaveFlag(CBaseDo::FlagLocked))
        return true;
    CLockMessage question(m_pView);
    switch (question.DoModal()) {
    // Both choices return true once the command was sent; its outcome is not examined. Locking all
    // also counts as an answer, not as a cancel.
    case IDC_LOCK_UNLOCK_ALL: SendToMainWindow(ID_ARRANGE_UNLOCK); return true;
    case IDC_LOCK_LOCK_ALL: SendToMainWindow(ID_ARRANGE_LOCK); return true;
    default: return false;
    }
}
