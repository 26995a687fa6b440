#include <QuarnUiGdi/GridCell.h>

namespace QuarnUiGdi {

void CGridCell::Draw(CDC& dc, const CRect& rect, bool list) const
{
    if (!list) {
        DrawSwatch(dc, rect);
        return;
    }
    CRect swatch(rect.left + 1, rect.top + 1, rect.left + rect.Height() * 2, rect.bottom - 1);
    DrawSwatch(dc, swatch);
    CRect text(swatch.right + 4, rect.top, rect.right, rect.bottom);
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(GetText(), -1, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
