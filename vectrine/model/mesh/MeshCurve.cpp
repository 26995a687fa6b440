/*
 * Holds one mesh edge as a bezier in a fixed point array, where the point count picks the branch
 * an operation takes. Data comes in by walking node links from a junction, is measured or reshaped
 * here, and goes back to the nodes along the same links. Bounds and hit tests halve the curve
 * until a piece is nearly its own chord. A hit gives a rough parameter, which Newton steps then
 * sharpen. A failed build leaves the count at -1, and converting, evaluating and writing back
 * treat that as an unset curve.
 */
#include "model/mesh/MeshCurve.h"

#include "model/mesh/MeshNet.h"
#include "model/mesh/MeshNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Cross(const Q2DDblPoint& a, const Q2DDblPoint& b) { return a.x * b.y - a.y * b.x; }
double Dot(const Q2DDblPoint& a, const Q2DDblPoint& b) { return a.x * b.x + a.y * b.y; }

// Distance of p from the infinite line through a and b (from a when they meet).
double DistanceFromLine(const Q2DDblPoint& p, const Q2DDblPoint& a, const Q2DDblPoint& b)
{
    const Q2DDblPoint d = b - a;
    const double length = std::hypot(d.x, d.y);
    if (length == 0)
        return p.Distance(a);
    // The cross product is the area of the parallelogram over d, so dividing by the base length
    // leaves its height.
    return std::fabs(Cross(d, p - a)) / length;
}

} // namespace

CMesh_Curve& CMesh_Curve::operator=(const CMesh_Curve& other)
{
    std::copy(other.m_points, other.m_points + MaxPoints, m_points);
    m_count = other.m_count;
    return *this;
}

bool CMesh_Curve::Build(const CMesh_Node* node, int direction)
{
    // Reset first, so that each false return below leaves an unset curve even after some points
    // were overwritten.
    m_count = -1;
    CMesh_Node* next = node ? node->GetLink(direction) : nullptr;
    if (!next)
        return false;
    m_points[0] = Q2DDblPoint(node->m_x, node->m_y);
    m_points[1] = Q2DDblPoint(next->m_x, next->m_y);
    if (next->IsJunction()) {
        m_count = 2;
        return true;
    }
    CMesh_Node* second = next->GetLink(direction);
    // A lone control point is refused here, because the node after it is already a junction.
    if (!second || second->IsJunction())
        return false;
    CMesh_Node* end = second->GetLink(direction);
    if (!end || !end->IsJunction())
        return false;
    m_points[2] = Q2DDblPoint(second->m_x, second->m_y);
    m_points[3] = Q2DDblPoint(end->m_x, end->m_y);
    m_count = 4;
    return true;
}

void CMesh_Curve::WriteBack(CMesh_Net& net, CMesh_Node* node, int direction) const
{
    if (!node || (m_count != 2 && m_count != 4))
        return;
    // The start node moves even when it has no link in this direction.
    node->m_x = m_points[0].x, node->m_y = m_points[0].y;
    CMesh_Node* q = node->GetLink(direction);
    if (!q)
        return;
    auto move = [](CMesh_Node* n, const Q2DDblPoint& p) {
        if (n)
            n->m_x = p.x, n->m_y = p.y;
    };
    if (m_count == 2) {
        if (q->IsJunction()) {
            move(q, m_points[1]);
            return;
        }
        // Both are fetched while q is still linked, since the way to the far junction runs through
        // the nodes about to be removed.
        CMesh_Node* second = q->GetLink(direction);
        CMesh_Node* end = second ? second->GetLink(direction) : nullptr;
        net.RemoveNode(q);
        if (second)
            net.RemoveNode(second);
        move(end, m_points[1]);
        return;
    }
    if (q->IsJunction()) {
        CMesh_Node* handles[2] = { new CMesh_Node, new CMesh_Node };
        CMesh_Node* at = node;
        for (int i = 0; i < 2; ++i) {
            handles[i]->m_junction = 0;
            move(handles[i], m_points[1 + i]);
            // Each handle goes in behind the one placed before, giving the chain node, first
            // handle, second handle, q.
            net.InsertNode(at, direction, handles[i]);
            at = handles[i];
        }
        for (CMesh_Node* handle : handles)
            handle->Release();
        move(q, m_points[3]);
        return;
    }
    CMesh_Node* second = q->GetLink(direction);
    move(q, m_points[1]);
    move(second, m_points[2]);
    move(second ? second->GetLink(direction) : nullptr, m_points[3]);
}

void CMesh_Curve::ToLine()
{
    if (m_count == 2 || m_count < 1)
        return;
    // With four points the end moves from slot 3 to slot 1 and the handles are dropped. A single
    // point becomes a line of zero length.
    m_points[1] = m_points[m_count - 1];
    m_count = 2;
}

void CMesh_Curve::ToCubic()
{
    if (m_count == 4 || m_count < 2)
        return;
    // Copied by value, because for a line b sits in slot 1, which is overwritten first. From (0,
    // 0) to (0.9, 0) the handles land at x 0.3 and 0.6; this even spacing keeps the point at each
    // t where the line had it.
    const Q2DDblPoint a = m_points[0], b = m_points[m_count - 1];
    const double third = 0.3333333333333333;
    m_points[1] = a + (b - a) * third;
    m_points[2] = b - (b - a) * third;
    m_points[3] = b;
    m_count = 4;
}

Q2DDblPoint CMesh_Curve::Evaluate(double t) const
{
    if (m_count == 4) {
        const double s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        return Q2DDblPoint(b0 * m_points[0].x + b1 * m_points[1].x + b2 * m_points[2].x + b3 * m_points[3].x,
                           b0 * m_points[0].y + b1 * m_points[1].y + b2 * m_points[2].y + b3 * m_points[3].y);
    }
    if (m_count == 2)
        return m_points[0] + (m_points[1] - m_points[0]) * t;
    if (m_count < 1)
        return Q2DDblPoint();
    std::vector<Q2DDblPoint> level(m_points, m_points + m_count);
    for (int n = m_count - 1; n > 0; --n)
        for (int i = 0; i < n; ++i)
            level[i] = level[i] + (level[i + 1] - level[i]) * t;
    return level[0];
}

void CMesh_Curve::EvaluateWithDerivatives(double t, Q2DDblPoint& point, Q2DDblPoint& first, Q2DDblPoint& second) const
{
    first = second = Q2DDblPoint();
    if (m_count < 1) {
        point = Q2DDblPoint();
        return;
    }
    const int n = m_count;
    Q2DDblPoint level[MaxPoints];
    std::copy(m_points, m_points + n, level);
    // A pass begins with size + 1 live points and reads the derivatives before blending them.
    // Three points give the second difference times (n - 1)(n - 2), 6 for a cubic; two give the
    // first difference times n - 1, 3 for a cubic. A line has no pass of size 2, so second stays
    // zero.
    for (int size = n - 1; size > 0; --size) {
        if (size == 2)
            second = (level[2] - level[1] * 2 + level[0]) * double((n - 1) * (n - 2));
        if (size == 1)
            first = (level[1] - level[0]) * double(n - 1);
        for (int i = 0; i < size; ++i)
            level[i] = level[i] + (level[i + 1] - level[i]) * t;
    }
    point = level[0];
}

// First covers 0 to t and second t to 1, both with this curve's count. Pass objects other than
// this one: the midpoint branch still reads the last point after first is filled.
void CMesh_Curve::Split(double t, CMesh_Curve& first, CMesh_Curve& second) const
{
    const int n = m_count;
    first.m_count = second.m_count = n;
    if (n < 1)
        return;
    if (n == 4 && t == 0.5) {
        const Q2DDblPoint* p = m_points;
        const Q2DDblPoint m01 = (p[0] + p[1]) * 0.5, m12 = (p[1] + p[2]) * 0.5, m23 = (p[2] + p[3]) * 0.5;
        const Q2DDblPoint mid = p[0] * 0.125 + p[1] * 0.375 + p[2] * 0.375 + p[3] * 0.125;
        first.m_points[0] = p[0], first.m_points[1] = m01, first.m_points[2] = (m01 + m12) * 0.5, first.m_points[3] = mid;
        second.m_points[0] = mid, second.m_points[1] = (m12 + m23) * 0.5, second.m_points[2] = m23, second.m_points[3] = p[3];
        return;
    }
    Q2DDblPoint level[MaxPoints];
    std::copy(m_points, m_points + n, level);
    first.m_points[0] = level[0];
    second.m_points[n - 1] = level[n - 1];
    for (int size = n - 1; size > 0; --size) {
        for (int i = 0; i < size; ++i)
            level[i] = level[i] + (level[i + 1] - level[i]) * t;
        // The left ends of the shrinking levels form first, the right ends form second. For four
        // points this fills slots 1, 2, 3 of first and 2, 1, 0 of second, and the last pass writes
        // the shared split point to both.
        first.m_points[n - size] = level[0];
        second.m_points[size - 1] = level[size - 1];
    }
}

Q2DDblRect CMesh_Curve::GetControlBounds() const
{
    // Starts inverted and outside the unit square, so the first point inside it sets all four
    // sides.
    Q2DDblRect r(2, -1, 2, -1);
    for (int i = 0; i < m_count && i < MaxPoints; ++i) {
        r.left = std::min(r.left, m_points[i].x);
        r.right = std::max(r.right, m_points[i].x);
        r.top = std::min(r.top, m_points[i].y);
        r.bottom = std::max(r.bottom, m_points[i].y);
    }
    return r;
}

double CMesh_Curve::GetFlatness() const
{
    if (m_count <= 2)
        return 0;
    double flatness = 0;
    for (int i = 1; i < m_count - 1; ++i)
        flatness = std::max(flatness, DistanceFromLine(m_points[i], m_points[0], m_points[m_count - 1]));
    return flatness;
}

Q2DDblRect CMesh_Curve::GetBounds(double tolerance) const
{
    if (IsFlat(tolerance) || m_count < 2) {
        Q2DDblRect r(First().x, Last().x, First().y, Last().y);
        r.Normalize();
        return r;
    }
    CMesh_Curve a, b;
    Split(0.5, a, b);
    // The halves are measured to 1e-6; the caller's tolerance only decides whether this level
    // splits.
    Q2DDblRect r = a.GetBounds(1e-6), s = b.GetBounds(1e-6);
    return Q2DDblRect(std::min(r.left, s.left), std::max(r.right, s.right), std::min(r.top, s.top),
                      std::max(r.bottom, s.bottom));
}

bool CMesh_Curve::HitTest(const Q2DDblPoint& point, double tolerance, double& t) const
{
    const Q2DDblRect box = GetControlBounds();
    if (point.x < box.left - tolerance || point.x > box.right + tolerance || point.y < box.top - tolerance ||
        point.y > box.bottom + tolerance)
        return false;
    // The chord may stand in for the curve once it strays by no more than a tenth of the
    // tolerance; otherwise the halves are tested.
    if (IsFlat(0.1 * tolerance)) {
        const Q2DDblPoint a = First(), b = Last();
        // A chord of zero length would divide by zero in the projection below.
        if (a == b) {
            if (point.Distance(a) > tolerance)
                return false;
            t = 0.5;
            return true;
        }
        const Q2DDblPoint d = b - a;
        const double s = Dot(point - a, d) / Dot(d, d);
        if (s < 0 || s > 1)
            return false;
        if (point.Distance(a + d * s) > tolerance)
            return false;
        t = s;
        return true;
    }
    CMesh_Curve first, second;
    Split(0.5, first, second);
    double t1 = 0, t2 = 0;
    const bool hit1 = first.HitTest(point, tolerance, t1);
    const bool hit2 = second.HitTest(point, tolerance, t2);
    // Maps the halves' parameters back to the whole curve: 0.4 becomes 0.2 from the first half and
    // 0.7 from the second.
    t1 /= 2, t2 = (t2 + 1) / 2;
    if (hit1 && hit2) {
        const Q2DDblPoint p1 = Evaluate(t1) - point, p2 = Evaluate(t2) - point;
        t = Dot(p1, p1) < Dot(p2, p2) ? t1 : t2;
        return true;
    }
    if (hit1 || hit2)
        t = hit1 ? t1 : t2;
    return hit1 || hit2;
}

bool CMesh_Curve::NearestParameter(const Q2DDblPoint& target, double& t, double tolerance, int iterations) const
{
    double u = t, previous = 1e100;
    for (int i = 0; i < iterations && std::fabs(u - previous) >= tolerance; ++i) {
        Q2DDblPoint p, d1, d2;
        EvaluateWithDerivatives(u, p, d1, d2);
        const Q2DDblPoint d = p - target;
        // Derivative of Dot(d1, d), which is zero where the distance is smallest. On the line (0,
        // 0) to (1, 0) with target (0.3, 0.2), u = 0.5 gives 0.5 - 0.2 / 1 = 0.3 in one step, and
        // a second step confirms it.
        const double f = Dot(d1, d1) + Dot(d2, d);
        if (std::fabs(f) < 1e-100)
            break;
        previous = u;
        // When the nearest point lies beyond an end, the clamp holds u at 0 or 1, so the steps can
        // still settle there.
        u = std::clamp(u - Dot(d1, d) / f, 0.0, 1.0);
    }
    // Written as a negated comparison so that a NaN also counts as not converged.
    if (!(std::fabs(u - previous) < tolerance))
        return false;
    t = u;
    return true;
}

bool CMesh_Curve::HitTestRefined(const Q2DDblPoint& point, double tolerance, double& t) const
{
    double found = 0;
    if (!HitTest(point, tolerance, found) || !NearestParameter(point, found, 1e-8, 50))
        return false;
    t = found;
    return true;
}
