/*
 * Changes the stacking position of selected objects inside the layer each one lies in. A command
 * id is turned into an order mode, and Order then sorts the selection, records the undo event and
 * moves the objects one by one, with hints to the document around the work. The update handler
 * uses the same mode mapping to grey commands that could not move the object.
 */
#include "commands/targets/DepthCt.h"

#include "Vectrine/CommandsRes.h"
#include "core/DocHint.h"
#include "core/VectrineDoc.h"
#include "core/document/Layer.h"
#include "core/document/Spread.h"
#include "core/stdobj/PopupMenuDef.h"
#include "core/undo/UndoDoc.h"
#include "core/undo/UndoOrder.h"
#include "objects/BaseDo.h"
#include "objects/connectors/ConnectorDo.h"
#include "objects/connectors/ConnectorRouter.h"
#include "view/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CDepthCt, CBaseCt)

BEGIN_MESSAGE_MAP(CDepthCt, CBaseCt)
    ON_COMMAND_RANGE(ID_ARRANGE_BRING_TO_FRONT, ID_ARRANGE_BACK_ONE, &CDepthCt::OnOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ARRANGE_BRING_TO_FRONT, ID_ARRANGE_BACK_ONE, &CDepthCt::OnUpdateOrder)
END_MESSAGE_MAP()

namespace {

// Every id of the mapped range that is not named here falls to ForwardOne, so a new id placed
// inside the range needs its own case.
int ModeOf(UINT id)
{
    switch (id) {
    case ID_ARRANGE_SEND_TO_BACK: return CDepthCt::SendToBack;
    case ID_ARRANGE_BRING_TO_FRONT: return CDepthCt::BringToFront;
    case ID_ARRANGE_BACK_ONE: return CDepthCt::BackOne;
    default: return CDepthCt::ForwardOne;
    }
}

// Moves the object within its own layer by the mode.
void Reorder(CSpread& spread, CBaseDo* pObject, int mode)
{
    int index = -1;
    CLayer* pLayer = spread.FindLayerOfObject(pObject, index);
    if (pLayer == nullptr)
        return;
    // Index 0 is the back and last the front. The single steps are clamped at both ends: with 5
    // objects last is 4, so ForwardOne takes index 3 to 4 and leaves index 4 where it is.
    const int last = pLayer->GetCount() - 1;
    switch (mode) {
    case CDepthCt::SendToBack: pLayer->MoveObject(pObject, 0); break;
    case CDepthCt::BringToFront: pLayer->MoveObject(pObject, last); break;
    case CDepthCt::BackOne: pLayer->MoveObject(pObject, index > 0 ? index - 1 : 0); break;
    default: pLayer->MoveObject(pObject, index < last ? index + 1 : last); break;
    }
}

} // namespace

CDepthCt::CDepthCt()
{
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetDefault(ID_ARRANGE_FORWARD_ONE, ID_ARRANGE_BRING_TO_FRONT);
    table.SetDefault(ID_ARRANGE_BACK_ONE, ID_ARRANGE_SEND_TO_BACK);
}

void CDepthCt::OnOrder(UINT id) { Order(ModeOf(id)); }

void CDepthCt::OnUpdateOrder(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    // The commands are offered for exactly one object, although Order itself accepts more. A layer
    // with a single object has nothing to reorder.
    if (pSelection == nullptr || pSelection->GetCount() != 1 || pSelection->ContainsWebObjects(true, true) ||
        pLayer == nullptr || pLayer->GetCount() == 1) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const int index = pLayer->IndexOf(pSelection->GetItem(0));
    const int mode = ModeOf(pCmdUI->m_nID);
    const bool backward = mode == SendToBack || mode == BackOne;
    // In a layer of 5, index 0 disables the two backward commands and index 4 the two forward
    // ones.
    pCmdUI->Enable(backward ? index != 0 : index != pLayer->GetCount() - 1);
}

void CDepthCt::Order(int mode)
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->GetCount() == 0)
        return;
    CSpread* pSpread = pSelection->GetSpread();
    if (pSpread == nullptr)
        return;
    pSelection->Sort(CSelection::SortStacking);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit, pSelection);
    const CString description = QCResString(IDS_CMD_ORDERING);
    // Recorded after the sort and before the first move, while the objects still have their old
    // positions.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), &description);
    const int count = pSelection->GetCount();
    const bool backwards = mode == SendToBack || mode == BackOne;
    bool reroute = false;
    for (int n = 0; n < count; ++n) {
        // The direction keeps the relative order when objects go to an end. With the lowest sorted
        // first, bringing A and C of A B C D to the front gives B C D A, then B D A C, so A stays
        // below C. Going to the back needs the opposite direction.
        CBaseDo* pObject = pSelection->GetItem(backwards ? count - 1 - n : n);
        Reorder(*pSpread, pObject, mode);
        if (!reroute)
            if (auto* pConnector = dynamic_cast<CConnectorDo*>(pObject))
                reroute = pConnector->GetRouter() != nullptr && pConnector->GetRouter()->UsesGraph();
    }
    // Sent once after all moves, however many connectors with a graph-based router were among
    // them.
    if (reroute)
        m_pDoc->BroadcastHint(DocHint::PageLayout);
    m_pDoc->BroadcastHint(DocHint::EndEdit, pSelection);
    m_pDoc->CloseCmdGroup();
}
