/*
 * A button that shows a colour cell and sends its parent BN_CLICKED like a standard button. A
 * press sets m_pressed and takes the mouse capture; the release clears both, and counts as a click
 * if it falls inside the window.
 */
#include <QuarnUiGdi/ColourCellButton.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourCellButton, CWnd)

BEGIN_MESSAGE_MAP(ColourCellButton, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

ColourCellButton::ColourCellButton(LPCTSTR text, bool framed) : m_text(text ? text : L""), m_framed(framed) {}

ColourCellButton::~ColourCellButton()
{
    // Destroys the window while this class's part of the object still exists to receive the
    // closing messages.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL ColourCellButton::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, m_text, style, rect, pParent, id);
}

void ColourCellButton::SetColour(COLORREF colour, bool redraw)
{
    // Drops the high byte, leaving plain red, green and blue.
    m_colour = colour & 0xFFFFFF;
    if (redraw && GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourCellButton::OnLButtonDown(UINT, CPoint)
{
    if (!IsWindowEnabled())
        return;
    m_pressed = true;
    // With the capture the release arrives here even when the mouse has left the button, so
    // m_pressed does not stay set.
    SetCapture();
    Invalidate(FALSE);
}

void ColourCellButton::OnLButtonUp(UINT, CPoint point)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate(FALSE);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return;
    // Sent after the pressed state is cleared, as the parent's handler runs before this returns.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void ColourCellButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (m_pressed)
        dc.DrawEdge(client, EDGE_SUNKEN, BF_RECT);
    CRect cell(client);
    cell.DeflateRect(2, 2);
    dc.FillSolidRect(cell, m_colour);
    if (m_framed)
        dc.FrameRect(cell, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH))));
}

} // namespace QuarnUiGdi
