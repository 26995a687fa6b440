/*
 * An eyedropper button: the user presses on it, drags anywhere on the screen and releases over the
 * wanted colour. The press captures the mouse so that moves and the release still arrive from
 * outside the window. Each move reads the pixel under the pointer into m_picked, and a successful
 * release outside the control tells the parent through WM_NOTIFY.
 */
#include <QuarnUiGdi/ColourPickerCtrl.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CColourPickerCtrl, CWnd)

BEGIN_MESSAGE_MAP(CColourPickerCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColourPickerCtrl::CColourPickerCtrl() = default;

CColourPickerCtrl::~CColourPickerCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CColourPickerCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, L"", style | WS_CHILD, rect, pParent, id);
}

bool CColourPickerCtrl::ReadScreen(CPoint screenPoint, COLORREF& colour)
{
    // A null window gives the DC of the whole screen, so pixels of other programs can be read too.
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr)
        return false;
    const COLORREF value = ::GetPixel(screen, screenPoint.x, screenPoint.y);
    ::ReleaseDC(nullptr, screen);
    // The failure value has to be tested before the mask below, which would turn it into 0xFFFFFF,
    // plain white. On failure the caller's colour is left unchanged.
    if (value == CLR_INVALID)
        return false;
    colour = value & 0xFFFFFF;
    return true;
}

bool CColourPickerCtrl::PickAt(CPoint clientPoint)
{
    CPoint screenPoint(clientPoint);
    // With the mouse captured, client coordinates may be negative or lie beyond the control. The
    // conversion still gives the right screen point.
    ClientToScreen(&screenPoint);
    COLORREF colour = 0;
    if (!ReadScreen(screenPoint, colour))
        return false;
    m_picked = colour;
    Invalidate(FALSE);
    return true;
}

void CColourPickerCtrl::OnLButtonDown(UINT, CPoint)
{
    if (!IsWindowEnabled())
        return;
    m_picking = true;
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the cross set here stays for
    // the whole drag.
    SetCapture();
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
}

void CColourPickerCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_picking)
        PickAt(point);
}

void CColourPickerCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_picking)
        return;
    m_picking = false;
    if (GetCapture() == this)
        ReleaseCapture();
    // A release over the eyedropper itself picks nothing.
    CRect client;
    GetClientRect(&client);
    // The pixel is read once more at the release point, so the parent is told only when that last
    // read worked.
    if (client.PtInRect(point) || !PickAt(point))
        return;
    if (CWnd* pParent = GetParent()) {
        NMHDR header { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), PickedCode };
        pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
}

void CColourPickerCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    dc.DrawEdge(client, m_picking ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // A pipette: a slanted stem with a bulb at its top right.
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&pen);
    const CPoint tip(client.left + 4, client.bottom - 4);
    // In a 24 by 24 client the stem runs from (4, 20) to (17, 7), and the bulb fills the box from
    // (15, 3) to (22, 10).
    const CPoint top(client.right - 7, client.top + 7);
    dc.MoveTo(tip);
    dc.LineTo(top);
    dc.SelectStockObject(BLACK_BRUSH);
    dc.Ellipse(top.x - 2, top.y - 4, top.x + 5, top.y + 3);
    // The pen must be out of the DC before it is destroyed.
    dc.SelectObject(pOld);
}

} // namespace QuarnUiGdi
