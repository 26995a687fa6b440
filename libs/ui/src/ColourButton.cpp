/*
 * Paints an owner-drawn button as a raised or sunken face around a swatch of its colour, which
 * SetColour stores and DrawItem reads at the next paint.
 */
#include <QUI/ColourButton.h>

#include <afxdc.h>

IMPLEMENT_DYNAMIC(QUIColourButton, CButton)

void QUIColourButton::SetColour(COLORREF colour)
{
    m_colour = colour;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void QUIColourButton::DrawItem(LPDRAWITEMSTRUCT pItem)
{
    CDC* pDC = CDC::FromHandle(pItem->hDC);
    CRect rect(pItem->rcItem);
    const bool pressed = (pItem->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    pDC->Draw3dRect(rect, ::GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                    ::GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    rect.DeflateRect(3, 3);
    pDC->FillSolidRect(rect, (pItem->itemState & ODS_DISABLED) ? ::GetSysColor(COLOR_BTNFACE) : m_colour);
    pDC->Draw3dRect(rect, RGB(0, 0, 0), RGB(0, 0, 0));
    if (pItem->itemState & ODS_FOCUS) {
        // Goes 2 pixels back out of the 3 taken off above, so the focus rectangle lies between the
        // swatch and the outer edge.
        rect.InflateRect(2, 2);
        pDC->DrawFocusRect(rect);
    }
}
