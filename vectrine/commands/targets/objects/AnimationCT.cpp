#include "commands/targets/objects/AnimationCT.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "dialogs/document/MoveToFrameDlg.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoOrder.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CAnimationCT, CBaseCt)

BEGIN_MESSAGE_MAP(CAnimationCT, CBaseCt)
    ON_COMMAND(ID_FRAME_MOVE_TO, &CAnimationCT::OnMoveToFrame)
    ON_UPDATE_COMMAND_UI(ID_FRAME_MOVE_TO, &CAnimationCT::OnUpdateMoveToFrame)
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

void CAnimationCT::MoveToFrame(int target)
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (m_pDoc == nullptr || pSpread == nullptr || pSelection->GetCount() == 0 || target < 0 ||
        target >= pSpread->GetLayerCount())
        return;
    CLayer* pTarget = pSpread->GetLayer(target);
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
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), &description);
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
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && pSpread != nullptr &&
                   pSpread->GetLayerCount() > 1);
}
