#include "commands/targets/styles/DepthCt.h"

#include "dialogs/document/LayerPropertiesDlg.h"
#include "dialogs/document/MoveToLayerDlg.h"
#include "dialogs/document/PaperTextureDlg.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoEventsLayers.h"
#include "studio/LayersPane.h"
#include "studio/StudioManager.h"
#include "view/VectrineView.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/selection/Selection.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoOrder.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CDepthCt, CBaseCt)

BEGIN_MESSAGE_MAP(CDepthCt, CBaseCt)
    ON_COMMAND_RANGE(ID_ARRANGE_BRING_TO_FRONT, ID_ARRANGE_BACK_ONE, &CDepthCt::OnOrder)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ARRANGE_BRING_TO_FRONT, ID_ARRANGE_BACK_ONE, &CDepthCt::OnUpdateOrder)
    ON_COMMAND(ID_LAYER_ADD, &CDepthCt::OnAddLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_ADD, &CDepthCt::OnUpdateAddLayer)
    ON_COMMAND(ID_LAYER_DELETE, &CDepthCt::OnDeleteLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_DELETE, &CDepthCt::OnUpdateDeleteLayer)
    ON_COMMAND(ID_LAYER_PROPERTIES, &CDepthCt::OnLayerProperties)
    ON_UPDATE_COMMAND_UI(ID_LAYER_PROPERTIES, &CDepthCt::EnableAlways)
    ON_COMMAND_RANGE(ID_LAYER_VISIBLE, ID_LAYER_LOCKED, &CDepthCt::OnToggleFlag)
    ON_UPDATE_COMMAND_UI_RANGE(ID_LAYER_VISIBLE, ID_LAYER_LOCKED, &CDepthCt::OnUpdateToggleFlag)
    ON_COMMAND(ID_LAYER_VIEW_ALL, &CDepthCt::OnViewAllLayers)
    ON_UPDATE_COMMAND_UI(ID_LAYER_VIEW_ALL, &CDepthCt::OnUpdateViewAllLayers)
    ON_COMMAND(ID_LAYER_EDIT_ALL, &CDepthCt::OnEditAllLayers)
    ON_UPDATE_COMMAND_UI(ID_LAYER_EDIT_ALL, &CDepthCt::OnUpdateEditAllLayers)
    ON_COMMAND(ID_LAYER_MOVE_TO, &CDepthCt::OnMoveToLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_MOVE_TO, &CDepthCt::OnUpdateMoveTo)
    ON_COMMAND(ID_LAYER_MOVE_TO_ACTIVE, &CDepthCt::OnMoveToActiveLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_MOVE_TO_ACTIVE, &CDepthCt::OnUpdateMoveTo)
    ON_COMMAND(ID_LAYER_MOVE_FORWARD, &CDepthCt::OnMoveForwardLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_MOVE_FORWARD, &CDepthCt::OnUpdateMoveForwardLayer)
    ON_COMMAND(ID_LAYER_MOVE_BACK, &CDepthCt::OnMoveBackLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_MOVE_BACK, &CDepthCt::OnUpdateMoveBackLayer)
    ON_COMMAND(ID_LAYER_PAPER_TEXTURE, &CDepthCt::OnPaperTexture)
    ON_COMMAND(ID_LAYER_AUTO_SELECT, &CDepthCt::OnAutoSelectLayer)
    ON_UPDATE_COMMAND_UI(ID_LAYER_AUTO_SELECT, &CDepthCt::OnUpdateAutoSelectLayer)
END_MESSAGE_MAP()

namespace {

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
    if (pSelection == nullptr || pSelection->GetCount() != 1 || pSelection->ContainsWebObjects(true, true) ||
        pLayer == nullptr || pLayer->GetCount() == 1) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const int index = pLayer->IndexOf(pSelection->GetItem(0));
    const int mode = ModeOf(pCmdUI->m_nID);
    const bool backward = mode == SendToBack || mode == BackOne;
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
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), &description);
    const int count = pSelection->GetCount();
    const bool backwards = mode == SendToBack || mode == BackOne;
    bool reroute = false;
    for (int n = 0; n < count; ++n) {
        CBaseDo* pObject = pSelection->GetItem(backwards ? count - 1 - n : n);
        Reorder(*pSpread, pObject, mode);
        if (!reroute)
            if (auto* pConnector = dynamic_cast<CConnectorDo*>(pObject))
                reroute = pConnector->GetRouter() != nullptr && pConnector->GetRouter()->UsesGraph();
    }
    if (reroute)
        m_pDoc->BroadcastHint(DocHint::PageLayout);
    m_pDoc->BroadcastHint(DocHint::EndEdit, pSelection);
    m_pDoc->CloseCmdGroup();
}

// --- layers ----------------------------------------------------------------------------------

int CDepthCt::GetPaneLayerIndex() const
{
    const CSpread* pSpread = GetCurrentSpread();
    if (pSpread == nullptr)
        return -1;
    // The layer on the Layers pane's current row; without the pane, or when
    // the row shows no layer of this spread, the spread's current layer.
    if (CStudioManager* pStudio = GetStudioManager())
        if (LayersPane* pPane = pStudio->GetLayersPane()) {
            const int index = pPane->GetCurrentRowValue();
            if (index >= 0 && index < pSpread->GetLayerCount())
                return index;
        }
    return pSpread->GetCurrentLayerIndex();
}

int CDepthCt::TakePaneLayer(CSpread& spread)
{
    const int index = GetPaneLayerIndex();
    if (index >= 0 && index < spread.GetLayerCount() && index != spread.GetCurrentLayerIndex())
        spread.SetCurrentLayer(index);
    return spread.GetCurrentLayerIndex();
}

bool CDepthCt::AllOnLayer(int index) const
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return true;
    if (pSpread == nullptr)
        return false;
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        int at = -1;
        if (pSpread->FindLayerIndexOfObject(pSelection->GetItem(i), at) != index)
            return false;
    }
    return true;
}

void CDepthCt::OnUpdateAddLayer(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pDoc != nullptr && !m_pDoc->IsAnimation()); }

void CDepthCt::OnAddLayer()
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return;
    CLayerPropertiesDlg dialog(m_pView, *pSpread, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    const CPreferences* pPreferences = CPreferences::Instance();
    const bool keep = pPreferences != nullptr && pPreferences->IsEditAllLayers();
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, GetSelection());
    if (!keep)
        doc.BroadcastHint(DocHint::BeginChange);
    Kernel::CPtr<CLayer> layer(new CLayer(dialog.m_strName));
    layer->SetFlag(CLayer::FlagVisible, dialog.m_bVisible != FALSE);
    layer->SetFlag(CLayer::FlagPrintable, dialog.m_bPrintable != FALSE);
    layer->SetFlag(CLayer::FlagLocked, dialog.m_bLocked != FALSE);
    layer->SetColour(dialog.m_colour);
    layer->SetSpread(pSpread);
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), nullptr);
    auto* pEvent = new CUndoAddLayer(&doc, pSpread);
    pEvent->AddLayer(layer.Get());
    const CString description = QCResString(IDS_CMD_ADD_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pSpread->AddLayer(layer.Get());
    if (!keep) {
        doc.GetSelection().RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.BroadcastHint(DocHint::EndEdit, GetSelection());
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
}

void CDepthCt::OnUpdateDeleteLayer(CCmdUI* pCmdUI)
{
    const CSpread* pSpread = GetCurrentSpread();
    pCmdUI->Enable(pSpread != nullptr && pSpread->GetLayerCount() > 1);
}

void CDepthCt::OnDeleteLayer()
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr || pSpread->GetLayerCount() < 2)
        return;
    const int index = TakePaneLayer(*pSpread);
    if (index < 0)
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    auto* pEvent = new CUndoRemLayer(&doc, pSpread);
    pEvent->AddLayerWithIndex(pSpread->GetLayer(index));
    const CString description = QCResString(IDS_CMD_DELETE_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pSpread->DeleteLayer(index);
    doc.GetSelection().RemoveAll();
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
}

void CDepthCt::OnLayerProperties()
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return;
    const int index = TakePaneLayer(*pSpread);
    if (index < 0)
        return;
    CLayer* pLayer = pSpread->GetLayer(index);
    CLayerPropertiesDlg dialog(m_pView, *pSpread, pLayer);
    if (dialog.DoModal() != IDOK)
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    auto* pEvent = new CUndoEditLayer(&doc, pSpread);
    pEvent->AddLayer(pLayer);
    const CString description = QCResString(IDS_CMD_EDIT_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pLayer->SetName(dialog.m_strName);
    pLayer->SetFlag(CLayer::FlagVisible, dialog.m_bVisible != FALSE);
    pLayer->SetFlag(CLayer::FlagPrintable, dialog.m_bPrintable != FALSE);
    pLayer->SetFlag(CLayer::FlagLocked, dialog.m_bLocked != FALSE);
    pLayer->SetColour(dialog.m_colour);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
}

namespace {

int FlagBitOf(UINT id)
{
    switch (id) {
    case ID_LAYER_VISIBLE: return CLayer::FlagVisible;
    case ID_LAYER_PRINTABLE: return CLayer::FlagPrintable;
    default: return CLayer::FlagLocked;
    }
}

} // namespace

void CDepthCt::OnUpdateToggleFlag(CCmdUI* pCmdUI)
{
    const CSpread* pSpread = GetCurrentSpread();
    const int index = GetPaneLayerIndex();
    pCmdUI->Enable(TRUE);
    if (pSpread != nullptr && index >= 0 && index < pSpread->GetLayerCount())
        pCmdUI->SetCheck(pSpread->GetLayer(index)->HasFlag(FlagBitOf(pCmdUI->m_nID)) ? 1 : 0);
}

void CDepthCt::ChangeLayerFlag(CSpread& spread, int bit)
{
    const int index = TakePaneLayer(spread);
    if (index < 0)
        return;
    CLayer* pLayer = spread.GetLayer(index);
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    auto* pEvent = new CUndoEditLayer(&doc, &spread);
    pEvent->AddLayer(pLayer);
    const CString description = QCResString(IDS_CMD_LAYER_FLAGS);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pLayer->SetFlag(bit, !pLayer->HasFlag(bit));
    doc.CloseCmdGroup();
}

void CDepthCt::OnToggleFlag(UINT id)
{
    CSpread* pSpread = GetCurrentSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return;
    CVectrineDoc& doc = *m_pDoc;
    const int bit = FlagBitOf(id);
    if (bit == CLayer::FlagPrintable) {
        ChangeLayerFlag(*pSpread, bit);
        doc.OpenCmdGroup();
        doc.BroadcastHint(DocHint::LayersChanged);
        doc.CloseCmdGroup();
        return;
    }
    // Showing, hiding, locking or unlocking a layer leaves nothing selected.
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    doc.GetSelection().RemoveAll();
    ChangeLayerFlag(*pSpread, bit);
    if (bit == CLayer::FlagLocked) {
        doc.BroadcastHint(DocHint::EndChange);
        doc.BroadcastHint(DocHint::LayersChanged);
    } else {
        doc.BroadcastHint(DocHint::LayersChanged);
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.CloseCmdGroup();
}

void CDepthCt::OnUpdateViewAllLayers(CCmdUI* pCmdUI)
{
    const bool animation = m_pDoc != nullptr && m_pDoc->IsAnimation();
    const CPreferences* pPreferences = CPreferences::Instance();
    pCmdUI->Enable(!animation);
    pCmdUI->SetCheck(!animation && pPreferences != nullptr && pPreferences->IsViewAllLayers() ? 1 : 0);
}

void CDepthCt::OnViewAllLayers()
{
    CPreferences* pPreferences = CPreferences::Instance();
    if (m_pDoc == nullptr || pPreferences == nullptr)
        return;
    pPreferences->SetViewAllLayers(!pPreferences->IsViewAllLayers());
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::LayersChanged);
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection->GetSpread();
    if (pSpread != nullptr && !pPreferences->IsViewAllLayers() && !AllOnLayer(pSpread->GetCurrentLayerIndex())) {
        doc.BroadcastHint(DocHint::BeginChange);
        pSelection->RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.CloseCmdGroup();
}

void CDepthCt::OnUpdateEditAllLayers(CCmdUI* pCmdUI)
{
    const CPreferences* pPreferences = CPreferences::Instance();
    const bool animation = m_pDoc != nullptr && m_pDoc->IsAnimation();
    pCmdUI->Enable(!animation && pPreferences != nullptr && pPreferences->IsViewAllLayers());
    pCmdUI->SetCheck(pPreferences != nullptr && pPreferences->IsEditAllLayers() ? 1 : 0);
}

void CDepthCt::OnEditAllLayers()
{
    CPreferences* pPreferences = CPreferences::Instance();
    if (m_pDoc == nullptr || pPreferences == nullptr)
        return;
    pPreferences->SetEditAllLayers(!pPreferences->IsEditAllLayers());
    CSelection* pSelection = GetSelection();
    const CSpread* pSpread = GetCurrentSpread();
    CStudioManager* pStudio = GetStudioManager();
    LayersPane* pPane = pStudio != nullptr ? pStudio->GetLayersPane() : nullptr;
    if (pSelection->GetCount() > 0 && pSpread != nullptr && !AllOnLayer(pSpread->GetCurrentLayerIndex())) {
        CVectrineDoc& doc = *m_pDoc;
        doc.OpenCmdGroup();
        doc.BroadcastHint(DocHint::BeginChange);
        pSelection->RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
        doc.CloseCmdGroup();
        if (pPane != nullptr)
            pPane->SelectCurrentLayer();
    } else if (pPane != nullptr) {
        pPane->SelectCurrentLayer();
        pPane->UpdateButtons();
    }
}

void CDepthCt::OnUpdateMoveTo(CCmdUI* pCmdUI)
{
    if (m_pDoc != nullptr && m_pDoc->IsAnimation() && pCmdUI->m_pMenu != nullptr) {
        pCmdUI->m_pMenu->DeleteMenu(pCmdUI->m_nID, MF_BYCOMMAND);
        pCmdUI->m_nIndexMax = pCmdUI->m_pMenu->GetMenuItemCount();
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && pSpread != nullptr &&
                   pSpread->GetLayerCount() >= 2 && !pSelection->ContainsWebObjects(true, true));
}

void CDepthCt::OnUpdateMoveForwardLayer(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    pCmdUI->Enable(pSpread != nullptr && pSelection->GetCount() > 0 && !AllOnLayer(pSpread->GetLayerCount() - 1) &&
                   !pSelection->ContainsWebObjects(true, true));
}

void CDepthCt::OnUpdateMoveBackLayer(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    pCmdUI->Enable(pSpread != nullptr && pSelection->GetCount() > 0 && !AllOnLayer(0) &&
                   !pSelection->ContainsWebObjects(true, true));
}

void CDepthCt::OnMoveForwardLayer() { LayerStep(+1); }

void CDepthCt::OnMoveBackLayer() { LayerStep(-1); }

void CDepthCt::LayerStep(int direction)
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (m_pDoc == nullptr || pSpread == nullptr || pSelection->GetCount() == 0)
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, pSelection);
    pSelection->Sort(CSelection::SortStacking);
    const CString description = QCResString(IDS_CMD_MOVE_OBJECT);
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), &description);
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), nullptr);
    const int top = pSpread->GetLayerCount() - 1;
    int target = direction < 0 ? 0 : top;
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        int at = -1;
        const int layer = pSpread->FindLayerIndexOfObject(pObject, at);
        if (layer < 0 || (direction < 0 && layer == 0) || (direction > 0 && layer == top))
            continue;
        target = layer + (direction < 0 ? -1 : 1);
        CBaseDoPtr hold(pObject);
        pSpread->GetLayer(layer)->Remove(pObject);
        pSpread->GetLayer(target)->Add(pObject);
    }
    pSpread->SetCurrentLayer(target);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.BroadcastHint(DocHint::EndEdit, pSelection);
    doc.CloseCmdGroup();
}

void CDepthCt::MoveToLayer(int target, bool makeCurrent)
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (m_pDoc == nullptr || pSpread == nullptr || pSelection->GetCount() == 0 || target < 0 ||
        target >= pSpread->GetLayerCount())
        return;
    CLayer* pTarget = pSpread->GetLayer(target);
    if (pTarget->HasFlag(CLayer::FlagLocked) || AllOnLayer(target))
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, pSelection);
    pSelection->Sort(CSelection::SortStacking);
    const CString description = QCResString(IDS_CMD_MOVE_OBJECT);
    if (makeCurrent)
        UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), &description);
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), makeCurrent ? nullptr : &description);
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        int at = -1;
        const int layer = pSpread->FindLayerIndexOfObject(pObject, at);
        if (layer < 0 || layer == target)
            continue;
        CBaseDoPtr hold(pObject);
        pSpread->GetLayer(layer)->Remove(pObject);
        pTarget->Add(pObject);
    }
    if (makeCurrent)
        pSpread->SetCurrentLayer(target);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.BroadcastHint(DocHint::EndEdit, pSelection);
    doc.CloseCmdGroup();
    // What now lies on a hidden layer cannot stay selected.
    if (!pTarget->HasFlag(CLayer::FlagVisible) && m_pView != nullptr)
        m_pView->ClearSelection();
}

void CDepthCt::OnMoveToLayer()
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr || pSelection->GetCount() == 0)
        return;
    CMoveToLayerDlg dialog(m_pView, *pSpread);
    if (dialog.DoModal() != IDOK)
        return;
    MoveToLayer(dialog.m_nLayer, true);
}

void CDepthCt::OnMoveToActiveLayer()
{
    const CSpread* pSpread = GetCurrentSpread();
    if (pSpread != nullptr)
        MoveToLayer(pSpread->GetCurrentLayerIndex(), false);
}

void CDepthCt::OnPaperTexture()
{
    CSpread* pSpread = GetCurrentSpread();
    CLayer* pLayer = pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr;
    if (m_pDoc == nullptr || pLayer == nullptr)
        return;
    CPaperTextureDlg dialog(nullptr, *pLayer);
    if (dialog.DoModal() != IDOK)
        return;
    Kernel::CPtr<CTransparencySharedBitmap> texture;
    if (!dialog.m_bRemove) {
        texture = dialog.MakeTexture();
        if (!texture)
            return;
    }
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    auto* pEvent = new CUndoEditLayerTexture(&doc, pSpread);
    pEvent->AddLayer(pLayer);
    const CString description = QCResString(IDS_CMD_LAYER_FLAGS);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    // The layer's mode value is the dialog's "Transparent" setting.
    if (dialog.m_bRemove)
        pLayer->SetPaperTexture(nullptr, dialog.GetScaleFactor(), false);
    else
        pLayer->SetPaperTexture(texture.Get(), dialog.GetScaleFactor(), dialog.m_bTransparent != FALSE);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
}

void CDepthCt::OnUpdateAutoSelectLayer(CCmdUI* pCmdUI)
{
    const CPreferences* pPreferences = CPreferences::Instance();
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(pPreferences != nullptr && pPreferences->IsAutoSelectLayer() ? 1 : 0);
}

void CDepthCt::OnAutoSelectLayer()
{
    CPreferences* pPreferences = CPreferences::Instance();
    if (pPreferences == nullptr)
        return;
    pPreferences->SetAutoSelectLayer(!pPreferences->IsAutoSelectLayer());
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr || pSelection->GetCount() == 0)
        return;
    int at = -1;
    const int layer = pSpread->FindLayerIndexOfObject(pSelection->GetItem(0), at);
    if (layer >= 0)
        pSpread->SetCurrentLayer(layer);
}
