/*
 * Shows the cells of one bitmap as the items of an owner-drawn list box. LoadStrip stores the
 * bitmap and the grid's measures, which measuring, fitting and drawing then read. The items hold
 * empty strings, since only their index matters: it selects the cell to copy. Loading before the
 * window exists keeps the strip but adds no items.
 */
#include "dialogs/controls/McBitmapLb.h"

#include <afxdc.h>

IMPLEMENT_DYNCREATE(CMcBitmapLb, CListBox)

CMcBitmapLb::CMcBitmapLb() = default;

CMcBitmapLb::~CMcBitmapLb() = default;

BOOL CMcBitmapLb::LoadStrip(UINT bitmapId, int columns, int rows, BOOL mapSystemColours)
{
    // A CBitmap holds one handle, so the old strip has to go before another is loaded.
    m_strip.DeleteObject();
    const BOOL loaded = mapSystemColours ? m_strip.LoadMappedBitmap(bitmapId) : m_strip.LoadBitmap(bitmapId);
    if (!loaded || columns <= 0 || rows <= 0)
        return FALSE;
    BITMAP info {};
    m_strip.GetBitmap(&info);
    m_columns = columns;
    m_rows = rows;
    // Whole-number division: a strip 100 pixels wide in 3 columns gives cells of 33, and the last
    // pixel column is not shown.
    m_cell = CSize(info.bmWidth / columns, info.bmHeight / rows);
    if (GetSafeHwnd() == nullptr)
        return TRUE;
    ResetContent();
    for (int i = 0; i < columns * rows; ++i)
        AddString(L"");
    SetItemHeight(0, static_cast<UINT>(m_cell.cy));
    SetColumnWidth(m_cell.cx);
    FitWindow();
    return TRUE;
}

void CMcBitmapLb::FitWindow()
{
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    if (m_cell.cx <= 0 || m_cell.cy <= 0)
        return;
    // Whole cells inside the edge; the horizontal scroll bar keeps its room.
    const int edgeX = window.Width() - client.Width();
    const int scroll = (GetStyle() & WS_HSCROLL) != 0 ? ::GetSystemMetrics(SM_CYHSCROLL) : 0;
    const int edgeY = window.Height() - client.Height();
    const int usableHeight = window.Height() - edgeY - scroll;
    const int cellsDown = std::max(1, usableHeight / m_cell.cy);
    // At least one cell stays. With 4 pixels of edge, a window 110 wide and cells of 25 give 106 /
    // 25 = 4 cells, so the window becomes 104 wide.
    const int cellsAcross = std::max(1, (window.Width() - edgeX) / m_cell.cx);
    SetWindowPos(nullptr, 0, 0, edgeX + cellsAcross * m_cell.cx, edgeY + cellsDown * m_cell.cy + scroll,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A list created before its strip is loaded reports 0 here; LoadStrip later sets the height and
// column width itself.
void CMcBitmapLb::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemWidth = static_cast<UINT>(m_cell.cx);
    pMeasure->itemHeight = static_cast<UINT>(m_cell.cy);
}

void CMcBitmapLb::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    // Windows sends an item number of -1 for the focus of an empty list.
    if (pDraw == nullptr || static_cast<int>(pDraw->itemID) < 0 || m_strip.GetSafeHandle() == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    CRect rect(pDraw->rcItem);
    const int cell = static_cast<int>(pDraw->itemID);
    pDC->FillSolidRect(rect, ::GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
    if (cell < m_columns * m_rows) {
        CDC strip;
        if (strip.CreateCompatibleDC(pDC)) {
            CBitmap* pOld = strip.SelectObject(&m_strip);
            // With 8 columns and cells of 16 x 16, item 10 is column 2 of row 1, copied from x =
            // 32, y = 16.
            const int x = (cell % m_columns) * m_cell.cx, y = (cell / m_columns) * m_cell.cy;
            pDC->BitBlt(rect.left, rect.top, std::min(rect.Width(), m_cell.cx), std::min(rect.Height(), m_cell.cy),
                        &strip, x, y, SRCCOPY);
            strip.SelectObject(pOld);
        }
    }
    // The two frames are drawn over the outer pixels of the picture, so they have to follow the
    // copy.
    pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE));
    rect.DeflateRect(1, 1);
    if ((pDraw->itemState & ODS_SELECTED) != 0) {
        CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
        CPen* pOldPen = pDC->SelectObject(&pen);
        // The null brush keeps Rectangle from filling over the picture; only the outline is drawn.
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(rect);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
}
