/*
 * Draws and drives a button that lights up under the mouse, with an image, a text or both. Mouse
 * messages change the hot and down flags and ask for a repaint; Draw turns the flags into frame,
 * image and a one-pixel shift. The parent hears of a press, a release and a click through
 * WM_COMMAND. A helper loads image lists from bitmap resources.
 */
#include <QUI/HotButton.h>

#include <afxdc.h>

void QUIHotButtonBase::SetImages(CImageList* images, int normal, int hot, int disabled)
{
    // Only the pointer is kept, so the list must outlive its use here.
    m_images = images;
    m_normal = normal;
    m_hot = hot;
    m_disabled = disabled;
}

int QUIHotButtonBase::ImageFor(bool enabled, bool hot) const
{
    if (!enabled)
        return m_disabled;
    return hot ? m_hot : m_normal;
}

IMPLEMENT_DYNAMIC(QUIHotButton, CWnd)

BEGIN_MESSAGE_MAP(QUIHotButton, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

BOOL QUIHotButton::Create(UINT textId, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    CString text;
    if (textId != 0)
        text.LoadString(textId);
    const LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(windowClass, text, style | WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void QUIHotButton::Draw(CDC& dc, const CRect& rect)
{
    // Without a window the button counts as enabled and has no text.
    const bool enabled = GetSafeHwnd() == nullptr || IsWindowEnabled();
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    if (m_pressed || m_down)
        dc.Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_hotNow && enabled)
        dc.Draw3dRect(rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));

    CString text;
    if (GetSafeHwnd() != nullptr)
        GetWindowText(text);
    if (text.Find(L'\n') >= 0)
        text.Empty();
    int imageWidth = 0, imageHeight = 0;
    const int image = ImageFor(enabled, m_hotNow);
    // A negative index means no image; the width stays 0 and the text is centred alone.
    if (m_images != nullptr && image >= 0)
        m_images->GetIconSize(&imageWidth, &imageHeight);
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    const CSize textSize = text.IsEmpty() ? CSize(0, 0) : dc.GetTextExtent(text);
    const int gap = (imageWidth > 0 && textSize.cx > 0) ? 3 : 0;
    const int shift = (m_pressed || m_down) ? 1 : 0;
    // Image and text are centred as one block: in a width of 100, image 16, gap 3 and text 40
    // start at 20, the text at 39.
    int x = rect.left + (rect.Width() - imageWidth - gap - textSize.cx) / 2 + shift;
    if (imageWidth > 0) {
        m_images->Draw(&dc, image, CPoint(x, rect.top + (rect.Height() - imageHeight) / 2 + shift), ILD_TRANSPARENT);
        x += imageWidth + gap;
    }
    if (textSize.cx > 0) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        dc.TextOut(x, rect.top + (rect.Height() - textSize.cy) / 2 + shift, text);
    }
    dc.SelectObject(oldFont);
}

void QUIHotButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    Draw(dc, client);
}

BOOL QUIHotButton::OnEraseBkgnd(CDC*)
{
    // Draw fills the whole client area, so erasing would only flicker.
    return TRUE;
}

void QUIHotButton::SetHot(bool hot)
{
    if (m_hotNow == hot)
        return;
    m_hotNow = hot;
    Invalidate(FALSE);
}

void QUIHotButton::OnMouseMove(UINT, CPoint point)
{
    CRect client;
    GetClientRect(client);
    SetHot(client.PtInRect(point) != FALSE);
    if (!m_tracking) {
        // A TME_LEAVE request ends when WM_MOUSELEAVE arrives; m_tracking avoids asking twice, and
        // OnMouseLeave clears it for the next entry.
        TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
}

void QUIHotButton::OnMouseLeave()
{
    m_tracking = false;
    SetHot(false);
}

void QUIHotButton::Notify(WORD code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void QUIHotButton::OnLButtonDown(UINT, CPoint)
{
    m_down = true;
    // The capture brings the release here even when the mouse has left the button.
    SetCapture();
    Invalidate(FALSE);
    Notify(kPressed);
}

void QUIHotButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_down)
        return;
    m_down = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Invalidate(FALSE);
    // The parent may destroy the button while handling kReleased, so the handle is kept in a local
    // and tested before members are used again.
    const HWND self = m_hWnd;
    Notify(kReleased);
    if (!::IsWindow(self))
        return;
    CRect client;
    GetClientRect(client);
    // A click needs the release inside a button that is still enabled.
    if (client.PtInRect(point) && IsWindowEnabled())
        Notify(BN_CLICKED);
}

void QUIHotButton::OnEnable(BOOL)
{
    if (!IsWindowEnabled())
        m_hotNow = m_down = false;
    Invalidate(FALSE);
}

namespace QUIUtil {

bool CreateTrueColourImageList(CImageList& list, UINT bitmapId, int width, COLORREF mask)
{
    // The old list goes first, so it is lost even when the new one cannot be created.
    list.DeleteImageList();
    return list.Create(bitmapId, width, 0, mask) != FALSE;
}

} // namespace QUIUtil
