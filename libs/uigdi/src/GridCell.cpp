/*
 * Draws one grid cell, either as a swatch filling its rectangle or, in a list, as a swatch with
 * text beside it. DrawInGrid paints the selection and then calls Draw, which leaves the swatch to
 * DrawSwatch.
 */
#include <QuarnUiGdi/GridCell.h>

namespace QuarnUiGdi {

void CGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    if (!list) {
        DrawSwatch(dc, rect);
        return;
    }
    const CRect swatch = ListSwatchRect(rect);
    DrawSwatch(dc, swatch);
    CRect text(swatch.right + 4, rect.top, rect.right, rect.bottom);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(GetText(), -1, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}

void CGridCell::DrawInGrid(const CGridCtrl&, CDC& dc, const CRect& rect, bool list, bool selected, bool) const
{
    // Filled before the cell is drawn, so the highlight stays visible round the swatch.
    if (selected)
        dc.FillSolidRect(rect, ::GetSysColor(COLOR_HIGHLIGHT));
    CRect inner(rect);
    if (!list)
        inner.DeflateRect(2, 2);
    Draw(dc, inner, list);
}

CRect CGridCell::ListSwatchRect(const CRect& row) const
{
    // A row 20 pixels high gets a swatch 39 wide and 18 high.
    return CRect(row.left + 1, row.top + 1, row.left + row.Height() * 2, row.bottom - 1);
}

} // namespace QuarnUiGdi
