// Shaping a curve node by node: point kinds, moving points with their
// partners, smart handles and the neighbourhood of a node.
#include "Q2DCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Differences are taken in double, where two 32-bit coordinates far apart cannot overflow.
struct Vec {
    double x, y;
};

Vec V(const CPoint &p) { return { double(p.x), double(p.y) }; }
double Length(const Vec &v) { return std::hypot(v.x, v.y); }
// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
LONG RoundL(double v) { return LONG(std::floor(v + 0.5)); }

WORD Role(WORD type) { return type & Q2DPR_MASK; }
// Replaces the kind bits alone; the role and the other bits of the word stay as they were.
WORD WithKind(WORD type, int kind) { return WORD((type & ~Q2DNK_MASK) | (kind & Q2DNK_MASK)); }

}  // namespace

// The first point counts as on the curve whatever role its type word holds, so a curve with points
// has at least one node. An index out of range is simply not on the curve, which lets callers use
// this as their range check.
BOOL Q2DCurve::IsOnCurve(INT_PTR i) const
{
    if (i < 0 || i >= m_points.GetSize()) return FALSE;
    return i == 0 || Role(m_types[i]) == Q2DPR_ONCURVE;
}

int Q2DCurve::GetPointMoveType(INT_PTR i) const
{
    if (i < 0 || i >= m_points.GetSize()) return 0;
    return m_types[i] & Q2DNK_MASK;
}

// Writes the kind to the node and to the control points joined to it on either side. The handles
// must carry it too: UpdateSmartPoints decides by the control point's own kind, while SetPoint
// reads the node's. Nothing moves here.
void Q2DCurve::ChangeOnCurveType(INT_PTR node, int kind)
{
    const INT_PTR n = m_points.GetSize();
    if (!IsOnCurve(node)) return;
    auto change = [&](INT_PTR k) {
        m_types[k] = WithKind(m_types[k], kind);
        if (k + 1 < n && Role(m_types[k + 1]) == Q2DPR_LEAVE) m_types[k + 1] = WithKind(m_types[k + 1], kind);
        if (k > 0 && Role(m_types[k - 1]) == Q2DPR_ARRIVE) m_types[k - 1] = WithKind(m_types[k - 1], kind);
    };
    change(node);
    // A closed curve may store its first point again as its last. The two are one node to the
    // user, so a change to either is made to both.
    const bool storedClosing = m_bClosed && n > 1 && m_points[0] == m_points[n - 1];
    if (storedClosing && node == 0) change(n - 1);
    if (storedClosing && node == n - 1) change(0);
}

// Puts the control points at one and two thirds of the chord, which makes the cubic the straight
// line from a to b at even speed. From (0, 0) to (9, 3) they are (3, 1) and (6, 2).
void Q2DCurve::GenControlPoints(const POINT &a, const POINT &b, CPoint &c1, CPoint &c2)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    c1 = CPoint(RoundL(a.x + dx / 3), RoundL(a.y + dy / 3));
    c2 = CPoint(RoundL(a.x + dx * 2 / 3), RoundL(a.y + dy * 2 / 3));
}

// Moving a node carries its own handles along by the same offset, so its shape is kept. Moving a
// control point leaves the node in place and turns the handle on the other side as the node's kind
// asks.
void Q2DCurve::SetPoint(INT_PTR i, const POINT &pt)
{
    const INT_PTR n = m_points.GetSize();
    if (i < 0 || i >= n) return;
    // Decided before anything moves: once one end has been shifted the two no longer compare
    // equal, and the twin would be left behind.
    const bool storedClosing = m_bClosed && n > 1 && m_points[0] == m_points[n - 1];
    if (IsOnCurve(i)) {
        const CSize delta(pt.x - m_points[i].x, pt.y - m_points[i].y);
        auto move = [&](INT_PTR k) {
            m_points[k] += delta;
            if (k + 1 < n && Role(m_types[k + 1]) == Q2DPR_LEAVE) m_points[k + 1] += delta;
            if (k > 0 && Role(m_types[k - 1]) == Q2DPR_ARRIVE) m_points[k - 1] += delta;
        };
        move(i);
        if (storedClosing && (i == 0 || i == n - 1)) move(i == 0 ? n - 1 : 0);
        return;
    }
    m_points[i] = pt;
    // The node this control point belongs to and the control point on the
    // node's other side.
    const bool leaving = Role(m_types[i]) == Q2DPR_LEAVE;
    // A leaving control point follows its node and an arriving one precedes it.
    const INT_PTR node = leaving ? i - 1 : i + 1;
    if (node < 0 || node >= n) return;
    INT_PTR partner = -1;
    if (leaving) {
        // The partner is the arriving point just before the node. At the first node of a curve
        // with a stored closing point it lies across the join, at n - 2, since n - 1 is the node's
        // twin.
        if (node > 0 && Role(m_types[node - 1]) == Q2DPR_ARRIVE) partner = node - 1;
        else if (node == 0 && storedClosing && n >= 2 && Role(m_types[n - 2]) == Q2DPR_ARRIVE) partner = n - 2;
    } else {
        if (node + 1 < n && Role(m_types[node + 1]) == Q2DPR_LEAVE) partner = node + 1;
        else if (node == n - 1 && storedClosing && n > 1 && Role(m_types[1]) == Q2DPR_LEAVE) partner = 1;
    }
    if (partner < 0) return;
    const Vec centre = V(m_points[node]);
    const Vec away { double(pt.x) - centre.x, double(pt.y) - centre.y };
    switch (m_types[node] & Q2DNK_MASK) {
    case Q2DNK_SYMMETRIC:
        // The partner is the mirror image through the node: with the node at (10, 10), a handle
        // moved to (14, 12) puts it at (6, 8).
        m_points[partner] = CPoint(RoundL(centre.x - away.x), RoundL(centre.y - away.y));
        break;
    case Q2DNK_SMOOTH: {
        const double len = Length(away);
        // A handle lying on its node gives no direction, and dividing by its length would be a
        // division by zero; the partner stays where it is.
        if (len == 0) break;
        // Only the partner's direction follows; its distance from the node is kept, up to
        // rounding. With the node at (0, 0) and the partner 5 away, a handle moved to (0, 10) puts
        // the partner at (0, -5).
        const double keep = Length({ m_points[partner].x - centre.x, m_points[partner].y - centre.y });
        m_points[partner] = CPoint(RoundL(centre.x - away.x / len * keep), RoundL(centre.y - away.y / len * keep));
        break;
    }
    default:
        break;
    }
}

// Recomputes the smart control points from the positions of the nodes around them. Nodes are read
// and never moved, and only control points are written, so the result does not depend on the order
// of the loop. bEnds says whether handles at a node with a single neighbour are set as well.
void Q2DCurve::UpdateSmartPoints(BOOL bEnds)
{
    const INT_PTR n = m_points.GetSize();
    if (n < 2) return;
    const bool storedClosing = m_bClosed && m_points[0] == m_points[n - 1];
    // The nodes in order; a stored closing node is its first node's twin.
    std::vector<INT_PTR> nodes;
    for (INT_PTR i = 0; i < n; ++i)
        if (IsOnCurve(i) && !(storedClosing && i == n - 1 && i > 0)) nodes.push_back(i);
    const INT_PTR count = INT_PTR(nodes.size());
    // From point index back to place in nodes, with -1 for control points. The stored closing
    // point shares place 0, so a handle arriving there is worked out as the first node's.
    std::vector<INT_PTR> position(size_t(n), -1);
    for (INT_PTR k = 0; k < count; ++k) position[size_t(nodes[size_t(k)])] = k;
    if (storedClosing) position[size_t(n - 1)] = 0;

    // Where node k's handles go: before (arriving) and after (leaving).
    auto handles = [&](INT_PTR k, Vec &before, Vec &after) -> bool {
        // With two nodes the previous and the next would be the same one, so a closed curve wraps
        // round only from three nodes on; below that its nodes are treated as ends.
        const bool wrap = m_bClosed && count > 2;
        const INT_PTR prevK = k > 0 ? k - 1 : (wrap ? count - 1 : -1);
        const INT_PTR nextK = k + 1 < count ? k + 1 : (wrap ? 0 : -1);
        const Vec N = V(m_points[nodes[size_t(k)]]);
        before = after = N;
        if (prevK < 0 && nextK < 0) return false;
        if (prevK < 0 || nextK < 0) {
            if (!bEnds) return false;
            const Vec other = V(m_points[nodes[size_t(prevK < 0 ? nextK : prevK)]]);
            // An end has no chord through it to follow, so its handle points straight at the one
            // neighbour, a third of the way there.
            const Vec h { N.x + (other.x - N.x) / 3, N.y + (other.y - N.y) / 3 };
            (prevK < 0 ? after : before) = h;
            return true;
        }
        const Vec P = V(m_points[nodes[size_t(prevK)]]), Q = V(m_points[nodes[size_t(nextK)]]);
        // The tangent runs parallel to the chord between the neighbours, and each handle is a
        // third as long as the distance to the neighbour on its side. For P (0, 0), N (30, 30), Q
        // (60, 0) the direction is (1, 0) and both lengths are about 14.14, giving handles at (16,
        // 30) and (44, 30) once rounded.
        Vec dir { Q.x - P.x, Q.y - P.y };
        double len = Length(dir);
        // The neighbours coincide, so their chord has no direction: the one from the node to them
        // is used. If the node lies there too, both handles stay on it.
        if (len == 0) {
            dir = { Q.x - N.x, Q.y - N.y };
            len = Length(dir);
            if (len == 0) return true;
        }
        dir = { dir.x / len, dir.y / len };
        const double in = Length({ N.x - P.x, N.y - P.y }) / 3, out = Length({ Q.x - N.x, Q.y - N.y }) / 3;
        before = { N.x - dir.x * in, N.y - dir.y * in };
        after = { N.x + dir.x * out, N.y + dir.y * out };
        return true;
    };
    for (INT_PTR i = 0; i < n; ++i) {
        const WORD role = Role(m_types[i]);
        if ((role != Q2DPR_LEAVE && role != Q2DPR_ARRIVE) || (m_types[i] & Q2DNK_MASK) != Q2DNK_SMART) continue;
        const INT_PTR node = role == Q2DPR_LEAVE ? i - 1 : i + 1;
        if (node < 0 || node >= n || position[size_t(node)] < 0) continue;
        Vec before, after;
        if (!handles(position[size_t(node)], before, after)) continue;
        const Vec &h = role == Q2DPR_LEAVE ? after : before;
        m_points[i] = CPoint(RoundL(h.x), RoundL(h.y));
    }
}

// Copies the stretch from the node before to the node after, control points included, and returns
// the node's place in out, or -1 if node is not on the curve. pIndexes receives the index in this
// curve of each point copied. out must be another curve, as it is emptied before this one is read.
INT_PTR Q2DCurve::GetNeighbors(INT_PTR node, Q2DCurve &out, CArray<INT_PTR> *pIndexes) const
{
    out.RemoveAll();
    if (pIndexes) pIndexes->RemoveAll();
    const INT_PTR n = m_points.GetSize();
    if (!IsOnCurve(node)) return -1;
    auto prevNode = [&](INT_PTR k) {
        for (INT_PTR j = k - 1; j >= 0; --j)
            if (IsOnCurve(j)) return j;
        return INT_PTR(-1);
    };
    auto nextNode = [&](INT_PTR k) {
        for (INT_PTR j = k + 1; j < n; ++j)
            if (IsOnCurve(j)) return j;
        return INT_PTR(-1);
    };
    std::vector<INT_PTR> take;
    INT_PTR at = 0;
    const bool storedClosing = m_bClosed && n > 1 && m_points[0] == m_points[n - 1];
    const bool atJoin = m_bClosed && n > 1 && (node == 0 || (storedClosing && node == n - 1));
    if (atJoin) {
        // Back from the closing point, then on from the first node.
        const INT_PTR end = storedClosing ? n - 1 : n;
        // With nodes at 0, 3, 6 and a stored closing point at 9, asking for node 0 takes 6, 7, 8
        // and then 0 to 3, and the node's place is 3. The closing point itself is left out, so the
        // join appears once.
        const INT_PTR from = prevNode(end) < 0 ? 0 : prevNode(end);
        for (INT_PTR j = from; j < end; ++j) take.push_back(j);
        at = INT_PTR(take.size());
        const INT_PTR to = nextNode(0) < 0 ? 0 : nextNode(0);
        for (INT_PTR j = 0; j <= to; ++j) take.push_back(j);
        // Asked for by its closing index, the node is reported under that index, not as 0.
        if (storedClosing && node == n - 1) take[size_t(at)] = n - 1;
    } else {
        const INT_PTR from = prevNode(node) < 0 ? node : prevNode(node);
        INT_PTR to = nextNode(node) < 0 ? node : nextNode(node);
        // An open curve's last node, or the point before a closing line.
        for (INT_PTR j = from; j <= to; ++j) take.push_back(j);
        at = node - from;
    }
    for (size_t k = 0; k < take.size(); ++k) {
        out.m_points.Add(m_points[take[k]]);
        // The copy begins here, so its first point becomes a plain on-curve point that keeps only
        // its kind; the other types are taken over unchanged.
        out.m_types.Add(k == 0 ? WORD(Q2DPR_ONCURVE | (m_types[take[k]] & Q2DNK_MASK)) : m_types[take[k]]);
        if (pIndexes) pIndexes->Add(take[k]);
    }
    return at;
}

// Out-of-range requests are cut to what exists. A negative first becomes 0 without shortening
// count: -2 and 5 remove points 0 to 4. The types of the points left are not adjusted.
void Q2DCurve::RemovePoints(INT_PTR first, INT_PTR count)
{
    const INT_PTR n = m_points.GetSize();
    first = std::max<INT_PTR>(first, 0);
    count = std::min(count, n - first);
    if (count <= 0) return;
    m_points.RemoveAt(first, count);
    m_types.RemoveAt(first, count);
}

// A negative count takes everything from first on, and at is clamped to the ends of this curve.
// Points and types go in together, as the two arrays are read by the same index.
void Q2DCurve::InsertPoints(INT_PTR at, const Q2DCurve &from, INT_PTR first, INT_PTR count)
{
    const INT_PTR available = from.m_points.GetSize() - std::max<INT_PTR>(first, 0);
    first = std::max<INT_PTR>(first, 0);
    count = count < 0 ? available : std::min(count, available);
    if (count <= 0) return;
    at = std::clamp<INT_PTR>(at, 0, m_points.GetSize());
    // Copies first: the source may be this curve.
    std::vector<CPoint> points(from.m_points.GetData() + first, from.m_points.GetData() + first + count);
    std::vector<WORD> types(from.m_types.GetData() + first, from.m_types.GetData() + first + count);
    for (INT_PTR k = 0; k < count; ++k) {
        m_points.InsertAt(at + k, points[size_t(k)]);
        m_types.InsertAt(at + k, types[size_t(k)]);
    }
}
