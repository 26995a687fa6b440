/*
 * Turns Beziers, elliptic arcs, lines and rectangles into integer points appended to an array, and
 * thins such runs afterwards. Beziers and lines start at the array's last point, so the caller
 * puts the start there first and each piece continues from the one before. A Bezier is halved
 * until few steps are left, and the pieces are evaluated straight into the array's block. Thinning
 * can work in place, since a run's kept points are written no further on than they are read.
 */
#include "model/base/CurveFlatten.h"

#include "model/base/Angles.h"
#include "model/base/ArrayLong.h"
#include "model/base/ArrayPoint.h"
#include "model/base/PolyPoint.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

void CDblVector::FromPoints(const POINT& p, const POINT& q)
{
    x = static_cast<double>(q.x) - p.x;
    y = static_cast<double>(q.y) - p.y;
}

void CDblVector::Normalize()
{
    const double length = std::sqrt(x * x + y * y);
    if (length == 0) {
        Zero();
        return;
    }
    x /= length;
    y /= length;
}

// Needs no square root and runs from the true length to about 12 percent over it: legs of 30 and
// 40 give 70 - 15 = 55 against 50. The sum is formed in 64 bits and capped at INT32_MAX.
int OctDistance(const POINT& p, const POINT& q)
{
    const int64_t dx = std::llabs(static_cast<int64_t>(q.x) - p.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(q.y) - p.y);
    const int64_t d = dx + dy - std::min(dx, dy) / 2;
    return d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
}

// A q that repeats p or r counts as on the line. When q shares an x or a y with either end, the
// test is exact and the tolerance plays no part.
bool IsCollinear(const POINT& p, const POINT& q, const POINT& r, int tolerance)
{
    if ((q.x == p.x && q.y == p.y) || (q.x == r.x && q.y == r.y))
        return true;
    if (q.x == p.x || q.x == r.x)
        return p.x == r.x;
    if (q.y == p.y || q.y == r.y)
        return p.y == r.y;
    const int64_t cross = (static_cast<int64_t>(q.y) - p.y) * (static_cast<int64_t>(r.x) - q.x)
        - (static_cast<int64_t>(r.y) - q.y) * (static_cast<int64_t>(q.x) - p.x);
    // The cross product is twice the area of the triangle p, q, r, so the permitted offset shrinks
    // as p and r move apart. The comparison is strict: a tolerance of 1 admits only a product of
    // 0.
    return std::llabs(cross) < tolerance;
}

// -- Beziers ------------------------------------------------------------------

int ChooseBezierDepth(const CArrayPoint& output, const POINT& p1, const POINT& p2, const POINT& p3, int numerator)
{
    const int n = output.GetSize();
    const POINT p0 = n > 0 ? static_cast<POINT>(output[n - 1]) : POINT { 0, 0 };
    int64_t legs = static_cast<int64_t>(OctDistance(p0, p1)) + OctDistance(p1, p2) + OctDistance(p2, p3);
    // Each halving of d adds one level. Legs of 32000 with a numerator of 4 give 8, which takes
    // four halvings to reach 0, so the depth is 8; from 32 upwards it is 10.
    int d = MulDiv(static_cast<int>(std::min<int64_t>(legs, INT32_MAX)), numerator, 16000);
    int depth = 4;
    while (d > 0 && depth < 10) {
        d >>= 1;
        ++depth;
    }
    return depth;
}

namespace {

// One call's output: the block, the running count (appended points only past the start).
struct BezierOutput
{
    POINT* points;
    int count;
};

void AppendUnlessRepeat(BezierOutput& out, int x, int y)
{
    if (out.count > 0 && out.points[out.count - 1].x == x && out.points[out.count - 1].y == y)
        return;
    out.points[out.count++] = POINT { x, y };
}

// Forward differences at depth s, per coordinate. The terms are formed in 64
// bits, so control points far apart do not overflow; within the 32-bit range
// the results are those of the 32-bit arithmetic.
int64_t Differenced(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t u, int64_t n, int s)
{
    // The offset from p0 is scaled by n cubed to stay in integers. For coordinates 0, 0, 8, 8 with
    // n = 2 and u = 1 the value is 32, and 32 >> 3 gives 4, the middle.
    const int64_t value = (3 * (p1 - p0) * n * n + (3 * (p0 - 2 * p1 + p2) * n + (p3 - 3 * p2 + 3 * p1 - p0) * u) * u) * u;
    return p0 + (value >> (3 * s));
}

int Clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

// Writes the inner points and then p3 itself, so the end is exact and not a rounded result. p0 is
// not written, because the output already ends with it.
void ForwardDifference(BezierOutput& out, const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, int s)
{
    if (s > 0 && s < 31) {
        const int64_t n = int64_t(1) << s;
        for (int64_t u = 1; u < n; ++u) {
            const int x = Clamp32(Differenced(p0.x, p1.x, p2.x, p3.x, u, n, s));
            const int y = Clamp32(Differenced(p0.y, p1.y, p2.y, p3.y, u, n, s));
            AppendUnlessRepeat(out, x, y);
        }
    }
    AppendUnlessRepeat(out, p3.x, p3.y);
}

LONG Shifted(int64_t v, int shift)
{
    return static_cast<LONG>(v >> shift);
}

// Halves the curve until depth 4 is left, where 16 steps finish a piece: depth 6 makes 4 pieces
// and at most 64 points.
void Subdivide(BezierOutput& out, const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, int depth)
{
    if (depth < 5) {
        ForwardDifference(out, p0, p1, p2, p3, depth);
        return;
    }
    // Every point of the split is formed from the original four with a single shift, so it is
    // rounded once and not again at each stage of averaging.
    const auto mid = [](auto a, auto b, auto c, auto d, auto pick) {
        return Shifted(int64_t(pick(a)) + 3 * int64_t(pick(b)) + 3 * int64_t(pick(c)) + pick(d), 3);
    };
    const auto px = [](const POINT& p) { return p.x; };
    const auto py = [](const POINT& p) { return p.y; };
    const POINT m { mid(p0, p1, p2, p3, px), mid(p0, p1, p2, p3, py) };
    const POINT l1 { Shifted(int64_t(p0.x) + p1.x, 1), Shifted(int64_t(p0.y) + p1.y, 1) };
    const POINT l2 { Shifted(int64_t(p0.x) + 2 * int64_t(p1.x) + p2.x, 2), Shifted(int64_t(p0.y) + 2 * int64_t(p1.y) + p2.y, 2) };
    const POINT r1 { Shifted(int64_t(p1.x) + 2 * int64_t(p2.x) + p3.x, 2), Shifted(int64_t(p1.y) + 2 * int64_t(p2.y) + p3.y, 2) };
    const POINT r2 { Shifted(int64_t(p2.x) + p3.x, 1), Shifted(int64_t(p2.y) + p3.y, 1) };
    // The left half must go first: it ends the output with m, which is where the right half
    // starts.
    Subdivide(out, p0, l1, l2, m, depth - 1);
    Subdivide(out, m, r1, r2, p3, depth - 1);
}

} // namespace

void AppendBezier(CArrayPoint& output, const POINT& p1, const POINT& p2, const POINT& p3, int depth)
{
    if (depth <= 0 || output.GetSize() == 0) {
        output.Add(p3);
        return;
    }
    depth = std::min(depth, 20);
    const int start = output.GetSize();
    const POINT p0 = output[start - 1];
    // Room for the 2^depth points that Subdivide can write at most, plus one spare. p0 was copied
    // beforehand because growing the array may move its block.
    output.SetSize(start + (1 << depth) + 1);
    // The running count starts at the last point already there, so that a
    // first point equal to it is not repeated.
    BezierOutput out { output.GetData() + start - 1, 1 };
    Subdivide(out, p0, p1, p2, p3, depth);
    // out.count includes the point that was already there, hence the - 1. If all new points repeat
    // the start, the array returns to its old size.
    output.SetSize(start - 1 + out.count);
}

// -- arcs, lines and rectangles -----------------------------------------------

void AppendArc(CArrayPoint& output, int rx, int ry, int startAngle, int sweep, int steps, int cx, int cy)
{
    if (steps < 0)
        steps = std::abs(sweep) / 200;
    if (steps < 2)
        steps = 2;
    // A full turn stops one step short, so that the last point does not repeat the first: 180
    // steps cover 35800 and end 200 before the start.
    if (std::abs(sweep) == 36000)
        sweep += sweep > 0 ? -36000 / steps : 36000 / steps;
    if (ry < 0)
        ry = rx;
    const int end = startAngle + sweep;
    int angle = startAngle;
    bool first = true;
    POINT last {};
    for (int left = steps; left > 0; --left) {
        const int a = NormaliseAngle(angle);
        const POINT p { cx + MulDiv(SinFixed(a), rx, 32767), cy - MulDiv(SinFixed(AddAngles(static_cast<unsigned short>(a), 9000)), ry, 32767) };
        if (first || p.x != last.x || p.y != last.y)
            output.Add(p);
        first = false;
        last = p;
        // The remaining sweep is divided again at each step, so truncation does not build up and
        // the last point falls exactly on end.
        if (left > 1)
            angle += (end - angle) / (left - 1);
    }
}

void AppendLine(CArrayPoint& output, int x, int y, int density)
{
    const int count = output.GetSize();
    const POINT last = count > 0 ? static_cast<POINT>(output[count - 1]) : POINT { 0, 0 };
    const int n = MulDiv(density, OctDistance(last, POINT { x, y }), 1000);
    if (n < 0)
        return;
    if (n == 0) {
        output.Add(POINT { x, y });
        return;
    }
    const int dx = x - last.x;
    const int dy = y - last.y;
    // Each point is measured from the start, not from the point before, so rounding does not
    // accumulate and k = n gives (x, y) exactly.
    for (int k = 1; k <= n; ++k)
        output.Add(POINT { last.x + MulDiv(k, dx, n), last.y + MulDiv(k, dy, n) });
}

void AppendRect(CArrayPoint& output, const RECT& rect, bool close)
{
    output.Add(POINT { rect.left, rect.top });
    output.Add(POINT { rect.right, rect.top });
    output.Add(POINT { rect.right, rect.bottom });
    output.Add(POINT { rect.left, rect.bottom });
    if (close)
        output.Add(POINT { rect.left, rect.top });
}

void AppendRectPolygon(CArrayPolyPoint& output, const RECT& rect)
{
    AppendRect(output.m_points, rect, true);
    output.m_counts.Add(5);
}

// -- thinning -----------------------------------------------------------------

int SimplifyPoints(POINT* destination, const POINT* source, int n, int tolerance)
{
    if (n <= 0)
        return 0;
    // Runs of one or two points pass through unchanged, even when the two are equal.
    if (n <= 2 || tolerance == 0) {
        if (destination != source)
            std::memmove(destination, source, static_cast<size_t>(n) * sizeof(POINT));
        return n;
    }
    const auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
    int kept = 0;
    destination[kept++] = source[0];
    if (tolerance < 0) {
        for (int i = 1; i < n; ++i) {
            const POINT q = source[i];
            if (!same(q, destination[kept - 1]))
                destination[kept++] = q;
        }
        return kept;
    }
    for (int i = 1; i < n - 1; ++i) {
        // p is the last point kept, not the previous source point, so a dropped point no longer
        // counts as a neighbour.
        const POINT p = destination[kept - 1];
        const POINT q = source[i];
        const POINT r = source[i + 1];
        // Being on the line is not enough: in (0, 0), (10, 0), (5, 0) the middle point is where
        // the run turns back, so it lies outside the span and stays.
        if (IsCollinear(p, q, r, tolerance) && IsBetween(p.x, q.x, r.x) && IsBetween(p.y, q.y, r.y))
            continue;
        destination[kept++] = q;
    }
    const POINT last = source[n - 1];
    // The end is kept even if it equals the only point so far, so a run that collapses here still
    // has two points.
    if (!(kept > 1 && same(destination[kept - 1], last)))
        destination[kept++] = last;
    return kept;
}

void SimplifyArray(CArrayPoint& points, int tolerance)
{
    points.SetSize(SimplifyPoints(points.GetData(), points.GetData(), points.GetSize(), tolerance));
}

void SimplifyPolygons(CArrayPoint& points, CArrayLong& counts, int tolerance)
{
    // read walks the source points and written the kept ones: a polygon thinned from 4 points to 2
    // lets the next one move 2 slots forward.
    int read = 0;
    int written = 0;
    const int total = points.GetSize();
    for (int i = 0; i < counts.GetSize(); ++i) {
        const int count = std::clamp<int>(counts[i], 0, total - read);
        // A kept point is written at or before the point it came from.
        int kept = SimplifyPoints(points.GetData() + written, points.GetData() + read, count, tolerance);
        read += count;
        if (kept == 1) {
            // The repeat goes into a slot this polygon gave up, or, for a
            // polygon of one point with nothing dropped before it, a new one.
            if (written + 1 >= read) {
                points.InsertAt(written + 1, points[written]);
                ++read;
            } else
                points[written + 1] = points[written];
            kept = 2;
        }
        written += kept;
        counts[i] = kept;
    }
    points.SetSize(written);
}
