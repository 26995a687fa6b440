/*
 * Runs a button that changes its picture under the mouse and sends its command when the mouse is
 * released over it. The mouse and timer handlers change m_pressed and m_hot and invalidate the
 * window; OnPaint then picks the bitmap from those two and the enabled state. A timer polls the
 * cursor, because mouse moves stop arriving once it leaves a window without capture. During a
 * press the capture does that work instead.
 */
#include "studio/palettes/TPMouseSensitiveButton.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTPMouseSensitiveButton, CTPCtrlWnd)

BEGIN_MESSAGE_MAP(CTPMouseSensitiveButton, CTPCtrlWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

CTPMouseSensitiveButton::CTPMouseSensitiveButton(bool framed, int hostKind)
    : CTPCtrlWnd(hostKind),
      m_className(AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))),
      m_framed(framed)
{
}

CTPMouseSensitiveButton::~CTPMouseSensitiveButton() = default;

BOOL CTPMouseSensitiveButton::Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* pParent, UINT id,
                                     CCreateContext* pContext)
{
    return CWnd::Create(m_className, windowName, style, rect, pParent, id, pContext);
}

BOOL CTPMouseSensitiveButton::SetBitmaps(UINT normal, UINT pressed, UINT disabled, UINT hot, COLORREF transparent)
{
    // The ids are kept so that ReloadBitmaps can load the same set again, with the system colours
    // mapped in afresh.
    m_ids[0] = normal;
    m_ids[1] = pressed;
    m_ids[2] = disabled;
    m_ids[3] = hot;
    m_transparent = transparent;
    m_normal.reset();
    m_pressedBitmap.reset();
    m_disabled.reset();
    m_hotBitmap.reset();
    // The old bitmaps are gone by now, so a normal id of 0 leaves the button without pictures.
    if (normal == 0)
        return FALSE;
    auto load = [normal](UINT id) {
        auto bitmap = std::make_unique<CTPMaskedBitmap>();
        // An id of 0 falls back to the normal bitmap. After a failed load the object has no
        // handle, counts as 0 by 0 and is skipped by OnPaint.
        bitmap->LoadMapped(id ? id : normal);
        return bitmap;
    };
    m_normal = load(normal);
    m_pressedBitmap = load(pressed);
    m_disabled = load(disabled);
    m_hotBitmap = load(hot);
    SizeToBitmaps();
    return TRUE;
}

BOOL CTPMouseSensitiveButton::ReloadBitmaps() { return SetBitmaps(m_ids[0], m_ids[1], m_ids[2], m_ids[3], m_transparent); }

void CTPMouseSensitiveButton::SizeToBitmaps()
{
    CSize size(0, 0);
    // Width and height are taken separately: bitmaps of 20 by 16 and 18 by 22 give 20 by 22, or 32
    // by 34 when framed.
    for (const auto* pBitmap : { m_normal.get(), m_pressedBitmap.get(), m_disabled.get(), m_hotBitmap.get() })
        if (pBitmap) {
            size.cx = std::max(size.cx, pBitmap->GetSize().cx);
            size.cy = std::max(size.cy, pBitmap->GetSize().cy);
        }
    if (m_framed)
        size += CSize(12, 12);
    if (GetSafeHwnd()) {
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate(TRUE);
    }
}

void CTPMouseSensitiveButton::Enable(BOOL enable)
{
    if (GetSafeHwnd())
        EnableWindow(enable);
}

CTPMaskedBitmap* CTPMouseSensitiveButton::GetCurrentBitmap() const
{
    if (GetSafeHwnd() && !IsWindowEnabled())
        return m_disabled ? m_disabled.get() : m_normal.get();
    if (m_pressed && m_hot)
        return m_pressedBitmap.get();
    // Exactly one is true: the mouse hovers over the button, or was pressed on it and dragged off
    // while held.
    if (m_pressed != m_hot)
        return m_hotBitmap.get();
    return m_normal.get();
}

void CTPMouseSensitiveButton::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    if (m_framed)
        rect.DeflateRect(2, 2);
    const bool down = m_pressed && m_hot;
    if (m_framed)
        DrawButtonFace(dc, rect, down);
    CTPMaskedBitmap* pBitmap = GetCurrentBitmap();
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return;
    const CSize size = pBitmap->GetSize();
    CPoint at = rect.TopLeft();
    if (m_framed) {
        // In a client area 32 wide the deflated rectangle starts at 2 and is 28 wide, so a bitmap
        // 20 wide lands at 2 + 8 / 2 = 6.
        at.x = rect.left + (rect.Width() - size.cx) / 2;
        at.y = rect.top + (rect.Height() - size.cy) / 2;
        if (down)
            at += CPoint(1, 1);
    }
    // A colour value of 0, which is black, means plain drawing, so black cannot serve as the
    // transparent colour.
    if (m_transparent != 0)
        pBitmap->DrawTransparent(dc, at.x, at.y, m_transparent);
    else
        pBitmap->Draw(dc, at.x, at.y);
}

void CTPMouseSensitiveButton::SetHot(bool hot)
{
    m_wasHot = m_hot;
    m_hot = hot;
}

void CTPMouseSensitiveButton::StartTimer(UINT elapse)
{
    m_timer = SetTimer(kTimerId, elapse);
    // SetTimer returns 0 on failure; the next mouse move then tries again.
    m_timerRunning = m_timer != 0;
}

void CTPMouseSensitiveButton::StopTimer()
{
    if (m_timerRunning)
        KillTimer(kTimerId);
    m_timerRunning = false;
}

bool CTPMouseSensitiveButton::CursorInWindow() const
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return window.PtInRect(cursor) != FALSE;
}

void CTPMouseSensitiveButton::OnMouseMove(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const bool hot = client.PtInRect(point) != FALSE;
    // While pressed, the capture reports moves outside the window too, so polling is not needed.
    if (m_pressed)
        StopTimer();
    else if (!m_timerRunning)
        StartTimer(10);
    if (hot != m_hot) {
        SetHot(hot);
        Invalidate(FALSE);
    }
}

void CTPMouseSensitiveButton::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CTPCtrlWnd::OnTimer(id);
        return;
    }
    // Each tick stops the timer and starts it again only while the cursor is inside and the button
    // is up, so it ends by itself once the cursor has left.
    StopTimer();
    if (!CursorInWindow()) {
        SetHot(false);
        Invalidate(FALSE);
    } else if (!m_pressed) {
        StartTimer(10);
    }
}

void CTPMouseSensitiveButton::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    m_pressed = client.PtInRect(point) != FALSE;
    if (m_pressed) {
        SetHot(true);
        // With the capture the release arrives here even when the cursor is outside, which lets
        // OnLButtonUp cancel the press.
        SetCapture();
        Invalidate(FALSE);
    } else {
        SetHot(false);
    }
}

void CTPMouseSensitiveButton::OnLButtonUp(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Releasing outside cancels: the state is reset and no command goes out.
    if (!client.PtInRect(point)) {
        m_pressed = false;
        SetHot(false);
        Invalidate(FALSE);
    } else if (m_pressed) {
        m_pressed = false;
        if (!CursorInWindow())
            SetHot(false);
        Invalidate(FALSE);
        // The handler runs inside this call, so the pressed state is cleared before it. The button
        // must still exist afterwards, as the lines below use it.
        SendCommand(nullptr, static_cast<UINT>(GetDlgCtrlID()), 0);
        StopTimer();
        // The first check after a command waits 500 ms; mouse moves meanwhile find the timer
        // running and leave it alone. After that the 10 ms rhythm resumes.
        StartTimer(500);
    } else {
        Invalidate(FALSE);
    }
    if (GetCapture() == this)
        ReleaseCapture();
    ReturnFocus();
}

// GetCurrentBitmap depends on the enabled state, so a change needs a repaint.
void CTPMouseSensitiveButton::OnEnable(BOOL) { Invalidate(TRUE); }
