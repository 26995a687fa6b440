/*
 * A horizontal slider whose channel is painted with a colour ramp of two or three stops. The value
 * is an integer kept within the range, and ValueAt and OnPaint convert between it and pixels in
 * opposite directions. The mouse sets the value and then notifies the parent, while the setters
 * only repaint, so a parent may call them from its handler without a loop. In the intermediate
 * state no marker is drawn, until a value is set.
 */
#include <QuarnUiGdi/ColourSliderCtrl.h>

#include "PixelBlock.h"

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourSliderCtrl, CWnd)

BEGIN_MESSAGE_MAP(ColourSliderCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    // Rounds to the nearest step: halfway from 0 to 255 is 127.5, which becomes 128.
    auto ch = [t](int x, int y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

} // namespace

// The maximum comes first here, unlike in SetRange. Either order works, as the two are sorted.
ColourSliderCtrl::ColourSliderCtrl(int maximum, int minimum) : m_min(std::min(minimum, maximum)), m_max(std::max(minimum, maximum)) {}

ColourSliderCtrl::~ColourSliderCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL ColourSliderCtrl::Create(LPCTSTR title, DWORD style, const CRect& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::Create(cls, title, style, rect, pParent, id);
}

void ColourSliderCtrl::SetRange(int minimum, int maximum)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    // The old value may lie outside the new range and is pulled to the nearer end. The parent is
    // not told.
    m_value = std::clamp(m_value, m_min, m_max);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourSliderCtrl::SetValue(int value)
{
    m_value = std::clamp(value, m_min, m_max);
    m_intermediate = false;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourSliderCtrl::SetIntermediate(bool intermediate)
{
    m_intermediate = intermediate;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourSliderCtrl::SetColour(COLORREF base)
{
    // The ramp runs from black through the base colour to white. SetGradient switches back to two
    // stops.
    m_threeStops = true;
    m_from = RGB(0, 0, 0);
    m_middle = base;
    m_to = RGB(255, 255, 255);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void ColourSliderCtrl::SetGradient(COLORREF from, COLORREF to)
{
    m_threeStops = false;
    m_from = from;
    m_to = to;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

COLORREF ColourSliderCtrl::RampAt(double t) const
{
    if (!m_threeStops)
        return Mix(m_from, m_to, t);
    // Each half is stretched to 0 to 1: t = 0.25 is midway from black to the base, 0.5 is exactly
    // the base and 0.75 is midway from the base to white.
    return t < 0.5 ? Mix(m_from, m_middle, t * 2) : Mix(m_middle, m_to, t * 2 - 1);
}

CRect ColourSliderCtrl::GetChannel() const
{
    CRect client;
    GetClientRect(&client);
    // The margins leave room for the marker, which is drawn from the bottom edge and may stand at
    // either end. A 108 by 20 client gives a channel from (4, 1) to (104, 15).
    return CRect(4, 1, std::max(5, client.right - 4), std::max(2, client.bottom - 5));
}

int ColourSliderCtrl::ValueAt(int x) const
{
    const CRect channel = GetChannel();
    const double t = std::clamp(double(x - channel.left) / std::max(1, channel.Width() - 1), 0.0, 1.0);
    // With a channel 100 pixels wide and a range of 0 to 255, the pixel 50 from the left gives 50
    // / 99 * 255 = 128.8, so 129. OnPaint puts 129 back on pixel 50. Positions outside the channel
    // give the end values.
    return m_min + static_cast<int>(std::floor(t * (m_max - m_min) + 0.5));
}

void ColourSliderCtrl::Notify()
{
    if (CWnd* pParent = GetParent()) {
        NMHDR header { GetSafeHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID()), ValueChangedCode };
        pParent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
}

void ColourSliderCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    m_dragging = true;
    SetCapture();
    SetValue(ValueAt(point.x));
    Notify();
}

void ColourSliderCtrl::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    const int value = ValueAt(point.x);
    // Several pixels can share one value, so moves that change nothing send nothing. In the
    // intermediate state even the same value counts as a change.
    if (value == m_value && !m_intermediate)
        return;
    SetValue(value);
    Notify();
}

void ColourSliderCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    SetValue(ValueAt(point.x));
    // The release notifies even if the value is unchanged, so the parent always hears the end of a
    // drag.
    Notify();
}

BOOL ColourSliderCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void ColourSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    const CRect channel = GetChannel();
    DrawRamp(dc, channel, [this](double t) { return RampAt(t); });
    // An empty range would divide by zero below, so only the ramp is shown.
    if (m_intermediate || m_max <= m_min)
        return;
    const int x = channel.left + static_cast<int>(std::lround(double(m_value - m_min) / (m_max - m_min) * (channel.Width() - 1)));
    DrawMarker(dc, x, channel.bottom);
}

} // namespace QuarnUiGdi
