// Editing curves node by node: hit testing segments, inserting, removing
// and reordering nodes.
#include "Q2DCurve.h"
#include "Q2DCurveWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct DPoint {
    double x, y;
};

DPoint D(const CPoint &p) { return { static_cast<double>(p.x), static_cast<double>(p.y) }; }
DPoint Lerp(const DPoint &a, const DPoint &b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }
double Distance2(const DPoint &a, const DPoint &b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

CPoint Round(const DPoint &p)
{
    auto clamp = [](double v) {
        return static_cast<LONG>(std::clamp(std::floor(v + 0.5), double(std::numeric_limits<LONG>::min()),
                                            double(std::numeric_limits<LONG>::max())));
    };
    return CPoint(clamp(p.x), clamp(p.y));
}

DPoint CubicAt(const DPoint p[4], double t)
{
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return { a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y };
}

// The parameter of the point of a cubic nearest to q: the best of a fine
// sampling, refined by halving the step around it.
double NearestOnCubic(const DPoint p[4], const DPoint &q)
{
    constexpr int kSamples = 64;
    double best = 0, bestD = std::numeric_limits<double>::max();
    for (int i = 0; i <= kSamples; ++i) {
        const double t = double(i) / kSamples;
        const double d = Distance2(CubicAt(p, t), q);
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    for (double step = 1.0 / kSamples; step > 1e-9; step /= 2) {
        for (const double t : { best - step, best + step }) {
            if (t < 0 || t > 1) continue;
            const double d = Distance2(CubicAt(p, t), q);
            if (d < bestD) {
                bestD = d;
                best = t;
            }
        }
    }
    return best;
}

double NearestOnLine(const DPoint &a, const DPoint &b, const DPoint &q)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return 0;
    return std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0);
}

bool IsNode(const Q2DCurveTypes &types, INT_PTR i) { return i == 0 || (types[i] & Q2DPR_MASK) == Q2DPR_ONCURVE; }

}  // namespace

BOOL Q2DCurve::HitTest(const POINT &pt, int tolerance, INT_PTR *pSegment, double *pParam, CPoint *pNearest) const
{
    const DPoint q { static_cast<double>(pt.x), static_cast<double>(pt.y) };
    double bestD = std::numeric_limits<double>::max(), bestT = 0;
    INT_PTR bestSegment = -1;
    DPoint bestPoint {};
    auto consider = [&](INT_PTR segment, double t, const DPoint &at) {
        const double d = Distance2(at, q);
        if (d < bestD) {
            bestD = d;
            bestT = t;
            bestSegment = segment;
            bestPoint = at;
        }
    };
    const CPoint *p = m_points.GetData();
    Q2DDetail::WalkSegments(
        p, m_types.GetData(), m_points.GetSize(), m_bClosed,
        [&](INT_PTR i, INT_PTR j) {
            const double t = NearestOnLine(D(p[i]), D(p[j]), q);
            consider(i, t, Lerp(D(p[i]), D(p[j]), t));
        },
        [&](INT_PTR i, INT_PTR c1, INT_PTR c2, INT_PTR j) {
            const DPoint cubic[4] = { D(p[i]), D(p[c1]), D(p[c2]), D(p[j]) };
            const double t = NearestOnCubic(cubic, q);
            consider(i, t, CubicAt(cubic, t));
        });
    if (m_points.GetSize() == 1) consider(0, 0, D(p[0]));
    if (bestSegment < 0 || std::sqrt(bestD) > std::max(tolerance, 0)) return FALSE;
    if (pSegment) *pSegment = bestSegment;
    if (pParam) *pParam = bestT;
    if (pNearest) *pNearest = Round(bestPoint);
    return TRUE;
}

INT_PTR Q2DCurve::AppendNode(INT_PTR segment, const POINT &pt, double param)
{
    const INT_PTR n = m_points.GetSize();
    if (segment < 0 || segment >= n || !IsNode(m_types, segment)) return -1;
    param = std::clamp(std::isfinite(param) ? param : 0.0, 0.0, 1.0);
    const bool cubic = segment + 3 < n && (m_types[segment + 1] & Q2DPR_MASK) == Q2DPR_LEAVE;
    if (cubic) {
        const DPoint p0 = D(m_points[segment]), c1 = D(m_points[segment + 1]), c2 = D(m_points[segment + 2]),
                     p3 = D(m_points[segment + 3]);
        const DPoint p01 = Lerp(p0, c1, param), p12 = Lerp(c1, c2, param), p23 = Lerp(c2, p3, param);
        const DPoint p012 = Lerp(p01, p12, param), p123 = Lerp(p12, p23, param);
        const DPoint mid = Lerp(p012, p123, param);
        const WORD arriveEnd = m_types[segment + 2];
        m_points[segment + 1] = Round(p01);
        m_points[segment + 2] = Round(p012);
        m_types[segment + 2] = static_cast<WORD>(Q2DPR_ARRIVE | Q2DNK_SMOOTH);
        const CPoint added[3] = { Round(mid), Round(p123), Round(p23) };
        const WORD addedTypes[3] = { static_cast<WORD>(Q2DPR_ONCURVE | Q2DNK_SMOOTH),
                                     static_cast<WORD>(Q2DPR_LEAVE | Q2DNK_SMOOTH), arriveEnd };
        for (int k = 0; k < 3; ++k) {
            m_points.InsertAt(segment + 3 + k, added[k]);
            m_types.InsertAt(segment + 3 + k, addedTypes[k]);
        }
        return segment + 3;
    }
    // A straight segment: to the next point, or the closing line back to
    // the first from the last.
    const INT_PTR at = segment + 1;
    if (at >= n && !(m_bClosed && n > 1 && m_points[n - 1] != m_points[0])) return -1;
    m_points.InsertAt(at, CPoint(pt));
    m_types.InsertAt(at, static_cast<WORD>(Q2DPR_ONCURVE | Q2DNK_SHARP));
    return at;
}

INT_PTR Q2DCurve::FindClosestOnCurvePoint(const POINT &pt) const
{
    const DPoint q { static_cast<double>(pt.x), static_cast<double>(pt.y) };
    INT_PTR best = -1;
    double bestD = std::numeric_limits<double>::max();
    for (INT_PTR i = 0; i < m_points.GetSize(); ++i) {
        if (!IsNode(m_types, i)) continue;
        const double d = Distance2(D(m_points[i]), q);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

BOOL Q2DCurve::Rotate(INT_PTR node)
{
    INT_PTR n = m_points.GetSize();
    if (!m_bClosed || node < 0 || node >= n || !IsNode(m_types, node) || n < 2) return FALSE;
    // The closing line becomes a stored one, so the last node lies on the first.
    if (m_points[n - 1] != m_points[0]) {
        m_points.Add(m_points[0]);
        m_types.Add(static_cast<WORD>(Q2DPR_ONCURVE | (m_types[0] & Q2DNK_MASK)));
        ++n;
    }
    if (node == 0 || node == n - 1) return TRUE;
    // From the node round to the end (which is the first node again), then
    // from after the first node back to the node itself.
    Q2DArrayPoint points;
    CArray<WORD> types;
    points.SetSize(0, n);
    types.SetSize(0, n);
    for (INT_PTR i = node; i < n; ++i) {
        points.Add(m_points[i]);
        types.Add(m_types[i]);
    }
    for (INT_PTR i = 1; i <= node; ++i) {
        points.Add(m_points[i]);
        types.Add(m_types[i]);
    }
    m_points.Copy(points);
    m_types.Copy(types);
    return TRUE;
}

void Q2DCurve::Reverse()
{
    const INT_PTR n = m_points.GetSize();
    for (INT_PTR i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(m_points[i], m_points[j]);
        std::swap(m_types[i], m_types[j]);
    }
    // A control point that left its node now arrives at it, and the reverse.
    for (INT_PTR i = 0; i < n; ++i) {
        const WORD role = m_types[i] & Q2DPR_MASK;
        if (role == Q2DPR_LEAVE || role == Q2DPR_ARRIVE)
            m_types[i] = static_cast<WORD>((m_types[i] & ~Q2DPR_MASK) | (role == Q2DPR_LEAVE ? Q2DPR_ARRIVE : Q2DPR_LEAVE));
    }
    if (n > 0) m_types[0] = static_cast<WORD>(Q2DPR_ONCURVE | (m_types[0] & Q2DNK_MASK));
}

BOOL Q2DCurve::RemoveOnCurvePoint(INT_PTR index)
{
    const INT_PTR n = m_points.GetSize();
    if (index < 0 || index >= n || !IsNode(m_types, index)) return FALSE;
    INT_PTR nodes = 0;
    for (INT_PTR i = 0; i < n; ++i) nodes += IsNode(m_types, i) ? 1 : 0;
    const bool storedClosing = m_bClosed && n > 1 && m_points[n - 1] == m_points[0];
    // A closed curve's first node is also its last; it counts once.
    if (storedClosing) --nodes;
    if (nodes - 1 < (m_bClosed ? 3 : 2)) return FALSE;
    if (m_bClosed && (index == 0 || (storedClosing && index == n - 1))) {
        // Start the curve at the next node: the one to remove is then inside.
        INT_PTR next = 1;
        while (!IsNode(m_types, next)) ++next;
        Rotate(next);
        return RemoveOnCurvePoint(m_points.GetSize() - 1 - next);
    }
    auto removeRange = [&](INT_PTR first, INT_PTR count) {
        m_points.RemoveAt(first, count);
        m_types.RemoveAt(first, count);
    };
    if (index == 0) {
        // An open curve's first segment goes; the next node starts it.
        INT_PTR next = 1;
        while (!IsNode(m_types, next)) ++next;
        removeRange(0, next);
        m_types[0] = static_cast<WORD>(Q2DPR_ONCURVE | (m_types[0] & Q2DNK_MASK));
        return TRUE;
    }
    if (index == n - 1) {
        // The last segment goes.
        INT_PTR previous = index - 1;
        while (!IsNode(m_types, previous)) --previous;
        removeRange(previous + 1, index - previous);
        return TRUE;
    }
    // Inside: the segments on both sides join. Of two cubics the outer
    // control points stay; a cubic beside a straight segment keeps both of
    // its own.
    const bool cubicBefore = index >= 3 && (m_types[index - 2] & Q2DPR_MASK) == Q2DPR_LEAVE;
    const bool cubicAfter = index + 3 < n && (m_types[index + 1] & Q2DPR_MASK) == Q2DPR_LEAVE;
    if (cubicBefore && cubicAfter)
        removeRange(index - 1, 3);
    else
        removeRange(index, 1);
    return TRUE;
}
