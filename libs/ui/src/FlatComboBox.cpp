/*
 * Draws one list entry of an owner-drawn combo box: the background, then its text in the given
 * font or, without one, the control's own.
 */
#include "QUI/FlatComboBox.h"

IMPLEMENT_DYNAMIC(QUIFlatComboBox, CComboBox)

void QUIFlatComboBox::DrawItemText(LPDRAWITEMSTRUCT pItem, CFont* pFont)
{
    // Nothing is drawn for an item of -1, which means no entry, or for the edit part of the closed
    // box.
    if (pItem->itemID == static_cast<UINT>(-1) || (pItem->itemState & ODS_COMBOBOXEDIT) != 0)
        return;
    CDC* pDC = CDC::FromHandle(pItem->hDC);
    const CRect rect(pItem->rcItem);
    const bool selected = (pItem->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    pDC->SetTextColor(!IsWindowEnabled() ? RGB(128, 128, 128)
                                         : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);
    CString text;
    GetLBText(static_cast<int>(pItem->itemID), text);
    if (!pFont)
        pFont = GetFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CRect textRect(rect);
    textRect.left += 2;
    // DT_NOPREFIX shows an ampersand as it is.
    pDC->DrawText(text, -1, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (pOld)
        pDC->SelectObject(pOld);
}
