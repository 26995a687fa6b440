/*
 * Wires a row of buttons, an onion-skin count and a layer list into a dockable pane and keeps them
 * in step with the document and the layer preferences. Button clicks land in OnButton, which acts
 * through the list, through AddLayer or through a command sent to the main window, and then
 * refreshes the buttons. Changes made elsewhere come in through OnDocumentUpdate, whose hint bits
 * decide between a switch of mode, a button refresh and a new selection. The list is the source of
 * the mode, the spread and the rows, so it has to be brought up to date before the pane reads from
 * it.
 */
#include "studio/layers/LayersPane.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/StudioImagesRes.h"
#include "Vectrine/StudioLayersRes.h"
#include "Vectrine/StudioRes.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsLayers.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <Kernel/Ptr.h>
#include <QUI/MenuMgr.h>

#include <crtrand.h>

#include <iterator>

// The first range entry below takes ids 33368 to 33374, the seven buttons from IdAdd to
// IdOnionSkin; IdSkinCount, 33375, stays outside it because it is an edit box. IdPaperTexture and
// IdMerge lie apart and have entries of their own, as a further button with an id outside the
// range would need.
IMPLEMENT_DYNCREATE(LayersPane, VNDockPane)

BEGIN_MESSAGE_MAP(LayersPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND_RANGE(LayersPane::IdAdd, LayersPane::IdOnionSkin, &LayersPane::OnButton)
    ON_COMMAND_RANGE(LayersPane::IdPaperTexture, LayersPane::IdPaperTexture, &LayersPane::OnButton)
    ON_COMMAND_RANGE(LayersPane::IdMerge, LayersPane::IdMerge, &LayersPane::OnButton)
    ON_CONTROL(CLayersCtrl::NotifySelection, CLayersCtrl::ControlId, &LayersPane::OnListNotify)
    ON_EN_CHANGE(LayersPane::IdSkinCount, &LayersPane::OnSkinCountChange)
END_MESSAGE_MAP()

LayersPane::LayersPane() : VNDockPane(IDS_PANE_LAYERS, CSize(150, 100), CSize(250, 150), CSize(2000, 2000)) {}

LayersPane::~LayersPane()
{
    // The window goes while the child controls are still whole; they are destroyed once this body
    // ends, before the base class destructor runs.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT LayersPane::GetHelpID() const { return m_list.IsFrameMode() ? 132 : 26; }

UINT LayersPane::GetTabCommandID() const { return ID_TAB_LAYERS; }

HMENU LayersPane::GetContextMenu()
{
    return QUIMenuMgr::Instance().GetDefaultMenu(m_list.IsFrameMode() ? L"VectrineStudioFrame" : L"VectrineStudioLayer");
}

int LayersPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (VNDockPane::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_list.Create(this, CLayersCtrl::ControlId))
        return -1;
    // The children start with an empty rectangle, since OnSize is what places them.
    const CRect none(0, 0, 0, 0);
    // Flat buttons; the three settings stay pressed while on. Their pictures
    // are the cells of the strip in this order.
    const UINT buttons[] = { IdAdd,          IdDelete,    IdUp,      IdDown,   IdMerge,
                             IdPaperTexture, IdOnionSkin, IdEditAll, IdViewAll };
    m_images.LoadMappedBitmap(IDB_LAYERS_PANE_BUTTONS);
    // The index i is both the place in the array and the cell of the image strip, so IdMerge,
    // fifth in the array, shows cell 4. Reordering the array without the strip would mix up the
    // pictures.
    for (int i = 0; i < int(std::size(buttons)); ++i) {
        if (!GetButton(buttons[i]).Create(none, this, buttons[i]))
            return -1;
        GetButton(buttons[i]).SetImage(&m_images, i);
    }
    m_onionSkin.ShowWindow(SW_HIDE);
    m_skinCount.Create(WS_CHILD | ES_NUMBER, none, this, IdSkinCount);
    m_skinCount.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_skinCount.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    // Three digits match the spin's top value of 999. Staying below 1000 also keeps out the
    // thousands separator that UDS_SETBUDDYINT would write, at which _ttoi would stop reading.
    m_skinCount.SetLimitText(3);
    m_skinSpin.Create(WS_CHILD | WS_CLIPSIBLINGS | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, none, this, 0);
    m_skinSpin.SetRange32(1, 999);
    m_skinSpin.SetBuddy(&m_skinCount);
    m_tips.Create(this);
    for (UINT id : { IdAdd, IdDelete, IdUp, IdDown, IdMerge, IdPaperTexture, IdOnionSkin, IdEditAll, IdViewAll })
        m_tips.AddTool(&GetButton(id), L"", nullptr, id);
    SetTip(IdEditAll, IDS_TIP_EDIT_ALL);
    SetTip(IdViewAll, IDS_TIP_VIEW_ALL);
    SetTip(IdOnionSkin, IDS_TIP_ONION_SKIN);
    SetTip(IdPaperTexture, IDS_TIP_PAPER_TEXTURE);
    // Comes last because it shows, hides and relabels controls that must exist by now. The count
    // box and its spin are created without WS_VISIBLE, so they stay hidden until this finds the
    // list in frame mode.
    ApplyMode();
    return 0;
}

void LayersPane::SetTip(UINT id, UINT stringId)
{
    CString text = QCResString(stringId);
    // For eleven characters, a line break and "Add", Find gives 11 and Mid(12) leaves "Add".
    const int lineBreak = text.Find(L'\n');
    if (lineBreak >= 0)
        text = text.Mid(lineBreak + 1);
    m_tips.UpdateTipText(text, &GetButton(id), id);
}

CString LayersPane::GetTip(UINT id)
{
    CString text;
    // Asked before OnCreate has made the tip control, this gives an empty string.
    if (m_tips.GetSafeHwnd() != nullptr)
        m_tips.GetText(text, &GetButton(id), id);
    return text;
}

BOOL LayersPane::PreTranslateMessage(MSG* pMsg)
{
    // The tip control learns of the mouse from the messages relayed here, which can start before
    // it exists.
    if (m_tips.GetSafeHwnd() != nullptr && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST)
        m_tips.RelayEvent(pMsg);
    return VNDockPane::PreTranslateMessage(pMsg);
}

void LayersPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // A collapsed pane, or a size message that comes before the list is created, gets no layout.
    if (cx <= 0 || cy <= 0 || m_list.GetSafeHwnd() == nullptr)
        return;
    // The list above one row of buttons: the layer buttons on the left, the
    // viewing toggles on the right.
    m_list.MoveWindow(5, 5, cx - 10, cy - 35);
    // In a pane of 250 by 150 the list ends at 120 and the buttons stand from 123 to 146. On the
    // right the onion-skin button (182 to 205) overlaps edit-all (197 to 220), and the count box
    // with its spin (207 to 245) overlaps edit-all and view-all (222 to 245). This works because
    // ApplyMode shows one group and hides the other.
    const int top = cy - 27;
    m_add.MoveWindow(5, top, 23, 23);
    m_delete.MoveWindow(30, top, 23, 23);
    m_up.MoveWindow(55, top, 23, 23);
    m_down.MoveWindow(80, top, 23, 23);
    m_merge.MoveWindow(105, top, 23, 23);
    m_paperTexture.MoveWindow(130, top, 23, 23);
    m_onionSkin.MoveWindow(cx - 68, top, 23, 23);
    m_editAll.MoveWindow(cx - 53, top, 23, 23);
    m_viewAll.MoveWindow(cx - 28, top, 23, 23);
    m_skinCount.MoveWindow(cx - 43, cy - 26, 28, 20);
    m_skinSpin.MoveWindow(cx - 15, cy - 26, 10, 20);
}

// Ids without a case, IdSkinCount among them, get the paper texture button, so a new button needs
// its own case here before OnCreate can create it.
QuarnUiGdi::FlexiDlgButton& LayersPane::GetButton(UINT id)
{
    switch (id) {
    case IdAdd: return m_add;
    case IdDelete: return m_delete;
    case IdUp: return m_up;
    case IdDown: return m_down;
    case IdMerge: return m_merge;
    case IdOnionSkin: return m_onionSkin;
    case IdEditAll: return m_editAll;
    case IdViewAll: return m_viewAll;
    default: return m_paperTexture;
    }
}

void LayersPane::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    VNDockPane::SetActiveView(pDoc, pView);
    // The list takes the new view before ApplyMode asks it for the mode; the other way round the
    // title and buttons could follow the old view.
    m_list.SetActiveView(pDoc, pView);
    ApplyMode();
}

void LayersPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    // The list hears of the hint first, even when the pane has no view, because the mode and rows
    // used below are read from it.
    m_list.OnDocumentUpdate(hint);
    if (m_pView == nullptr)
        return;
    const auto bits = static_cast<unsigned long>(hint);
    // A hint of 0, the default of UpdateAllViews, counts as everything changed.
    if (bits == 0 || (bits & (DocHint::LayerNames | 0x800)) != 0)
        ApplyMode();
    // LayersChanged outweighs CurrentLayer: a hint with both bits refreshes the buttons but does
    // not call SelectCurrentLayer.
    if (bits == 0 || (bits & DocHint::LayersChanged) != 0) {
        UpdateButtons();
    } else if ((bits & DocHint::CurrentLayer) != 0) {
        UpdateButtons();
        SelectCurrentLayer();
    }
}

void LayersPane::ApplyMode()
{
    const bool frames = m_list.IsFrameMode();
    m_title = frames ? QCResString(IDS_PANE_FRAMES) : QCResString(IDS_PANE_LAYERS);
    // Without a window just the title is stored, so SetActiveView may come before the pane is
    // created.
    if (GetSafeHwnd() == nullptr)
        return;
    SetWindowText(m_title);
    const int layerShow = frames ? SW_HIDE : SW_SHOW;
    const int frameShow = frames ? SW_SHOW : SW_HIDE;
    m_editAll.ShowWindow(layerShow);
    m_viewAll.ShowWindow(layerShow);
    m_onionSkin.ShowWindow(frameShow);
    m_skinCount.ShowWindow(frameShow);
    m_skinSpin.ShowWindow(frameShow);
    SetTip(IdAdd, frames ? IDS_TIP_FRAME_ADD : IDS_TIP_LAYER_ADD);
    SetTip(IdDelete, frames ? IDS_TIP_FRAME_DELETE : IDS_TIP_LAYER_DELETE);
    SetTip(IdUp, frames ? IDS_TIP_FRAME_UP : IDS_TIP_LAYER_UP);
    SetTip(IdDown, frames ? IDS_TIP_FRAME_DOWN : IDS_TIP_LAYER_DOWN);
    SetTip(IdMerge, frames ? IDS_TIP_FRAME_MERGE : IDS_TIP_LAYER_MERGE);
    UpdateButtons();
}

int LayersPane::GetCurrentRowValue()
{
    // Rebuilding comes before the spread, focus row and row count are read, because it may change
    // them.
    if (!m_list.IsCurrent())
        m_list.Rebuild();
    const CSpread* pSpread = m_list.GetSpread();
    const int row = m_list.GetFocusRow();
    if (pSpread == nullptr || row < 0 || row >= m_list.GetRowCount())
        return -1;
    // The row number is not used as the layer index; the row's layer is looked up in the spread
    // instead.
    return pSpread->IndexOfLayer(m_list.GetRow(row).layer);
}

void LayersPane::SelectCurrentLayer()
{
    if (!m_list.IsCurrent()) {
        m_list.Rebuild();  // selects the current layer's row
        return;
    }
    const CSpread* pSpread = m_list.GetSpread();
    if (pSpread != nullptr)
        m_list.SelectLayer(pSpread->GetCurrentLayerIndex(), true);
}

void LayersPane::UpdateButtons()
{
    if (m_delete.GetSafeHwnd() == nullptr)
        return;
    const CLayerPrefs& prefs = CPreferences::Layers();
    const int focus = m_list.GetFocusRow();
    // With three rows and the focus on row 2, up is enabled and down is not. Delete needs a second
    // row, so the button is not offered for a sole layer, and merge needs two selected rows.
    m_up.EnableWindow(focus != 0);
    m_down.EnableWindow(focus != m_list.GetRowCount() - 1);
    m_delete.EnableWindow(m_list.GetRowCount() > 1);
    const bool viewAll = prefs.IsViewAllLayers();
    m_viewAll.SetPressed(viewAll);
    // Edit-all can be switched only while view-all is on, but it goes on showing its own
    // preference while disabled.
    m_editAll.EnableWindow(viewAll);
    m_editAll.SetPressed(prefs.IsEditAllLayers());
    m_merge.EnableWindow(m_list.GetSelectedCount() > 1);
    const bool onion = prefs.IsOnionSkinning();
    m_onionSkin.SetPressed(onion);
    CString count;
    count.Format(L"%d", prefs.GetNumSkins());
    CString shown;
    m_skinCount.GetWindowText(shown);
    // Writing the text sends EN_CHANGE and so calls OnSkinCountChange, which finds the count equal
    // to the preference and stops there. Skipping an equal text also leaves the caret alone while
    // the user types.
    if (shown != count)
        m_skinCount.SetWindowText(count);
    m_skinCount.EnableWindow(onion);
}

CString LayersPane::GetNextLayerName() const
{
    const CString format = QCResString(m_list.IsFrameMode() ? IDS_FRAMES_NEW_NAME : IDS_LAYERS_NEW_NAME);
    // With rows "Layer 1", "Layer 2" and "Layer 4", n starts at 4, which is taken, and the result
    // is "Layer 5". The string resource has to put n into the name, since a taken name is left
    // behind only by counting n up.
    int n = m_list.GetRowCount() + 1;
    CString candidate;
    bool taken = true;
    while (taken) {
        candidate.Format(format, n);
        taken = false;
        for (int r = 0; r < m_list.GetRowCount() && !taken; ++r)
            taken = m_list.GetRowName(r) == candidate;
        if (taken)
            ++n;
    }
    return candidate;
}

void LayersPane::AddLayer()
{
    CSpread* pSpread = m_list.GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return;
    const CString name = GetNextLayerName();
    // Read once, so that BeginChange and EndChange stay paired through the whole method.
    const bool editAll = CPreferences::Layers().IsEditAllLayers();
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, &doc.GetSelection());
    if (!editAll)
        doc.BroadcastHint(DocHint::BeginChange);
    Kernel::CPtr<CLayer> layer(new CLayer(name));
    layer->SetSpread(pSpread);
    // Three separate statements fix the order of the rand calls; as arguments of one call they
    // could be evaluated in a different order, and the same seed could give another colour.
    const int blue = rand() % 256;
    const int green = rand() % 256;
    const int red = rand() % 256;
    layer->SetColour(RGB(red, green, blue));
    // Undo gives back the layer that was current before.
    UndoDoc::AddUndoEvent(&doc, new CUndoCurrentLayer(&doc, pSpread), nullptr);
    // Both undo events are created before the spread gets the layer, the first one while the old
    // layer is still current.
    auto* pEvent = new CUndoAddLayer(&doc, pSpread);
    pEvent->AddLayer(layer.Get());
    const CString description = QCResString(IDS_CMD_ADD_LAYER);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    pSpread->AddLayer(layer.Get());
    if (!editAll) {
        doc.GetSelection().RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.BroadcastHint(DocHint::EndEdit, &doc.GetSelection());
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
    UpdateButtons();
}

void LayersPane::OnSkinCountChange()
{
    CString text;
    m_skinCount.GetWindowText(text);
    const int count = _ttoi(text);
    CLayerPrefs& prefs = CPreferences::Layers();
    if (count == prefs.GetNumSkins())
        return;
    prefs.SetNumSkins(count);
    // Without a document the preference is still stored, and there is nobody to tell.
    if (m_pDoc != nullptr) {
        m_pDoc->OpenCmdGroup();
        m_pDoc->BroadcastHint(DocHint::LayersChanged);
        m_pDoc->CloseCmdGroup();
    }
}

void LayersPane::SendToMainWindow(UINT id)
{
    // SendMessage returns when the command has been handled, so the refresh at the end of OnButton
    // reads the preferences as the command left them. PostMessage would make that refresh come too
    // early.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, id, 0);
}

void LayersPane::OnButton(UINT id)
{
    switch (id) {
    case IdAdd: AddLayer(); break;
    case IdDelete: SendToMainWindow(ID_LAYER_DELETE); break;
    case IdUp: m_list.MoveUp(); break;
    case IdDown: m_list.MoveDown(); break;
    case IdMerge: m_list.MergeSelected(); break;
    case IdEditAll: SendToMainWindow(ID_LAYER_EDIT_ALL); break;
    case IdViewAll: SendToMainWindow(ID_LAYER_VIEW_ALL); break;
    case IdOnionSkin: SendToMainWindow(ID_FRAME_ONION_SKINNING); break;
    case IdPaperTexture: SendToMainWindow(ID_LAYER_PAPER_TEXTURE); break;
    default: break;
    }
    // The toggles show the preferences, whatever the commands did.
    UpdateButtons();
}

// A change of selection or focus row can alter whether up, down and merge apply.
void LayersPane::OnListNotify() { UpdateButtons(); }
