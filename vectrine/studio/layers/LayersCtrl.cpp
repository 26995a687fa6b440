/*
 * Mirrors the layers of the active view's spread as rows and turns mouse and keyboard input into
 * document changes. Hints come in through OnDocumentUpdate, which rebuilds the rows. Moves and
 * flag changes go the other way: they alter the spread inside a command group, file an undo event
 * and broadcast a layers-changed hint that brings the list up to date. RowToLayer converts between
 * rows and layer indexes from the row count, so it is right just while the rows match the spread.
 * A drag lives in m_bButtonDown, m_bReselect and m_nDropRow until release or cancel.
 */
#include "studio/layers/LayersCtrl.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/commands/CmdMergeLayer.h"
#include "model/settings/Preferences.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEventsLayers.h"
#include "view/VectrineView.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/StudioLayersRes.h"

#include <Common/ResString.h>
#include <Kernel/Ptr.h>
#include <QUI/MenuMgr.h>

#include <afxdc.h>

#include <algorithm>

BEGIN_MESSAGE_MAP(CLayersCtrl, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_VSCROLL()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CONTEXTMENU()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// A 14 x 14 flag icon: an eye (visible), a page (printable) or a padlock
// (locked), drawn strong when the flag is on and faint when it is off.
void DrawFlagIcon(CDC& dc, int bit, const CPoint& at, bool on)
{
    const COLORREF ink = on ? RGB(0, 0, 0) : RGB(0xC0, 0xC0, 0xC0);
    CPen pen(PS_SOLID, 1, ink);
    CPen* pOldPen = dc.SelectObject(&pen);
    // The hollow brush lets the row's background show through the outlines; the solid parts are
    // filled separately in the ink colour.
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    switch (bit) {
    case CLayer::FlagVisible:
        dc.Ellipse(at.x + 1, at.y + 3, at.x + 13, at.y + 11);
        dc.FillSolidRect(at.x + 5, at.y + 5, 4, 4, ink);
        break;
    case CLayer::FlagPrintable:
        dc.Rectangle(at.x + 3, at.y + 1, at.x + 11, at.y + 13);
        dc.MoveTo(at.x + 5, at.y + 5);
        dc.LineTo(at.x + 9, at.y + 5);
        dc.MoveTo(at.x + 5, at.y + 8);
        dc.LineTo(at.x + 9, at.y + 8);
        break;
    default:
        dc.Rectangle(at.x + 5, at.y + 1, at.x + 10, at.y + 7);
        dc.FillSolidRect(at.x + 3, at.y + 6, 9, 7, ink);
        break;
    }
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

// Mixes two colours channel by channel; factor is the weight of a and must lie between 0 and 1 to
// keep the result in a byte. The added 0.5 rounds: 200 and 100 at 0.7 give 170.5, cut to 170.
COLORREF Blend(COLORREF a, COLORREF b, double factor)
{
    auto mix = [factor](int x, int y) { return static_cast<int>(x * factor + y * (1.0 - factor) + 0.5); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

} // namespace

BOOL CLayersCtrl::Create(CWnd* pParent, UINT id)
{
    // Without CS_DBLCLKS the window would get no double-click messages and OnLButtonDblClk would
    // not run. The rectangle starts empty, so the parent has to size the control.
    return CreateEx(WS_EX_CLIENTEDGE, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                    CRect(0, 0, 0, 0), pParent, id);
}

void CLayersCtrl::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    m_pDoc = pDoc;
    m_pView = pView;
    // Without a document the mode keeps its last value; without a view the rebuild leaves no rows.
    if (pDoc != nullptr)
        m_bFrameMode = pDoc->IsAnimation();
    Rebuild();
}

CSpread* CLayersCtrl::GetSpread() const { return m_pView != nullptr ? m_pView->GetCurrentSpread() : nullptr; }

void CLayersCtrl::OnDocumentUpdate(LPARAM lHint)
{
    // SelectRow sets this flag around its own layers-changed hint, so the row just picked is not
    // rebuilt from under it.
    if (m_bSuppress)
        return;
    const auto bits = static_cast<unsigned long>(lHint);
    // These hints may come with a change of the animation state, so the mode is read again before
    // the rebuild, which orders the rows by it. The hints in the second branch leave the mode
    // alone.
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
            // Frames keep their index order. Layers go in at the front, so layers 0, 1, 2 become
            // rows 2, 1, 0 with the topmost first.
            if (m_bFrameMode)
                m_rows.push_back(info);
            else
                m_rows.insert(m_rows.begin(), info);
        }
    }
    // This has to follow the filling of the rows, because the conversion to a row uses their
    // count. A selection of several rows shrinks here to the current layer's row.
    SelectLayer(pSpread != nullptr ? pSpread->GetCurrentLayerIndex() : 0, true);
    SetUpScrollBar();
}

// Compares pointers row by row. The moves and the merge call this first, since a stale row count
// would make RowToLayer name the wrong layer. No spread and no rows count as a match.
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

// The rule is its own inverse: with five rows, row 1 gives layer 3 and layer 3 gives row 1.
// Nothing is clamped, so row 5 gives -1 and callers must check or limit the result.
int CLayersCtrl::RowToLayer(int index) const { return m_bFrameMode ? index : GetRowCount() - 1 - index; }

void CLayersCtrl::SelectLayer(int layer, bool repaint)
{
    const int row = RowToLayer(layer);
    // An index outside the rows falls back to row 0, which keeps m_selected from becoming empty
    // even when the list has no rows.
    m_selected.assign(1, row >= 0 && row < GetRowCount() ? row : 0);
    if (repaint && GetSafeHwnd() != nullptr)
        Invalidate();
}

void CLayersCtrl::SelectRow(int row, bool notify)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_selected.assign(1, row);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    CSpread* pSpread = GetSpread();
    if (m_pDoc != nullptr && pSpread != nullptr) {
        m_pDoc->BroadcastHint(DocHint::BeginChange);
        // The layer is looked up by its pointer rather than by row number, so a row whose layer
        // has left the spread changes no current layer.
        const int layer = pSpread->IndexOfLayer(m_rows[static_cast<size_t>(row)].layer);
        if (layer >= 0)
            pSpread->SetCurrentLayer(layer);
        m_pDoc->GetSelection().RemoveAll();
        m_pDoc->BroadcastHint(DocHint::EndChange);
        // In frame mode, or when the preference to view all layers is off, the pick also sends a
        // layers-changed hint. The flag keeps this control from answering it.
        if (m_bFrameMode || !CPreferences::Layers().IsViewAllLayers()) {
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

// Sent, not posted: the parent has handled the new selection by the time this returns.
void CLayersCtrl::Notify()
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), NotifySelection), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

CRect CLayersCtrl::RowRect(int row) const
{
    CRect client;
    GetClientRect(&client);
    // Rows scrolled off above get a negative top, which MoveUp tests for: row 2 with m_nTop at 5
    // starts at -54.
    const int top = (row - m_nTop) * RowHeight;
    return CRect(0, top, client.right, top + RowHeight);
}

int CLayersCtrl::VisibleRows() const
{
    if (GetSafeHwnd() == nullptr)
        return GetRowCount();
    CRect client;
    GetClientRect(&client);
    // The division counts whole rows only: a client height of 100 holds 5 rows, and the 10 pixels
    // left show part of a sixth.
    return client.Height() / RowHeight;
}

void CLayersCtrl::SetUpScrollBar()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const int visible = VisibleRows();
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // Windows lets the position reach nMax - nPage + 1. With 20 rows and 5 visible that is 20 - 6
    // + 1 = 15, the same as the highest computed below. When the rows all fit, a zero range hides
    // the bar.
    info.nMax = visible < GetRowCount() ? GetRowCount() : 0;
    info.nPage = static_cast<UINT>(visible + 1);
    SetScrollInfo(SB_VERT, &info, TRUE);
    // A list that shrank keeps no empty rows above its end in view.
    const int highest = std::max(0, GetRowCount() - PageRows() + 1);
    if (m_nTop > highest || info.nMax == 0)
        ScrollTo(info.nMax == 0 ? 0 : highest);
}

// Takes the position as it is; callers limit it to the valid range first.
void CLayersCtrl::ScrollTo(int top)
{
    if (top == m_nTop)
        return;
    m_nTop = top;
    SetScrollPos(SB_VERT, top, TRUE);
    Invalidate();
}

void CLayersCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window reports a zero size, which would give a meaningless page, so the scroll
    // state is left as it was.
    if (cx > 0 && cy > 0)
        SetUpScrollBar();
}

void CLayersCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* pBar)
{
    CWnd::OnVScroll(code, pos, pBar);
    const int highest = std::max(0, GetRowCount() - PageRows() + 1);
    int top = m_nTop;
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= 5; break;
    case SB_PAGEDOWN: top += 5; break;
    // The list follows the thumb while it is dragged, so the final thumb position and the
    // end-of-scroll code need no work and leave through the default case.
    case SB_THUMBTRACK: top = static_cast<int>(pos); break;
    default: return;
    }
    ScrollTo(std::clamp(top, 0, highest));
}

// The row must be valid, which OnLButtonDown has checked.
void CLayersCtrl::ToggleFlag(int row, int x)
{
    CSpread* pSpread = GetSpread();
    const int index = pSpread != nullptr ? pSpread->IndexOfLayer(m_rows[static_cast<size_t>(row)].layer) : -1;
    if (m_pDoc == nullptr || index < 0)
        return;
    CLayer* pLayer = pSpread->GetLayer(index);
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    auto* pEvent = new CUndoEditLayer(&doc, pSpread);
    // The layer is recorded before its flag changes, so that undo has the old state to return to.
    pEvent->AddLayer(pLayer);
    // While an exclusive layer is current it alone is shown and printed.
    const CLayer* pCurrent = pSpread->GetCurrentLayer();
    const bool exclusive = pCurrent != nullptr && pCurrent != pLayer && pCurrent->HasFlag(CLayer::FlagRollover);
    // The column borders decide the flag: x up to 31 is visible, 32 to 48 printable, 49 to 66
    // locked. While another layer is exclusive the first two are ignored, but the lock still
    // switches.
    int bit = -1;
    if (x < PrintableLeft)
        bit = CLayer::FlagVisible;
    else if (x < LockedLeft)
        bit = CLayer::FlagPrintable;
    else if (x < IconsRight)
        bit = CLayer::FlagLocked;
    if (bit == CLayer::FlagLocked || (bit >= 0 && !exclusive))
        pLayer->SetFlag(bit, !pLayer->HasFlag(bit));
    const CString description = QCResString(IDS_LAYERS_EDIT);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    doc.BroadcastHint(DocHint::LayersChanged);
    // If part of the selection lies on this layer, the whole selection is emptied, inside the same
    // command group.
    if (pLayer->ContainsAny(doc.GetSelection())) {
        doc.BroadcastHint(DocHint::BeginChange);
        doc.GetSelection().RemoveAll();
        doc.BroadcastHint(DocHint::EndChange);
    }
    doc.CloseCmdGroup();
}

// Callers must already have opened the command group and sent BeginChange; this closes both. The
// document pointer is used unchecked.
void CLayersCtrl::EndLayerChange()
{
    CVectrineDoc& doc = *m_pDoc;
    doc.GetSelection().RemoveAll();
    doc.BroadcastHint(DocHint::EndChange);
    doc.BroadcastHint(DocHint::LayersChanged);
    doc.CloseCmdGroup();
}

void CLayersCtrl::MoveRow(int from, int to)
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr || from < 0 || from >= GetRowCount() || !IsCurrent())
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    const int fromLayer = RowToLayer(from);
    // The smart pointer holds the layer while it is out of the spread, between the deletion and
    // the insertion.
    const Kernel::CPtr<CLayer> layer(pSpread->GetLayer(fromLayer));
    auto* pEvent = new CUndoOrderLayer(&doc, pSpread);
    pEvent->AddLayerWithIndex(layer.Get());
    // The target is the index the layer has after the move, so it needs no correction for the
    // removal. With four layers, row 0 to row 2 takes layer 3 out and puts it back at 1, which is
    // row 2 again. A drop below the last row gives -1 in layer mode and is raised to 0.
    const int target = std::max(0, RowToLayer(to));
    pSpread->DeleteLayer(fromLayer);
    pSpread->InsertLayer(target, layer.Get());
    const CString description = QCResString(IDS_LAYERS_EDIT);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    EndLayerChange();
}

void CLayersCtrl::MoveSelectedRows(int dropRow)
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr || GetRowCount() == 0 || !IsCurrent())
        return;
    CVectrineDoc& doc = *m_pDoc;
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    // m_selected is in click order with the focus row first; the block must go in by row order, so
    // a sorted copy is used.
    std::vector<int> sorted = m_selected;
    std::sort(sorted.begin(), sorted.end());
    const int count = static_cast<int>(sorted.size());
    // Rows convert to layer indexes before the spread changes: a change of
    // the current layer on the way may read the rows again.
    const int rows = GetRowCount();
    const int dropLayer = RowToLayer(dropRow);
    std::vector<Kernel::CPtr<CLayer>> layers;
    auto* pEvent = new CUndoOrderLayer(&doc, pSpread);
    for (int row : sorted) {
        layers.emplace_back(pSpread->GetLayer(RowToLayer(row)));
        pEvent->AddLayerWithIndex(layers.back().Get());
    }
    // Deleting by pointer avoids indexes that shift with each removal; the vector keeps the layers
    // alive until they are inserted again.
    for (const Kernel::CPtr<CLayer>& layer : layers)
        pSpread->DeleteLayer(layer.Get());
    // The block keeps its row order and starts at the drop row, or ends at
    // the last row when it does not fit below it: what the drag showed.
    if (m_bFrameMode) {
        // With five rows and two selected, a drop on row 4 starts the block at 3, so that it ends
        // on the last row.
        const int base = std::min(dropRow, rows - count);
        for (int i = 0; i < count; ++i)
            pSpread->InsertLayer(base + i, layers[static_cast<size_t>(i)].Get());
    } else {
        // Rows run against layer indexes, so the block is inserted from its last row up. Of five
        // layers with rows 0 and 1 dropped on row 2, dropLayer is 2 and base 0; the layers go in
        // at 1 and 2, which are rows 3 and 2. The floor of -1 makes the lowest insertion index 0.
        const int base = std::max(-1, dropLayer - count);
        for (int i = 0; i < count; ++i)
            pSpread->InsertLayer(base + 1 + i, layers[static_cast<size_t>(count - 1 - i)].Get());
    }
    const CString description = QCResString(IDS_LAYERS_EDIT);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    // The old row numbers no longer name the same layers. The rebuild that follows the
    // layers-changed hint selects the current layer's row.
    m_selected.assign(1, 0);
    Invalidate();
    EndLayerChange();
}

void CLayersCtrl::MoveUp()
{
    MoveRow(GetFocusRow(), GetFocusRow() - 1);
    // The focus row is read again because the rebuild after the move may have changed it. One line
    // of scrolling goes through OnVScroll, which limits the position.
    if (RowRect(GetFocusRow()).top < 0)
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
}

void CLayersCtrl::MoveDown()
{
    MoveRow(GetFocusRow(), GetFocusRow() + 1);
    CRect client;
    GetClientRect(&client);
    // A row cut off by the lower edge counts as out of view too, so it also scrolls.
    if (RowRect(GetFocusRow()).bottom > client.bottom)
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
}

void CLayersCtrl::MergeSelected()
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr || !IsCurrent())
        return;
    Kernel::CPtr<CCmdMergeLayer> merge(new CCmdMergeLayer(m_pDoc, pSpread));
    // Element 0, the focus row, is skipped: a selection of 3, 1, 2 adds the layers of rows 1 and
    // 2.
    for (size_t i = 1; i < m_selected.size(); ++i)
        merge->AddLayer(pSpread->GetLayer(RowToLayer(m_selected[i])));
    merge->MergeLayers();
    m_pDoc->AddCmd(Kernel::CPtr<QCCmd>(merge.Get()));
}

void CLayersCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    const int row = m_nTop + point.y / RowHeight;
    if (point.y < 0 || row >= GetRowCount())
        return;
    // A click on the icons switches a flag and returns, leaving the selection alone and starting
    // no drag. Frame mode draws no icons, so there the same spot picks the row.
    if (!m_bFrameMode && point.x >= IconsLeft && point.x <= IconsRight) {
        ToggleFlag(row, point.x);
        return;
    }
    if ((flags & MK_CONTROL) != 0) {
        // The selection grows or shrinks; the current layer stays.
        const auto it = std::find(m_selected.begin(), m_selected.end(), row);
        // New rows go to the back, so the focus row stays first. Removing the focus row promotes
        // the next: 2, 4, 0 without 2 becomes 4, 0. The last remaining row cannot be removed.
        if (it == m_selected.end())
            m_selected.push_back(row);
        else if (m_selected.size() > 1)
            m_selected.erase(it);
        Invalidate();
        Notify();
        return;
    }
    m_bButtonDown = true;
    // Picking the row now would cut the selection to one row before a drag could start, so the
    // pick waits for OnLButtonUp.
    if (m_selected.size() > 1 && IsRowSelected(row)) {
        // The whole selection may be about to be dragged.
        m_bReselect = true;
        return;
    }
    SelectRow(row, true);
}

void CLayersCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (!m_bButtonDown)
        return;
    // A drag begins once the pointer is outside the focus row; small movements within it remain a
    // click. After that m_nDropRow is set and this test is skipped.
    if (m_nDropRow < 0) {
        const CRect focus = RowRect(GetFocusRow());
        if (focus.PtInRect(point))
            return;
        InvalidateRect(focus);
    }
    CRect client;
    GetClientRect(&client);
    const int oldTop = m_nTop;
    // Outside the window the list scrolls one line per mouse message, and OnVScroll stops it at
    // the ends.
    if (point.y < 0)
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    else if (point.y > client.bottom)
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    if (m_nTop != oldTop)
        Invalidate();
    int drop = m_nTop + (point.y < 0 ? -1 : point.y / RowHeight);
    drop = std::max(drop, m_nTop);
    const bool scrolling = VisibleRows() < GetRowCount();
    // While scrolling, the partly shown row at the bottom counts as a target: with 5 whole rows
    // visible and m_nTop at 3, the last is 8.
    const int last = scrolling ? m_nTop + PageRows() - 1 : GetRowCount() - 1;
    drop = std::min(drop, last);
    if (drop != m_nDropRow) {
        // Capture is taken with the first drop row, so moves and the release still arrive when the
        // pointer leaves the window.
        if (GetCapture() != this)
            SetCapture();
        m_nDropRow = drop;
        Invalidate();
    }
}

void CLayersCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    m_bButtonDown = false;
    if (m_nDropRow >= 0) {
        const int drop = m_nDropRow;
        // Reset before the move, because a repaint during it would otherwise still draw the drag
        // preview.
        m_nDropRow = -1;
        if (m_selected.size() == 1) {
            // Dropping a row on its own place just repaints it, so no undo step is made.
            if (drop == GetFocusRow())
                InvalidateRect(RowRect(drop));
            else
                MoveRow(GetFocusRow(), drop);
        } else {
            MoveSelectedRows(drop);
        }
        Invalidate();
    } else if (m_bReselect) {
        const int row = m_nTop + point.y / RowHeight;
        if (point.y >= 0 && row < GetRowCount())
            SelectRow(row, true);
    }
    m_bReselect = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

// Ends a drag without moving a layer, for example when a dialog takes over while the button is
// down.
void CLayersCtrl::OnCancelMode()
{
    CWnd::OnCancelMode();
    m_nDropRow = -1;
    m_bButtonDown = false;
    m_bReselect = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
}

void CLayersCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    // The row is picked before the context menu opens, so its commands act on the layer under the
    // pointer. A selection of several rows shrinks to this one.
    const int row = m_nTop + point.y / RowHeight;
    if (point.y >= 0 && row < GetRowCount())
        SelectRow(row, true);
    CWnd::OnRButtonDown(flags, point);
}

void CLayersCtrl::OnContextMenu(CWnd*, CPoint point)
{
    const bool frames = m_pDoc != nullptr && m_pDoc->IsAnimation();
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(frames ? L"VectrineFrameBar" : L"VectrineLayerBar");
    if (hMenu == nullptr)
        return;
    // The menu belongs to the main window, so the chosen command arrives there and not in this
    // control.
    CWnd* pMain = AfxGetMainWnd();
    ::TrackPopupMenu(hMenu, 0, point.x, point.y, 0, pMain != nullptr ? pMain->GetSafeHwnd() : GetSafeHwnd(), nullptr);
    ::DestroyMenu(hMenu);
}

// The second press of a double click comes here instead of OnLButtonDown, so on the icons it
// neither switches the flag again nor opens the properties.
void CLayersCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    CWnd::OnLButtonDblClk(flags, point);
    // The first click already picked the row: the properties are the
    // current layer's.
    if (m_bFrameMode || point.x < IconsLeft || point.x > IconsRight)
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_COMMAND, ID_LAYER_PROPERTIES, 0);
}

BOOL CLayersCtrl::PreTranslateMessage(MSG* pMsg)
{
    // On the last row, and in an empty list where the limit is -1, the key goes on to the base
    // class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DOWN && GetFocusRow() < GetRowCount() - 1) {
        SelectRow(GetFocusRow() + 1, true);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// The active argument is false for the drag preview, where the focus row gets a dotted frame
// instead of the filled one.
void CLayersCtrl::DrawRow(CDC& dc, int row, const CRect& rect, bool active)
{
    const CLayerInfo& info = m_rows[static_cast<size_t>(row)];
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    if (row == GetFocusRow()) {
        if (active) {
            CPen pen(PS_SOLID, 1, highlight);
            // Seven parts window colour to three parts highlight keep the fill pale enough for the
            // normal window text colour.
            CBrush brush(Blend(::GetSysColor(COLOR_WINDOW), highlight, 0.7));
            CPen* pOldPen = dc.SelectObject(&pen);
            CBrush* pOldBrush = dc.SelectObject(&brush);
            dc.Rectangle(rect);
            dc.SelectObject(pOldBrush);
            dc.SelectObject(pOldPen);
        } else {
            dc.DrawFocusRect(rect);
        }
    } else if (IsRowSelected(row)) {
        CPen pen(PS_SOLID, 1, highlight);
        CPen* pOldPen = dc.SelectObject(&pen);
        CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(rect);
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
    }
    // The row's layer pointer is followed here, so the layer must still exist when its row is
    // painted.
    const bool texture = info.layer != nullptr && info.layer->GetPaperTexture() != nullptr;
    CRect text(m_bFrameMode ? IconsLeft : IconsRight, rect.top + 2, rect.right - 2, rect.bottom);
    if (texture)
        text.right -= 15;
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(info.name, text, DT_SINGLELINE | DT_WORD_ELLIPSIS);
    if (texture) {
        // A small hatched swatch stands for the paper.
        CBrush hatch(HS_DIAGCROSS, RGB(0x80, 0x60, 0x40));
        dc.FillRect(CRect(rect.right - 15, rect.top + 2, rect.right - 1, rect.top + 16), &hatch);
    }
    if (!m_bFrameMode) {
        DrawFlagIcon(dc, CLayer::FlagVisible, CPoint(IconsLeft, rect.top + 2), info.visible != 0);
        DrawFlagIcon(dc, CLayer::FlagPrintable, CPoint(PrintableLeft, rect.top + 2), info.printable != 0);
        DrawFlagIcon(dc, CLayer::FlagLocked, CPoint(LockedLeft, rect.top + 2), info.locked != 0);
    }
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush chip(info.colour);
    CPen* pOldPen = dc.SelectObject(&black);
    CBrush* pOldBrush = dc.SelectObject(&chip);
    dc.Rectangle(2, rect.top + 5, 10, rect.top + 13);
    // The pen and brush are deselected before their destructors run, as a GDI object must not be
    // deleted while a device context holds it.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void CLayersCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    CGdiObject* pOldFont = dc.SelectStockObject(DEFAULT_GUI_FONT);
    // Slots count from the top of the window, so callers subtract m_nTop from the row.
    auto slotRect = [&](int slot) { return CRect(0, slot * RowHeight, client.right, (slot + 1) * RowHeight); };
    if (m_nDropRow < 0) {
        for (int r = m_nTop; r < GetRowCount(); ++r) {
            const CRect rect = slotRect(r - m_nTop);
            if (rect.top >= client.bottom)
                break;
            DrawRow(dc, r, rect, true);
        }
    } else {
        // The rows in the order the drop will give them.
        std::vector<int> selected = m_selected;
        std::sort(selected.begin(), selected.end());
        std::vector<int> others;
        for (int r = 0; r < GetRowCount(); ++r)
            if (!IsRowSelected(r))
                others.push_back(r);
        std::vector<int> order;
        bool placed = false;
        size_t next = 0;
        // Unselected rows fill the slots up to the drop row, then the whole block goes in. With
        // rows 1 and 2 of five dropped on 3, the order is 0, 3, 4, 1, 2, as MoveSelectedRows will
        // make it.
        for (int slot = 0; slot < GetRowCount() && next <= others.size(); ++slot) {
            if (slot == m_nDropRow && !placed) {
                order.insert(order.end(), selected.begin(), selected.end());
                placed = true;
                // Skips the slots the block takes up; the loop's own increment accounts for the
                // last of them.
                slot += static_cast<int>(selected.size()) - 1;
                continue;
            }
            if (next == others.size())
                break;
            order.push_back(others[next++]);
        }
        // The other rows ran out before the drop row was reached, or it lies past the last row:
        // the block goes to the end.
        if (!placed)
            order.insert(order.end(), selected.begin(), selected.end());
        for (size_t i = static_cast<size_t>(m_nTop); i < order.size(); ++i) {
            const CRect rect = slotRect(static_cast<int>(i) - m_nTop);
            if (rect.top >= client.bottom)
                break;
            DrawRow(dc, order[i], rect, false);
        }
    }
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}
