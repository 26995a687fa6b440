/*
 * Adapts a swatch grid to its width and draws its own cell borders, as the style bits given to
 * Create direct. OnSize works out cell width and spacing before the base class handles the size.
 * Where no style bit applies, sizing and painting fall through to the base class.
 */
#include "studio/frame/StudioSwatch.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStudioSwatch, QUISwatchWnd)

BEGIN_MESSAGE_MAP(CStudioSwatch, QUISwatchWnd)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStudioSwatch::Create(CWnd* pParent, const CRect& rect, const tagCreateAppearance& appearance, UINT id, DWORD studioStyle)
{
    const BOOL created = QUISwatchWnd::Create(pParent, rect, appearance, id);
    m_studioStyle = studioStyle;
    // Keeps the width the cells were created with, since OnSize overwrites m_cellWidth.
    m_baseCellWidth = GetCellDim().cx;
    return created;
}

void CStudioSwatch::OnSize(UINT type, int cx, int cy)
{
    if (m_studioStyle & StudioSwatchFitCellWidth) {
        // Counts columns from the original width, so repeated sizing does not build on stretched
        // cells. With cx 210, spacing 4 and base width 20, 206 / 24 gives 8 columns, and 206 / 8 -
        // 4 gives cells 21 wide. The lower bounds of 1 cover a window too narrow for one cell.
        const int columns = std::max(1, (cx - m_spacingX) / std::max(1, m_spacingX + m_baseCellWidth));
        m_cellWidth = std::max(1, (cx - m_spacingX) / columns - m_spacingX);
    }
    if (m_studioStyle & StudioSwatchFitSpacing) {
        // Spreads the leftover width over the gaps, one more than the columns: cx 210 with cells
        // 20 wide gives 9 columns and (210 - 180) / 10 = 3. With both styles set, this uses the
        // cell width just computed.
        const int columns = std::max(1, cx / (m_cellWidth + 2));
        m_spacingX = std::max(2, (cx - m_cellWidth * columns) / (columns + 1));
    }
    QUISwatchWnd::OnSize(type, cx, cy);
}

void CStudioSwatch::PaintBorder(CDC& dc, QUISwatchCell& cell, CRect first, CRect second, BorderInfo info)
{
    if (!(m_studioStyle & StudioSwatchOwnBorders)) {
        QUISwatchWnd::PaintBorder(dc, cell, first, second, info);
        return;
    }
    const bool thick = info.selected && (m_studioStyle & StudioSwatchThickSelection);
    CPen pen(PS_SOLID, thick ? 3 : 1, thick ? ::GetSysColor(COLOR_HIGHLIGHT) : RGB(0, 0, 0));
    // The thicker pen needs a larger rectangle, so that the line lies around the cell and not over
    // it.
    second.InflateRect(thick ? 2 : 1, thick ? 2 : 1);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(second);
    // The old objects go back before pen is destroyed, since GDI cannot delete a pen that is still
    // selected.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

BOOL CStudioSwatch::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A click changes which cell has the thick border: draw them all again at once.
    if ((m_studioStyle & (StudioSwatchOwnBorders | StudioSwatchThickSelection)) && message == WM_COMMAND &&
        HIWORD(wParam) == NotifyClicked) {
        // FALSE skips erasing the background, which reduces flicker. The message still goes on to
        // the base class.
        Invalidate(FALSE);
        UpdateWindow();
    }
    return QUISwatchWnd::OnChildNotify(message, wParam, lParam, pResult);
}
