/*
 * Bends points from an upright box into a shape bounded by a closed curve. The box and the curve
 * are the stored state; BuildSides cuts the curve into four runs of cubics, one for each side of
 * the box, and Map blends those runs to place a point. A method here that changes the box or the
 * curve ends by calling BuildSides, as Map reads the sides and not the curve. Polylines go through
 * ApplyToExpand, which adds points where a straight edge turns into a bent one.
 */
#include "Q2DEnvelope.h"

#include "Q2DInternal.h"
#include "Q2DLtGeneral.h"
#include "Q2DPolyPolygon.h"

#include <algorithm>
#include <climits>

IMPLEMENT_SERIAL(Q2DEnvelope, CObject, 1)

namespace {

Q2DDblPoint Bezier(const Q2DDblPoint p[4], double t)
{
    const double s = 1 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return { a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y };
}

// Deep enough for any tolerance the program asks (2^12 pieces a segment).
constexpr int kMaxDepth = 12;

// Whether a box has an area whose sides are measurable (a read box can be
// inverted or wider than a coordinate can count).
bool HasArea(const CRect &box)
{
    // Widened first, because the difference of two 32-bit coordinates can overflow an int.
    const long long width = static_cast<long long>(box.right) - box.left;
    const long long height = static_cast<long long>(box.bottom) - box.top;
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX;
}

} // namespace

Q2DEnvelope::Q2DEnvelope(const Q2DEnvelope &o) : CObject(), Kernel::CRefCount(o)
{
    *this = o;
}

Q2DEnvelope &Q2DEnvelope::operator=(const Q2DEnvelope &o)
{
    if (this == &o)
        return *this;
    m_box = o.m_box;
    m_curves.Copy(o.m_curves);
    // The sides are derived from the box and the curve, so they are rebuilt here and not copied.
    BuildSides();
    return *this;
}

void Q2DEnvelope::SetUndistortedBBox(const CRect &box)
{
    const CRect old = m_box;
    m_box = box;
    m_box.NormalizeRect();
    if (m_curves.IsEmpty() || m_curves.GetAt(0)->IsEmpty()) {
        m_curves.DeleteAll();
        m_curves.AddRect(m_box);
    } else if (HasArea(old) && HasArea(m_box) && old != m_box) {
        m_curves.Transform(Q2DLtGeneral(m_box, old));
    }
    BuildSides();
}

// Takes the corners clockwise from the top-left and two controls for each side in the same order.
void Q2DEnvelope::SetShape(const Q2DDblPoint corners[4], const Q2DDblPoint controls[8])
{
    auto *pCurve = new Q2DCurve;
    pCurve->StartCurve(corners[0].ToPoint());
    // The last side ends at corner (3 + 1) & 3 = 0, so the curve is back at its start before it is
    // marked closed.
    for (int i = 0; i < 4; ++i)
        pCurve->AddCubic(controls[2 * i].ToPoint(), controls[2 * i + 1].ToPoint(), corners[(i + 1) & 3].ToPoint());
    pCurve->SetIsClosed(TRUE);
    m_curves.DeleteAll();
    m_curves.Add(pCurve);
    BuildSides();
}

// Changes made directly to the curve do not show in Map until the sides are rebuilt.
void Q2DEnvelope::UnlockCurves()
{
    BuildSides();
}

void Q2DEnvelope::BuildSides()
{
    // Cleared first so that each early return below leaves the envelope invalid, and Map then
    // hands points back unchanged.
    m_valid = FALSE;
    for (auto &side : m_sides)
        side.clear();
    if (!HasArea(m_box) || m_curves.GetSize() != 1)
        return;
    // The curve's segments as cubics (straight ones with their thirds as controls).
    const Q2DCurve &curve = *m_curves.GetAt(0);
    const INT_PTR n = curve.GetPointCount();
    std::vector<Cubic> segments;
    INT_PTR i = 0;
    while (i + 1 < n) {
        const Q2DDblPoint start = curve.GetPoint(i);
        if ((curve.GetType(i + 1) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 3 < n) {
            segments.push_back({ start, curve.GetPoint(i + 1), curve.GetPoint(i + 2), curve.GetPoint(i + 3) });
            i += 3;
        } else {
            const Q2DDblPoint end = curve.GetPoint(i + 1);
            // With its controls at the thirds, the cubic runs evenly along the line: t = 0.25 lies
            // a quarter of the way.
            segments.push_back({ start, start + (end - start) * (1.0 / 3), start + (end - start) * (2.0 / 3), end });
            i += 1;
        }
    }
    const int count = static_cast<int>(segments.size());
    // Each side needs a segment of its own.
    if (count < 4)
        return;
    // The side ends: the start, then the nodes nearest the shape's top-right,
    // bottom-right and bottom-left corners, in order round the curve, each
    // side keeping at least one segment.
    int ends[5] = { 0, 1, 2, 3, count };
    if (count > 4) {
        double minX = segments[0][0].x, maxX = minX, minY = segments[0][0].y, maxY = minY;
        for (const Cubic &c : segments) {
            minX = std::min(minX, c[0].x);
            maxX = std::max(maxX, c[0].x);
            minY = std::min(minY, c[0].y);
            maxY = std::max(maxY, c[0].y);
        }
        const Q2DDblPoint corners[3] = { { maxX, minY }, { maxX, maxY }, { minX, maxY } };
        for (int k = 1; k <= 3; ++k) {
            int best = ends[k - 1] + 1;
            double bestDistance = -1;
            // The upper limit leaves a segment for each side still to come: with 6 segments the
            // first end is sought among nodes 1 to 3.
            for (int j = ends[k - 1] + 1; j <= count - (4 - k); ++j) {
                const double dx = segments[j][0].x - corners[k - 1].x, dy = segments[j][0].y - corners[k - 1].y;
                const double distance = dx * dx + dy * dy;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = j;
                }
            }
            ends[k] = best;
        }
    }
    for (int side = 0; side < 4; ++side)
        m_sides[side].assign(segments.begin() + ends[side], segments.begin() + ends[side + 1]);
    m_valid = TRUE;
}

Q2DDblPoint Q2DEnvelope::SidePoint(int side, double t) const
{
    const std::vector<Cubic> &segments = m_sides[side];
    const int count = static_cast<int>(segments.size());
    // The segments share the range of t equally: with two of them, t = 0.75 gives at = 1.5, the
    // middle of the second. At t = 1 the index is held to the last segment, whose own parameter is
    // then 1.
    const double at = std::clamp(t, 0.0, 1.0) * count;
    const int index = std::min(static_cast<int>(at), count - 1);
    return Bezier(segments[index].data(), at - index);
}

Q2DDblPoint Q2DEnvelope::Map(const Q2DDblPoint &pt) const
{
    if (!m_valid)
        return pt;
    const double u = (pt.x - m_box.left) / m_box.Width();
    const double v = (pt.y - m_box.top) / m_box.Height();
    const Q2DDblPoint top = SidePoint(0, u);
    const Q2DDblPoint right = SidePoint(1, v);
    // The sides run clockwise, so the bottom goes from right to left and the left side upwards;
    // both are read backwards.
    const Q2DDblPoint bottom = SidePoint(2, 1 - u);
    const Q2DDblPoint left = SidePoint(3, 1 - v);
    const Q2DDblPoint &tl = m_sides[0].front()[0], &tr = m_sides[1].front()[0], &br = m_sides[2].front()[0],
                      &bl = m_sides[3].front()[0];
    // The two ruled blends less the corners' bilinear blend (a Coons patch).
    const Q2DDblPoint ruled = top * (1 - v) + bottom * v + left * (1 - u) + right * u;
    const Q2DDblPoint corners = tl * ((1 - u) * (1 - v)) + tr * (u * (1 - v)) + br * (u * v) + bl * ((1 - u) * v);
    // At u = 0, v = 0 the top and left sides of a closed shape both give tl, so ruled holds it
    // twice and the subtraction leaves it once.
    return ruled - corners;
}

void Q2DEnvelope::ApplyTo(Q2DDblPoint &pt) const
{
    pt = Map(pt);
}

void Q2DEnvelope::ApplyTo(CPoint &pt) const
{
    pt = Map(Q2DDblPoint(pt)).ToPoint();
}

void Q2DEnvelope::ApplyTo(Q2DArrayPoint &pts) const
{
    for (INT_PTR i = 0; i < pts.GetSize(); ++i)
        ApplyTo(pts[i]);
}

// Adds the points after a, up to and including the mapped b; the caller has already added ma. The
// first half is done before the second to keep the points in path order, and the mapped ends are
// passed down so they need not be mapped again.
void Q2DEnvelope::ExpandSegment(const Q2DDblPoint &a, const Q2DDblPoint &b, const Q2DDblPoint &ma,
                                const Q2DDblPoint &mb, double tolerance, int depth, Q2DArrayPoint &dst) const
{
    const Q2DDblPoint mid = (a + b) * 0.5;
    const Q2DDblPoint mm = Map(mid);
    const Q2DDblPoint chord = (ma + mb) * 0.5;
    const double dx = mm.x - chord.x, dy = mm.y - chord.y;
    const double lx = b.x - a.x, ly = b.y - a.y;
    bool split = dx * dx + dy * dy > tolerance * tolerance;
    if (!split && depth == 0) {
        // A whole segment may bend both ways (a wave), meeting its chord in
        // the middle: its quarters tell.
        for (const double t : { 0.25, 0.75 }) {
            const Q2DDblPoint m = Map(a + (b - a) * t);
            const Q2DDblPoint c = ma + (mb - ma) * t;
            if ((m.x - c.x) * (m.x - c.x) + (m.y - c.y) * (m.y - c.y) > tolerance * tolerance)
                split = true;
        }
    }
    // Splitting stops at the depth limit, or once the source piece is at most 2 units long (4 is
    // the square).
    if (depth < kMaxDepth && split && lx * lx + ly * ly > 4) {
        ExpandSegment(a, mid, ma, mm, tolerance, depth + 1, dst);
        ExpandSegment(mid, b, mm, mb, tolerance, depth + 1, dst);
        return;
    }
    dst.Add(mb.ToPoint());
}

void Q2DEnvelope::ApplyToExpand(const Q2DArrayPoint &src, Q2DArrayPoint &dst, double tolerance, BOOL bClosed) const
{
    dst.RemoveAll();
    const INT_PTR n = src.GetSize();
    if (n == 0)
        return;
    // The points are rounded to whole units, so a finer tolerance would mostly chase rounding.
    if (tolerance < 1)
        tolerance = 1;
    Q2DDblPoint a = src[0];
    Q2DDblPoint ma = Map(a);
    dst.Add(ma.ToPoint());
    for (INT_PTR i = 1; i < n; ++i) {
        const Q2DDblPoint b = src[i];
        const Q2DDblPoint mb = Map(b);
        ExpandSegment(a, b, ma, mb, tolerance, 0, dst);
        a = b;
        ma = mb;
    }
    // The closing edge adds the mapped first point again at the end of dst.
    if (bClosed && n > 1 && src[n - 1] != src[0])
        ExpandSegment(a, src[0], ma, Map(src[0]), tolerance, 0, dst);
}

void Q2DEnvelope::ApplyToExpand(Q2DPolyPolygon &polys, double tolerance, BOOL bClosed) const
{
    // The rings are gathered apart because polys is still being read; it is replaced at the end.
    Q2DPolyPolygon result;
    Q2DArrayPoint ring, mapped;
    for (INT_PTR i = 0; i < polys.GetPolygonCount(); ++i) {
        polys.GetPolygon(i, ring);
        ApplyToExpand(ring, mapped, tolerance, bClosed);
        result.Add(mapped);
    }
    polys = result;
}

void Q2DEnvelope::Transform(const Q2DLtBase &t)
{
    // The box stays as it is: points are still measured against it and land in the moved shape.
    m_curves.Transform(t);
    BuildSides();
}

void Q2DEnvelope::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << m_box.left << m_box.top << m_box.right << m_box.bottom;
    } else {
        ar >> m_box.left >> m_box.top >> m_box.right >> m_box.bottom;
        // BuildSides rejects an inverted box, so the sides of a read one are put in order first.
        m_box.NormalizeRect();
    }
    m_curves.Serialize(ar);
    if (ar.IsLoading())
        BuildSides();
}
