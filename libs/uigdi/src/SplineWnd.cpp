#include <QuarnUiGdi/SplineWnd.h>

#include <algorithm>
#include <cmath>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CSplineWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplineWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

constexpr int kHandle = 3;   // a handle's half size in pixels
constexpr int kGrab = 6;     // how near a press must be to take a handle

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

BOOL CSplineWnd::CreateInPlaceOf(CWnd* pDialog, UINT id)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE, rect, pDialog, id);
}

void CSplineWnd::SetSpline(int, const Q2DDblPoint& p1, const Q2DDblPoint& p2, bool straight)
{
    m_p1 = Q2DDblPoint(Clamp01(p1.x), Clamp01(p1.y));
    m_p2 = Q2DDblPoint(Clamp01(p2.x), Clamp01(p2.y));
    m_straight = straight;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CSplineWnd::GetSpline(int, Q2DDblPoint& p1, Q2DDblPoint& p2) const
{
    p1 = m_p1;
    p2 = m_p2;
}

CRect CSplineWnd::Box() const
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(kHandle + 1, kHandle + 1);
    return client;
}

Q2DDblPoint CSplineWnd::FromClient(CPoint point) const
{
    const CRect box = Box();
    if (box.Width() <= 0 || box.Height() <= 0)
        return Q2DDblPoint(0, 0);
    return Q2DDblPoint(Clamp01(double(point.x - box.left) / box.Width()),
                       Clamp01(double(box.bottom - point.y) / box.Height()));
}

CPoint CSplineWnd::ToClient(const Q2DDblPoint& point) const
{
    const CRect box = Box();
    return CPoint(box.left + int(std::lround(point.x * box.Width())), box.bottom - int(std::lround(point.y * box.Height())));
}

BOOL CSplineWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CSplineWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    const CRect box = Box();
    // Quarter lines of the unit square.
    CPen grid(PS_SOLID, 1, RGB(0xD8, 0xD8, 0xD8));
    CPen* pOld = dc.SelectObject(&grid);
    for (int i = 1; i < 4; ++i) {
        const int x = box.left + box.Width() * i / 4, y = box.top + box.Height() * i / 4;
        dc.MoveTo(x, box.top);
        dc.LineTo(x, box.bottom);
        dc.MoveTo(box.left, y);
        dc.LineTo(box.right, y);
    }
    CPen curve(PS_SOLID, 2, RGB(0x20, 0x50, 0xC0));
    dc.SelectObject(&curve);
    const CPoint start = ToClient(Q2DDblPoint(0, 0)), end = ToClient(Q2DDblPoint(1, 1));
    dc.MoveTo(start);
    if (m_straight) {
        dc.LineTo(end);
    } else {
        for (int i = 1; i <= 64; ++i) {
            const double t = i / 64.0, u = 1 - t;
            const double x = 3 * u * u * t * m_p1.x + 3 * u * t * t * m_p2.x + t * t * t;
            const double y = 3 * u * u * t * m_p1.y + 3 * u * t * t * m_p2.y + t * t * t;
            dc.LineTo(ToClient(Q2DDblPoint(x, y)));
        }
        // The handles on their arms.
        CPen arm(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
        dc.SelectObject(&arm);
        const CPoint h1 = ToClient(m_p1), h2 = ToClient(m_p2);
        dc.MoveTo(start);
        dc.LineTo(h1);
        dc.MoveTo(end);
        dc.LineTo(h2);
        for (const CPoint& h : { h1, h2 })
            dc.FillSolidRect(h.x - kHandle, h.y - kHandle, 2 * kHandle + 1, 2 * kHandle + 1, RGB(0xC0, 0x20, 0x20));
    }
    dc.SelectObject(pOld);
}

void CSplineWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_straight)
        return;
    const auto grabs = [&](const Q2DDblPoint& p) {
        const CPoint h = ToClient(p);
        return std::abs(h.x - point.x) <= kGrab && std::abs(h.y - point.y) <= kGrab;
    };
    // The second handle is drawn over the first: it wins where they meet.
    m_dragging = grabs(m_p2) ? 2 : grabs(m_p1) ? 1 : 0;
    if (m_dragging != 0)
        SetCapture();
}

void CSplineWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging == 0 || GetCapture() != this)
        return;
    (m_dragging == 1 ? m_p1 : m_p2) = FromClient(point);
    Invalidate(FALSE);
    Changed();
}

void CSplineWnd::OnLButtonUp(UINT, CPoint point)
{
    if (m_dragging == 0)
        return;
    (m_dragging == 1 ? m_p1 : m_p2) = FromClient(point);
    m_dragging = 0;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate(FALSE);
    Changed();
}

void CSplineWnd::Changed()
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

} // namespace QuarnUiGdi
