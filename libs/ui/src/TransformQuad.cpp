/*
 * Lets the user pull a rectangle into a free quadrilateral by mouse or arrow keys and gives the
 * matrix that maps the one onto the other. Corners are kept in reference coordinates; toWindow
 * takes them to pixels for drawing and hit tests, and its inverse brings mouse points back.
 * OnDragStart saves the corners and the grab point, OnDragChange works from that copy, and
 * OnDragEnd or OnDragCancel closes the drag. SetRect sets the source rectangle and resets the
 * corners to it.
 */
#include <QUI/TransformQuad.h>

#include <Q2DLtBase.h>
#include <Q2DLtGeneral.h>
#include <Q2DQuadMap.h>

#include <algorithm>
#include <cmath>

namespace {

CPoint QuadToWindow(const Q2DLtBase& toWindow, const Q2DDblPoint& point)
{
    Q2DDblPoint p = point;
    toWindow.ApplyTo(p);
    return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// A window point back in reference coordinates (an affine transform's
// inverse; a flat one leaves the point).
Q2DDblPoint QuadFromWindow(const Q2DLtBase& toWindow, const CPoint& point)
{
    Q2DMatrix3x3 m = toWindow.GetMatrix();
    if (!m.Invert())
        return Q2DDblPoint(point.x, point.y);
    return m.Map(Q2DDblPoint(point.x, point.y));
}

Q2DDblPoint QuadMiddle(const Q2DDblPoint& a, const Q2DDblPoint& b)
{
    return Q2DDblPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Whether the point is inside the quadrilateral (any winding).
bool QuadInside(const CPoint corners[4], const CPoint& p)
{
    // Counts the edges crossed to the right of the point; an odd count is inside. For a square
    // from 0 to 10 and the point (5, 5), the right side at x = 10 counts and the left side at 0
    // does not, so the result flips once.
    bool in = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const CPoint& a = corners[i];
        const CPoint& b = corners[j];
        // Treating one end of each edge as open counts a shared corner once. It also skips level
        // edges, so the division below is not by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + double(p.y - a.y) * (b.x - a.x) / double(b.y - a.y);
            if (p.x < x)
                in = !in;
        }
    }
    return in;
}

} // namespace

// Corners run top left, top right, bottom right, bottom left. The edge code relies on this order,
// as edge i joins corner i to the next one. Any drag in progress is dropped.
void QUITransformQuad::SetRect(const Q2DDblPoint& topLeft, const Q2DDblPoint& bottomRight)
{
    m_rect[0] = topLeft;
    m_rect[1] = bottomRight;
    m_corners[0] = topLeft;
    m_corners[1] = Q2DDblPoint(bottomRight.x, topLeft.y);
    m_corners[2] = bottomRight;
    m_corners[3] = Q2DDblPoint(topLeft.x, bottomRight.y);
    m_drag = HitNone;
}

// Corner handles are tried first, then edge handles, then the inside, so a handle wins over the
// area it covers. With a handle size of 7, half is 3 and a handle reaches 3 pixels each way from
// its centre.
int QUITransformQuad::HitTest(const CPoint& point, const Q2DLtBase& toWindow) const
{
    CPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = QuadToWindow(toWindow, m_corners[i]);
    const int half = m_handleSize / 2;
    auto onHandle = [&](const CPoint& handle) {
        return std::abs(point.x - handle.x) <= half && std::abs(point.y - handle.y) <= half;
    };
    for (int i = 0; i < 4; ++i)
        if (onHandle(corners[i]))
            return HitCorner0 + i;
    // The mask wraps round, so edge 3 joins corners 3 and 0.
    for (int i = 0; i < 4; ++i)
        if (onHandle(QuadToWindow(toWindow, QuadMiddle(m_corners[i], m_corners[(i + 1) & 3]))))
            return HitEdge0 + i;
    return QuadInside(corners, point) ? HitInside : HitNone;
}

// Drawing twice with the same corners and transform restores the pixels. To move the outline, call
// this before the change to erase it and again afterwards.
void QUITransformQuad::DrawXor(HDC dc, const Q2DLtBase& toWindow) const
{
    if (!dc)
        return;
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    POINT outline[5];
    for (int i = 0; i < 5; ++i)
        outline[i] = QuadToWindow(toWindow, m_corners[i & 3]);
    ::Polyline(dc, outline, 5);
    const int half = m_handleSize / 2;
    // Indexes 0 to 3 are the corners and 4 to 7 the edge middles; 7 takes corners 3 and 0.
    // Rectangle leaves out its right and bottom edges, hence the extra 1.
    for (int i = 0; i < 8; ++i) {
        const CPoint c = i < 4 ? CPoint(outline[i]) : QuadToWindow(toWindow, QuadMiddle(m_corners[i - 4], m_corners[(i - 3) & 3]));
        ::Rectangle(dc, c.x - half, c.y - half, c.x + half + 1, c.y + half + 1);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldRop);
}

CRect QUITransformQuad::GetBBox(const Q2DLtBase& toWindow) const
{
    CRect box;
    for (int i = 0; i < 4; ++i) {
        const CPoint c = QuadToWindow(toWindow, m_corners[i]);
        // The first corner seeds the box; otherwise the origin would be counted in.
        box = i == 0 ? CRect(c, CSize(0, 0)) : box;
        box.left = std::min(box.left, c.x);
        box.top = std::min(box.top, c.y);
        box.right = std::max(box.right, c.x);
        box.bottom = std::max(box.bottom, c.y);
    }
    const int half = m_handleSize / 2;
    // Grows the box to cover the handles as drawn. With a handle size of 6, corners spanning 10 to
    // 50 give 7 to 54, the far end being exclusive.
    box.InflateRect(half, half, half + 1, half + 1);
    return box;
}

bool QUITransformQuad::OnDragStart(const CPoint& point, const Q2DLtBase& toWindow)
{
    m_drag = HitTest(point, toWindow);
    if (m_drag == HitNone)
        return false;
    std::copy(std::begin(m_corners), std::end(m_corners), m_dragStartCorners);
    m_dragStartPoint = QuadFromWindow(toWindow, point);
    // Remembered beyond the drag, since OnSysKeyChange moves this corner. Grabbing an edge or the
    // inside keeps the earlier choice.
    if (m_drag >= HitCorner0 && m_drag < HitEdge0)
        m_lastCorner = m_drag - HitCorner0;
    return true;
}

void QUITransformQuad::OnDragChange(const CPoint& point, const Q2DLtBase& toWindow)
{
    if (m_drag == HitNone)
        return;
    const Q2DDblPoint now = QuadFromWindow(toWindow, point);
    const double dx = now.x - m_dragStartPoint.x, dy = now.y - m_dragStartPoint.y;
    // Each move starts again from the saved corners, because dx and dy are measured from the grab
    // point. Grabbed at 10 and moved to 25 and then 12, a corner ends 2 from its start, not 17.
    std::copy(std::begin(m_dragStartCorners), std::end(m_dragStartCorners), m_corners);
    auto move = [&](int i) { m_corners[i] = Q2DDblPoint(m_corners[i].x + dx, m_corners[i].y + dy); };
    if (m_drag == HitInside) {
        for (int i = 0; i < 4; ++i)
            move(i);
    } else if (m_drag < HitEdge0) {
        move(m_drag - HitCorner0);
    } else {
        const int edge = m_drag - HitEdge0;
        move(edge);
        move((edge + 1) & 3);
    }
}

void QUITransformQuad::OnDragEnd(const CPoint& point, const Q2DLtBase& toWindow)
{
    OnDragChange(point, toWindow);
    m_drag = HitNone;
}

void QUITransformQuad::OnDragCancel()
{
    if (m_drag == HitNone)
        return;
    std::copy(std::begin(m_dragStartCorners), std::end(m_dragStartCorners), m_corners);
    m_drag = HitNone;
}

// A negative index moves all four corners. Mapping two window points back and subtracting cancels
// the transform's offset, so at double zoom 10 pixels become 5 units.
void QUITransformQuad::Nudge(int index, const CSize& pixels, const Q2DLtBase& toWindow)
{
    const Q2DDblPoint a = QuadFromWindow(toWindow, CPoint(0, 0));
    const Q2DDblPoint b = QuadFromWindow(toWindow, CPoint(pixels.cx, pixels.cy));
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (int i = 0; i < 4; ++i)
        if (index < 0 || i == index)
            m_corners[i] = Q2DDblPoint(m_corners[i].x + dx, m_corners[i].y + dy);
}

// Plain arrow keys move the whole shape. They are reported as handled on release and during a drag
// too, though nothing moves then.
bool QUITransformQuad::OnKeyChange(UINT key, bool down, bool shift, const Q2DLtBase& toWindow)
{
    const int step = shift ? 10 : 1;
    CSize delta;
    switch (key) {
    case VK_LEFT: delta = CSize(-step, 0); break;
    case VK_RIGHT: delta = CSize(step, 0); break;
    case VK_UP: delta = CSize(0, -step); break;
    case VK_DOWN: delta = CSize(0, step); break;
    default: return false;
    }
    if (down && m_drag == HitNone)
        Nudge(-1, delta, toWindow);
    return true;
}

bool QUITransformQuad::OnSysKeyChange(UINT key, bool down, const Q2DLtBase& toWindow)
{
    CSize delta;
    switch (key) {
    case VK_LEFT: delta = CSize(-1, 0); break;
    case VK_RIGHT: delta = CSize(1, 0); break;
    case VK_UP: delta = CSize(0, -1); break;
    case VK_DOWN: delta = CSize(0, 1); break;
    default: return false;
    }
    if (down && m_drag == HitNone)
        Nudge(m_lastCorner, delta, toWindow);
    return true;
}

// A rectangle with almost no width or height, or corners that Q2DSquareToQuad rejects, yields a
// default matrix. For a rectangle from x = 100 to 300, toSquare takes 200 to 200/200 - 100/200 =
// 0.5.
Q2DMatrix3x3 QUITransformQuad::GetTransformMatrix() const
{
    const double width = m_rect[1].x - m_rect[0].x, height = m_rect[1].y - m_rect[0].y;
    Q2DMatrix3x3 toQuad;
    if (std::fabs(width) < 1e-12 || std::fabs(height) < 1e-12 || !Q2DSquareToQuad(m_corners, toQuad))
        return Q2DMatrix3x3();
    // The rectangle onto the unit square, then the square onto the quad.
    const Q2DMatrix3x3 toSquare(1 / width, 0, -m_rect[0].x / width, 0, 1 / height, -m_rect[0].y / height);
    Q2DMatrix3x3 result = toQuad * toSquare;
    result.Normalize();
    return result;
}

// Coordinates are compared exactly, without tolerance. The drag state and the last corner don't
// count.
bool QUITransformQuad::operator==(const QUITransformQuad& other) const
{
    for (int i = 0; i < 4; ++i)
        if (m_corners[i].x != other.m_corners[i].x || m_corners[i].y != other.m_corners[i].y)
            return false;
    return m_rect[0].x == other.m_rect[0].x && m_rect[0].y == other.m_rect[0].y && m_rect[1].x == other.m_rect[1].x
           && m_rect[1].y == other.m_rect[1].y && m_handleSize == other.m_handleSize;
}
