/*
 * Shows a dash pattern as a row of cells, each standing for a fixed length, and lets the user
 * switch cells by clicking. A dashed line style is turned into cells on the way in and the cells
 * into runs of dash and gap on the way out. Painting and hit testing share the same cell
 * rectangles, so a click lands on the cell that is seen. A click changes the cell first and then
 * tells the parent by WM_COMMAND.
 */
#include <QuarnUiGdi/DashEdit.h>

#include <QuarnGDI/lines/LineStyleDashed.h>


#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CDashEdit, CWnd)

CDashEdit::CDashEdit(int cellLength, int cells) : m_cellLength(std::max(1, cellLength)), m_cells(std::max(1, cells), false)
{
}

BOOL CDashEdit::Create(CWnd* pParent, const RECT& rect, UINT id, bool visible)
{
    return CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | (visible ? WS_VISIBLE : 0), rect, pParent, id);
}

// Lengths alternate between dash and gap, starting with a dash, and each takes at least one cell.
// With cells of 2, spacings of 6 and 4 give three drawn cells and two blank ones. The pattern is
// laid down once: what is left of the row stays blank, and what does not fit is cut off.
void CDashEdit::UpdateFromLine(const QuarnGDI::CLineStyleDashed& style)
{
    std::fill(m_cells.begin(), m_cells.end(), false);
    size_t at = 0;
    bool on = true;
    for (double length : style.GetSegmentSpacing()) {
        const size_t count = std::max<size_t>(1, static_cast<size_t>(std::lround(length / m_cellLength)));
        for (size_t i = 0; i < count && at < m_cells.size(); ++i)
            m_cells[at++] = on;
        on = !on;
    }
    m_empty = false;
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void CDashEdit::UpdateToNothing()
{
    std::fill(m_cells.begin(), m_cells.end(), false);
    m_empty = true;
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void CDashEdit::UpdateToLine(QuarnGDI::CLineStyleDashed& style) const
{
    std::vector<double> lengths;
    const auto first = std::find(m_cells.begin(), m_cells.end(), true);
    if (first == m_cells.end() || std::find(m_cells.begin(), m_cells.end(), false) == m_cells.end()) {
        // No cell drawn, or no gap: a solid line.
        style.SetSegmentSpacing(lengths);
        return;
    }
    // The row read round from its first drawn cell: runs of dash and gap.
    std::vector<bool> row(first, m_cells.end());
    // Since the row now starts drawn, an odd number of runs means that it also ends drawn. Cells 1
    // 1 0 1 give runs 2, 1, 1, which join to 3, 1; with cells of 2 the spacings become 6 and 2.
    row.insert(row.end(), m_cells.begin(), first);
    std::vector<int> runs;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i == 0 || row[i] != row[i - 1])
            runs.push_back(0);
        ++runs.back();
    }
    // A row that ends drawn goes on into its first dash.
    if (runs.size() % 2 != 0) {
        runs.front() += runs.back();
        runs.pop_back();
    }
    for (int run : runs)
        lengths.push_back(static_cast<double>(run) * m_cellLength);
    style.SetSegmentSpacing(lengths);
}

CRect CDashEdit::GetCellRect(int cell) const
{
    CRect client;
    GetClientRect(&client);
    const int count = GetCellCount();
    // Multiplying before dividing spreads the spare pixels and leaves no holes: 100 pixels in 3
    // cells give edges at 0, 33, 66 and 100.
    const int left = client.left + client.Width() * cell / count;
    const int right = client.left + client.Width() * (cell + 1) / count;
    return CRect(left, client.top, right, client.bottom);
}

int CDashEdit::CellAt(CPoint point) const
{
    for (int i = 0; i < GetCellCount(); ++i)
        if (GetCellRect(i).PtInRect(point))
            return i;
    return -1;
}

void CDashEdit::Paint()
{
    PAINTSTRUCT ps;
    CDC* pDC = CDC::FromHandle(BeginPaint(&ps));
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    for (int i = 0; i < GetCellCount(); ++i) {
        CRect cell = GetCellRect(i);
        if (m_cells[i])
            pDC->FillSolidRect(cell.left, cell.CenterPoint().y - 2, cell.Width(), 4, GetSysColor(COLOR_WINDOWTEXT));
        pDC->FillSolidRect(cell.right - 1, client.bottom - 3, 1, 3, GetSysColor(COLOR_BTNSHADOW));
    }
    EndPaint(&ps);
}

LRESULT CDashEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_LBUTTONDOWN: {
        const int cell = CellAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (cell < 0)
            return 0;
        m_cells[cell] = !m_cells[cell];
        m_empty = false;
        Invalidate(FALSE);
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), DashEditChanged), reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

} // namespace QuarnUiGdi
