/*
 * Clips polygons to an upright rectangle and finds the projective mapping from a rectangle to a
 * quadrilateral. The clip takes the polygon through the four edges in turn, each pass after the
 * first reading the points the one before it wrote. The mapping goes by way of the unit square and
 * is left as the identity when it cannot be found.
 */
#include "Q2DShapeMan.h"

#include "Q2DMatrix3x3.h"
#include "Q2DQuadMap.h"

#include <cmath>

namespace {

// Clips against one edge: inside(p) says which side is kept; cross(a, b)
// gives where the segment a-b meets the edge.
template <class Inside, class Cross>
void ClipEdge(const std::vector<Q2DDblPoint> &in, std::vector<Q2DDblPoint> &out, Inside inside, Cross cross)
{
    // Input and output must be different vectors, as this would wipe the points still to be read.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        // The point before the first is the last, so the closing segment is clipped too.
        const Q2DDblPoint &a = in[(i + n - 1) % n];
        const Q2DDblPoint &b = in[i];
        const bool ia = inside(a), ib = inside(b);
        if (ib) {
            if (!ia)
                out.push_back(cross(a, b));
            out.push_back(b);
        } else if (ia) {
            out.push_back(cross(a, b));
        }
    }
}

Q2DDblPoint AtX(const Q2DDblPoint &a, const Q2DDblPoint &b, double x)
{
    // The two points lie on opposite sides of the edge when this is called, so the divisor is not
    // zero. From (0, 0) to (10, 20) with x = 5, t is 0.5 and y is 10.
    const double t = (x - a.x) / (b.x - a.x);
    return { x, a.y + t * (b.y - a.y) };
}

Q2DDblPoint AtY(const Q2DDblPoint &a, const Q2DDblPoint &b, double y)
{
    const double t = (y - a.y) / (b.y - a.y);
    return { a.x + t * (b.x - a.x), y };
}


} // namespace

void Q2DShapeMan::SutherlandHodgmanClip(const std::vector<Q2DDblPoint> &polygon, const Q2DDblRect &clip,
                                        std::vector<Q2DDblPoint> &result)
{
    // Working on a copy lets a caller pass the same vector as polygon and result.
    std::vector<Q2DDblPoint> a = polygon, b;
    ClipEdge(a, b, [&](const Q2DDblPoint &p) { return p.x >= clip.left; },
             [&](const Q2DDblPoint &p, const Q2DDblPoint &q) { return AtX(p, q, clip.left); });
    ClipEdge(b, a, [&](const Q2DDblPoint &p) { return p.x <= clip.right; },
             [&](const Q2DDblPoint &p, const Q2DDblPoint &q) { return AtX(p, q, clip.right); });
    ClipEdge(a, b, [&](const Q2DDblPoint &p) { return p.y >= clip.top; },
             [&](const Q2DDblPoint &p, const Q2DDblPoint &q) { return AtY(p, q, clip.top); });
    ClipEdge(b, result, [&](const Q2DDblPoint &p) { return p.y <= clip.bottom; },
             [&](const Q2DDblPoint &p, const Q2DDblPoint &q) { return AtY(p, q, clip.bottom); });
}

BOOL Q2DShapeMan::InferRectToQuad(const Q2DDblRect &rect, const Q2DDblQuad &quad, Q2DLtPlanar &mapping)
{
    mapping.SetToIdentity();
    if (rect.IsRectEmpty())
        return FALSE;
    const Q2DDblPoint p[4] = { quad.GetVertex(0), quad.GetVertex(1), quad.GetVertex(2), quad.GetVertex(3) };
    Q2DMatrix3x3 square;
    if (!Q2DSquareToQuad(p, square))
        return FALSE;
    // Rectangle -> unit square, then the square onto the quadrilateral.
    const Q2DMatrix3x3 toUnit(1 / rect.Width(), 0, -rect.left / rect.Width(), 0, 1 / rect.Height(),
                              -rect.top / rect.Height());
    // The right-hand matrix acts first: with left 10 and width 20, x = 20 becomes 0.5 in the unit
    // square.
    Q2DMatrix3x3 m = square * toUnit;
    m.Normalize();
    mapping.SetMatrix(m);
    return TRUE;
}
