/*
 * A window that shows cells in square columns or, with ListStyle, one to a row, and scrolls by
 * whole rows. The layout is not stored: painting, hit testing and scrolling work it out from the
 * client size, the cell size and m_topRow, so these must agree. Mouse input becomes selection,
 * hover, clicks and drags, which are reported to the parent by WM_NOTIFY. Selection, hover and
 * pressed item are indexes into m_cells, with -1 for none, and have to be put right when cells are
 * removed.
 */
#include <QuarnUiGdi/GridCtrl.h>

#include <QUI/DrawGradient.h>
#include <QuarnUiGdi/GridCell.h>

#include <QuarnGDI/fills/Fill.h>

#include <algorithm>
#include <cstdlib>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {
// How far the pointer moves with the button down before a press becomes a drag.
constexpr int kDragDistance = 4;
}

CGridCtrl::CGridCtrl() = default;

CGridCtrl::~CGridCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CGridCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id, DWORD gridStyle)
{
    // Set before the window is made, because WM_SIZE during creation already lays out the grid by
    // this style.
    m_gridStyle = gridStyle;
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CWnd::Create(cls, L"", style, rect, pParent, id);
}

void CGridCtrl::ModifyGridStyle(DWORD remove, DWORD add)
{
    // Bits are removed before others are added, so a bit in both masks ends up set.
    m_gridStyle = (m_gridStyle & ~remove) | add;
    // A change of style can change the number of rows, so the top row is brought back into range.
    SetTopRow(m_topRow);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// The grid takes ownership of the cell, so the caller must not delete it. Returns the new cell's
// index, valid until an earlier cell is removed.
int CGridCtrl::AddCell(CGridCell* pCell)
{
    m_cells.emplace_back(pCell);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    return GetCount() - 1;
}

void CGridCtrl::RemoveAll()
{
    m_cells.clear();
    m_selection = -1;
    m_hover = -1;
    m_pressed = -1;
    m_topRow = 0;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CGridCtrl::RemoveCell(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_cells.erase(m_cells.begin() + index);
    // The selection stays with its cell: with cell 5 selected, removing cell 2 moves it to 4.
    // Removing the selected cell clears it.
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    // Hover and press are dropped rather than moved, since another cell may now lie under the
    // pointer.
    m_hover = -1;
    m_pressed = -1;
    SetTopRow(m_topRow);
}

void CGridCtrl::SetEmptyText(LPCTSTR text)
{
    m_emptyText = text != nullptr ? text : L"";
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

CGridCell* CGridCtrl::GetCell(int index) const
{
    return index >= 0 && index < GetCount() ? m_cells[size_t(index)].get() : nullptr;
}

void CGridCtrl::SetCellSize(int size)
{
    // The lower limit also keeps the divisions by the cell size from dividing by zero.
    m_cellSize = std::max(4, size);
    SetTopRow(m_topRow);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Counts whole columns only, and at least one, so callers may divide by it: a width of 100 with
// cells of 30 gives 3.
int CGridCtrl::GetColumns() const
{
    if ((m_gridStyle & ListStyle) != 0 || GetSafeHwnd() == nullptr)
        return 1;
    CRect client;
    GetClientRect(&client);
    return std::max(1, client.Width() / m_cellSize);
}

// Counts whole rows; a row cut off at the bottom is left out here but still drawn by OnPaint.
int CGridCtrl::GetVisibleRows() const
{
    if (GetSafeHwnd() == nullptr)
        return 1;
    CRect client;
    GetClientRect(&client);
    return std::max(1, client.Height() / RowHeight());
}

void CGridCtrl::SetTopRow(int row)
{
    // Rounded up so that a part-filled last row counts: 10 cells in 3 columns make 4 rows, and
    // with 2 visible the top row can be at most 2.
    const int rows = (GetCount() + GetColumns() - 1) / GetColumns();
    m_topRow = std::clamp(row, 0, std::max(0, rows - GetVisibleRows()));
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// An index out of range clears the selection. The parent is not notified.
void CGridCtrl::SetCurSel(int index)
{
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    if (m_selection >= 0) {
        const int row = m_selection / GetColumns();
        // Scrolls only as far as needed: with 4 rows visible, selecting a cell in row 7 from above
        // makes row 4 the top one.
        if (row < m_topRow)
            SetTopRow(row);
        else if (row >= m_topRow + GetVisibleRows())
            SetTopRow(row - GetVisibleRows() + 1);
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Finds the first cell with an equal fill, passing over cells that have none; -1 if there is no
// match.
int CGridCtrl::FindFill(const QuarnGDI::CFill& fill) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (const QuarnGDI::CFill* pFill = m_cells[size_t(i)]->GetFill(); pFill != nullptr && *pFill == fill)
            return i;
    return -1;
}

// In client coordinates, and outside the client area for a cell scrolled away. With 3 columns,
// cells of 20 and top row 1, cell 7 is at row 1, column 1, so from (20, 20) to (40, 40).
CRect CGridCtrl::GetItemRect(int index) const
{
    const int columns = GetColumns();
    const int row = index / columns - m_topRow;
    const int column = index % columns;
    if ((m_gridStyle & ListStyle) != 0) {
        CRect client;
        GetClientRect(&client);
        return CRect(0, row * RowHeight(), client.right, (row + 1) * RowHeight());
    }
    return CRect(column * m_cellSize, row * m_cellSize, (column + 1) * m_cellSize, (row + 1) * m_cellSize);
}

int CGridCtrl::ItemFromPoint(CPoint point) const
{
    // While the mouse is captured the point can be negative, and division rounds towards zero, so
    // -5 would otherwise land in the first row or column.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int columns = GetColumns();
    const int column = (m_gridStyle & ListStyle) != 0 ? 0 : point.x / m_cellSize;
    // The strip to the right of the last whole column belongs to no cell.
    if (column >= columns)
        return -1;
    const int index = (point.y / RowHeight() + m_topRow) * columns + column;
    return index < GetCount() ? index : -1;
}

// Sends the point in screen coordinates and returns the parent's answer, which OnMouseMove uses as
// the drag cursor.
LRESULT CGridCtrl::Notify(UINT code, int item, CPoint clientPoint)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return 0;
    NMGRID record {};
    record.hdr = { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), code };
    record.item = item;
    CPoint screen(clientPoint);
    ClientToScreen(&screen);
    record.point = screen;
    return pParent->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

void CGridCtrl::OnCellClicked(int item, CPoint clientPoint)
{
    Notify(Clicked, item, clientPoint);
}

void CGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    m_pressed = ItemFromPoint(point);
    m_pressPoint = point;
    m_dragging = false;
    if (m_pressed < 0)
        return;
    SetCurSel(m_pressed);
    // Capture brings the moves and the release here even when the pointer has left the window.
    SetCapture();
}

void CGridCtrl::EnableHoverHighlight(bool enable)
{
    if (enable == m_hoverEnabled)
        return;
    m_hoverEnabled = enable;
    // The cell is invalidated while m_hover still names it; afterwards its place would be lost.
    if (m_hover >= 0 && GetSafeHwnd() != nullptr)
        InvalidateRect(GetItemRect(m_hover), FALSE);
    if (!enable)
        m_hover = -1;
}

void CGridCtrl::SetGradientColours(COLORREF first, COLORREF second)
{
    m_gradient[0] = first;
    m_gradient[1] = second;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Shrinks the caller's rect by the one-pixel frame, leaving the space for the contents. A selected
// cell has the gradient colours swapped.
void CGridCtrl::DrawMarkedCell(CDC& dc, CRect& rect, bool selected) const
{
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_HIGHLIGHT));
    rect.DeflateRect(1, 1);
    QUIUtil::DrawGradient(dc, rect, m_gradient[selected ? 1 : 0], m_gradient[selected ? 0 : 1], true);
}

void CGridCtrl::SetHover(int item)
{
    if (item == m_hover)
        return;
    // Only the two cells concerned are drawn again.
    for (int index : { m_hover, item })
        if (index >= 0 && index < GetCount() && GetSafeHwnd() != nullptr)
            InvalidateRect(GetItemRect(index), FALSE);
    m_hover = item;
}

void CGridCtrl::OnMouseLeave()
{
    // Windows drops a TME_LEAVE request once it has been answered, so the next move has to ask
    // again.
    m_tracking = false;
    SetHover(-1);
}

void CGridCtrl::OnMouseMove(UINT, CPoint point)
{
    // Hover stands still while a cell is pressed.
    if (m_hoverEnabled && m_pressed < 0) {
        if (!m_tracking) {
            TRACKMOUSEEVENT track {};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = m_hWnd;
            m_tracking = ::TrackMouseEvent(&track) != FALSE;
        }
        SetHover(ItemFromPoint(point));
    }
    if (m_pressed < 0 || GetCapture() != this)
        return;
    // A move of 4 pixels on both axes is still a click and 5 on either starts a drag. Once
    // started, coming back near the press point does not end it.
    if (!m_dragging && std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance)
        return;
    m_dragging = true;
    // The parent is asked on each further move, so it can change the cursor with what lies under
    // the pointer; an answer of zero shows the "no" cursor.
    const auto cursor = reinterpret_cast<HCURSOR>(Notify(Dragging, m_pressed, point));
    ::SetCursor(cursor != nullptr ? cursor : ::LoadCursor(nullptr, IDC_NO));
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point)
{
    // Copied and cleared before capture is released and the parent is called, so code run from
    // there finds no press in progress.
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    m_pressed = -1;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    if (pressed < 0)
        return;
    CRect client;
    GetClientRect(&client);
    if (!dragged) {
        // A release over another cell is not a click.
        if (ItemFromPoint(point) == pressed)
            OnCellClicked(pressed, point);
    } else if (!client.PtInRect(point)) {
        // Let go outside the grid: over whatever lies there.
        Notify(Dropped, pressed, point);
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CGridCtrl::OnRButtonUp(UINT, CPoint point)
{
    const int item = ItemFromPoint(point);
    if (item >= 0)
        SetCurSel(item);
    // Sent for empty space too, with item -1 and the selection left as it was.
    Notify(RightClicked, item, point);
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // Turning the wheel away from the user gives a positive delta and moves towards the first row,
    // one row a notch.
    SetTopRow(m_topRow - delta / WHEEL_DELTA);
    return TRUE;
}

void CGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    SetTopRow(m_topRow);
}

BOOL CGridCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CGridCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    const bool list = (m_gridStyle & ListStyle) != 0;
    if (m_cells.empty() && !m_emptyText.IsEmpty()) {
        CRect text(client);
        text.DeflateRect(8, 8);
        CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        dc.DrawText(m_emptyText, -1, text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(pOld);
        return;
    }
    const int first = m_topRow * GetColumns();
    // One row more than the whole visible ones, for the row cut off at the bottom: a height of 110
    // with rows of 50 draws 3.
    const int last = std::min(GetCount(), first + (GetVisibleRows() + 1) * GetColumns());
    for (int i = first; i < last; ++i)
        m_cells[size_t(i)]->DrawInGrid(*this, dc, GetItemRect(i), list, i == m_selection, i == GetHoverItem());
}

} // namespace QuarnUiGdi
