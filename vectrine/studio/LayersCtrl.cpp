/*
 * Lists the layers of the active view's spread, one row per layer, and lets the user pick the
 * current one. Rebuild copies the layer data into rows, and document hints or a new view trigger
 * it again. In frame mode the rows follow layer order; otherwise they run backwards, with the last
 * layer on top. A click sets the current layer in the spread, then tells the parent window. Rows
 * hold plain layer pointers, so they have to be rebuilt when the spread's layers change.
 */
#include "studio/LayersCtrl.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"

#include <afxdc.h>

#include <algorithm>

BEGIN_MESSAGE_MAP(CLayersCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CLayersCtrl::Create(CWnd* pParent, UINT id)
{
    return CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                    CRect(0, 0, 0, 0), pParent, id);
}

// Both pointers may be null, which empties the list. The frame mode then keeps its last value.
void CLayersCtrl::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    m_pDoc = pDoc;
    m_pView = pView;
    if (pDoc != nullptr)
        m_bFrameMode = pDoc->IsAnimation();
    Rebuild();
}

CSpread* CLayersCtrl::GetSpread() const { return m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr; }

void CLayersCtrl::OnDocumentUpdate(LPARAM lHint)
{
    // SelectRow sets this flag while it sends its own hint, so that the list does not rebuild in
    // answer to itself.
    if (m_bSuppress)
        return;
    const auto bits = static_cast<unsigned long>(lHint);
    // A hint of 0 and the bits tested here also read the frame mode again, since it decides the
    // row order. The bits below only rebuild the rows.
    if (bits == 0 || (bits & (DocHint::LayerNames | 0x800)) != 0) {
        if (m_pDoc != nullptr)
            m_bFrameMode = m_pDoc->IsAnimation();
        Rebuild();
    } else if ((bits & (0x2000000 | 0x400 | DocHint::LayersChanged)) != 0) {
        Rebuild();
    }
}

void CLayersCtrl::Rebuild()
{
    m_rows.clear();
    CSpread* pSpread = GetSpread();
    if (pSpread != nullptr) {
        for (int i = 0; i < pSpread->GetLayerCount(); ++i) {
            CLayer* pLayer = pSpread->GetLayer(i);
            CLayerInfo info;
            info.name = pLayer->GetName();
            info.visible = pLayer->HasFlag(CLayer::FlagVisible) ? 1 : 0;
            info.printable = pLayer->HasFlag(CLayer::FlagPrintable) ? 1 : 0;
            info.locked = pLayer->HasFlag(CLayer::FlagLocked) ? 1 : 0;
            info.current = pLayer == pSpread->GetCurrentLayer() ? 1 : 0;
            info.layer = pLayer;
            info.colour = pLayer->GetColour();
            // Layers 0, 1, 2 are listed as 0, 1, 2 in frame mode and as 2, 1, 0 otherwise.
            // RowToLayer relies on this order.
            if (m_bFrameMode)
                m_rows.push_back(info);
            else
                m_rows.insert(m_rows.begin(), info);
        }
    }
    // A rebuild drops a multiple selection and leaves just the current layer's row selected.
    SelectLayer(pSpread != nullptr ? pSpread->GetCurrentLayerIndex() : 0, true);
}

// Compares the layer count and the layer pointer of each row, nothing else. A changed name, colour
// or flag does not make the list out of date here.
bool CLayersCtrl::IsCurrent() const
{
    const CSpread* pSpread = GetSpread();
    const int count = pSpread != nullptr ? pSpread->GetLayerCount() : 0;
    if (count != GetRowCount())
        return false;
    for (int r = 0; r < count; ++r)
        if (m_rows[static_cast<size_t>(r)].layer != pSpread->GetLayer(RowToLayer(r)))
            return false;
    return true;
}

bool CLayersCtrl::IsRowSelected(int row) const
{
    return std::find(m_selected.begin(), m_selected.end(), row) != m_selected.end();
}

// The mapping is its own inverse, so it serves from row to layer and from layer to row. With three
// rows outside frame mode, 0 gives 2 and 2 gives 0.
int CLayersCtrl::RowToLayer(int index) const { return m_bFrameMode ? index : GetRowCount() - 1 - index; }

void CLayersCtrl::SelectLayer(int layer, bool repaint)
{
    const int row = RowToLayer(layer);
    // An index without a row falls back to row 0, even in an empty list, so m_selected always has
    // an entry after this call.
    m_selected.assign(1, row >= 0 && row < GetRowCount() ? row : 0);
    if (repaint && GetSafeHwnd() != nullptr)
        Invalidate();
}

void CLayersCtrl::SelectRow(int row, bool notify)
{
    // Unlike SelectLayer, a row out of range is ignored and nobody is notified.
    if (row < 0 || row >= GetRowCount())
        return;
    m_selected.assign(1, row);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    CSpread* pSpread = GetSpread();
    if (m_pDoc != nullptr && pSpread != nullptr) {
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        // Looked up by pointer in the spread, so the row order does not matter. A layer that is
        // not found leaves the current one unchanged.
        const int layer = pSpread->IndexOfLayer(m_rows[static_cast<size_t>(row)].layer);
        if (layer >= 0)
            pSpread->SetCurrentLayer(layer);
        // Picking a layer also clears the document's object selection, inside the same begin and
        // end hints.
        m_pDoc->GetSelection().RemoveAll();
        m_pDoc->BroadcastHint(DocHint::EndChange);
        const CPreferences* pPreferences = CPreferences::Instance();
        if (m_bFrameMode || (pPreferences != nullptr && !pPreferences->IsViewAllLayers())) {
            // The flag covers just this broadcast: a rebuild in answer to it would be needless, as
            // the row is already selected. Other receivers still get the hint.
            m_bSuppress = true;
            m_pDoc->OpenCmdGroup();
            m_pDoc->BroadcastHint(DocHint::LayersChanged);
            m_pDoc->CloseCmdGroup();
            m_bSuppress = false;
        }
    }
    if (notify)
        Notify();
}

void CLayersCtrl::Notify()
{
    // SendMessage returns only after the parent has handled the notice, so the list must be up to
    // date before this call.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), NotifySelection), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CLayersCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    const int row = point.y / RowHeight;
    if (row < 0 || row >= GetRowCount())
        return;
    if ((flags & MK_CONTROL) != 0) {
        // The selection grows or shrinks; the current layer stays.
        const auto it = std::find(m_selected.begin(), m_selected.end(), row);
        if (it == m_selected.end())
            m_selected.push_back(row);
        else if (m_selected.size() > 1)
            m_selected.erase(it);
        Invalidate();
        Notify();
        return;
    }
    SelectRow(row, true);
}

void CLayersCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    CGdiObject* pOldFont = dc.SelectStockObject(DEFAULT_GUI_FONT);
    // FillSolidRect changes the background colour of the context; without transparent mode the
    // names would stand on boxes in the swatch's colour.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    for (int r = 0; r < GetRowCount(); ++r) {
        const CRect row(0, r * RowHeight, client.right, (r + 1) * RowHeight);
        // The rows below are out of sight as well.
        if (row.top >= client.bottom)
            break;
        if (r == GetFocusRow()) {
            dc.FillSolidRect(row, ::GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Selected rows other than the focus row get only a frame, which tells them apart from
            // the filled one.
            if (IsRowSelected(r)) {
                CBrush frame(::GetSysColor(COLOR_HIGHLIGHT));
                dc.FrameRect(row, &frame);
            }
            // Set again for each row, since the focus row switches to the highlight text colour.
            dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        }
        const CLayerInfo& info = m_rows[static_cast<size_t>(r)];
        dc.FillSolidRect(CRect(2, row.top + 5, 10, row.top + 13), info.colour);
        CRect text(15, row.top + 2, row.right - 2, row.bottom);
        dc.DrawText(info.name, text, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    }
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}
