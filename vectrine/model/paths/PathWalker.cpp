/*
 * Measures a polyline into segments that carry their running start distance, then finds the point
 * at a distance by a binary search over those starts. Building fills the segments and the end
 * point, and queries read only what it stored. The upright mode shapes the measuring itself, so
 * changing it empties the segments. The closed flag is set from a curve; building from bare points
 * leaves it as it was.
 */
#include "model/paths/PathWalker.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DGeometry.h>

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves going upward.
long RoundWalk(double v)
{
    return static_cast<long>(std::floor(v + 0.5));
}

} // namespace

void CPathWalker::BuildFromCurve(const Q2DCurve& curve, double flatness)
{
    m_closed = curve.IsClosed() != FALSE;
    Q2DArrayPoint points;
    curve.ExpandAdaptive(points, flatness);
    Build(points);
}

void CPathWalker::Build(const Q2DArrayPoint& points)
{
    const INT_PTR n = points.GetSize();
    m_segments.clear();
    if (n == 0) {
        m_end = CPoint(0, 0);
        return;
    }
    // A single point gives no segments, and queries then answer m_end.
    m_segments.resize(static_cast<size_t>(n - 1));
    double s = 0;
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        CPathSegment& seg = m_segments[static_cast<size_t>(i)];
        const CPoint& a = points[i];
        const CPoint& b = points[i + 1];
        seg.start = a;
        seg.startDistance = s;
        const double dx = double(b.x) - double(a.x);
        const double dy = double(b.y) - double(a.y);
        // Upright measuring counts horizontal travel only, so a vertical piece has length 0.
        if (m_upright) {
            seg.length = std::fabs(dx);
            seg.angle = 0;
        } else {
            seg.length = std::sqrt(dx * dx + dy * dy);
            seg.angle = Q2DGeometry::CalcAngle(b, a);
        }
        s += seg.length;
    }
    m_end = points[n - 1];
}

void CPathWalker::SetUpright(bool upright)
{
    if (upright == m_upright)
        return;
    m_upright = upright;
    m_segments.clear();
}

double CPathWalker::GetDistance(unsigned segment) const
{
    if (m_segments.empty())
        return 0;
    if (segment >= m_segments.size()) {
        const CPathSegment& last = m_segments.back();
        return last.startDistance + last.length;
    }
    return m_segments[segment].startDistance;
}

void CPathWalker::PointAt(double d, CPoint& point, double& angle) const
{
    if (m_segments.empty()) {
        point = m_end;
        angle = 0;
        return;
    }
    const double total = GetDistance(static_cast<unsigned>(-1));
    // A closed path of no length has nothing to fold a distance into.
    if (m_closed && total > 0 && std::isfinite(d)) {
        // With a total of 100, -30 folds to 70 and 250 to 50; exactly 100 stays at the end instead
        // of going back to 0.
        if (d < 0)
            d += std::ceil(-d / total) * total;
        if (d > total)
            d -= std::ceil((d - total) / total) * total;
        // Rounding can leave the value a hair outside.
        d = std::clamp(d, 0.0, total);
    }
    size_t k = 0;
    CPoint next;
    if (!(d > 0)) {
        k = 0;
        next = m_segments.size() == 1 ? m_end : m_segments[1].start;
    } else {
        // Finds the first segment starting at or after d; the one before it holds the point. With
        // starts 0, 10 and 30, d = 10 gives segment 0 at t = 1, so a joint takes the angle of the
        // piece that ends there.
        const auto it = std::lower_bound(m_segments.begin(), m_segments.end(), d,
                                         [](const CPathSegment& s, double v) { return s.startDistance < v; });
        if (it == m_segments.end()) {
            k = m_segments.size() - 1;
            next = m_end;
        } else {
            const size_t j = static_cast<size_t>(it - m_segments.begin());
            k = j - 1;  // j is never 0 here: segment 0 starts at 0 < d
            next = it->start;
        }
    }
    const CPathSegment& seg = m_segments[k];
    // A segment of no length has no direction to extend along: its start stands.
    const double t = seg.length > 0 ? (d - seg.startDistance) / seg.length : 0;
    // On an open path t may leave 0 to 1: a negative distance extends the first segment backwards,
    // one past the end extends the last.
    point.x = seg.start.x + RoundWalk((double(next.x) - seg.start.x) * t);
    point.y = seg.start.y + RoundWalk((double(next.y) - seg.start.y) * t);
    angle = seg.angle;
}

CPoint CPathWalker::PointAt(double distance) const
{
    CPoint point;
    double angle = 0;
    PointAt(distance, point, angle);
    return point;
}
