/*
 * Shows cells in a scrolling grid with selection and dragging. Relayout derives the columns,
 * content height and scroll range from the client size; GetCellRect combines these with m_scroll,
 * and both painting and hit testing rely on it, so they agree on where a cell is. A mouse press,
 * move and release share m_pressed and m_dragging, and the parent hears of clicks and drags
 * through WM_COMMAND codes.
 */
#include <QUI/SwatchWnd.h>

#include <algorithm>
#include <cstdlib>

void QUISwatchCell::Paint(CDC& dc, const CRect& rect) { dc.FillSolidRect(rect, ::GetSysColor(COLOR_WINDOW)); }

void QUISwatchCell::ToolTip(CString&, int&) {}

IMPLEMENT_DYNAMIC(QUISwatchWnd, CWnd)

BEGIN_MESSAGE_MAP(QUISwatchWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// Pixels on either axis that still count as a click: a move of 4 does nothing, a move of 5 starts
// a drag.
constexpr int kDragThreshold = 4;

} // namespace

QUISwatchWnd::~QUISwatchWnd() = default;

BOOL QUISwatchWnd::Create(CWnd* pParent, const CRect& rect, const tagCreateAppearance& appearance, UINT id)
{
    // The sizes are set before the window is created, because creation sends WM_SIZE and OnSize
    // already lays out with them.
    m_appearance = appearance;
    m_spacingX = std::max(0, appearance.spacingX);
    m_spacingY = std::max(0, appearance.spacingY);
    m_cellWidth = appearance.cellWidth > 0 ? appearance.cellWidth : 16;
    m_cellHeight = appearance.cellHeight > 0 ? appearance.cellHeight : 16;
    const CString wndClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(wndClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPSIBLINGS, rect, pParent, id);
}

void QUISwatchWnd::AddCell(QUISwatchCell* pCell)
{
    if (!pCell)
        return;
    // The window owns the cell from here on and deletes it in DeleteAll or on its own destruction,
    // so a pointer must not be added twice or deleted elsewhere.
    m_cells.emplace_back(pCell);
    // Without a window only the list grows; the layout then comes with the first OnSize.
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        Relayout(client.Width(), client.Height());
        Invalidate(FALSE);
    }
}

void QUISwatchWnd::DeleteAll()
{
    m_cells.clear();
    // These are indexes into m_cells and would point past the end of the emptied list.
    m_selected = m_pressed = -1;
    m_dragging = false;
    m_scroll = 0;
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        Relayout(client.Width(), client.Height());
        Invalidate(FALSE);
    }
}

QUISwatchCell* QUISwatchWnd::CellFromIndex(int index) const
{
    return index >= 0 && index < GetCount() ? m_cells[size_t(index)].get() : nullptr;
}

void QUISwatchWnd::SelectCell(int index, bool redraw)
{
    // An index out of range clears the selection, and so does any index when the appearance isn't
    // selectable. The parent isn't notified from here.
    m_selected = index >= 0 && index < GetCount() && m_appearance.selectable ? index : -1;
    if (redraw && GetSafeHwnd())
        Invalidate(FALSE);
}

CRect QUISwatchWnd::GetCellRect(int index) const
{
    if (index < 0 || index >= GetCount() || m_columns <= 0)
        return CRect(0, 0, 0, 0);
    const int column = index % m_columns, row = index / m_columns;
    // With spacing 4, cells of 16 by 16 and 3 columns, index 4 is column 1, row 1: x = 4 + 1 * 20
    // = 24, and y = 24 less m_scroll.
    const int x = m_spacingX + column * (m_cellWidth + m_spacingX);
    const int y = m_spacingY + row * (m_cellHeight + m_spacingY) - m_scroll;
    return CRect(x, y, x + m_cellWidth, y + m_cellHeight);
}

int QUISwatchWnd::CellAt(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetCellRect(i).PtInRect(point))
            return i;
    return -1;
}

void QUISwatchWnd::Relayout(int width, int height)
{
    // One spacing is the left margin, and each column takes a cell plus a spacing: a width of 100
    // with cells of 16 and spacing 4 fits (100 - 4) / 20 = 4.
    const int fit = (width - m_spacingX) / std::max(1, m_cellWidth + m_spacingX);
    // The configured column count is a lower bound: a wide window shows more columns, and a narrow
    // one cuts them off at the right.
    m_columns = std::max({ 1, fit, m_appearance.columns });
    // Rounds up, so 9 cells in 4 columns take (9 + 3) / 4 = 3 rows.
    const int rows = (GetCount() + m_columns - 1) / m_columns;
    m_contentHeight = m_spacingY + rows * (m_cellHeight + m_spacingY);
    if (!GetSafeHwnd())
        return;
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its end, so 200 pixels of content run from 0 to 199. With the page set to
    // the height, the bar then stops at 200 - height, the same limit as the clamp of m_scroll.
    info.nMax = std::max(0, m_contentHeight - 1);
    info.nPage = static_cast<UINT>(std::max(0, height));
    // Fewer cells or a taller window can leave the old offset past the end.
    m_scroll = std::clamp(m_scroll, 0, std::max(0, m_contentHeight - height));
    info.nPos = m_scroll;
    // Comes last because showing or hiding the bar changes the client width, which can enter
    // Relayout again through OnSize.
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void QUISwatchWnd::ScrollTo(int y)
{
    CRect client;
    GetClientRect(&client);
    const int scroll = std::clamp(y, 0, std::max(0, m_contentHeight - client.Height()));
    if (scroll == m_scroll)
        return;
    m_scroll = scroll;
    SetScrollPos(SB_VERT, m_scroll, TRUE);
    Invalidate(FALSE);
}

void QUISwatchWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Relayout(cx, cy);
    Invalidate(FALSE);
}

// Reports the background as erased, since OnPaint fills the whole client area; erasing here as
// well would add flicker.
BOOL QUISwatchWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void QUISwatchWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    const int border = std::max(0, m_appearance.border);
    for (int i = 0; i < GetCount(); ++i) {
        const CRect cell = GetCellRect(i);
        CRect outer = cell;
        outer.InflateRect(border, border);
        // Tested with the border included, so a cell of which only the border is in view is still
        // painted.
        if (!CRect().IntersectRect(outer, client))
            continue;
        m_cells[size_t(i)]->Paint(dc, cell);
        PaintBorder(dc, *m_cells[size_t(i)], outer, cell, BorderInfo { i == m_selected, border });
    }
}

void QUISwatchWnd::PaintBorder(CDC& dc, QUISwatchCell&, CRect, CRect second, BorderInfo info)
{
    // The frame lies outside the cell, so it doesn't cover what the cell painted. A selected cell
    // gets a second one, two pixels out, in the highlight colour.
    second.InflateRect(1, 1);
    if (info.selected) {
        dc.Draw3dRect(second, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        second.InflateRect(1, 1);
        dc.Draw3dRect(second, ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHT));
    } else {
        dc.Draw3dRect(second, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    }
}

void QUISwatchWnd::Notify(WORD code)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void QUISwatchWnd::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const int cell = CellAt(point);
    if (cell < 0)
        return;
    m_pressed = cell;
    m_pressPoint = point;
    m_dragging = false;
    // With the capture held, moves and the release arrive even outside the window, which
    // NotifyDroppedOutside depends on.
    SetCapture();
    if (m_appearance.selectable) {
        // Selected before the notification, so the parent's handler already finds the new
        // selection.
        SelectCell(cell, true);
        Notify(NotifyClicked);
    }
}

void QUISwatchWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_pressed < 0 || GetCapture() != this || !m_appearance.draggable)
        return;
    if (!m_dragging && (std::abs(point.x - m_pressPoint.x) > kDragThreshold || std::abs(point.y - m_pressPoint.y) > kDragThreshold)) {
        m_dragging = true;
        Notify(NotifyDragStart);
    }
    if (m_dragging && m_dragCursor)
        ::SetCursor(m_dragCursor);
}

void QUISwatchWnd::OnLButtonUp(UINT, CPoint point)
{
    // Kept in a local, because the flag is cleared before the drop is judged.
    const bool dragged = m_dragging;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    if (dragged && !client.PtInRect(point))
        Notify(NotifyDroppedOutside);
    // Reset only after the notification, so the index of the dragged cell holds while the parent
    // handles the drop.
    m_pressed = -1;
}

void QUISwatchWnd::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    const int line = m_cellHeight + m_spacingY;
    switch (code) {
    case SB_LINEUP: ScrollTo(m_scroll - line); break;
    case SB_LINEDOWN: ScrollTo(m_scroll + line); break;
    case SB_PAGEUP: ScrollTo(m_scroll - client.Height()); break;
    case SB_PAGEDOWN: ScrollTo(m_scroll + client.Height()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(static_cast<int>(position)); break;
    case SB_TOP: ScrollTo(0); break;
    // More than the highest offset, but ScrollTo clamps it to the last page.
    case SB_BOTTOM: ScrollTo(m_contentHeight); break;
    default: break;
    }
}

BOOL QUISwatchWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    // Turning the wheel forward gives a positive delta and so a smaller offset: one notch moves
    // the view up by one row.
    ScrollTo(m_scroll - delta / WHEEL_DELTA * (m_cellHeight + m_spacingY));
    return TRUE;
}
