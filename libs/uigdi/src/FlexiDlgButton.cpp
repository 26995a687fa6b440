#include <QuarnUiGdi/FlexiDlgButton.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(FlexiDlgButton, CButton)

BOOL FlexiDlgButton::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    if (m_type == TypeDivider)
        style |= WS_DISABLED;
    return CButton::Create(L"", style, rect, pParent, id);
}

void FlexiDlgButton::SetImage(CBitmap* pStrip, int index)
{
    m_pStrip = pStrip;
    m_image = index;
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void FlexiDlgButton::SetPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void FlexiDlgButton::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    CRect rect(pDraw->rcItem);
    pDC->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    if (m_type == TypeDivider) {
        const int y = rect.CenterPoint().y;
        pDC->FillSolidRect(rect.left, y - 1, rect.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
        pDC->FillSolidRect(rect.left, y, rect.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    const bool down = m_pressed || (pDraw->itemState & ODS_SELECTED) != 0;
    if (m_pStrip != nullptr && m_pStrip->GetSafeHandle() != nullptr && m_image >= 0) {
        BITMAP info {};
        m_pStrip->GetBitmap(&info);
        const int cell = info.bmHeight;
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        CBitmap* pOld = memory.SelectObject(m_pStrip);
        const int x = rect.left + (rect.Width() - cell) / 2 + (down ? 1 : 0);
        const int y = rect.top + (rect.Height() - cell) / 2 + (down ? 1 : 0);
        pDC->BitBlt(x, y, cell, cell, &memory, m_image * cell, 0, SRCCOPY);
        memory.SelectObject(pOld);
    }
    if (down)
        pDC->Draw3dRect(rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

} // namespace QuarnUiGdi
