/*
 * Answers the frame commands of animation documents, where a frame is a layer of the spread and
 * the current layer is the current frame. Moving objects to a chosen frame, adding, cloning and
 * stepping are done here, while deleting a frame and shifting objects by one frame are passed to
 * the main window as layer commands. The methods that do the work themselves check their objects
 * first, then open a command group, send a begin hint, make the change and send the end hint
 * before closing the group.
 */
#include "commands/targets/objects/AnimationCT.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/FileCmdsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "dialogs/AnimationViewer.h"
#include "dialogs/animation/AnimationPropertiesDlg.h"
#include "dialogs/animation/FramePropertiesDlg.h"
#include "dialogs/document/MoveToFrameDlg.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/undo/UndoEventsLayers.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoOrder.h"
#include "studio/frame/StudioManager.h"
#include "studio/layers/LayersPane.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CAnimationCT, CBaseCt)

BEGIN_MESSAGE_MAP(CAnimationCT, CBaseCt)
    ON_COMMAND(ID_FRAME_MOVE_TO, &CAnimationCT::OnMoveToFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_MOVE_TO, &CAnimationCT::OnUpdateMoveToFrame)
    ON_COMMAND(ID_FRAME_NEW, &CAnimationCT::OnNewFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_NEW, &CAnimationCT::OnUpdateAnimationOnly)
    ON_COMMAND(ID_FRAME_CLONE, &CAnimationCT::OnCloneFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_CLONE, &CAnimationCT::OnUpdateAnimationOnly)
    ON_COMMAND(ID_FRAME_DELETE, &CAnimationCT::OnDeleteFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_DELETE, &CAnimationCT::OnUpdateDeleteFrame)
    ON_COMMAND(ID_FRAME_NEXT, &CAnimationCT::OnNextFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_NEXT, &CAnimationCT::OnUpdateNextFrame)
    ON_COMMAND(ID_FRAME_PREVIOUS, &CAnimationCT::OnPreviousFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PREVIOUS, &CAnimationCT::OnUpdatePreviousFrame)
    ON_COMMAND(ID_FRAME_PREVIEW, &CAnimationCT::OnPreviewAnimation)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PREVIEW, &CAnimationCT::OnUpdatePreviewAnimation)
    ON_COMMAND(ID_FRAME_PROPERTIES, &CAnimationCT::OnFrameProperties)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PROPERTIES, &CAnimationCT::OnUpdateAnimationOnly)
    ON_COMMAND(ID_ANIMATION_PROPERTIES, &CAnimationCT::OnAnimationProperties)
    ON_UPDATE_COMMAND_UI(ID_ANIMATION_PROPERTIES, &CAnimationCT::OnUpdateAnimationOnly)
    ON_COMMAND(ID_FRAME_ONION_SKINNING, &CAnimationCT::OnOnionSkinning)
    ON_UPDATE_COMMAND_UI(ID_FRAME_ONION_SKINNING, &CAnimationCT::OnUpdateOnionSkinning)
    ON_COMMAND(ID_FRAME_MOVE_FORWARD, &CAnimationCT::OnMoveForward)
    ON_UPDATE_COMMAND_UI(ID_FRAME_MOVE_FORWARD, &CAnimationCT::OnUpdateMoveForward)
    ON_COMMAND(ID_FRAME_MOVE_BACK, &CAnimationCT::OnMoveBack)
    ON_UPDATE_COMMAND_UI(ID_FRAME_MOVE_BACK, &CAnimationCT::OnUpdateMoveBack)
END_MESSAGE_MAP()

void CAnimationCT::OnMoveToFrame()
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr)
        return;
    CMoveToFrameDlg dialog(m_pView, *pSpread);
    if (dialog.DoModal() != IDOK)
        return;
    MoveToFrame(dialog.m_nLayer);
}

// Moves the selected objects that are not yet on layer target there and makes that layer current.
// Nothing happens for an index outside the spread's layers, a locked target, or a selection that
// already lies wholly on it.
void CAnimationCT::MoveToFrame(int target)
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (m_pDoc == nullptr || pSpread == nullptr || pSelection->GetCount() == 0 || target < 0 ||
        target >= pSpread->GetLayerCount())
        return;
    CLayer* pTarget = pSpread->GetLayer(target);
    // Called twice: first to see whether there is anything to move, then after the sort, so that
    // the list comes out in stacking order. With objects on layers 0, 2 and 1 and target 2, it
    // returns the two from 0 and 1.
    auto offTarget = [&] {
        CBaseDoVector objects;
        for (int i = 0; i < pSelection->GetCount(); ++i)
            if (pSpread->GetLayerIndexOfObject(pSelection->GetItem(i)) != target)
                objects.emplace_back(pSelection->GetItem(i));
        return objects;
    };
    if (pTarget->HasFlag(CLayer::FlagLocked) || offTarget().empty())
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, pSelection);
    // In stacking order, so that the moved objects keep theirs on the frame.
    pSelection->Sort(CSelection::SortStacking);
    const CString description = QCResString(IDS_CMD_MOVE_OBJECT);
    // Made while the objects are still on their old layers, since that is the order undo has to
    // bring back.
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), &description);
    // The list holds the objects between RemoveObjects and Add, when they are on no layer.
    const CBaseDoVector moving = offTarget();
    pSpread->RemoveObjects(moving);
    for (const CBaseDoPtr& object : moving)
        pTarget->Add(object.Get());
    pSpread->SetCurrentLayer(target);
    doc.BroadcastHint(DocHint::EndEdit, pSelection);
    doc.BroadcastHint(0);
    doc.CloseCmdGroup();
}

void CAnimationCT::OnUpdateMoveToFrame(CCmdUI* pCmdUI)
{
    // Only an animation has frames: elsewhere the item leaves the menu. The
    // menu's update loop sees the item gone and goes on with the next one;
    // nothing may be enabled or disabled in its place.
    if ((m_pDoc == nullptr || !m_pDoc->IsAnimation()) && pCmdUI->m_pMenu != nullptr) {
        pCmdUI->m_pMenu->DeleteMenu(pCmdUI->m_nID, MF_BYCOMMAND);
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    // A toolbar button has no m_pMenu and so gets here outside an animation too. There must be
    // something selected and a second layer to move it to.
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && pSpread != nullptr &&
                   pSpread->GetLayerCount() > 1);
}

// New and cloned frames.

void CAnimationCT::OnNewFrame() { AddFrame(false); }

void CAnimationCT::OnCloneFrame()
{
    // The frame the Layers pane shows as current is the one copied.
    CSpread* pSpread = GetCurrentSpread();
    // The pane's row is taken over only if the pane has a window and the row is a layer of this
    // spread; otherwise the spread's own current layer is cloned.
    if (CStudioManager* pStudio = GetStudioManager(); pStudio != nullptr && pSpread != nullptr)
        if (LayersPane* pPane = pStudio->GetLayersPane(); pPane != nullptr && pPane->GetSafeHwnd() != nullptr) {
            const int row = pPane->GetCurrentRowValue();
            if (row >= 0 && row < pSpread->GetLayerCount())
                pSpread->SetCurrentLayer(row);
        }
    AddFrame(true);
}

// Adds one frame, empty or copied from the current layer, as a single undoable group. Only cloning
// needs a current layer.
void CAnimationCT::AddFrame(bool clone)
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr || (clone && pSpread->GetCurrentLayer() == nullptr))
        return;
    CWaitCursor wait;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    if (m_pView != nullptr)
        m_pView->ClearSelection();
    const CString name = pSpread->MakeUniqueLayerName(IDS_FILE_FRAME_NAME);
    Kernel::CPtr<CLayer> frame(clone ? pSpread->GetCurrentLayer()->Clone() : new CLayer(name));
    // Needed for the clone, which has not been given the unique name yet; for a new layer it
    // repeats what the constructor got.
    frame->SetName(name);
    frame->SetSpread(pSpread);
    // The frame current before comes back with the undo.
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), nullptr);
    auto* pEvent = new CUndoAddLayer(&doc, pSpread);
    // The event gets the same layer object that goes to the spread below, not a copy of it.
    pEvent->AddLayer(frame.Get());
    const CString description = QCResString(IDS_CMD_ADD_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pSpread->AddLayer(frame.Get());
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(0);
    doc.CloseCmdGroup();
}

void CAnimationCT::OnUpdateAnimationOnly(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->IsAnimation()); }

// Deleting a frame is deleting its layer.

void CAnimationCT::OnDeleteFrame() { SendMainWindowCommand(ID_LAYER_DELETE); }

void CAnimationCT::OnUpdateDeleteFrame(CCmdUI* pCmdUI)
{
    const CSpread* pSpread = GetCurrentSpread();
    // Offered only while another layer would remain after the deletion.
    pCmdUI->Enable(pSpread != nullptr && pSpread->GetLayerCount() > 1);
}

// Stepping between frames.

void CAnimationCT::StepFrame(int delta)
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return;
    // The ends do not wrap. With three frames and index 2, a step of 1 gives 3, which is not below
    // the count, so nothing changes; a step of -1 from index 0 stops in the same way.
    const int target = pSpread->GetCurrentLayerIndex() + delta;
    if (target < 0 || target >= pSpread->GetLayerCount())
        return;
    CWaitCursor wait;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    pSpread->SetCurrentLayer(target);
    // The selected objects belong to the frame being left. The view clears the selection if there
    // is one; without a view the document's selection is emptied directly.
    if (m_pView != nullptr)
        m_pView->ClearSelection();
    else
        doc.GetSelection().RemoveAll();
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(0);
    doc.CloseCmdGroup();
}

void CAnimationCT::OnNextFrame() { StepFrame(1); }

void CAnimationCT::OnPreviousFrame() { StepFrame(-1); }

void CAnimationCT::OnUpdateNextFrame(CCmdUI* pCmdUI)
{
    const CSpread* pSpread = GetCurrentSpread();
    // Keeps the same limit as StepFrame: with four layers, index 2 still allows a step and index 3
    // does not.
    pCmdUI->Enable(pSpread != nullptr && pSpread->GetLayerCount() > 1 &&
                   pSpread->GetCurrentLayerIndex() < pSpread->GetLayerCount() - 1);
}

void CAnimationCT::OnUpdatePreviousFrame(CCmdUI* pCmdUI)
{
    const CSpread* pSpread = GetCurrentSpread();
    pCmdUI->Enable(pSpread != nullptr && pSpread->GetLayerCount() > 1 && pSpread->GetCurrentLayerIndex() > 0);
}

// The current frame's name, style and time, and the animation's timing: the
// dialogs make the undoable change themselves.

// Playing the animation in its own dialog.

void CAnimationCT::OnPreviewAnimation()
{
    if (m_pDoc == nullptr || !m_pDoc->IsAnimation())
        return;
    CAnimationViewer viewer(m_pDoc, m_pView, 1);
    viewer.DoModal();
}

void CAnimationCT::OnUpdatePreviewAnimation(CCmdUI* pCmdUI)
{
    // Looks at spread 0, not the current one; without objects there is nothing to play.
    const CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(0) : nullptr;
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->IsAnimation() && pSpread != nullptr && pSpread->GetObjectCount() > 0);
}

void CAnimationCT::OnFrameProperties()
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || !m_pDoc->IsAnimation() || pSpread == nullptr || pSpread->GetCurrentLayer() == nullptr)
        return;
    // The group is open around the whole dialog, so that what Edit records falls into one group,
    // and it is closed whatever the user chose.
    m_pDoc->OpenCmdGroup();
    CFramePropertiesDlg::Edit(m_pView, *m_pDoc, *pSpread, pSpread->GetCurrentLayerIndex());
    m_pDoc->CloseCmdGroup();
}

void CAnimationCT::OnAnimationProperties()
{
    if (m_pDoc == nullptr || !m_pDoc->IsAnimation())
        return;
    m_pDoc->OpenCmdGroup();
    // Only a true result sends the hint; otherwise the group is closed without one.
    if (CAnimationPropertiesDlg::Edit(m_pView, *m_pDoc)) {
        CWaitCursor wait;
        m_pDoc->BroadcastHint(0);
    }
    m_pDoc->CloseCmdGroup();
}

void CAnimationCT::OnOnionSkinning()
{
    // The setting belongs to the layer preferences, not the document, so it is switched even with
    // no document open. The hint then tells the current document's views.
    CLayerPrefs& prefs = CPreferences::Layers();
    prefs.SetOnionSkinning(!prefs.IsOnionSkinning());
    if (m_pDoc == nullptr)
        return;
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_pDoc->CloseCmdGroup();
}

void CAnimationCT::OnUpdateOnionSkinning(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->IsAnimation());
    // The check mark shows the preference even while the command is disabled.
    pCmdUI->SetCheck(CPreferences::Layers().IsOnionSkinning() ? 1 : 0);
}

// Objects one frame on or back: the layer commands do it.

namespace {

// Whether every selected object lies on layer index of the selection's spread.
bool AllOnLayer(CSelection* pSelection, int index)
{
    // No selection, no spread and an empty selection all count as true, so callers that enable on
    // the opposite stay disabled.
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr)
        return true;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (pSpread->GetLayerIndexOfObject(pSelection->GetItem(i)) != index)
            return false;
    return true;
}

} // namespace

void CAnimationCT::OnMoveForward() { SendMainWindowCommand(ID_LAYER_MOVE_FORWARD); }

void CAnimationCT::OnMoveBack() { SendMainWindowCommand(ID_LAYER_MOVE_BACK); }

void CAnimationCT::OnUpdateMoveForward(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    // One selected object off the last layer is enough. With three layers the last index is 2:
    // objects on 1 and 2 enable the command, objects all on 2 do not.
    pCmdUI->Enable(pSpread != nullptr && pSelection->GetCount() > 0 &&
                   !AllOnLayer(pSelection, pSpread->GetLayerCount() - 1));
}

void CAnimationCT::OnUpdateMoveBack(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    // No test of the spread is needed here, since AllOnLayer returns true without one and so
    // disables the command.
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && !AllOnLayer(pSelection, 0));
}
