/*
 * Base window for controls that show one colour and let the user drag to change it. It owns the
 * colour, and null stands for unknown. A derived class draws in OnDraw, accepts or refuses a press
 * in BeginTrack and turns mouse positions into a colour in TrackTo. A press, each move of the drag
 * and its end all send the parent a WM_NOTIFY, after the new position has been tracked.
 */
#include <QuarnUiGdi/ColourControl.h>

#include <QuarnGDI/colour/Colour.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourControl, CWnd)

BEGIN_MESSAGE_MAP(ColourControl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_GETDLGCODE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

ColourControl::ColourControl() = default;

ColourControl::~ColourControl()
{
    // The window goes while this class's part of the object still exists, so messages sent during
    // destruction find its members alive.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL ColourControl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, L"", style, rect, pParent, id);
}

void ColourControl::OnDraw(CDC&) {}

void ColourControl::SetUnknownColour()
{
    m_pColour.reset();
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourControl::SetNewColour(QuarnGDI::CColour* pColour)
{
    // Ownership of pColour passes to the control, so callers hand over a clone or a new object.
    SetColour(pColour);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

bool ColourControl::HandleTab(bool)
{
    return false;
}

COLORREF ColourControl::GetRGB() const
{
    // An unknown colour also reads as black, so a caller that must tell the two apart has to test
    // the colour pointer.
    return m_pColour ? m_pColour->GetRGB() : RGB(0, 0, 0);
}

void ColourControl::SetColour(QuarnGDI::CColour* pColour)
{
    m_pColour.reset(pColour);
}

void ColourControl::NotifyColourChanged()
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    NMHDR header {};
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header.code = ColourChangedCode;
    // SendMessage returns only after the parent has handled the notification, so the header may
    // live on the stack.
    pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void ColourControl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen first, so that a drag does not flicker.
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    // An empty client area still gets a 1 by 1 bitmap, so that there is something to select.
    bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
    CBitmap* pOld = memory.SelectObject(&bitmap);
    memory.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    OnDraw(memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before both are destroyed at the end of the scope.
    memory.SelectObject(pOld);
}

void ColourControl::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled() || !BeginTrack(point))
        return;
    SetFocus();
    m_dragging = true;
    SetCapture();
    TrackTo(point);
    NotifyColourChanged();
}

void ColourControl::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    TrackTo(point);
    NotifyColourChanged();
}

void ColourControl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    TrackTo(point);
    // The change that ends the drag is the one the parent applies.
    m_dragging = false;
    // ReleaseCapture sends WM_CAPTURECHANGED at once. With m_dragging already false,
    // OnCaptureChanged stays quiet and the parent gets one final notification, not two.
    if (GetCapture() == this)
        ReleaseCapture();
    NotifyColourChanged();
}

void ColourControl::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the capture in mid-drag, so no button-up will come here. The drag ends
    // at the last tracked colour.
    if (m_dragging && pWnd != this) {
        m_dragging = false;
        NotifyColourChanged();
    }
    CWnd::OnCaptureChanged(pWnd);
}

BOOL ColourControl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

UINT ColourControl::OnGetDlgCode()
{
    return DLGC_WANTARROWS;
}

} // namespace QuarnUiGdi
