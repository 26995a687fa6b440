#include "dialogs/controls/McListBox.h"

IMPLEMENT_DYNAMIC(CMcListBox, CListBox)

BOOL CMcListBox::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    return CListBox::Create(style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, rect, pParent, id);
}

void CMcListBox::ResetList()
{
    ResetContent();
    OnReset();
}

void CMcListBox::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemHeight = 20;
}

void CMcListBox::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    if (pDraw == nullptr || static_cast<int>(pDraw->itemID) < 0)
        return;
    CDC& dc = *CDC::FromHandle(pDraw->hDC);
    const CRect row(pDraw->rcItem);
    const bool selected = (pDraw->itemState & ODS_SELECTED) != 0;
    dc.FillSolidRect(row, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CRect image(row.left + 2, row.top + 2, row.left + 2 + m_imageWidth, row.bottom - 2);
    if (!m_showText)
        image.right = row.right - 2;
    DrawItemImage(dc, image, static_cast<int>(pDraw->itemID));
    if (!m_showText)
        return;
    CString text;
    GetText(static_cast<int>(pDraw->itemID), text);
    CRect label(image.right + 4, row.top, row.right, row.bottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc.DrawText(text, label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
