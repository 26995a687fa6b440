/*
 * Puts the layer list above four buttons and keeps both in step with the document and the
 * preferences. Hints go to the list first, then the buttons are set from its rows and mode. A
 * button only sends a command to the main window; afterwards UpdateButtons reads back what came of
 * it. The layer commands can ask GetCurrentRowValue which layer is meant.
 */
#include "studio/LayersPane.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/StudioRes.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNCREATE(LayersPane, VNDockPane)

BEGIN_MESSAGE_MAP(LayersPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND_RANGE(LayersPane::IdDelete, LayersPane::IdPaperTexture, &LayersPane::OnButton)
    ON_CONTROL(CLayersCtrl::NotifySelection, CLayersCtrl::ControlId, &LayersPane::OnListNotify)
END_MESSAGE_MAP()

LayersPane::LayersPane() : VNDockPane(IDS_PANE_LAYERS, CSize(150, 100), CSize(250, 150), CSize(2000, 2000)) {}

LayersPane::~LayersPane()
{
    // The window goes while the list and button members still exist, because their windows are its
    // children.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT LayersPane::GetHelpID() const { return m_list.IsFrameMode() ? 132 : 26; }

UINT LayersPane::GetTabCommandID() const { return ID_TAB_LAYERS; }

int LayersPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (VNDockPane::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes the creation of the whole pane fail.
    if (!m_list.Create(this, CLayersCtrl::ControlId))
        return -1;
    // The children start without a size; OnSize places them.
    const CRect none(0, 0, 0, 0);
    const DWORD push = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    // These look like push buttons but flip their own check on a click, so UpdateButtons sets the
    // check from the preferences afterwards.
    const DWORD toggle = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE;
    m_delete.Create(L"Delete Layer", push, none, this, IdDelete);
    m_editAll.Create(L"Edit All Layers", toggle, none, this, IdEditAll);
    m_viewAll.Create(L"View All Layers", toggle, none, this, IdViewAll);
    m_paperTexture.Create(L"Apply Paper Texture", push, none, this, IdPaperTexture);
    UpdateButtons();
    return 0;
}

void LayersPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // Sizes can arrive before OnCreate has made the list, and there is nothing to place then.
    if (cx <= 0 || cy <= 0 || m_list.GetSafeHwnd() == nullptr)
        return;
    // The list above two rows of buttons.
    m_list.MoveWindow(5, 5, cx - 10, cy - 65);
    // Margins and the gap between columns are 5 pixels. At a width of 250 half is 117, so the
    // second column runs from 127 to 244. At a height of 150 the list ends at 90 and the button
    // rows start at 93 and 122.
    const int half = (cx - 15) / 2;
    m_delete.MoveWindow(5, cy - 57, half, 23);
    m_paperTexture.MoveWindow(10 + half, cy - 57, half, 23);
    m_viewAll.MoveWindow(5, cy - 28, half, 23);
    m_editAll.MoveWindow(10 + half, cy - 28, half, 23);
}

CButton& LayersPane::GetButton(UINT id)
{
    switch (id) {
    case IdDelete: return m_delete;
    case IdEditAll: return m_editAll;
    case IdViewAll: return m_viewAll;
    // Any other id gives the paper texture button too.
    default: return m_paperTexture;
    }
}

void LayersPane::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    VNDockPane::SetActiveView(pDoc, pView);
    m_list.SetActiveView(pDoc, pView);
    UpdateButtons();
}

void LayersPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    // Comes first, since the buttons depend on the row count and the frame mode that the list may
    // change here.
    m_list.OnDocumentUpdate(hint);
    if (m_pView == nullptr)
        return;
    const auto bits = static_cast<unsigned long>(hint);
    // The list has handled these hints itself. A change of the current layer alone also needs its
    // row selected, in the branch below.
    if (bits == 0 || (bits & DocHint::LayersChanged) != 0) {
        UpdateButtons();
    } else if ((bits & DocHint::CurrentLayer) != 0) {
        UpdateButtons();
        SelectCurrentLayer();
    }
}

int LayersPane::GetCurrentRowValue()
{
    // Out-of-date rows may point to layers the spread no longer has, so they are replaced before
    // one is looked up.
    if (!m_list.IsCurrent())
        m_list.Rebuild();
    const CSpread* pSpread = m_list.GetSpread();
    const int row = m_list.GetFocusRow();
    if (pSpread == nullptr || row < 0 || row >= m_list.GetRowCount())
        return -1;
    // Gives a layer index, not a row: with three layers the top row gives 2, or 0 in frame mode.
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
    // Updates can come before the buttons have been created.
    if (m_delete.GetSafeHwnd() == nullptr)
        return;
    const bool viewAll = CPreferences::Layers().IsViewAllLayers();
    // The last remaining layer cannot be deleted from here.
    m_delete.EnableWindow(m_list.GetRowCount() > 1);
    m_viewAll.SetCheck(viewAll ? BST_CHECKED : BST_UNCHECKED);
    // Editing all layers is offered only while all are viewed.
    m_editAll.EnableWindow(viewAll);
    m_editAll.SetCheck(CPreferences::Layers().IsEditAllLayers() ? BST_CHECKED : BST_UNCHECKED);
    const bool frames = m_list.IsFrameMode();
    SetWindowText(frames ? L"Frames" : L"Layers");
    m_editAll.ShowWindow(frames ? SW_HIDE : SW_SHOW);
    m_viewAll.ShowWindow(frames ? SW_HIDE : SW_SHOW);
}

void LayersPane::SendToMainWindow(UINT id)
{
    // The command is carried out before SendMessage returns, so the caller can read the new state
    // at once.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(WM_COMMAND, id, 0);
}

void LayersPane::OnButton(UINT id)
{
    // The message map covers the whole range from 33369 to 33381; ids in it without a button fall
    // through to the default.
    switch (id) {
    case IdDelete:
        SendToMainWindow(ID_LAYER_DELETE);
        UpdateButtons();
        break;
    case IdEditAll: SendToMainWindow(ID_LAYER_EDIT_ALL); break;
    case IdViewAll: SendToMainWindow(ID_LAYER_VIEW_ALL); break;
    case IdPaperTexture: SendToMainWindow(ID_LAYER_PAPER_TEXTURE); break;
    default: break;
    }
    // The toggles show the preferences, whatever the commands did.
    UpdateButtons();
}

void LayersPane::OnListNotify() { UpdateButtons(); }
