/*
 * Carries out the commands that restack the selected objects and that add, delete, edit and switch
 * layers or move objects between them. An edit to objects or layers opens a command group, records
 * its undo events while the model is still in its old state, changes the model, broadcasts hints
 * and closes the group. Restacking runs from OnOrder through Order to Reorder, while moves between
 * layers go through LayerStep or MoveToLayer. The layer commands that follow the Layers pane first
 * call TakePaneLayer, which makes the pane's layer the spread's current one. The view, edit and
 * auto-select switches live in the shared layer preferences and record no undo event.
 */
#include "commands/targets/styles/DepthCt.h"

#include "dialogs/document/LayerPropertiesDlg.h"
#include "dialogs/document/MoveToLayerDlg.h"
#include "dialogs/document/PaperTextureDlg.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoEventsLayers.h"
#include "studio/layers/LayersPane.h"
#include "studio/frame/StudioManager.h"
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

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// The range entries send every id between their two ends to one handler. An id added inside a
// range must also be added to ModeOf or FlagBitOf, because those fall back to ForwardOne and
// FlagLocked for an id they don't name.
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
    // ID_ARRANGE_FORWARD_ONE arrives here, as does any other id routed through the range.
    default: return CDepthCt::ForwardOne;
    }
}

// Moves the objects (in stacking order) within their own layers by the mode,
// with the result of moving them one by one: to the front in stacking
// order, to the back from the top down, and one step each bottom first
// (forward) or top first (back). One pass over each layer holding any.
void Reorder(CSpread& spread, const CBaseDoVector& objects, int mode)
{
    // The map has no dependable order, so this list keeps the layers in the order their first
    // object was met.
    std::vector<CLayer*> layers;
    std::unordered_map<CLayer*, CBaseDoVector> byLayer;
    for (const CBaseDoPtr& object : objects) {
        CLayer* pLayer = spread.GetLayerOfObject(object.Get());
        // An object that belongs to no layer of this spread is left out of the move.
        if (pLayer == nullptr)
            continue;
        CBaseDoVector& list = byLayer[pLayer];
        // An empty list means this is the layer's first object, so each layer is listed once.
        if (list.empty())
            layers.push_back(pLayer);
        list.push_back(object);
    }
    const bool backwards = mode == CDepthCt::SendToBack || mode == CDepthCt::BackOne;
    for (CLayer* pLayer : layers) {
        const CBaseDoVector& mine = byLayer[pLayer];
        // A working copy of the layer's order, index 0 at the back. The single steps are played
        // out on this copy, and the layer itself changes just once, at the end.
        std::vector<const CBaseDo*> order(static_cast<size_t>(pLayer->GetCount()));
        for (int i = 0; i < pLayer->GetCount(); ++i)
            order[static_cast<size_t>(i)] = pLayer->GetItem(i);
        std::unordered_map<const CBaseDo*, int> at;
        // -1 stands for "not found yet"; the scan below fills in the first index at which each
        // object occurs.
        for (const CBaseDoPtr& object : mine)
            at.emplace(object.Get(), -1);
        for (int i = 0; i < static_cast<int>(order.size()); ++i)
            if (auto found = at.find(order[static_cast<size_t>(i)]); found != at.end() && found->second < 0)
                found->second = i;
        const int last = static_cast<int>(order.size()) - 1;
        // The number of objects in the layer that aren't being moved, which is also the first
        // index of the moved block when it goes to the front.
        const int others = static_cast<int>(order.size() - mine.size());
        std::vector<std::pair<int, CBaseDoPtr>> placed;
        if (mode == CDepthCt::BringToFront || mode == CDepthCt::SendToBack) {
            // In a layer A B C D with A and C selected, others is 2. To the front gives A index 2
            // and C index 3, so B D A C; to the back gives them 0 and 1, so A C B D. The selected
            // objects keep their order among themselves either way.
            for (size_t j = 0; j < mine.size(); ++j)
                placed.emplace_back(static_cast<int>(j) + (mode == CDepthCt::BringToFront ? others : 0), mine[j]);
        } else {
            // One step each: a swap with the neighbour, in the order the
            // objects are taken.
            for (size_t n = 0; n < mine.size(); ++n) {
                // Forward walks the list from the bottom and back walks it from the top, as the
                // existing rule for one-by-one moves demands.
                const CBaseDo* pObject = mine[backwards ? mine.size() - 1 - n : n].Get();
                const int from = at[pObject];
                // Clamped to the ends of the layer: with four objects, last is 3, and an object at
                // 3 gets 3 again and is skipped below.
                const int to = backwards ? std::max(from - 1, 0) : std::min(from + 1, last);
                if (from < 0 || to == from)
                    continue;
                const CBaseDo* pOther = order[static_cast<size_t>(to)];
                std::swap(order[static_cast<size_t>(from)], order[static_cast<size_t>(to)]);
                at[pObject] = to;
                // The neighbour may be a selected object too. Its recorded index has to follow the
                // swap, or its own step would start from a place it no longer holds.
                if (auto found = at.find(pOther); found != at.end())
                    found->second = from;
            }
            for (const CBaseDoPtr& object : mine)
                placed.emplace_back(at[object.Get()], object);
            // The pairs were gathered in the old stacking order, which the swaps may have changed.
            // Sorting hands InsertObjects ascending indices, as the front and back branch does by
            // construction.
            std::sort(placed.begin(), placed.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        std::unordered_set<const CBaseDo*> leaving;
        for (const CBaseDoPtr& object : mine)
            leaving.insert(object.Get());
        // The objects have to leave before they go back in, since the placed indices are positions
        // in the finished layer. With A and C of A B C D stepping forward, B D remain and A
        // returns at 1 and C at 3, giving B A D C.
        pLayer->RemoveObjects(leaving);
        pLayer->InsertObjects(placed);
    }
}

} // namespace

// Pairs each one-step command with the full move in the same direction. The table comes from a
// static accessor, so the pairs are set outside this object.
CDepthCt::CDepthCt()
{
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetDefault(ID_ARRANGE_FORWARD_ONE, ID_ARRANGE_BRING_TO_FRONT);
    table.SetDefault(ID_ARRANGE_BACK_ONE, ID_ARRANGE_SEND_TO_BACK);
}

void CDepthCt::OnOrder(UINT id) { Order(ModeOf(id)); }

// Enabled for exactly one selected object, although Order itself can move several. Web objects in
// the selection or a current layer with a single object disable the commands, as there is nothing
// to pass.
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
    // Index 0 is the back and the last index the front. In a layer of four, an object at 0 can't
    // go further back and one at 3 can't go further forward.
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
    // Reorder takes its list in stacking order, so the selection must be sorted first.
    pSelection->Sort(CSelection::SortStacking);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit, pSelection);
    const CString description = QCResString(IDS_CMD_ORDERING);
    // Built before Reorder runs, while the objects still have their old places.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), &description);
    Reorder(*pSpread, pSelection->GetObjects(), mode);
    // A connector whose router uses the graph calls for a page layout hint after restacking. One
    // such connector is enough, so the search stops at the first.
    bool reroute = false;
    for (const CBaseDoPtr& object : pSelection->GetObjects())
        if (auto* pConnector = dynamic_cast<CConnectorDo*>(object.Get()))
            if (pConnector->GetRouter() != nullptr && pConnector->GetRouter()->UsesGraph()) {
                reroute = true;
                break;
            }
    if (reroute)
        m_pDoc->BroadcastHint(DocHint::PageLayout);
    m_pDoc->BroadcastHint(DocHint::EndEdit, pSelection);
    m_pDoc->CloseCmdGroup();
}

// --- layers ----------------------------------------------------------------------------------

int CDepthCt::GetPaneLayerIndex() const
{
    // Without a spread there is no layer to name. Callers test for a negative index before using
    // it.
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

// Makes the pane's layer current and returns the index the spread then reports, so that a command
// acts on the row the user sees. The pane index is worked out for GetCurrentSpread(), which is the
// spread the callers here pass in; it is still checked against the argument's own layer count. The
// switch records no undo event.
int CDepthCt::TakePaneLayer(CSpread& spread)
{
    const int index = GetPaneLayerIndex();
    if (index >= 0 && index < spread.GetLayerCount() && index != spread.GetCurrentLayerIndex())
        spread.SetCurrentLayer(index);
    return spread.GetCurrentLayerIndex();
}

// An empty selection counts as being on any layer, so callers that clear stray selections do
// nothing for it. Callers that need objects must test the count themselves.
bool CDepthCt::AllOnLayer(int index) const
{
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return true;
    if (pSpread == nullptr)
        return false;
    for (int i = 0; i < pSelection->GetCount(); ++i)
        if (pSpread->GetLayerIndexOfObject(pSelection->GetItem(i)) != index)
            return false;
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
    // Read once, so that BeginChange and EndChange are sent as a pair or not at all. With Edit All
    // Layers on, the selection survives the new layer; otherwise it is cleared.
    const bool keep = CPreferences::Layers().IsEditAllLayers();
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
    // The current layer is recorded ahead of the new layer. Only the second event carries a
    // description, so the group has one name.
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), nullptr);
    auto* pEvent = new CUndoAddLayer(&doc, pSpread);
    pEvent->AddLayer(layer.Get());
    const CString description = QCResString(IDS_CMD_ADD_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    // The layer already has its flags, colour and spread when it joins, so nothing sees it half
    // set up.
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
    // Repeats the test of the update handler, so a spread keeps at least one layer however the
    // command is reached.
    if (m_pDoc == nullptr || pSpread == nullptr || pSpread->GetLayerCount() < 2)
        return;
    const int index = TakePaneLayer(*pSpread);
    if (index < 0)
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    auto* pEvent = new CUndoRemLayer(&doc, pSpread);
    // The event takes the layer while its index in the spread is still valid, so this has to come
    // before DeleteLayer.
    pEvent->AddLayerWithIndex(pSpread->GetLayer(index));
    const CString description = QCResString(IDS_CMD_DELETE_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pSpread->DeleteLayer(index);
    // The selection is emptied whatever Edit All Layers says, because it could still hold objects
    // of the deleted layer.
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
    // Runs before the dialog opens, so the pane's layer stays current even if the user cancels.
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
    // The event is given the layer before the setters below overwrite its name, flags and colour.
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
    // Only reads the pane's layer. An update handler runs whenever the interface refreshes, so it
    // must not switch the current layer as TakePaneLayer does.
    const int index = GetPaneLayerIndex();
    pCmdUI->Enable(TRUE);
    if (pSpread != nullptr && index >= 0 && index < pSpread->GetLayerCount())
        pCmdUI->SetCheck(pSpread->GetLayer(index)->HasFlag(FlagBitOf(pCmdUI->m_nID)) ? 1 : 0);
}

// Flips one flag of the pane's layer as an undoable edit. It uses m_pDoc unchecked, so the caller
// must have tested it, and it sends no hints, because their order depends on the flag and is left
// to OnToggleFlag.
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
    // Printing has no bearing on what can be selected, so this flag leaves the selection alone and
    // needs just the layers hint.
    if (bit == CLayer::FlagPrintable) {
        ChangeLayerFlag(*pSpread, bit);
        doc.OpenCmdGroup();
        doc.BroadcastHint(DocHint::LayersChanged);
        doc.CloseCmdGroup();
        return;
    }
    // Showing, hiding, locking or unlocking a layer leaves nothing selected.
    doc.OpenCmdGroup();
    // The selection is emptied before the flag changes, and ChangeLayerFlag opens its own group
    // inside this one.
    doc.BroadcastHint(DocHint::BeginChange);
    doc.GetSelection().RemoveAll();
    ChangeLayerFlag(*pSpread, bit);
    // For a lock the selection change is closed before the layers are reported; for visibility the
    // layers are reported while it is still open.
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
    pCmdUI->Enable(!animation);
    // In an animation document the item is disabled and shown unchecked, whatever the preference
    // holds.
    pCmdUI->SetCheck(!animation && CPreferences::Layers().IsViewAllLayers() ? 1 : 0);
}

void CDepthCt::OnViewAllLayers()
{
    if (m_pDoc == nullptr)
        return;
    // Switched before the hint goes out, so whoever responds to the hint reads the new setting.
    CPreferences::Layers().SetViewAllLayers(!CPreferences::Layers().IsViewAllLayers());
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::LayersChanged);
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection->GetSpread();
    // This reads the preference after the switch, so it holds when viewing all layers was just
    // turned off. One object away from the current layer is enough to clear the whole selection.
    if (pSpread != nullptr && !CPreferences::Layers().IsViewAllLayers() && !AllOnLayer(pSpread->GetCurrentLayerIndex())) {
        doc.BroadcastHint(DocHint::BeginChange);
        pSelection->RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.CloseCmdGroup();
}

void CDepthCt::OnUpdateEditAllLayers(CCmdUI* pCmdUI)
{
    const bool animation = m_pDoc != nullptr && m_pDoc->IsAnimation();
    // Editing all layers is offered only while all layers are viewed. The check mark still shows
    // the stored setting when the item is disabled.
    pCmdUI->Enable(!animation && CPreferences::Layers().IsViewAllLayers());
    pCmdUI->SetCheck(CPreferences::Layers().IsEditAllLayers() ? 1 : 0);
}

void CDepthCt::OnEditAllLayers()
{
    if (m_pDoc == nullptr)
        return;
    CPreferences::Layers().SetEditAllLayers(!CPreferences::Layers().IsEditAllLayers());
    CSelection* pSelection = GetSelection();
    const CSpread* pSpread = GetCurrentSpread();
    CStudioManager* pStudio = GetStudioManager();
    LayersPane* pPane = pStudio != nullptr ? pStudio->GetLayersPane() : nullptr;
    // The test doesn't look at the new setting: switching either way clears a selection that isn't
    // wholly on the current layer.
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
        // The menu's update loop sees the item gone and goes on with the one
        // that took its place.
        pCmdUI->m_pMenu->DeleteMenu(pCmdUI->m_nID, MF_BYCOMMAND);
        // Marks the enabled state as settled. Otherwise the framework could go on to enable or
        // grey the item by its position, which now belongs to the next item.
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    // Reached for other documents, and in animations when the command sits on something other than
    // a menu, where m_pMenu is null. A locked target isn't looked at here; MoveToLayer refuses it.
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0 && pSpread != nullptr &&
                   pSpread->GetLayerCount() >= 2 && !pSelection->ContainsWebObjects(true, true));
}

void CDepthCt::OnUpdateMoveForwardLayer(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    // The spread is non-null only if the selection is, so testing the spread covers both. The
    // count is tested apart because AllOnLayer returns true for an empty selection.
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

// Moves each selected object one layer up (+1) or down (-1) from its own layer; objects already on
// the end layer stay. With three layers and objects on 0, 1 and 2, a forward step puts the first
// two on 1 and 2 and leaves the third.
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
    // Both events are recorded before anything moves, since the step changes the current layer as
    // well as the objects' places.
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), &description);
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), nullptr);
    const int top = pSpread->GetLayerCount() - 1;
    // If nothing can move, the end layer in that direction becomes current.
    int target = direction < 0 ? 0 : top;
    // Each object's layer is found through its parent; all leave their
    // layers in one pass, then join their new ones in stacking order.
    CBaseDoVector moving;
    std::vector<int> targets;
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        const int layer = pSpread->GetLayerIndexOfObject(pObject);
        if (layer < 0 || (direction < 0 && layer == 0) || (direction > 0 && layer == top))
            continue;
        // Keeps the last value assigned, so the current layer ends up as the new layer of the
        // topmost object that moved. Stepping back from layers 1 and 2 gives targets 0 and 1, and
        // layer 1 becomes current.
        target = layer + (direction < 0 ? -1 : 1);
        moving.emplace_back(pObject);
        targets.push_back(target);
    }
    // The targets must be known by now, because an object taken out of its layer can no longer be
    // looked up there. Entry i of targets belongs to entry i of moving.
    pSpread->RemoveObjects(moving);
    for (size_t i = 0; i < moving.size(); ++i)
        pSpread->GetLayer(targets[i])->Add(moving[i].Get());
    pSpread->SetCurrentLayer(target);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.BroadcastHint(DocHint::EndEdit, pSelection);
    doc.CloseCmdGroup();
}

// Gathers the selection on one layer. An index out of range, a locked target or a selection
// already wholly on the target ends the call before a command group opens.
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
    // The current layer is recorded only if it is going to change. The description goes to
    // whichever event is added first, so the group is named once in both cases.
    if (makeCurrent)
        UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), &description);
    UndoDoc::AddUndoEvent(&doc, new CUndoOrder(*pSelection, pSelection->GetSpreadIndex()), makeCurrent ? nullptr : &description);
    CBaseDoVector moving;
    for (int i = 0; i < pSelection->GetCount(); ++i) {
        CBaseDo* pObject = pSelection->GetItem(i);
        const int layer = pSpread->GetLayerIndexOfObject(pObject);
        // Objects already on the target keep their place in it. With target 2 and objects on
        // layers 0, 2 and 1, the first and third move and the second stays.
        if (layer >= 0 && layer != target)
            moving.emplace_back(pObject);
    }
    pSpread->RemoveObjects(moving);
    // The list is in stacking order, so adding one after another keeps the moved objects' order
    // among themselves, even when they come from different layers.
    for (const CBaseDoPtr& object : moving)
        pTarget->Add(object.Get());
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
    // The chosen layer also becomes current. MoveToLayer checks the index and the lock itself, so
    // the dialog's answer is passed on as it is.
    MoveToLayer(dialog.m_nLayer, true);
}

void CDepthCt::OnMoveToActiveLayer()
{
    const CSpread* pSpread = GetCurrentSpread();
    // The target is the current layer already, so there is no switch to make or to record.
    if (pSpread != nullptr)
        MoveToLayer(pSpread->GetCurrentLayerIndex(), false);
}

// Works on the spread's current layer and doesn't consult the row of the Layers pane.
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
        // The texture is made before the command group opens, so a failure here leaves the
        // document and its undo record untouched.
        texture = dialog.MakeTexture();
        if (!texture)
            return;
    }
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    // Texture changes have their own event type, though the description is the one ChangeLayerFlag
    // uses.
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
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(CPreferences::Layers().IsAutoSelectLayer() ? 1 : 0);
}

// Flips the preference, then makes the layer of the first selected object current, whether the
// setting was turned on or off. With nothing selected only the preference changes.
void CDepthCt::OnAutoSelectLayer()
{
    CLayerPrefs& layers = CPreferences::Layers();
    layers.SetAutoSelectLayer(!layers.IsAutoSelectLayer());
    CSelection* pSelection = GetSelection();
    CSpread* pSpread = pSelection != nullptr ? pSelection->GetSpread() : nullptr;
    if (pSpread == nullptr || pSelection->GetCount() == 0)
        return;
    // Filled in by the lookup as an output argument; only the returned layer index is used here.
    int at = -1;
    const int layer = pSpread->FindLayerIndexOfObject(pSelection->GetItem(0), at);
    // A negative result means the object was found on no layer, and the current layer then stays
    // as it is.
    if (layer >= 0)
        pSpread->SetCurrentLayer(layer);
}
