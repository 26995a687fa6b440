/*
 * An owner-drawn dialog button that can show a picture from a strip or its window text, carry a
 * separate menu part at its right, or serve as a plain divider. Setters may be called before the
 * window exists; they store the value, and repainting or the tip waits for the window. DrawItem
 * does all the drawing from the stored state. A press on the menu part is noted on mouse down,
 * before the normal button handling.
 */
#include <QuarnUiGdi/FlexiDlgButton.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(FlexiDlgButton, CButton)

BEGIN_MESSAGE_MAP(FlexiDlgButton, CButton)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL FlexiDlgButton::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    // A disabled window gets no mouse input, so a divider cannot be pressed.
    if (m_type == TypeDivider)
        style |= WS_DISABLED;
    if (!CButton::Create(L"", style, rect, pParent, id))
        return FALSE;
    UpdateTooltip();
    return TRUE;
}

void FlexiDlgButton::SetTooltip(const CString& text)
{
    m_tooltip = text;
    UpdateTooltip();
}

void FlexiDlgButton::UpdateTooltip()
{
    if (m_hWnd == nullptr || m_type == TypeDivider || m_tooltip.IsEmpty())
        return;
    // The tip window is made once; later calls only replace its text.
    if (m_tip.GetSafeHwnd() != nullptr) {
        m_tip.UpdateTipText(m_tooltip, this);
        return;
    }
    if (!m_tip.Create(this, TTS_ALWAYSTIP))
        return;
    // The tip watches the button's own mouse messages.
    TOOLINFO info {};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = ::GetParent(m_hWnd);
    info.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    info.lpszText = const_cast<LPWSTR>(m_tooltip.GetString());
    m_tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// Other types and a button without a window give an empty rectangle, which contains no point, so
// callers need not check the type. If the button is narrower than the menu part, the whole button
// becomes the menu part.
CRect FlexiDlgButton::GetMenuPartRect() const
{
    if (m_type != TypeMenu || m_hWnd == nullptr)
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    return CRect(std::max(client.left, client.right - kMenuPartWidth), client.top, client.right, client.bottom);
}

void FlexiDlgButton::OnLButtonDown(UINT flags, CPoint point)
{
    // Recorded on every press, so a press elsewhere clears the flag. It is set before the base
    // class runs, and is therefore ready when the click is reported.
    m_menuPartPressed = GetMenuPartRect().PtInRect(point) != FALSE;
    CButton::OnLButtonDown(flags, point);
}

void FlexiDlgButton::SetImage(CBitmap* pStrip, int index)
{
    // Only the pointer is kept, so the bitmap must outlive its use by this button.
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
    const CRect part = GetMenuPartRect();
    if (!part.IsRectEmpty()) {
        // A rule before the menu part, and its arrow pointing down.
        pDC->FillSolidRect(part.left, rect.top + 3, 1, rect.Height() - 6, GetSysColor(COLOR_BTNSHADOW));
        const int cx = part.CenterPoint().x + 1, cy = rect.CenterPoint().y;
        // Three rows of 5, 3 and 1 pixels, each starting one pixel further right, form the arrow.
        for (int row = 0; row < 3; ++row)
            pDC->FillSolidRect(cx - 2 + row, cy - 1 + row, 5 - 2 * row, 1, GetSysColor(COLOR_BTNTEXT));
        // Picture and text are then centred in what remains to the left of the menu part.
        rect.right = part.left;
    }
    if (m_pStrip == nullptr || m_image < 0) {
        CString text;
        GetWindowText(text);
        if (!text.IsEmpty()) {
            CFont* pOld = pDC->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            CRect label = rect;
            label.OffsetRect(down ? 1 : 0, down ? 1 : 0);
            pDC->DrawText(text, text.GetLength(), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            pDC->SelectObject(pOld);
        }
    }
    if (m_pStrip != nullptr && m_pStrip->GetSafeHandle() != nullptr && m_image >= 0) {
        BITMAP info {};
        m_pStrip->GetBitmap(&info);
        // The strip is a row of square pictures, so its height is also the width of one: at 16
        // pixels, index 3 starts at x = 48.
        const int cell = info.bmHeight;
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        CBitmap* pOld = memory.SelectObject(m_pStrip);
        const int x = rect.left + (rect.Width() - cell) / 2 + (down ? 1 : 0);
        const int y = rect.top + (rect.Height() - cell) / 2 + (down ? 1 : 0);
        pDC->BitBlt(x, y, cell, cell, &memory, m_image * cell, 0, SRCCOPY);
        // The strip must be out of the memory context before that is destroyed, as a bitmap can be
        // selected into only one context at a time.
        memory.SelectObject(pOld);
    }
    // Uses the item's full rectangle, because rect may have lost the menu part.
    if (down)
        pDC->Draw3dRect(CRect(pDraw->rcItem), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

} // namespace QuarnUiGdi
