// Fitting cubic Bezier segments to a drawn path: least-squares pieces with
// chord-length parameters, refined by Newton steps, split at the worst
// point until every piece lies within the tolerance.
#include "Q2DGeometry.h"

#include "Q2DArrayPoint.h"
#include "Q2DCurve.h"
#include "Q2DCubicFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using P = Q2DFit::Vec;
using Q2DFit::Dot;
using Q2DFit::Len;
using Q2DFit::Unit;

P Bez(const P b[4], double t) { return Q2DFit::Bezier(b, t); }

// Fits cubics to the points by recursive halving and appends them to the curve. Neighbouring
// pieces share their end point, and each cubic starts where the curve last ended, so pieces must
// be emitted in path order. The curve must be started and along filled before Fit is called; pts
// and curve are references and must outlive the fitter.
struct Fitter {
    const std::vector<P> &pts;
    double tolerance;
    double maxLength;
    std::vector<double> along;  // path length up to each point
    Q2DCurve &curve;
    // The kind given to the start of the next cubic. Emit carries the last end kind over, so both
    // sides of a node agree.
    int startKind;

    // b[0] is not passed on, because the curve already ends there.
    void Emit(const P b[4], int endKind)
    {
        auto r = [](P p) { return CPoint(LONG(std::floor(p.x + 0.5)), LONG(std::floor(p.y + 0.5))); };
        curve.AddCubic(r(b[1]), r(b[2]), r(b[3]), startKind, endKind, FALSE);
        startKind = endKind;
    }

    // Spaces the parameters by path length: points at lengths 0, 3 and 10 get 0, 0.3 and 1. A
    // piece without length gets even steps, which avoids dividing by zero.
    std::vector<double> ChordParams(size_t first, size_t last) const
    {
        std::vector<double> u(last - first + 1, 0.0);
        const double total = along[last] - along[first];
        for (size_t i = first + 1; i <= last; ++i)
            u[i - first] = total > 0 ? (along[i] - along[first]) / total : double(i - first) / double(last - first);
        return u;
    }

    void Generate(size_t first, size_t, const std::vector<double> &u, P t1, P t2, P b[4]) const
    {
        Q2DFit::LeastSquaresCubic(pts, first, u, t1, t2, b);
    }

    double MaxError(size_t first, size_t last, const std::vector<double> &u, const P b[4], size_t &split) const
    {
        double worst = 0;
        // The middle stands when no point is off the curve, so a piece that is split only for its
        // length still has a split point inside it.
        split = (first + last) / 2;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = Len(Bez(b, u[i - first]) - pts[i]);
            if (d > worst) {
                worst = d;
                split = i;
            }
        }
        return worst;
    }

    // Moves each inner parameter one Newton step towards the curve's nearest point to its sample,
    // where the offset is at right angles to the tangent. The first and last parameters stay as
    // they are, and a step with a near-zero divisor is skipped.
    void Reparameterize(size_t first, const P b[4], std::vector<double> &u) const
    {
        const P d1[3] = { (b[1] - b[0]) * 3, (b[2] - b[1]) * 3, (b[3] - b[2]) * 3 };
        const P d2[2] = { (d1[1] - d1[0]) * 2, (d1[2] - d1[1]) * 2 };
        for (size_t i = 1; i + 1 < u.size(); ++i) {
            const double t = u[i], s = 1 - t;
            const P q = Bez(b, t) - pts[first + i];
            const P q1 = d1[0] * (s * s) + d1[1] * (2 * s * t) + d1[2] * (t * t);
            const P q2 = d2[0] * s + d2[1] * t;
            const double den = Dot(q1, q1) + Dot(q, q2);
            if (std::fabs(den) > 1e-12) u[i] = std::clamp(t - Dot(q, q1) / den, 0.0, 1.0);
        }
    }

    // The tangents t1 and t2 both point into the piece, so t2 runs against the path. The split
    // point lies strictly between first and last, so both halves are shorter and the recursion
    // ends at pieces of two points.
    void Fit(size_t first, size_t last, P t1, P t2, int endKind)
    {
        const double span = along[last] - along[first];
        P b[4];
        if (last - first == 1) {
            // Two points cannot be split further, so they are joined whatever the length or
            // tolerance, with controls a third of the chord away.
            const double d = Len(pts[last] - pts[first]) / 3;
            b[0] = pts[first];
            b[1] = pts[first] + t1 * d;
            b[2] = pts[last] + t2 * d;
            b[3] = pts[last];
            Emit(b, endKind);
            return;
        }
        std::vector<double> u = ChordParams(first, last);
        Generate(first, last, u, t1, t2, b);
        size_t split = 0;
        double error = MaxError(first, last, u, b, split);
        const bool tooLong = maxLength > 0 && span > maxLength;
        if (error <= tolerance && !tooLong) {
            Emit(b, endKind);
            return;
        }
        // A near miss gets four rounds of better parameters, which may save a split; a larger
        // error goes straight to splitting.
        if (!tooLong && error <= tolerance * 4) {
            for (int k = 0; k < 4; ++k) {
                Reparameterize(first, b, u);
                Generate(first, last, u, t1, t2, b);
                error = MaxError(first, last, u, b, split);
                if (error <= tolerance) {
                    Emit(b, endKind);
                    return;
                }
            }
        }
        if (tooLong && error <= tolerance) {
            // Within the tolerance but too long: halve by path length.
            const double half = along[first] + span / 2;
            split = size_t(std::lower_bound(along.begin() + long(first), along.begin() + long(last), half) - along.begin());
            // The search can return either end of the range, which would leave one half without an
            // edge.
            split = std::clamp(split, first + 1, last - 1);
        }
        // Points backwards along the path, as the end tangent of the first half must. The second
        // half takes it negated, so the two meet without a kink. If the two neighbours coincide,
        // the direction from last to first stands in.
        const P centre = Unit(pts[split - 1] - pts[split + 1], Unit(pts[first] - pts[last], { -1, 0 }));
        Fit(first, split, t1, centre, Q2DNK_SMOOTH);
        Fit(split, last, centre * -1, t2, endKind);
    }
};

// Whether the path turns by more than about 60 degrees at point i, judged
// by the directions to its neighbours.
bool IsCorner(const std::vector<P> &pts, size_t i)
{
    const P in = Unit(pts[i] - pts[i - 1], { 0, 0 }), out = Unit(pts[i + 1] - pts[i], { 0, 0 });
    return Dot(in, out) < 0.5;
}

}  // namespace

// Thins a path by measuring from the last point kept, not the previous one, so many small steps
// still add up. With tolerance 5, points at x = 0, 3, 6, 9 and 12 leave 0, 6 and 12. Paths of
// fewer than three points are left alone.
void Q2DGeometry::Clean(Q2DArrayPoint &pts, double tolerance)
{
    const INT_PTR n = pts.GetSize();
    if (n < 3) return;
    Q2DArrayPoint kept;
    kept.SetSize(0, n);
    kept.Add(pts[0]);
    for (INT_PTR i = 1; i < n - 1; ++i) {
        const CPoint &last = kept[kept.GetSize() - 1];
        if (std::hypot(double(pts[i].x) - last.x, double(pts[i].y) - last.y) > tolerance) kept.Add(pts[i]);
    }
    const CPoint &end = pts[n - 1];
    const CPoint &last = kept[kept.GetSize() - 1];
    // The end point is always kept. It takes the place of a kept point that is too close, unless
    // that is the first point of the path, which must stay as well.
    if (end != last && kept.GetSize() > 1 && std::hypot(double(end.x) - last.x, double(end.y) - last.y) <= tolerance)
        kept.SetAt(kept.GetSize() - 1, end);
    else if (end != last)
        kept.Add(end);
    pts.Copy(kept);
}

void Q2DGeometry::FitCurve(Q2DCurve &curve, const Q2DArrayPoint &input, BOOL closed, BOOL corners, double tolerance,
                           int maxLength)
{
    curve.RemoveAll();
    std::vector<P> pts;
    pts.reserve(size_t(input.GetSize()));
    for (INT_PTR i = 0; i < input.GetSize(); ++i) {
        const P p { double(input[i].x), double(input[i].y) };
        // Repeated points are dropped so that each edge has a length and a direction, which the
        // tangents and the corner test need.
        if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
    }
    // From here on a closed path ends with a copy of its first point.
    if (closed && pts.size() > 1 && (pts.front().x != pts.back().x || pts.front().y != pts.back().y))
        pts.push_back(pts.front());
    if (pts.empty()) return;
    const CPoint start(LONG(pts[0].x), LONG(pts[0].y));
    if (pts.size() == 1) {
        curve.StartCurve(start);
        return;
    }
    // Nodes are rounded to whole units, so the tolerance is held to at least half a unit. A
    // maxLength of zero or less sets no limit.
    Fitter fitter { pts, std::max(tolerance, 0.5), double(std::max(maxLength, 0)), {}, curve, Q2DNK_SHARP };
    fitter.along.resize(pts.size());
    fitter.along[0] = 0;
    for (size_t i = 1; i < pts.size(); ++i) fitter.along[i] = fitter.along[i - 1] + Len(pts[i] - pts[i - 1]);

    // Pieces between corners, each fitted on its own.
    std::vector<size_t> breaks { 0 };
    if (corners)
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            if (IsCorner(pts, i)) breaks.push_back(i);
    breaks.push_back(pts.size() - 1);
    // Only the two ends are in breaks, so no corner was found or none was sought, and the closing
    // point can be smooth as well.
    const bool smoothJoin = closed && pts.size() > 3 && breaks.size() == 2;
    const int endKind = smoothJoin ? Q2DNK_SMOOTH : Q2DNK_SHARP;
    curve.StartCurve(start, endKind);
    fitter.startKind = endKind;
    // A closed path starts and ends at the same point, which has no direction, so (1, 0) is used.
    const P fallback = Unit(pts.back() - pts.front(), { 1, 0 });
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        const size_t a = breaks[k], b = breaks[k + 1];
        P t1 = Unit(pts[a + 1] - pts[a], fallback), t2 = Unit(pts[b - 1] - pts[b], fallback * -1);
        if (smoothJoin) {
            // One tangent through the closing point.
            t1 = Unit(pts[1] - pts[pts.size() - 2], t1);
            t2 = t1 * -1;
        }
        // Pieces end sharp at the corners between them; the last one takes the kind chosen for the
        // ends of the path.
        fitter.Fit(a, b, t1, t2, k + 2 == breaks.size() ? endKind : Q2DNK_SHARP);
    }
    if (closed) curve.SetIsClosed(TRUE);
}
