// Polygon clipping, overlap removal and ring analysis over the system's
// polygon clipper, and the fitting of cubic curves to the rings it returns.
#include "Q2DShapeMan.h"

#include "Q2DCubicFit.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Cuts the flat point list into one path per ring. Rings that end up with fewer than three points
// are left out, so a path's index need not be its ring's index.
Paths ToPaths(const Q2DPolyPolygon &polys)
{
    Paths paths;
    paths.reserve(static_cast<size_t>(polys.GetPolygonCount()));
    const Q2DArrayPoint &pts = polys.GetPoints();
    INT_PTR at = 0;
    for (INT_PTR i = 0; i < polys.GetPolygonCount(); ++i) {
        const int n = polys.GetPolygonSize(i);
        Path path;
        path.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const CPoint &p = pts[at + k];
            path.emplace_back(p.x, p.y);
        }
        // Advances by the stored size, before the path is shortened, so the next ring starts at
        // the right point.
        at += n;
        // The clipper reads rings as closed: a repeated first point adds nothing.
        if (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() >= 3)
            paths.push_back(std::move(path));
    }
    return paths;
}

// The clipper gives outer rings clockwise on the page (y down) and holes
// the other way, as the ring analysis reads them.
void FromPaths(Paths &paths, Q2DPolyPolygon &result)
{
    // The paths are separate copies by now, so the result may be the same object the paths were
    // read from.
    result.RemoveAll();
    Q2DArrayPoint ring;
    for (Path &path : paths) {
        if (path.size() < 3)
            continue;
        ring.RemoveAll();
        // The second argument is the growth step, which lets the array take the whole ring without
        // growing point by point.
        ring.SetSize(0, static_cast<INT_PTR>(path.size()));
        for (const IntPoint &p : path)
            ring.Add(static_cast<int>(p.X), static_cast<int>(p.Y));
        result.Add(ring);
    }
}

// Signed area of a ring, positive when it runs clockwise on the page.
double RingArea(const CPoint *pts, int n)
{
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const CPoint &a = pts[i];
        const CPoint &b = pts[(i + 1) % n];
        // The casts come before the products, which could overflow in integers. The square (0, 0),
        // (10, 0), (10, 10), (0, 10) sums to 200, so its area is 100.
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return twice / 2;
}

// ---- curve fitting: least-squares cubics, split where they miss ----------

using V = Q2DFit::Vec;
using Q2DFit::Bezier;
using Q2DFit::Dot;
using Q2DFit::Len;
using Q2DFit::Unit;

// Fits lines and cubics to a run of points and appends them to a curve that must already have been
// started at the run's first point. Points and curve are held by reference and must outlive the
// fitter. Pieces are appended from left to right, each one beginning where the curve currently
// ends, so the order of the calls is the order of the outline.
class CFitter
{
public:
    CFitter(const std::vector<V> &pts, double tolerance, Q2DCurve &curve) : m_p(pts), m_tol(tolerance), m_curve(curve)
    {
    }

    // Points first..last (inclusive) with unit end tangents t1 (leaving)
    // and t2 (arriving, pointing back).
    void Fit(size_t first, size_t last, V t1, V t2, int depth)
    {
        const size_t n = last - first + 1;
        if (n == 2 || (Len(m_p[last] - m_p[first]) <= 0 && n < 3)) {
            Line(m_p[last]);
            return;
        }
        // Tried before the cubic, so a straight run becomes a single line whatever its number of
        // points.
        if (Straight(first, last)) {
            Line(m_p[last]);
            return;
        }
        std::vector<double> u = ChordParams(first, last);
        V bez[4];
        Generate(first, last, u, t1, t2, bez);
        size_t split = 0;
        double err = MaxError(first, last, bez, u, split);
        if (err <= m_tol) {
            Cubic(bez);
            return;
        }
        // A near miss may come from poor parameters and not from the shape, so it gets up to four
        // rounds of moving the parameters and fitting again. With a tolerance of 0.5 an error of
        // 1.8 is retried, while an error of 3 goes straight to the split.
        if (err <= m_tol * 4) {
            for (int i = 0; i < 4; ++i) {
                Reparameterize(first, last, u, bez);
                Generate(first, last, u, t1, t2, bez);
                err = MaxError(first, last, bez, u, split);
                if (err <= m_tol) {
                    Cubic(bez);
                    return;
                }
            }
        }
        // The split has to lie strictly inside the run, so that both halves are shorter than the
        // whole; the depth limit bounds the recursion as well.
        if (depth > 40 || split <= first || split >= last) {
            // Nothing sensible left to split: straight lines through the points.
            for (size_t i = first + 1; i <= last; ++i)
                Line(m_p[i]);
            return;
        }
        // Points backwards across the split, as an arriving tangent must. The right half gets it
        // negated, so both halves share one direction and meet smoothly.
        const V centre = Unit(m_p[split - 1] - m_p[split + 1]);
        // The left half goes first because the pieces are appended to the curve as they are found.
        Fit(first, split, t1, centre, depth + 1);
        Fit(split, last, centre * -1, t2, depth + 1);
    }

private:
    bool Straight(size_t first, size_t last) const
    {
        const V a = m_p[first], b = m_p[last];
        const V d = b - a;
        const double l = Len(d);
        // A run that ends where it began, such as a closed ring without corners, has no chord to
        // measure against.
        if (l == 0)
            return false;
        for (size_t i = first + 1; i < last; ++i) {
            const V q = m_p[i] - a;
            const double along = Dot(q, d) / l;
            // The cross product over the length is the distance from the chord, held to a quarter
            // of the tolerance: 0.125 for 0.5. The test on the position along the chord rejects
            // runs that overshoot an end and come back, which a single line would cut off.
            if (along < 0 || along > l || std::fabs(q.x * d.y - q.y * d.x) / l > m_tol / 4)
                return false;
        }
        return true;
    }

    // Gives each point its share of the distance travelled along the run, from 0 at the first to 1
    // at the last. Steps of 3, 1 and 4 give 0, 0.375, 0.5 and 1.
    std::vector<double> ChordParams(size_t first, size_t last) const
    {
        std::vector<double> u(last - first + 1, 0.0);
        for (size_t i = first + 1; i <= last; ++i)
            u[i - first] = u[i - first - 1] + Len(m_p[i] - m_p[i - 1]);
        const double total = u.back();
        // A run of zero length gets all zeros instead of a division by zero.
        for (double &v : u)
            v = total > 0 ? v / total : 0;
        return u;
    }

    // The last index has no name because u holds one entry per point from first on, which already
    // tells the length.
    void Generate(size_t first, size_t, const std::vector<double> &u, V t1, V t2, V bez[4]) const
    {
        Q2DFit::LeastSquaresCubic(m_p, first, u, t1, t2, bez);
    }

    // Measures each inner point against the cubic at that point's own parameter, not at the
    // nearest place on it, so better parameters alone can lower the result. The end points are
    // skipped. split receives the worst point, which is where Fit divides the run.
    double MaxError(size_t first, size_t last, const V bez[4], const std::vector<double> &u, size_t &split) const
    {
        double worst = 0;
        split = (first + last) / 2;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = Len(Bezier(bez, u[i - first]) - m_p[i]);
            // Equal counts as worse, so even a run without error moves split to an inner point;
            // among ties the last one wins.
            if (d >= worst) {
                worst = d;
                split = i;
            }
        }
        return worst;
    }

    // One Newton step per point towards the nearest point of the cubic.
    void Reparameterize(size_t first, size_t last, std::vector<double> &u, const V bez[4]) const
    {
        // Control points of the cubic's first and second derivatives, shared by all points of the
        // run.
        V d1[3], d2[2];
        for (int i = 0; i < 3; ++i)
            d1[i] = (bez[i + 1] - bez[i]) * 3;
        for (int i = 0; i < 2; ++i)
            d2[i] = (d1[i + 1] - d1[i]) * 2;
        for (size_t i = first; i <= last; ++i) {
            const double t = u[i - first], s = 1 - t;
            const V q = Bezier(bez, t);
            const V q1 = d1[0] * (s * s) + d1[1] * (2 * s * t) + d1[2] * (t * t);
            const V q2 = d2[0] * s + d2[1] * t;
            const V diff = q - m_p[i];
            // The nearest point is where the offset stands at right angles to the curve, so num is
            // the value to bring to zero and den is its derivative in t.
            const double num = Dot(diff, q1);
            const double den = Dot(q1, q1) + Dot(diff, q2);
            // Where the derivative vanishes the old parameter stays; elsewhere the clamp keeps a
            // long step on the cubic.
            if (std::fabs(den) > 1e-12)
                u[i - first] = std::clamp(t - num / den, 0.0, 1.0);
        }
    }

    static CPoint Pt(V v) { return CPoint(Q2DRound(v.x), Q2DRound(v.y)); }
    void Line(V to) { m_curve.AddLine(Pt(to), Q2DNK_SHARP); }
    // bez[0] is not passed on, as it is the node the curve already ends at. The control points are
    // rounded to whole units just like the nodes.
    void Cubic(const V bez[4]) { m_curve.AddCubic(Pt(bez[1]), Pt(bez[2]), Pt(bez[3]), Q2DNK_SMOOTH, Q2DNK_SMOOTH, FALSE); }

    const std::vector<V> &m_p;
    double m_tol;
    Q2DCurve &m_curve;
};

// A point where the outline turns by more than this (radians) is a corner.
constexpr double kCornerAngle = 0.8;

// Compares the directions into and out of a point. A right-angle turn gives acos(0), about 1.57,
// and is a corner; a turn of 30 degrees gives about 0.52 and is not.
bool IsCorner(V prev, V at, V next)
{
    const V a = Unit(at - prev), b = Unit(next - at);
    // Rounding can push the product of two unit vectors just past 1 or -1, where acos gives NaN
    // and the comparison would miss a full reversal.
    return std::acos(std::clamp(Dot(a, b), -1.0, 1.0)) > kCornerAngle;
}

// Marks the node kinds the fitter gave no thought to: the node where two
// fitted pieces meet is sharp at a corner.
void SharpenNode(Q2DCurve &curve, INT_PTR node)
{
    if (node < 0 || node >= curve.GetPointCount())
        return;
    // Only the kind bits are replaced; the other flags of the node stay.
    curve.SetType(node, static_cast<WORD>((curve.GetType(node) & ~Q2DNK_MASK) | Q2DNK_SHARP));
}

} // namespace

// Combines two sets of rings with the chosen operation. Both sets are read by the even-odd rule,
// so the direction of an input ring does not matter and a ring inside another is a hole. An
// unknown operation or a failure of the clipper empties the result and returns FALSE.
BOOL Q2DShapeMan::GpcPolygonClip(const Q2DPolyPolygon &subject, const Q2DPolyPolygon &clip, Q2DPolyPolygon &result,
                                 int op)
{
    ClipperLib::ClipType type;
    switch (op) {
    case ClipDifference: type = ClipperLib::ctDifference; break;
    case ClipIntersection: type = ClipperLib::ctIntersection; break;
    case ClipXor: type = ClipperLib::ctXor; break;
    case ClipUnion: type = ClipperLib::ctUnion; break;
    default: result.RemoveAll(); return FALSE;
    }
    Paths solution;
    // The clipper throws on coordinates outside its range, which is turned into the same failure
    // as a refused Execute.
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(ToPaths(subject), ClipperLib::ptSubject, true);
        clipper.AddPaths(ToPaths(clip), ClipperLib::ptClip, true);
        if (!clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
            result.RemoveAll();
            return FALSE;
        }
    } catch (const std::exception &) {
        result.RemoveAll();
        return FALSE;
    }
    FromPaths(solution, result);
    return TRUE;
}

// Unites a set of rings with itself, so that crossings become nodes and the output rings no longer
// overlap. Where two clockwise rings overlap the winding is 2: FillClockwise keeps that area,
// while the even-odd rule leaves it out as a hole.
BOOL Q2DShapeMan::RemoveSelfOverlap(const Q2DPolyPolygon &polys, Q2DPolyPolygon &result, int fill)
{
    // Clockwise on the page (y down) is the positive area of the clipper's
    // arithmetic, which winds +1 around what it encloses.
    const ClipperLib::PolyFillType rule = fill == FillClockwise ? ClipperLib::pftPositive : ClipperLib::pftEvenOdd;
    Paths solution;
    try {
        ClipperLib::Clipper clipper;
        // Asks for rings that do not touch themselves at a vertex, at the price of extra work in
        // the clipper.
        clipper.StrictlySimple(true);
        clipper.AddPaths(ToPaths(polys), ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, solution, rule, rule)) {
            result.RemoveAll();
            return FALSE;
        }
    } catch (const std::exception &) {
        result.RemoveAll();
        return FALSE;
    }
    FromPaths(solution, result);
    return TRUE;
}

// Reports direction, signed area and nesting depth for each ring, in the order of the input. Depth
// counts the other rings that enclose it: an outer ring has 0, a hole in it 1 and an island in
// that hole 2. Each ring is tested against all others, so the time grows with the square of their
// number.
void Q2DShapeMan::GetRingInfo(const Q2DPolyPolygon &polys, std::vector<RingInfo> &info)
{
    info.clear();
    const INT_PTR count = polys.GetPolygonCount();
    const CPoint *all = polys.GetPoints().GetData();
    // Filled here and not by ToPaths, which drops short rings and would break the match between
    // path and ring index.
    std::vector<Path> paths(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i) {
        const CPoint *p = all + polys.GetPolygonStart(i);
        for (int k = 0; k < polys.GetPolygonSize(i); ++k)
            paths[static_cast<size_t>(i)].emplace_back(p[k].x, p[k].y);
    }
    for (INT_PTR i = 0; i < count; ++i) {
        const int n = polys.GetPolygonSize(i);
        const CPoint *p = all + polys.GetPolygonStart(i);
        RingInfo ring { FALSE, RingArea(p, n), 0 };
        ring.clockwise = ring.area > 0;
        for (INT_PTR j = 0; j < count; ++j) {
            if (j == i || polys.GetPolygonSize(j) < 3)
                continue;
            // The first of the ring's points that lies off the other ring's
            // edge tells: rings that touch do not enclose each other.
            for (int k = 0; k < n; ++k) {
                // The answer is 1 inside, 0 outside and -1 on the edge, so it can be added to the
                // depth as it is. A ring with all its points on the other's edge adds nothing.
                const int at = ClipperLib::PointInPolygon(IntPoint(p[k].x, p[k].y), paths[static_cast<size_t>(j)]);
                if (at == -1)
                    continue;
                ring.depth += at;
                break;
            }
        }
        info.push_back(ring);
    }
}

// Thins a ring or polyline in two passes: first points too close to the last one kept, then middle
// points lying on a line between their neighbours. A negative tolerance drops exact repeats only
// and skips the second pass.
void Q2DShapeMan::CleanPoints(Q2DArrayPoint &pts, int tolerance, BOOL closed)
{
    const double tol = std::max(0, tolerance);
    Q2DArrayPoint kept;
    kept.SetSize(0, pts.GetSize());
    for (INT_PTR i = 0; i < pts.GetSize(); ++i) {
        if (kept.GetSize() > 0) {
            const CPoint &last = kept[kept.GetSize() - 1];
            // Measured from the last point kept and not from the previous input point, so many
            // short steps still leave nodes: with tolerance 1, x = 0, 1, 2, 3 keeps 0 and 2.
            if (std::hypot(double(pts[i].x - last.x), double(pts[i].y - last.y)) <= tol)
                continue;
        }
        kept.Add(pts[i]);
    }
    // The start of a closed ring is fixed, so points too close to it are taken off the end.
    if (closed)
        while (kept.GetSize() > 1
               && std::hypot(double(kept[0].x - kept[kept.GetSize() - 1].x),
                             double(kept[0].y - kept[kept.GetSize() - 1].y))
                      <= tol)
            kept.RemoveAt(kept.GetSize() - 1);
    if (tolerance >= 0) {
        // Collinear middle points, against the last point kept and the next.
        Q2DArrayPoint line;
        line.SetSize(0, kept.GetSize());
        const INT_PTR n = kept.GetSize();
        for (INT_PTR i = 0; i < n; ++i) {
            // The ends of an open line are kept whatever lies next to them.
            const bool end = !closed && (i == 0 || i == n - 1);
            if (!end && n > 2) {
                const CPoint &a = line.GetSize() ? line[line.GetSize() - 1] : kept[(i + n - 1) % n];
                const CPoint &b = kept[(i + 1) % n];
                const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
                const double px = kept[i].x - a.x, py = kept[i].y - a.y;
                // When both neighbours coincide there is no line to compare with; -1 fails the
                // test below, so the tip of a spike is kept.
                const double along = l > 0 ? (px * dx + py * dy) / l : -1;
                if (l > 0 && along >= 0 && along <= l && std::fabs(px * dy - py * dx) / l <= tol)
                    continue;
            }
            line.Add(kept[i]);
        }
        kept.Copy(line);
    }
    pts.Copy(kept);
}

// Replaces the curve with lines and cubics fitted to the points. Corners cut the points into
// pieces, each piece gets its end tangents, and CFitter appends it to the curve. Without points
// the curve is left empty.
void Q2DShapeMan::FitBezier(Q2DCurve &curve, const Q2DArrayPoint &pts, double tolerance, BOOL closed)
{
    curve.RemoveAll();
    std::vector<V> p;
    p.reserve(static_cast<size_t>(pts.GetSize()) + 1);
    // Repeated points are dropped because a step of zero length has no direction to take a tangent
    // or a corner from.
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        if (p.empty() || p.back().x != pts[i].x || p.back().y != pts[i].y)
            p.push_back({ double(pts[i].x), double(pts[i].y) });
    if (closed && p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y)
        p.pop_back();
    if (p.empty())
        return;
    const size_t n = p.size();
    if (n < 3) {
        curve.StartCurve(CPoint(Q2DRound(p[0].x), Q2DRound(p[0].y)));
        for (size_t i = 1; i < n; ++i)
            curve.AddLine(CPoint(Q2DRound(p[i].x), Q2DRound(p[i].y)));
        if (closed)
            curve.AddClose();
        return;
    }
    // Corners split the points into pieces fitted one by one; a ring
    // without a corner starts at its first point and is fitted as one
    // piece back to it, with matching tangents there.
    std::vector<size_t> corners;
    for (size_t i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i == n - 1);
        if (end || IsCorner(p[(i + n - 1) % n], p[i], p[(i + 1) % n]))
            corners.push_back(i);
    }
    std::vector<V> ring;
    // The points are turned round to begin at the first corner, so that no piece has to run across
    // the seam of the ring.
    size_t start = corners.empty() ? 0 : corners.front();
    ring.reserve(n + 1);
    for (size_t k = 0; k < n; ++k)
        ring.push_back(p[(start + k) % n]);
    // The first point is repeated so that the last piece has a point to end on.
    if (closed)
        ring.push_back(ring.front());
    std::vector<size_t> cuts;
    // Moves corner indices to the turned order: with 10 points and corners 3 and 7, start is 3 and
    // the cuts are 0 and 4. A closed ring then gets 10 as its final cut.
    for (size_t c : corners)
        cuts.push_back((c + n - start) % n);
    if (cuts.empty() || cuts.front() != 0)
        cuts.insert(cuts.begin(), 0);
    if (cuts.back() != ring.size() - 1)
        cuts.push_back(ring.size() - 1);

    curve.StartCurve(CPoint(Q2DRound(ring[0].x), Q2DRound(ring[0].y)), Q2DNK_SHARP);
    // Nodes are rounded to whole units, so a tolerance below half a unit is raised to that.
    CFitter fitter(ring, std::max(tolerance, 0.5), curve);
    const size_t last = ring.size() - 1;
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const size_t a = cuts[c], b = cuts[c + 1];
        if (b <= a)
            continue;
        // Gives the unit direction at one end of the piece, pointing into the piece in both cases
        // as Fit expects. A corner looks only at its neighbour within the piece, so the pieces on
        // either side stay independent.
        auto tangent = [&](size_t at, bool leaving) {
            const bool corner = std::find(corners.begin(), corners.end(), (at + start) % n) != corners.end()
                || (!closed && (at == 0 || at == last));
            if (corner || b - a < 2)
                return leaving ? Unit(ring[at + 1] - ring[at]) : Unit(ring[at - 1] - ring[at]);
            // A smooth node: the direction through its neighbours.
            const V before = ring[at == 0 ? last - 1 : at - 1];
            const V after = ring[at == last ? 1 : at + 1];
            return leaving ? Unit(after - before) : Unit(before - after);
        };
        fitter.Fit(a, b, tangent(a, true), tangent(b, false), 0);
        SharpenNode(curve, curve.GetPointCount() - 1);
    }
    if (closed)
        curve.AddClose();
}

// Turns each ring into a closed curve, fitted when it is large and straight-sided when it is
// small. The callback runs before a ring is looked at, so it also hears of rings that are dropped
// later.
void Q2DShapeMan::FitPolygons(const Q2DPolyPolygon &polys, Q2DPolyCurve &target, double tolerance, int smallSize,
                              const std::function<void(INT_PTR)> &onPolygon)
{
    Q2DArrayPoint pts;
    for (INT_PTR i = 0; i < polys.GetPolygonCount(); ++i) {
        if (onPolygon)
            onPolygon(i);
        polys.GetPolygon(i, pts);
        const CRect box = pts.GetBBox();
        // One long side is enough: with smallSize 10 a box of 12 by 3 is fitted, while one of 10
        // by 10 keeps straight sides.
        const bool smooth = box.Width() > smallSize || box.Height() > smallSize;
        // A ring to be fitted loses only repeated points, as the fitter needs the rest to measure
        // its error; a small ring is thinned by one unit.
        CleanPoints(pts, smooth ? -1 : 1, TRUE);
        // Fewer than three nodes enclose nothing.
        if (pts.GetSize() < 3)
            continue;
        auto *curve = new Q2DCurve;
        if (smooth) {
            FitBezier(*curve, pts, tolerance, TRUE);
        } else {
            curve->AddPolyline(pts);
            curve->AddClose();
        }
        target.Add(curve);
    }
}
