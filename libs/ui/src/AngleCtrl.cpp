/*
 * Draws a round dial with a hand and turns mouse drags into an angle in degrees, kept between 0
 * and 360. A press captures the mouse; from then on moves and the release go through Turn, which
 * stores the angle before it tells the parent, so a parent that reads the control in its handler
 * gets the new value. Angles grow clockwise on screen because client y runs downwards, and
 * painting and hit-testing share that convention.
 */
#include "QUI/AngleCtrl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

IMPLEMENT_DYNAMIC(QUIAngleCtrl, CWnd)

BEGIN_MESSAGE_MAP(QUIAngleCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL QUIAngleCtrl::CreateOver(CWnd& placeholder)
{
    CWnd* pParent = placeholder.GetParent();
    if (pParent == nullptr)
        return FALSE;
    CRect rect;
    // The rectangle comes in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    placeholder.GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    placeholder.ShowWindow(SW_HIDE);
    const UINT id = static_cast<UINT>(placeholder.GetDlgCtrlID());
    // The placeholder keeps its place in the tab order but gives up its id.
    placeholder.SetDlgCtrlID(0);
    const LPCTSTR className = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(className, nullptr, WS_CHILD | WS_VISIBLE, rect, pParent, id);
}

void QUIAngleCtrl::SetAngle(double degrees)
{
    // fmod of an infinity or a NaN is NaN, which would stay in m_angle, so such input leaves the
    // old angle.
    if (!std::isfinite(degrees))
        return;
    // fmod keeps the sign of its argument: -450 gives -90, which the next line turns into 270.
    degrees = std::fmod(degrees, 360.0);
    m_angle = degrees < 0 ? degrees + 360.0 : degrees;
    if (m_hWnd != nullptr)
        Invalidate();
}

double QUIAngleCtrl::AngleTo(const CPoint& centre, const CPoint& point)
{
    // The centre itself has no direction and counts as 0, the hand pointing right.
    if (point == centre)
        return 0;
    // A point straight below the centre gives 90; one straight above gives -90, returned as 270.
    const double degrees = std::atan2(point.y - centre.y, point.x - centre.x) * 180.0 / kPi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

CPoint QUIAngleCtrl::Centre() const
{
    CRect client;
    GetClientRect(&client);
    return client.CenterPoint();
}

void QUIAngleCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const CPoint centre = client.CenterPoint();
    // A client of 40 by 30 gives 30 / 2 - 2 = 13. The floor of 2 keeps radius - 2 below from going
    // negative in a tiny window.
    const int radius = std::max(std::min(client.Width(), client.Height()) / 2 - 2, 2);
    CPen rim(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CBrush face(::GetSysColor(COLOR_WINDOW));
    CPen* pOldPen = dc.SelectObject(&rim);
    CBrush* pOldBrush = dc.SelectObject(&face);
    // Ellipse leaves out the right and bottom edges, so the extra 1 keeps the circle even about
    // the centre.
    dc.Ellipse(centre.x - radius, centre.y - radius, centre.x + radius + 1, centre.y + radius + 1);
    const double radians = m_angle * kPi / 180.0;
    const CPoint tip(centre.x + static_cast<int>(std::lround(std::cos(radians) * (radius - 2))),
                     centre.y + static_cast<int>(std::lround(std::sin(radians) * (radius - 2))));
    CPen hand(PS_SOLID, 2, ::GetSysColor(COLOR_HIGHLIGHT));
    dc.SelectObject(&hand);
    dc.MoveTo(centre);
    dc.LineTo(tip);
    CBrush knob(::GetSysColor(COLOR_HIGHLIGHT));
    dc.SelectObject(&knob);
    dc.Ellipse(tip.x - 3, tip.y - 3, tip.x + 4, tip.y + 4);
    // The local pens and brushes must be out of the DC before their destructors delete them.
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}

void QUIAngleCtrl::Turn(const CPoint& point, UINT message)
{
    SetAngle(AngleTo(Centre(), point));
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
}

void QUIAngleCtrl::OnLButtonDown(UINT, CPoint point)
{
    m_dragging = true;
    SetCapture();
    Turn(point, QUI_ANGLE_CHANGING);
}

void QUIAngleCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging)
        Turn(point, QUI_ANGLE_CHANGING);
}

void QUIAngleCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Only a capture this window still holds is released, not one another window has taken.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    Turn(point, QUI_ANGLE_CHANGED);
}
