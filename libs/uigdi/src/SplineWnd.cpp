/*
 * Lets the user edit a curve through knots in the unit square, with the mouse and the delete keys.
 * Knots are kept sorted by x, at least two and at most kMaxKnots, and the first and last can be
 * neither dragged nor deleted. A press picks or inserts a knot, moves drag it under mouse capture,
 * and the release drops it or, far enough above or below the box, deletes it. Each change made by
 * the user is reported to the parent, which can read the knots back with GetSpline; SetSpline
 * reports nothing.
 */
#include <QuarnUiGdi/SplineWnd.h>

#include <Kernel/Spline.h>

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
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

constexpr int kHandle = 3;      // a knot's half size in pixels
constexpr int kGrab = 6;        // how near a press must be to take a knot
// Dragging and inserting keep this distance, so knots placed by hand never share an x and the
// curve stays a function of x.
constexpr double kGap = 0.005;  // the least distance across between two knots
constexpr size_t kMaxKnots = size_t(Kernel::CSpline::s_nMaxPoints);

// Infinities and NaN become 0, since std::clamp would let a NaN through.
double Clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

} // namespace

BOOL CSplineWnd::CreateInPlaceOf(CWnd* pDialog, UINT id)
{
    CWnd* pPlaceholder = pDialog != nullptr ? pDialog->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    CRect rect;
    // The rectangle must be read before the placeholder is destroyed. The new window then takes
    // over its place and control number, so the dialog's lookups by number find the curve.
    pPlaceholder->GetWindowRect(&rect);
    pDialog->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, pDialog, id);
}

void CSplineWnd::SetSpline(int, const std::vector<Q2DDblPoint>& knots, bool straight)
{
    m_knots.clear();
    for (const Q2DDblPoint& knot : knots)
        m_knots.emplace_back(Clamp01(knot.x), Clamp01(knot.y));
    // Sorting comes before the cut, so an overlong list loses its rightmost knots. The sort is
    // stable, so knots with equal x keep the order given.
    std::stable_sort(m_knots.begin(), m_knots.end(), [](const Q2DDblPoint& a, const Q2DDblPoint& b) { return a.x < b.x; });
    if (m_knots.size() > kMaxKnots)
        m_knots.resize(kMaxKnots);
    // Fewer than two knots cannot make a curve, so the plain diagonal stands in.
    if (m_knots.size() < 2)
        m_knots = { Q2DDblPoint(0, 0), Q2DDblPoint(1, 1) };
    m_straight = straight;
    // Old indices mean nothing in the new list, so selection and any drag are dropped.
    m_selected = -1;
    m_dragging = false;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CSplineWnd::GetSpline(int, std::vector<Q2DDblPoint>& knots) const { knots = m_knots; }

// The margin of kHandle + 1 pixels leaves room for the whole square of a knot that sits on the
// edge of the unit square.
CRect CSplineWnd::Box() const
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(kHandle + 1, kHandle + 1);
    return client;
}

// Pixel rows grow downwards and curve values upwards, so y is measured from the bottom. In a box
// 200 wide starting at 4, pixel 54 gives x = 0.25. Points outside land on the nearest edge, and a
// box without area gives the origin.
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

int CSplineWnd::KnotAt(CPoint point) const
{
    // A straight line shows no knots, so none can be hit, even though m_knots may still hold some.
    if (m_straight)
        return -1;
    // Later knots are drawn over earlier ones: they win where knots meet.
    for (int i = static_cast<int>(m_knots.size()) - 1; i >= 0; --i) {
        const CPoint at = ToClient(m_knots[size_t(i)]);
        if (std::abs(at.x - point.x) <= kGrab && std::abs(at.y - point.y) <= kGrab)
            return i;
    }
    return -1;
}

// OnPaint fills the whole client area itself; reporting the background as erased avoids a flicker
// between the two.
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
    if (m_straight) {
        dc.MoveTo(ToClient(Q2DDblPoint(0, 0)));
        dc.LineTo(ToClient(Q2DDblPoint(1, 1)));
        dc.SelectObject(pOld);
        return;
    }
    std::vector<double> xs, ys;
    for (const Q2DDblPoint& knot : m_knots) {
        xs.push_back(knot.x);
        ys.push_back(knot.y);
    }
    Kernel::CSpline spline;
    spline.Set(xs.data(), ys.data(), LONG(xs.size()));
    // One step a pixel across the box, the output kept inside the square.
    const int steps = std::max(box.Width(), 1);
    for (int i = 0; i <= steps; ++i) {
        const double x = double(i) / steps;
        // A spline can swing past 0 or 1 between knots that lie inside, so its value is clamped
        // before drawing.
        const CPoint at = ToClient(Q2DDblPoint(x, Clamp01(spline.Evaluate(x))));
        if (i == 0)
            dc.MoveTo(at);
        else
            dc.LineTo(at);
    }
    // The knots: the chosen one filled, the fixed ends grey.
    CPen outline(PS_SOLID, 1, RGB(0xC0, 0x20, 0x20));
    dc.SelectObject(&outline);
    for (size_t i = 0; i < m_knots.size(); ++i) {
        const CPoint at = ToClient(m_knots[i]);
        // The right and bottom edges of a rectangle are exclusive, hence the + 1: the square is 7
        // pixels wide with the knot at its centre.
        const CRect square(at.x - kHandle, at.y - kHandle, at.x + kHandle + 1, at.y + kHandle + 1);
        const bool end = i == 0 || i + 1 == m_knots.size();
        if (int(i) == m_selected)
            dc.FillSolidRect(&square, RGB(0xC0, 0x20, 0x20));
        else
            dc.FillSolidRect(&square, end ? RGB(0x90, 0x90, 0x90) : ::GetSysColor(COLOR_WINDOW));
        dc.MoveTo(square.left, square.top);
        dc.LineTo(square.right - 1, square.top);
        dc.LineTo(square.right - 1, square.bottom - 1);
        dc.LineTo(square.left, square.bottom - 1);
        dc.LineTo(square.left, square.top);
    }
    dc.SelectObject(pOld);
}

void CSplineWnd::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const int hit = KnotAt(point);
    if (hit >= 0) {
        m_selected = hit;
        // The ends are fixed: they are chosen but not dragged.
        m_dragging = hit > 0 && hit + 1 < static_cast<int>(m_knots.size());
    } else {
        if (!Box().PtInRect(point) || m_knots.size() >= kMaxKnots)
            return;
        // A straight line bends from the diagonal.
        if (m_straight)
            m_knots = { Q2DDblPoint(0, 0), Q2DDblPoint(1, 1) };
        const Q2DDblPoint at = FromClient(point);
        // Between the two knots round it, kept clear of both.
        const auto after = std::upper_bound(m_knots.begin(), m_knots.end(), at.x,
                                            [](double x, const Q2DDblPoint& k) { return x < k.x; });
        if (after == m_knots.begin() || after == m_knots.end())
            return;
        const double from = (after - 1)->x + kGap, to = after->x - kGap;
        // Neighbours closer than twice kGap leave no room: between 0.500 and 0.508 the limits
        // would be 0.505 and 0.503, so the press is ignored.
        if (from > to)
            return;
        // The index is taken before the insert, which invalidates the iterator.
        const auto index = after - m_knots.begin();
        m_knots.insert(after, Q2DDblPoint(std::clamp(at.x, from, to), at.y));
        m_selected = static_cast<int>(index);
        m_straight = false;
        // The new knot lies between two others, so it can be dragged at once within the same
        // press.
        m_dragging = true;
        Changed();
    }
    // Capture keeps the moves and the release coming when the mouse leaves the window, which
    // tearing a knot off needs.
    if (m_dragging)
        SetCapture();
    Invalidate(FALSE);
}

// Only the vertical distance counts. Leaving sideways merely holds the knot at its limit.
bool CSplineWnd::IsTornOff(CPoint point) const
{
    const CRect box = Box();
    return point.y < box.top - kTearOff || point.y > box.bottom + kTearOff;
}

// Needs a selected knot with a neighbour on both sides; OnLButtonDown sets m_dragging only for
// such a knot. If the neighbours leave no room, x stays and only y follows the mouse.
void CSplineWnd::MoveKnot(CPoint point)
{
    const size_t i = size_t(m_selected);
    const Q2DDblPoint at = FromClient(point);
    const double from = m_knots[i - 1].x + kGap, to = m_knots[i + 1].x - kGap;
    const Q2DDblPoint moved(from <= to ? std::clamp(at.x, from, to) : m_knots[i].x, at.y);
    // Without a real change the parent is not told, so a plain click on a knot's exact position
    // stays silent.
    if (moved == m_knots[i])
        return;
    m_knots[i] = moved;
    Invalidate(FALSE);
    Changed();
}

void CSplineWnd::OnMouseMove(UINT, CPoint point)
{
    // While the mouse is in the tear-off zone the knot stays where it last was; only the release
    // decides whether it goes.
    if (!m_dragging || GetCapture() != this || IsTornOff(point))
        return;
    MoveKnot(point);
}

void CSplineWnd::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging)
        return;
    // The flag is cleared before the capture is released and before the parent hears of the
    // change, so neither finds a drag still running.
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    if (IsTornOff(point))
        DeleteSelected();
    else
        MoveKnot(point);
}

void CSplineWnd::DeleteSelected()
{
    // Turns away no selection, -1, as well as both ends, so at least two knots remain.
    if (m_selected <= 0 || m_selected + 1 >= static_cast<int>(m_knots.size()))
        return;
    m_knots.erase(m_knots.begin() + m_selected);
    m_selected = -1;
    Invalidate(FALSE);
    Changed();
}

void CSplineWnd::OnKeyDown(UINT key, UINT, UINT)
{
    // Deleting during a drag would leave the following mouse moves without a selected knot.
    if ((key == VK_DELETE || key == VK_BACK) && !m_dragging)
        DeleteSelected();
}

// Asks the dialog to hand arrow and character keys to this window instead of using them for
// navigation.
UINT CSplineWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// Sends WM_COMMAND with this control's number and notification code 0. The parent's handler runs
// before the call returns and may call back into this window, so callers update the knots and the
// selection first.
void CSplineWnd::Changed()
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

} // namespace QuarnUiGdi
