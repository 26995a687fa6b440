/*
 * Draws and edits a pressure curve held as nodes with x and y from 0 to 1; an empty list stands
 * for a flat curve at 1. The nodes are drawn inside the band between two range lines, which can be
 * dragged themselves. Hover sets what lies under the mouse, a press captures it, Drag changes
 * nodes or range, and the release calls Apply, which lets the parent pane read the result back.
 * Keys change the selected node and apply on release. m_hover is a node index while m_overNode is
 * set, but 0 (upper) or 1 (lower) while m_overLine is set.
 */
#include "studio/brushes/PressureProfileWnd.h"

#include "studio/brushes/PressurePane.h"

#include <QuarnGDI/lines/PressureProfile.h>

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CPressureProfileWnd, QuarnUiGdi::CPreviewWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

// Pixels kept free above and below the work area, so that nodes and lines at the extreme values
// can still be seen and grabbed.
constexpr int kBand = 8;
constexpr int kNodeReach = 3;
constexpr int kCurveReach = 2;
constexpr int kLineReach = 2;
constexpr COLORREF kGreyBand = 0xDCDCDC;
constexpr COLORREF kMiddleLine = 0xD7D7D7;
constexpr COLORREF kRangeLine = 0x646464;
// A COLORREF is ordered 0xBBGGRR: the curve is light blue, the nodes are blue and the selected
// node is red.
constexpr COLORREF kCurve = 0xFFC000;
constexpr COLORREF kNode = 0xFF8000;
constexpr COLORREF kSelectedNode = 0x3232FF;

// Halves go up for negative values too, because of floor: 2.5 gives 3 and -0.5 gives 0. A plain
// cast would cut towards zero.
int Round(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Projects p on the line and limits t to the segment, so beyond an end the distance to that end
// counts. For a = (0,0), b = (4,0), p = (5,3), t is 20 / 16, limited to 1, and the distance is
// hypot(1, 3), about 3.16. A segment of length zero is treated as the point a.
double DistanceToSegment(CPoint p, CPoint a, CPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

} // namespace

// Needs at least two nodes, in ascending x, and returns null for fewer. For (0,0), (0.5,1), (1,1)
// the slopes are 2, 1 and 0, and the first cubic gets the control points (0.167, 0.333) and
// (0.333, 0.833).
std::unique_ptr<QuarnGDI::CPressureProfile> MakeSmoothProfile(const std::vector<Q2DDblPoint>& nodes)
{
    if (nodes.size() < 2)
        return nullptr;
    auto profile = std::make_unique<QuarnGDI::CPressureProfile>();
    profile->StartCurve(nodes.front());
    // Each node's slope: that of the line through its neighbours (the
    // neighbouring segment's at the ends), so the curve passes smoothly.
    const size_t n = nodes.size();
    std::vector<double> slopes(n, 0.0);
    auto secant = [&nodes](size_t a, size_t b) {
        const double dx = nodes[b].x - nodes[a].x;
        // Nodes may share an x after a drag against a neighbour; the slope is then 0 instead of a
        // division by zero.
        return dx > 1e-12 ? (nodes[b].y - nodes[a].y) / dx : 0.0;
    };
    for (size_t i = 0; i < n; ++i)
        slopes[i] = secant(i == 0 ? 0 : i - 1, i + 1 < n ? i + 1 : n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Q2DDblPoint& a = nodes[i];
        const Q2DDblPoint& b = nodes[i + 1];
        // Control points at thirds of the segment make x advance evenly along the cubic, so the
        // curve never turns back in x and has one value at each x.
        const double third = (b.x - a.x) / 3;
        profile->AddCubic(Q2DDblPoint(a.x + third, a.y + third * slopes[i]),
                          Q2DDblPoint(b.x - third, b.y - third * slopes[i + 1]), b);
    }
    return profile;
}

CPressureProfileWnd::CPressureProfileWnd()
{
    SetBackColour(::GetSysColor(COLOR_WINDOW));
}

CPressureProfileWnd::~CPressureProfileWnd()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The window class has no background brush and no CS_DBLCLKS, so the second press of a double
// click arrives as an ordinary button press.
BOOL CPressureProfileWnd::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    const CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(WS_EX_TRANSPARENT, cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, pParent, id))
        return FALSE;
    InitPreview();
    return TRUE;
}

// Takes over the nodes alone; GetCurve computes the slopes anew from them. Null or fewer than two
// nodes leave the list empty. Range lines are not touched and nothing is applied. Hover and
// selection are reset because their indices belonged to the old nodes.
void CPressureProfileWnd::SetCurve(const QuarnGDI::CPressureProfile* pProfile)
{
    m_nodes.clear();
    if (pProfile != nullptr && pProfile->GetNodeCount() >= 2) {
        // The profile is stretched over the stroke: its nodes from 0 to 1.
        const double x0 = pProfile->GetNode(0).x;
        const double length = pProfile->GetLength() - x0;
        for (int i = 0; i < pProfile->GetNodeCount(); ++i) {
            const Q2DDblPoint node = pProfile->GetNode(i);
            // With nodes at x = 10, 30 and 50 and a GetLength() of 50, the new positions are 0,
            // 0.5 and 1. If the length is zero, the first node goes to 0 and the others to 1.
            m_nodes.emplace_back(length > 0 ? (node.x - x0) / length : (i == 0 ? 0.0 : 1.0), std::clamp(node.y, 0.0, 1.0));
        }
    }
    m_hover = m_selected = -1;
    m_overCurve = m_overLine = m_overNode = false;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

std::unique_ptr<QuarnGDI::CPressureProfile> CPressureProfileWnd::GetCurve() const
{
    return MakeSmoothProfile(m_nodes);
}

// Upper must not be below lower, because Drag uses each as the limit of the other. The window is
// not repainted here, so a caller follows with something that invalidates it, such as SetCurve.
void CPressureProfileWnd::SetRange(double upper, double lower)
{
    m_upper = std::min(1.0, upper);
    m_lower = std::max(0.0, lower);
}

// Without a window the empty rectangle is deflated to a height of -16, which the hit tests reject
// with their check for positive sizes.
CRect CPressureProfileWnd::WorkArea() const
{
    CRect client;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    client.DeflateRect(0, kBand);
    return client;
}

// Values grow upwards, pixels downwards. In a client area 100 pixels high the work area runs from
// 8 to 92, so 1 lies at 8, 0.75 at 29 and 0 at 92.
int CPressureProfileWnd::LineY(double value) const
{
    const CRect work = WorkArea();
    return Round(work.top + work.Height() * (1.0 - value));
}

CRect CPressureProfileWnd::Band() const
{
    const CRect work = WorkArea();
    return CRect(work.left, LineY(m_upper), work.right, LineY(m_lower));
}

// A node's y is relative to the range, not to the work area. With a range of 1 to 0.5 in a client
// 100 pixels high, the band runs from 8 to 50, and a node with y = 0.5 is drawn at 29. Moving a
// range line therefore squeezes the drawn curve and leaves the nodes unchanged.
CPoint CPressureProfileWnd::ToPixels(const Q2DDblPoint& point) const
{
    const CRect band = Band();
    return CPoint(Round(band.left + band.Width() * point.x), Round(band.top + (1.0 - point.y) * band.Height()));
}

double CPressureProfileWnd::ValueAt(double x) const
{
    const auto profile = GetCurve();
    return profile ? profile->GetValueAt(x) : 1.0;
}

// One point for each pixel column, both edges included. OnPaint and HitCurve share these points,
// so what can be grabbed is what is drawn. The minimum width of 1 avoids dividing by zero.
std::vector<CPoint> CPressureProfileWnd::CurvePixels() const
{
    std::vector<CPoint> points;
    const CRect band = Band();
    const auto profile = GetCurve();
    const int width = std::max(1, band.Width());
    for (int i = 0; i <= width; ++i) {
        const double x = double(i) / width;
        points.push_back(ToPixels(Q2DDblPoint(x, profile ? profile->GetValueAt(x) : 1.0)));
    }
    return points;
}

// The reach is a square of 7 x 7 pixels around the node. Where nodes overlap, the one with the
// lowest index wins.
int CPressureProfileWnd::HitNode(CPoint point) const
{
    const CRect work = WorkArea();
    if (work.Width() <= 0 || work.Height() <= 0 || m_nodes.size() < 2)
        return -1;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const CPoint node = ToPixels(m_nodes[i]);
        if (std::abs(point.x - node.x) <= kNodeReach && std::abs(point.y - node.y) <= kNodeReach)
            return static_cast<int>(i);
    }
    return -1;
}

bool CPressureProfileWnd::HitCurve(CPoint point) const
{
    const std::vector<CPoint> points = CurvePixels();
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (DistanceToSegment(point, points[i], points[i + 1]) <= kCurveReach)
            return true;
    return false;
}

int CPressureProfileWnd::HitLine(CPoint point) const
{
    const CRect work = WorkArea();
    if (work.Width() <= 0 || work.Height() <= 0)
        return -1;
    const int upper = LineY(m_upper), lower = LineY(m_lower);
    // Two lines pushed together at the top: the lower one is taken.
    const bool upperTestable = !(lower - upper < 2 && upper == work.top);
    if (upperTestable && std::abs(point.y - upper) <= kLineReach)
        return 0;
    if (std::abs(point.y - lower) <= kLineReach)
        return 1;
    return -1;
}

// Nodes come before the curve, since they lie on it, and the curve before the range lines. When
// the range is 0.01 or narrower, the band is too flat to edit in, and just the lines can be
// grabbed to open it again.
void CPressureProfileWnd::Hover(CPoint point)
{
    m_overCurve = m_overLine = m_overNode = false;
    m_hover = -1;
    if (std::abs(m_upper - m_lower) > 0.01) {
        const int node = HitNode(point);
        if (node >= 0) {
            m_overNode = true;
            m_hover = node;
            return;
        }
        if (HitCurve(point)) {
            m_overCurve = true;
            return;
        }
    }
    const int line = HitLine(point);
    if (line >= 0) {
        m_overLine = true;
        m_hover = line;
    }
}

// The first and last node keep their x, so the curve spans the full width. An inner node stops at
// its neighbours, which keeps the list in ascending x as MakeSmoothProfile needs.
void CPressureProfileWnd::MoveNode(int index, double x, double y)
{
    if (index < 0 || index >= static_cast<int>(m_nodes.size()))
        return;
    const bool interior = index > 0 && index + 1 < static_cast<int>(m_nodes.size());
    Q2DDblPoint& node = m_nodes[static_cast<size_t>(index)];
    if (interior)
        node.x = std::clamp(x, m_nodes[static_cast<size_t>(index) - 1].x, m_nodes[static_cast<size_t>(index) + 1].x);
    node.y = std::clamp(y, 0.0, 1.0);
}

void CPressureProfileWnd::Drag(CPoint point)
{
    if (!m_overCurve && !m_overLine && !m_overNode)
        return;
    // A flat curve has no nodes to insert between, so it first gets its two ends at the value 1.
    if (m_nodes.empty() && (m_overNode || m_overCurve))
        m_nodes = { Q2DDblPoint(0, 1), Q2DDblPoint(1, 1) };
    const CRect band = Band();
    const CRect work = WorkArea();
    if (m_overCurve && band.Width() > 0) {
        // The node goes where the curve was pressed, then follows the mouse.
        if (HitCurve(m_press)) {
            const double x = std::clamp(double(m_press.x - band.left) / band.Width(), 0.0, 1.0);
            const Q2DDblPoint inserted(x, ValueAt(x));
            // Finds the place that keeps x ascending without passing the last node: with nodes at
            // 0, 0.5 and 1, a press at 0.7 moves the index from 1 to 2. ValueAt ran before the
            // insertion, so the node starts on the curve.
            size_t at = 1;
            while (at + 1 < m_nodes.size() && m_nodes[at].x <= x)
                ++at;
            m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(at), inserted);
            // From here the drag is a node drag: the block below already moves the new node to the
            // mouse, and later moves insert no second one.
            m_overCurve = false;
            m_overNode = true;
            m_hover = m_selected = static_cast<int>(at);
            ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
        }
    }
    if (m_overNode && m_hover >= 0 && band.Height() > 0 && band.Width() > 0) {
        const double y = 1.0 - double(point.y - band.top) / band.Height();
        const double x = double(point.x - band.left) / band.Width();
        MoveNode(m_hover, x, y);
    } else if (m_overLine && work.Height() > 0) {
        const double v = 1.0 - double(point.y - work.top) / work.Height();
        // The lines limit each other, so upper stays at or above lower: with lower at 0.4,
        // dragging the upper line to 0.2 leaves it at 0.4.
        if (m_hover == 0)
            m_upper = std::clamp(v, m_lower, 1.0);
        else
            m_lower = std::clamp(v, 0.0, m_upper);
    }
    Invalidate(FALSE);
}

void CPressureProfileWnd::OnMouseMove(UINT flags, CPoint point)
{
    CPreviewWnd::OnMouseMove(flags, point);
    // During a drag Hover must not run, or a fast mouse would leave the node and lose what the
    // press had grabbed.
    if (GetCapture() == this) {
        m_moved = true;
        Drag(point);
    } else {
        Hover(point);
    }
}

void CPressureProfileWnd::OnLButtonDown(UINT flags, CPoint point)
{
    m_moved = false;
    m_press = point;
    // The flags are set again for the exact point pressed, as a press need not follow a mouse move
    // over that point.
    Hover(point);
    // A node click selects the node; anything else leaves none selected.
    const int selected = m_overNode ? m_hover : -1;
    if (selected != m_selected) {
        m_selected = selected;
        Invalidate(FALSE);
    }
    SetFocus();
    if (m_overCurve || m_overLine || m_overNode)
        SetCapture();
    CPreviewWnd::OnLButtonDown(flags, point);
}

void CPressureProfileWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (GetCapture() == this)
        ReleaseCapture();
    // A click without movement applies nothing, so merely selecting a node changes no document.
    if (m_moved && (m_overCurve || m_overLine || m_overNode))
        Apply();
    m_moved = false;
    CPreviewWnd::OnLButtonUp(flags, point);
}

// Returning TRUE keeps the default handling from putting another cursor in place. Windows sends no
// WM_SETCURSOR while the mouse is captured, which is why Drag sets the cross itself.
BOOL CPressureProfileWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    LPCWSTR cursor = IDC_ARROW;
    if (m_overNode)
        cursor = IDC_CROSS;
    else if (m_overCurve)
        cursor = IDC_UPARROW;
    else if (m_overLine)
        cursor = IDC_SIZENS;
    ::SetCursor(::LoadCursor(nullptr, cursor));
    return TRUE;
}

void CPressureProfileWnd::OnSetFocus(CWnd* pOld)
{
    CPreviewWnd::OnSetFocus(pOld);
    if (m_overNode && m_hover >= 0) {
        m_selected = m_hover;
        Invalidate(FALSE);
    }
}

void CPressureProfileWnd::OnKillFocus(CWnd* pNew)
{
    CPreviewWnd::OnKillFocus(pNew);
    m_selected = -1;
    Invalidate(FALSE);
}

// Without this a dialog's keyboard handling would use the arrow keys to move the focus, and
// OnKeyDown would not see them.
UINT CPressureProfileWnd::OnGetDlgCode()
{
    return DLGC_WANTARROWS;
}

// Moves the selected node by 0.01 in x or 0.05 in y; MoveNode applies the limits, so 0.98 plus
// 0.05 ends at 1. A held key repeats the step here, while the result is applied once, in OnKeyUp.
void CPressureProfileWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CPreviewWnd::OnKeyDown(key, repeat, flags);
    if (m_selected < 0 || m_selected >= static_cast<int>(m_nodes.size()))
        return;
    const bool interior = m_selected > 0 && m_selected + 1 < static_cast<int>(m_nodes.size());
    const Q2DDblPoint node = m_nodes[static_cast<size_t>(m_selected)];
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (!interior)
            return;
        MoveNode(m_selected, std::clamp(node.x + (key == VK_LEFT ? -0.01 : 0.01), 0.0, 1.0), node.y);
        break;
    case VK_UP:
    case VK_DOWN: MoveNode(m_selected, node.x, node.y + (key == VK_UP ? 0.05 : -0.05)); break;
    default: return;
    }
    Invalidate(FALSE);
}

void CPressureProfileWnd::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    CPreviewWnd::OnKeyUp(key, repeat, flags);
    if (dynamic_cast<PressurePane*>(GetParent()) == nullptr || m_selected < 0 ||
        m_selected >= static_cast<int>(m_nodes.size()))
        return;
    const bool interior = m_selected > 0 && m_selected + 1 < static_cast<int>(m_nodes.size());
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (interior)
            Apply();
        break;
    case VK_UP:
    case VK_DOWN: Apply(); break;
    case VK_DELETE:
        // End nodes cannot be deleted, so at least two nodes remain. The indices are cleared after
        // the erase because later nodes have moved down by one.
        if (!interior)
            return;
        m_nodes.erase(m_nodes.begin() + m_selected);
        m_selected = m_hover = -1;
        m_overNode = false;
        Invalidate(FALSE);
        Apply();
        break;
    default: break;
    }
}

// The pane pulls the curve and range through the getters, so they must be final before this call.
// With a parent of another type nothing happens.
void CPressureProfileWnd::Apply()
{
    if (auto* pPane = dynamic_cast<PressurePane*>(GetParent()))
        pPane->ApplyPressure();
}

void CPressureProfileWnd::OnSize(UINT type, int cx, int cy)
{
    CPreviewWnd::OnSize(type, cx, cy);
    // The window class redraws nothing by itself on a size change, yet every position depends on
    // the size.
    Invalidate(FALSE);
}

void CPressureProfileWnd::OnPaint()
{
    CPaintDC dc(this);
    UpdateDC(dc);
    CRect client;
    GetClientRect(&client);
    const CRect work = WorkArea();
    dc.FillSolidRect(CRect(client.left, client.top, client.right, work.top), kGreyBand);
    dc.FillSolidRect(CRect(client.left, work.bottom, client.right, client.bottom), kGreyBand);
    dc.FillSolidRect(CRect(client.left, work.top + work.Height() / 2, client.right, work.top + work.Height() / 2 + 1),
                     kMiddleLine);
    // The range lines, dashed.
    {
        CPen dashed(PS_DOT, 1, kRangeLine);
        CPen* pOld = dc.SelectObject(&dashed);
        // Lets the background show in the gaps of the dotted pen, which would otherwise be filled
        // with the background colour.
        dc.SetBkMode(TRANSPARENT);
        for (const double value : { m_upper, m_lower }) {
            dc.MoveTo(work.left, LineY(value));
            dc.LineTo(work.right, LineY(value));
        }
        dc.SelectObject(pOld);
    }
    {
        const std::vector<CPoint> points = CurvePixels();
        CPen pen(PS_SOLID, 1, kCurve);
        CPen* pOld = dc.SelectObject(&pen);
        dc.Polyline(points.data(), static_cast<int>(points.size()));
        dc.SelectObject(pOld);
    }
    const bool focused = ::GetFocus() == GetSafeHwnd();
    // The hollow brush lets the curve show through the node circles, which are drawn last so that
    // they lie on top.
    CBrush* pOldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        CPen pen(PS_SOLID, 1, focused && static_cast<int>(i) == m_selected ? kSelectedNode : kNode);
        CPen* pOld = dc.SelectObject(&pen);
        const CPoint node = ToPixels(m_nodes[i]);
        // Ellipse leaves out the right and bottom edge, so -2 and +3 give a circle of 5 pixels
        // centred on the node.
        dc.Ellipse(node.x - 2, node.y - 2, node.x + 3, node.y + 3);
        dc.SelectObject(pOld);
    }
    dc.SelectObject(pOldBrush);
    CBrush frame(::GetSysColor(COLOR_HIGHLIGHT));
    dc.FrameRect(&client, &frame);
}
