/*
 * Paints a linear or radial gradient as a series of polygons of one colour each.
 * FillGradedPolyPolygon settles the gradient's rectangle and the band count, then hands over to
 * FillLinear or FillRadial by the fill's type. Both work out their bands in document coordinates,
 * map them with ToDevice and draw them with Paint. The shape's edge comes either from cutting the
 * bands against the shape in advance or from PaintClipped, which lets GDI trim them and may run
 * the band painting twice. DrawOldFillPreview stands apart: it draws its swatch straight into a
 * rectangle with five fixed steps.
 */
#include "model/tables/oldstyles/GradedBands.h"

#include "model/base/Angles.h"
#include "model/base/LtBase.h"
#include "model/draw/DrawContext.h"
#include "model/tables/oldstyles/OldFillStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

constexpr int kScreenBands = 80;
// Printing takes every band up to this many: more than a gradient's colour
// steps or a page's device units can show, and few enough that a damaged or
// blended count cannot keep the renderer busy for ever.
constexpr int kPrintBands = 4096;
// Circles are polygons of 180 points.
constexpr int kCirclePoints = 180;

// A rotation about the origin by an angle in hundredths of a degree, and back.
struct CTurn
{
    double c, s;
    // 18000 hundredths of a degree are half a turn, so 9000 gives a quarter turn, with c near 0
    // and s 1.
    explicit CTurn(int angle) : c(std::cos(angle * M_PI / 18000.0)), s(std::sin(angle * M_PI / 18000.0)) {}
    CPoint Forward(const CPoint& p, const CPoint& about) const
    {
        // The result stays relative to the given point, which is not added again; Back expects
        // such coordinates and adds it. Both round to whole units, so a round trip can be off by
        // one.
        const double x = double(p.x) - about.x, y = double(p.y) - about.y;
        return CPoint(int(std::lround(x * c - y * s)), int(std::lround(x * s + y * c)));
    }
    CPoint Back(const CPoint& p, const CPoint& about) const
    {
        const double x = p.x, y = p.y;
        return CPoint(int(std::lround(x * c + y * s + about.x)), int(std::lround(-x * s + y * c + about.y)));
    }
};

CRect BoundsOf(const CArrayPoint& points)
{
    if (points.GetSize() == 0)
        return CRect(0, 0, 0, 0);
    // Right and bottom are the largest coordinates themselves, not one past them as in GDI
    // rectangles; the tests in FillRadial allow for that.
    CRect r(points[0], points[0]);
    for (int i = 1; i < points.GetSize(); ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

// The points through the draw context's transform, in place.
void ToDevice(const CDrawContext& dc, CArrayPolyPoint& polys)
{
    if (polys.m_points.GetSize() > 0)
        dc.m_transform.TransformPoints(polys.m_points.GetData(), polys.m_points.GetData(), polys.m_points.GetSize());
}

void Paint(CDC& cdc, const CArrayPolyPoint& polys, COLORREF colour)
{
    // Empty polygons are left out because PolyPolygon rejects them. They own no points, so the
    // remaining counts still match the point array.
    std::vector<INT> counts;
    for (int i = 0; i < polys.m_counts.GetSize(); ++i)
        if (polys.m_counts[i] > 0)
            counts.push_back(polys.m_counts[i]);
    if (counts.empty())
        return;
    CBrush brush(colour);
    CBrush* pOld = cdc.SelectObject(&brush);
    cdc.PolyPolygon(polys.m_points.GetData(), counts.data(), static_cast<int>(counts.size()));
    // The brush has to leave the context before it is destroyed at the end of this function.
    cdc.SelectObject(pOld);
}

// The bands painted through a clipping region of the shape, or, where GDI
// cannot clip, painted twice under NOT-XOR around a white shape.
void PaintClipped(CDrawContext& dc, const CArrayPolyPoint& shape, const std::function<void()>& bands)
{
    CDC& cdc = *dc.m_pDC;
    // A clip region is measured in device units, so a copy of the shape is transformed and the
    // caller's stays in document coordinates.
    CArrayPolyPoint device(shape);
    ToDevice(dc, device);
    std::vector<INT> counts(device.m_counts.GetData(), device.m_counts.GetData() + device.m_counts.GetSize());
    CRgn region;
    // An empty shape, a region that cannot be made and a clip that cannot be selected all lead to
    // the raster method below.
    if (!counts.empty() &&
        region.CreatePolyPolygonRgn(device.m_points.GetData(), counts.data(), static_cast<int>(counts.size()), ALTERNATE) &&
        cdc.SelectClipRgn(&region) != ERROR) {
        bands();
        cdc.SelectClipRgn(nullptr);
        return;
    }
    // NOT-XOR with the same colour twice restores a pixel, so outside the shape the second pass
    // undoes the first. Inside, the shape is white in between, and NOT-XOR of a colour with white
    // is that colour. Both passes must therefore draw exactly the same bands.
    const int rop = cdc.SetROP2(R2_NOTXORPEN);
    bands();
    cdc.SetROP2(R2_COPYPEN);
    CGdiObject* pPen = cdc.SelectStockObject(NULL_PEN);
    CGdiObject* pBrush = cdc.SelectStockObject(WHITE_BRUSH);
    if (!counts.empty())
        cdc.PolyPolygon(device.m_points.GetData(), counts.data(), static_cast<int>(counts.size()));
    cdc.SelectObject(pPen);
    cdc.SelectObject(pBrush);
    cdc.SetROP2(R2_NOTXORPEN);
    bands();
    cdc.SetROP2(rop);
}

void FillLinear(CDrawContext& dc, const CFsLinear& fill, const CArrayPolyPoint& shape, const CRect& gradient, int n)
{
    // Turns the gradient so that its bands become horizontal strips; a fill angle of 9000 needs no
    // turn. Adding 36000 keeps the result in 0..35999, since % keeps the sign: 27000 gives 9000 -
    // 27000 + 36000 = 18000.
    const CTurn turn((9000 - fill.GetAngle() % 36000 + 36000) % 36000);
    const CPoint centre = gradient.CenterPoint();
    const auto forward = [&](const CArrayPolyPoint& in) {
        CArrayPolyPoint out(in);
        for (int i = 0; i < out.m_points.GetSize(); ++i)
            out.m_points[i] = turn.Forward(in.m_points[i], centre);
        return out;
    };
    const auto rectPolygon = [](const CRect& r) {
        CArrayPolyPoint p;
        CArrayPoint corners;
        corners.Add(CPoint(r.left, r.top));
        corners.Add(CPoint(r.right, r.top));
        corners.Add(CPoint(r.right, r.bottom));
        corners.Add(CPoint(r.left, r.bottom));
        p.AddPolygon(corners);
        return p;
    };
    const CRect shapeBounds = BoundsOf(shape.m_points);
    // The turned gradient rectangle sets the height that the bands divide, while the turned bounds
    // of the shape only tell which of those bands can show.
    const CRect span = BoundsOf(forward(rectPolygon(gradient)).m_points);
    const CRect visible = BoundsOf(forward(rectPolygon(shapeBounds)).m_points);
    // Up to 5 points, such as a rectangle with its first point repeated, the bands are cut exactly
    // on screen as well, which needs no clip region.
    const bool clipped = (dc.m_dwFlags & kBandsUncapped) == 0 && shape.m_points.GetSize() > 5;
    // The clipped method cuts its bands from the shape's bounds.
    const CArrayPolyPoint cut = forward(clipped ? rectPolygon(shapeBounds) : shape);
    const auto bands = [&] {
        CGdiObject* pPen = dc.m_pDC->SelectStockObject(NULL_PEN);
        const std::vector<CBandSpan> spans = LinearBandSpans(span.top, span.bottom, n);
        for (int i = 0; i < n; ++i) {
            const CBandSpan& band = spans[i];
            // The spans run downward, so bands above the shape are skipped and the first one below
            // it ends the loop. The index i still counts skipped bands, so the colours do not
            // shift.
            if (band.top + band.height < visible.top)
                continue;
            if (band.top > visible.bottom)
                break;
            CArrayPolyPoint piece = ClipPolygonsToBand(cut, band.top, band.top + band.height);
            // The cut is made in the turned frame, so its points go back to document coordinates
            // before the device transform.
            for (int k = 0; k < piece.m_points.GetSize(); ++k)
                piece.m_points[k] = turn.Back(piece.m_points[k], centre);
            ToDevice(dc, piece);
            Paint(*dc.m_pDC, piece, fill.ColourAt(i, n));
        }
        dc.m_pDC->SelectObject(pPen);
    };
    if (clipped)
        PaintClipped(dc, shape, bands);
    else
        bands();
}

void AddCircle(CArrayPolyPoint& out, const CPoint& centre, int radius)
{
    CArrayPoint circle;
    for (int k = 0; k < kCirclePoints; ++k) {
        // Point 0 is at the top and the points follow two degrees apart, point 45 lying to the
        // right of the centre.
        const double a = 2 * M_PI * k / kCirclePoints;
        circle.Add(CPoint(int(std::lround(centre.x + radius * std::sin(a))), int(std::lround(centre.y - radius * std::cos(a)))));
    }
    out.AddPolygon(circle);
}

// The circle's polygon in doubles: huge radii of the exact method stay exact.
std::vector<std::pair<double, double>> CirclePoints(const CPoint& centre, double radius)
{
    std::vector<std::pair<double, double>> circle;
    for (int k = 0; k < kCirclePoints; ++k) {
        const double a = 2 * M_PI * k / kCirclePoints;
        circle.emplace_back(centre.x + radius * std::sin(a), centre.y - radius * std::cos(a));
    }
    return circle;
}

bool Within32Bits(long long value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

void FillRadial(CDrawContext& dc, const CFsRadial& fill, const CArrayPolyPoint& shape, const CRect& gradient, int n)
{
    CPoint centre;
    int radius = 0;
    fill.GetGeometry(gradient, centre, radius);
    const CRect bounds = BoundsOf(shape.m_points);
    // AddCircle stores whole 32-bit coordinates, so a circle reaching past them takes the exact
    // method: a centre at 2,000,000,000 with radius 200,000,000 ends beyond 2,147,483,647.
    const bool fits = Within32Bits(static_cast<long long>(centre.x) - radius) && Within32Bits(static_cast<long long>(centre.x) + radius + 1) &&
                      Within32Bits(static_cast<long long>(centre.y) - radius) && Within32Bits(static_cast<long long>(centre.y) + radius + 1);
    const bool exact = (dc.m_dwFlags & kBandsUncapped) != 0 || !fits;
    // Whether the square centre +- reach (right and bottom one more) holds,
    // or meets, the shape's bounds; in 64 bits for centres far away.
    const auto square = [&](long long reach, bool holds) {
        const long long l = centre.x - reach, t = centre.y - reach, r = centre.x + reach + 1, b = centre.y + reach + 1;
        if (holds)
            return l <= bounds.left && t <= bounds.top && bounds.right < r && bounds.bottom < b;
        return l < bounds.right && bounds.left < r && t < bounds.bottom && bounds.top < b;
    };
    const auto bands = [&] {
        CGdiObject* pPen = dc.m_pDC->SelectStockObject(NULL_PEN);
        int outer = radius;
        for (int i = 0; i < n; ++i) {
            const int inner = RingInnerRadius(i, radius, n);
            // A square of half side 0.7071 times the radius fits inside the circle, for 1000 it is
            // 707. If it holds the shape's bounds, the shape lies wholly inside the inner circle
            // and this ring cannot show. The outer radius must still move inward, or the next ring
            // painted would be too wide.
            if (inner > 0 && square(static_cast<long long>(inner) * 7071068 / 10000000, true)) {
                outer = inner;
                continue;
            }
            // Later rings are smaller, so once the square around the outer circle misses the
            // shape, none of them can reach it.
            if (!square(outer, false))
                break;
            CArrayPolyPoint ring;
            if (exact) {
                // The shape cut to the outer circle and to the inner one:
                // under alternate filling the two together are the ring.
                if (inner < outer) {
                    // With a small radius and many bands, rounding gives rings of no width, which
                    // are not worth two cuts: radius 10 in 80 bands starts with an inner radius of
                    // 10.
                    ring = ClipPolygonsToCircle(shape, centre, outer);
                    if (inner > 0) {
                        const CArrayPolyPoint hole = ClipPolygonsToCircle(shape, centre, inner);
                        // Points and counts are appended in the same order, since a polygon's
                        // points are found by adding up the counts before it.
                        ring.m_points.InsertArrayAt(ring.m_points.GetSize(), hole.m_points);
                        ring.m_counts.InsertArrayAt(ring.m_counts.GetSize(), hole.m_counts);
                    }
                }
            } else {
                AddCircle(ring, centre, outer);
                if (inner > 0)
                    AddCircle(ring, centre, inner);
            }
            ToDevice(dc, ring);
            Paint(*dc.m_pDC, ring, fill.ColourAt(i, n));
            // The hole of this ring is the outline of the next, so neighbouring rings leave no
            // gap.
            outer = inner;
        }
        dc.m_pDC->SelectObject(pPen);
    };
    if (exact)
        bands();
    else
        PaintClipped(dc, shape, bands);
}

} // namespace

int GradedBandCount(int bands, DWORD renderFlags)
{
    // At least one band, because the band heights and ring radii are found by dividing by this
    // count. A fill of 256 bands gets 80 on screen and all 256 in print.
    bands = std::max(bands, 1);
    return std::min(bands, (renderFlags & kBandsUncapped) != 0 ? kPrintBands : kScreenBands);
}

std::vector<CBandSpan> LinearBandSpans(int top, int bottom, int n)
{
    std::vector<CBandSpan> spans;
    int y = top;
    for (int i = 0; i < n; ++i) {
        // Each band takes its share of what is left, so the last one ends exactly at the bottom:
        // 0..10 in four bands gives heights 2, 2, 3 and 3. The difference is taken in 64 bits
        // because far-apart coordinates can exceed an int.
        const int h = int((int64_t(bottom) - y) / (n - i));
        spans.push_back({ y, h });
        y += h;
    }
    return spans;
}

int RingInnerRadius(int i, int radius, int n)
{
    // MulDiv rounds to the nearest and multiplies in 64 bits. Radius 100 in three rings gives
    // inner radii 67, 33 and 0; the last is set to 0 outright so that the middle is filled as a
    // disc.
    return i + 1 >= n ? 0 : radius - ::MulDiv(i + 1, radius, n);
}

CArrayPolyPoint ClipPolygonsToBand(const CArrayPolyPoint& shape, int top, int bottom)
{
    // Each polygon clipped against the two lines in turn: what a band holds
    // under alternate filling.
    const auto clip = [](const std::vector<CPoint>& in, int c, bool keepBelow) {
        std::vector<CPoint> out;
        // Points on the line count as inside for either direction, so two neighbouring bands share
        // their common edge.
        const auto inside = [&](const CPoint& p) { return keepBelow ? p.y >= c : p.y <= c; };
        for (size_t k = 0; k < in.size(); ++k) {
            const CPoint& a = in[k];
            const CPoint& b = in[(k + 1) % in.size()];
            if (inside(a))
                out.push_back(a);
            // The ends lie on different sides, so dy cannot be 0. From (0, 0) to (10, 20) the line
            // y = 5 is crossed at x = 10 * 5 / 20 = 2, the fraction dropped, and y is exactly c.
            if (inside(a) != inside(b)) {
                const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
                out.push_back(CPoint(int(a.x + dx * (int64_t(c) - a.y) / dy), c));
            }
        }
        return out;
    };
    CArrayPolyPoint result;
    int at = 0;
    for (int p = 0; p < shape.m_counts.GetSize(); ++p) {
        // A count beyond the points left is cut down to them and a negative one becomes 0, so the
        // copy stays within the array.
        const int count = std::max<int>(0, std::min<int>(shape.m_counts[p], shape.m_points.GetSize() - at));
        std::vector<CPoint> polygon(shape.m_points.GetData() + at, shape.m_points.GetData() + at + count);
        at += count;
        if (polygon.size() < 2)
            continue;
        polygon = clip(clip(polygon, top, true), bottom, false);
        // What lies outside the band shrinks to fewer than three points and has no area to paint.
        if (polygon.size() < 3)
            continue;
        CArrayPoint piece;
        for (const CPoint& point : polygon)
            piece.Add(point);
        result.AddPolygon(piece);
    }
    return result;
}

CArrayPolyPoint ClipPolygonsToCircle(const CArrayPolyPoint& shape, const CPoint& centre, int radius)
{
    using Point = std::pair<double, double>;
    const std::vector<Point> circle = CirclePoints(centre, radius);
    // Each polygon clipped by every edge of the circle's polygon in turn,
    // keeping the side the centre is on.
    const auto clip = [&](std::vector<Point> polygon) {
        // Clipping by one edge after another works because the circle's polygon is convex. The
        // edges need a length to have sides, so the radius must be above 0, as it is in the calls
        // from FillRadial.
        for (size_t e = 0; e < circle.size() && polygon.size() >= 2; ++e) {
            const Point& a = circle[e];
            const Point& b = circle[(e + 1) % circle.size()];
            const auto side = [&](const Point& p) { return (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first); };
            // The sign is taken from the centre, so the test does not depend on the direction in
            // which the circle's points run.
            const double inward = side(Point(centre.x, centre.y)) >= 0 ? 1 : -1;
            std::vector<Point> out;
            for (size_t k = 0; k < polygon.size(); ++k) {
                const Point& p = polygon[k];
                const Point& q = polygon[(k + 1) % polygon.size()];
                const double sp = side(p) * inward, sq = side(q) * inward;
                if (sp >= 0)
                    out.push_back(p);
                if ((sp >= 0) != (sq >= 0)) {
                    // The two distances differ in sign, or one is 0, so the divisor is not 0: with
                    // sp = 30 and sq = -10, t is 0.75 of the way from p to q.
                    const double t = sp / (sp - sq);
                    out.emplace_back(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
                }
            }
            polygon.swap(out);
        }
        return polygon;
    };
    const double r2 = double(radius) * radius;
    // Within this distance a point is inside every edge of the circle's polygon.
    const double inscribed = r2 * std::cos(M_PI / kCirclePoints) * std::cos(M_PI / kCirclePoints);
    CArrayPolyPoint result;
    int at = 0;
    for (int p = 0; p < shape.m_counts.GetSize(); ++p) {
        const int count = std::max<int>(0, std::min<int>(shape.m_counts[p], shape.m_points.GetSize() - at));
        const CPoint* first = shape.m_points.GetData() + at;
        at += count;
        if (count < 3)
            continue;
        std::vector<Point> polygon;
        bool inside = true;
        CRect box(first[0], first[0]);
        for (int k = 0; k < count; ++k) {
            const double dx = double(first[k].x) - centre.x, dy = double(first[k].y) - centre.y;
            // The circle's polygon is convex, so when all the corners are inside it the whole
            // shape is, and its points are kept unchanged without the pass over 180 edges.
            inside = inside && dx * dx + dy * dy <= inscribed;
            polygon.emplace_back(first[k].x, first[k].y);
            box.left = std::min(box.left, first[k].x), box.right = std::max(box.right, first[k].x);
            box.top = std::min(box.top, first[k].y), box.bottom = std::max(box.bottom, first[k].y);
        }
        // A polygon whose bounds miss the circle is dropped before the costly clipping; doubles
        // keep the sums from overflowing.
        if (double(box.right) < double(centre.x) - radius || double(box.left) > double(centre.x) + radius ||
            double(box.bottom) < double(centre.y) - radius || double(box.top) > double(centre.y) + radius)
            continue;
        if (!inside)
            polygon = clip(std::move(polygon));
        if (polygon.size() < 3)
            continue;
        CArrayPoint piece;
        for (const Point& point : polygon)
            piece.Add(CPoint(int(std::lround(point.first)), int(std::lround(point.second))));
        result.AddPolygon(piece);
    }
    return result;
}

void FillGradedPolyPolygon(CDrawContext& dc, const CFsGraduated& fill, const CArrayPolyPoint& shape, const CRect* gradient)
{
    if (dc.m_pDC == nullptr || shape.m_points.GetSize() == 0)
        return;
    const CRect over = gradient != nullptr ? *gradient : BoundsOf(shape.m_points);
    // The capped count goes to the geometry and to ColourAt alike, so band i of n means the same
    // to both.
    const int n = GradedBandCount(fill.GetBandCount(), dc.m_dwFlags);
    if (const auto* linear = dynamic_cast<const CFsLinear*>(&fill))
        FillLinear(dc, *linear, shape, over, n);
    else if (const auto* radial = dynamic_cast<const CFsRadial*>(&fill))
        FillRadial(dc, *radial, shape, over, n);
}

void DrawOldFillPreview(CDC& cdc, const CFsBase& fill, const CRect& rect)
{
    if (fill.IsNone()) {
        cdc.FillSolidRect(&rect, RGB(255, 255, 255));
        CGdiObject* pPen = cdc.SelectStockObject(BLACK_PEN);
        cdc.MoveTo(rect.left, rect.top);
        cdc.LineTo(rect.right, rect.bottom);
        cdc.MoveTo(rect.left, rect.bottom);
        cdc.LineTo(rect.right, rect.top);
        cdc.SelectObject(pPen);
        return;
    }
    if (fill.IsSolid()) {
        cdc.FillSolidRect(&rect, fill.GetColour());
        return;
    }
    if (const auto* linear = dynamic_cast<const CFsLinear*>(&fill)) {
        CRect strip = rect;
        for (int k = 0; k < 5; ++k) {
            // The rest is divided among the strips left, so no row is missed: a height of 12 gives
            // 2, 2, 2, 3 and 3.
            strip.bottom = strip.top + (rect.bottom - strip.top) / (5 - k);
            cdc.FillSolidRect(&strip, linear->ColourAt(k, 5));
            strip.top = strip.bottom;
        }
        return;
    }
    const auto* radial = dynamic_cast<const CFsRadial*>(&fill);
    if (radial == nullptr || rect.IsRectEmpty())
        return;
    // Five discs about the centre, drawn off screen and copied in one go.
    CDC memory;
    memory.CreateCompatibleDC(&cdc);
    CBitmap bitmap;
    // Made to match the target and not the memory context, whose initial bitmap is monochrome and
    // would yield a bitmap without colours.
    bitmap.CreateCompatibleBitmap(&cdc, rect.Width(), rect.Height());
    CBitmap* pOldBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, rect.Width(), rect.Height(), RGB(255, 255, 255));
    CGdiObject* pPen = memory.SelectStockObject(NULL_PEN);
    const CPoint centre(rect.Width() / 2, rect.Height() / 2);
    // Half the diagonal plus 2, so that the first disc covers the corners: a 30 by 40 swatch gives
    // 25 + 2 = 27.
    const int e = RoundToInt(std::hypot(double(rect.Width()), double(rect.Height())) / 2 + 2);
    int s = 0;
    for (int k = 0; k < 5; ++k) {
        const int r = e - s;
        CBrush brush(radial->ColourAt(k, 5));
        CBrush* pOldBrush = memory.SelectObject(&brush);
        memory.Ellipse(centre.x - r, centre.y - r, centre.x + r, centre.y + r);
        memory.SelectObject(pOldBrush);
        // The discs shrink by an equal share of what is left, and the first step also takes off
        // the 2 units added above. For e = 27 the radii are 27, 20, 15, 10 and 5.
        s += (e - s) / (5 - k);
        if (k == 0 && s < e - 2)
            s += 2;
    }
    memory.SelectObject(pPen);
    cdc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, so it must be deselected first, as GDI
    // does not delete a selected bitmap.
    memory.SelectObject(pOldBitmap);
}
