/*
 * Coordinate differences are widened to floating point or 64 bits before they are multiplied, and
 * only the result is rounded or truncated. The containment test counts the crossings that
 * ScanlineCrossings returns in sorted order, and the outline test passes one segment after another
 * to ClipSegmentStart. Both walk the points and the counts in step, so the counts must not add up
 * to more points than the array holds. Nothing is kept between calls.
 */
#include "model/base/IntGeometry.h"

#include "model/base/RadiansToAngle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

unsigned short AngleBetweenPoints(const CPoint& p1, const CPoint& centre, const CPoint& p2)
{
    if (p1 == centre || p2 == centre)
        return 0;
    const double ux = double(p1.x) - centre.x, uy = double(p1.y) - centre.y;
    const double wx = double(p2.x) - centre.x, wy = double(p2.y) - centre.y;
    // Rounding can push the quotient just past 1, where acos would give NaN, hence the clamp.
    const double cosine = std::clamp((ux * wx + uy * wy) / (std::hypot(ux, uy) * std::hypot(wx, wy)), -1.0, 1.0);
    const unsigned short t = RadiansToAngle(std::acos(cosine));
    // acos covers only half a turn, so the sign of the cross product picks the other half. For
    // arms (1, 0) and (0, 1) it is 0 - 1 = -1 and 9000 becomes 27000. Zero is excluded because it
    // would become 36000.
    if (uy * wx - ux * wy < 0 && t != 0)
        return static_cast<unsigned short>(36000 - t);
    return t;
}

double VectorAngle(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    const double dx = double(x1) - x2, dy = double(y1) - y2;
    const double a = std::acos(std::clamp(dx / std::sqrt(dx * dx + dy * dy), -1.0, 1.0));
    return dy > 0 ? 2 * M_PI - a : a;
}

int IntDistance(int x1, int y1, int x2, int y2)
{
    const double dx = std::fabs(double(x1) - x2), dy = std::fabs(double(y1) - y2);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d >= 2147483647.0 ? INT32_MAX : static_cast<int>(d);
}

namespace {

bool Between(float value, float r)
{
    return r >= 0 ? (value >= 0 && value <= r) : (value <= 0 && value >= r);
}

// (b * alpha) / r rounded to the nearest integer, halves away from zero.
int RoundedQuotient(float b, float alpha, float r)
{
    const float n = b * alpha;
    // The half takes the sign of n, so the cast's truncation rounds away from zero: 7 / -2 becomes
    // (7 + 1) / -2 = -4.
    const float half = (n >= 0) == (r >= 0) ? r / 2 : -r / 2;
    return static_cast<int>((n + half) / r);
}

enum : unsigned { Above = 0x000F, Below = 0x00F0, Right = 0x0F00, Left = 0xF000 };

// A point on an edge counts as inside and adds no bits. Two codes that share a bit mean both
// points lie beyond the same edge.
unsigned OutCode(int x, int y, const CRect& rect)
{
    unsigned code = 0;
    if (y < rect.top)
        code |= Above;
    else if (y > rect.bottom)
        code |= Below;
    if (x > rect.right)
        code |= Right;
    else if (x < rect.left)
        code |= Left;
    return code;
}

// The multiply-divide of the clipping steps, in 64 bits so that long
// segments cannot overflow; rounded as MulDiv rounds.
int MulDivRounded(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    const long double q = static_cast<long double>(a) * b / c;
    return static_cast<int>(std::clamp<long double>(std::llround(q), INT32_MIN, INT32_MAX));
}

} // namespace

bool IntersectSegments(CPoint& out, const IntSegment& a, const IntSegment& b)
{
    if (std::max(a.x1, a.x2) < std::min(b.x1, b.x2) || std::max(b.x1, b.x2) < std::min(a.x1, a.x2))
        return false;
    if (std::max(a.y1, a.y2) < std::min(b.y1, b.y2) || std::max(b.y1, b.y2) < std::min(a.y1, a.y2))
        return false;
    const float ax = float(a.x1) - float(a.x2), ay = float(a.y1) - float(a.y2);
    const float bx = float(b.x2) - float(b.x1), by = float(b.y2) - float(b.y1);
    const float cx = float(b.x1) - float(a.x1), cy = float(b.y1) - float(a.y1);
    // alpha / r is the crossing's position along b and beta / r its position along a, both 0..1 on
    // the segments. For (0,0)-(4,4) and (0,4)-(4,0), r is 32 and alpha and beta are 16, giving (2,
    // 2).
    const float r = ax * by - bx * ay;
    if (r == 0)
        return false;
    const float alpha = ay * cx - ax * cy;
    const float beta = bx * cy - by * cx;
    if (!Between(alpha, r) || !Between(beta, r))
        return false;
    out.x = b.x1 + RoundedQuotient(bx, alpha, r);
    out.y = b.y1 + RoundedQuotient(by, alpha, r);
    return true;
}

bool ClipSegmentStart(IntSegment* pOut, const IntSegment& segment, const CRect& rect)
{
    int x1 = segment.x1, y1 = segment.y1;
    const int x2 = segment.x2, y2 = segment.y2;
    // Each step puts the first end on an edge it lay beyond; four steps reach
    // an end inside or prove a miss.
    for (int step = 0; step < 8; ++step) {
        const unsigned c1 = OutCode(x1, y1, rect), c2 = OutCode(x2, y2, rect);
        if ((c1 & c2) != 0)
            return false;
        // A second end inside also stops the loop, and the first end then stays where it was.
        if (c1 == 0 || c2 == 0)
            break;
        if ((c1 & (Above | Below)) != 0) {
            const int edge = (c1 & Above) != 0 ? rect.top : rect.bottom;
            // The divisor cannot be 0: the second end is not beyond this edge, or the shared bit
            // would have returned above. The other axis works alike: (-10,0)-(30,20) cut at left
            // edge 0 starts at (0, 5).
            x1 += MulDivRounded(int64_t(x2) - x1, int64_t(edge) - y1, int64_t(y2) - y1);
            y1 = edge;
        } else {
            const int edge = (c1 & Right) != 0 ? rect.right : rect.left;
            y1 += MulDivRounded(int64_t(y2) - y1, int64_t(edge) - x1, int64_t(x2) - x1);
            x1 = edge;
        }
    }
    if (OutCode(x1, y1, rect) != 0 && OutCode(x2, y2, rect) != 0)
        return false;
    if (pOut != nullptr)
        *pOut = IntSegment { x1, y1, x2, y2 };
    return true;
}

void ScanlineCrossings(std::vector<int>& out, int y, const POINT* points, const int* counts, int polylines)
{
    out.clear();
    const POINT* p = points;
    for (int n = 0; n < polylines; ++n) {
        for (int i = 0; i + 1 < counts[n]; ++i) {
            const POINT a = p[i], b = p[i + 1];
            // A point on the row counts as belonging to the larger y, so a polyline passing
            // through a vertex there crosses once, and horizontal segments never divide by zero.
            if ((a.y >= y && b.y < y) || (b.y >= y && a.y < y))
                out.push_back(a.x + MulDivRounded(int64_t(b.x) - a.x, int64_t(y) - a.y, int64_t(b.y) - a.y));
        }
        p += std::max(counts[n], 0);
    }
    std::sort(out.begin(), out.end());
}

bool PolylinesHitSquare(int x, int y, int h, const POINT* points, const int* counts, int polylines)
{
    const CRect square(x - h, y - h, x + h, y + h);
    const POINT* p = points;
    for (int n = 0; n < polylines; ++n) {
        for (int i = 0; i + 1 < counts[n]; ++i)
            if (ClipSegmentStart(nullptr, IntSegment { p[i].x, p[i].y, p[i + 1].x, p[i + 1].y }, square))
                return true;
        p += std::max(counts[n], 0);
    }
    return false;
}

bool PointNearSegment(int x, int y, const IntSegment& s, int tolerance)
{
    // The distance to the nearest point of the segment, in doubles, so that
    // neither a long segment nor a far point overflows.
    const double dx = double(s.x2) - s.x1, dy = double(s.y2) - s.y1;
    const double px = double(x) - s.x1, py = double(y) - s.y1;
    const double length2 = dx * dx + dy * dy;
    // A segment of length zero is treated as its first point. For (0,0)-(10,0) and the point
    // (13,4), t is 1.3, clamped to 1, and the distance is 5.
    double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy;
    return std::sqrt(ex * ex + ey * ey) <= double(tolerance);
}

bool PointInPolylines(int x, int y, const POINT* points, const int* counts, int polylines)
{
    std::vector<int> crossings;
    ScanlineCrossings(crossings, y, points, counts, polylines);
    int count = 0;
    for (int c : crossings) {
        // Stopping here relies on the sorted order. With crossings at 2 and 8, x = 2 is inside and
        // x = 8 is outside.
        if (c > x)
            break;
        ++count;
    }
    return (count & 1) != 0;
}

bool ShapeContainsPoint(int x, int y, const MultiPolyline& shape)
{
    return PointInPolylines(x, y, shape.points.data(), shape.counts.data(), static_cast<int>(shape.counts.size()));
}

bool ShapeOutlineHit(int x, int y, const MultiPolyline& shape, int halfSize)
{
    return PolylinesHitSquare(x, y, halfSize, shape.points.data(), shape.counts.data(),
                              static_cast<int>(shape.counts.size()));
}
