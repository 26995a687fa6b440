#include "model/tables/oldstyles/GradedBands.h"

#include "model/base/Angles.h"
#include "model/draw/DrawContext.h"
#include "model/tables/oldstyles/OldFillStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr int kScreenBands = 80;
// Circles are polygons of 180 points.
constexpr int kCirclePoints = 180;

// A rotation about the origin by an angle in hundredths of a degree, and back.
struct CTurn
{
    double c, s;
    explicit CTurn(int angle) : c(std::cos(angle * M_PI / 18000.0)), s(std::sin(angle * M_PI / 18000.0)) {}
    CPoint Forward(const CPoint& p, const CPoint& about) const
    {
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
    std::vector<INT> counts;
    for (int i = 0; i < polys.m_counts.GetSize(); ++i)
        if (polys.m_counts[i] > 0)
            counts.push_back(polys.m_counts[i]);
    if (counts.empty())
        return;
    CBrush brush(colour);
    CBrush* pOld = cdc.SelectObject(&brush);
    cdc.PolyPolygon(polys.m_points.GetData(), counts.data(), static_cast<int>(counts.size()));
    cdc.SelectObject(pOld);
}

// The bands painted through a clipping region of the shape, or, where GDI
// cannot clip, painted twice under NOT-XOR around a white shape.
void PaintClipped(CDrawContext& dc, const CArrayPolyPoint& shape, const std::function<void()>& bands)
{
    CDC& cdc = *dc.m_pDC;
    CArrayPolyPoint device(shape);
    ToDevice(dc, device);
    std::vector<INT> counts(device.m_counts.GetData(), device.m_counts.GetData() + device.m_counts.GetSize());
    CRgn region;
    if (!counts.empty() &&
        region.CreatePolyPolygonRgn(device.m_points.GetData(), counts.data(), static_cast<int>(counts.size()), ALTERNATE) &&
        cdc.SelectClipRgn(&region) != ERROR) {
        bands();
        cdc.SelectClipRgn(nullptr);
        return;
    }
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
    const CRect span = BoundsOf(forward(rectPolygon(gradient)).m_points);
    const CRect visible = BoundsOf(forward(rectPolygon(shapeBounds)).m_points);
    const bool clipped = (dc.m_dwFlags & kBandsUncapped) == 0 && shape.m_points.GetSize() > 5;
    // The clipped method cuts its bands from the shape's bounds.
    const CArrayPolyPoint cut = forward(clipped ? rectPolygon(shapeBounds) : shape);
    const auto bands = [&] {
        CGdiObject* pPen = dc.m_pDC->SelectStockObject(NULL_PEN);
        const std::vector<CBandSpan> spans = LinearBandSpans(span.top, span.bottom, n);
        for (int i = 0; i < n; ++i) {
            const CBandSpan& band = spans[i];
            if (band.top + band.height < visible.top)
                continue;
            if (band.top > visible.bottom)
                break;
            CArrayPolyPoint piece = ClipPolygonsToBand(cut, band.top, band.top + band.height);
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
        const double a = 2 * M_PI * k / kCirclePoints;
        circle.Add(CPoint(int(std::lround(centre.x + radius * std::sin(a))), int(std::lround(centre.y - radius * std::cos(a)))));
    }
    out.AddPolygon(circle);
}

void FillRadial(CDrawContext& dc, const CFsRadial& fill, const CArrayPolyPoint& shape, const CRect& gradient, int n)
{
    CPoint centre;
    int radius = 0;
    fill.GetGeometry(gradient, centre, radius);
    const CRect bounds = BoundsOf(shape.m_points);
    const auto bands = [&] {
        CGdiObject* pPen = dc.m_pDC->SelectStockObject(NULL_PEN);
        int outer = radius;
        for (int i = 0; i < n; ++i) {
            const int inner = RingInnerRadius(i, radius, n);
            const int reach = int(int64_t(inner) * 7071068 / 10000000);
            if (inner > 0 && CRect(centre.x - reach, centre.y - reach, centre.x + reach + 1, centre.y + reach + 1).PtInRect(bounds.TopLeft()) &&
                CRect(centre.x - reach, centre.y - reach, centre.x + reach + 1, centre.y + reach + 1).PtInRect(bounds.BottomRight())) {
                outer = inner;
                continue;
            }
            CRect around(centre.x - outer, centre.y - outer, centre.x + outer + 1, centre.y + outer + 1);
            CRect meet;
            if (!meet.IntersectRect(around, bounds))
                break;
            CArrayPolyPoint ring;
            AddCircle(ring, centre, outer);
            if (inner > 0)
                AddCircle(ring, centre, inner);
            ToDevice(dc, ring);
            Paint(*dc.m_pDC, ring, fill.ColourAt(i, n));
            outer = inner;
        }
        dc.m_pDC->SelectObject(pPen);
    };
    PaintClipped(dc, shape, bands);
}

} // namespace

int GradedBandCount(int bands, DWORD renderFlags)
{
    bands = std::max(bands, 1);
    return (renderFlags & kBandsUncapped) != 0 ? bands : std::min(bands, kScreenBands);
}

std::vector<CBandSpan> LinearBandSpans(int top, int bottom, int n)
{
    std::vector<CBandSpan> spans;
    int y = top;
    for (int i = 0; i < n; ++i) {
        const int h = int((int64_t(bottom) - y) / (n - i));
        spans.push_back({ y, h });
        y += h;
    }
    return spans;
}

int RingInnerRadius(int i, int radius, int n)
{
    return i + 1 >= n ? 0 : radius - ::MulDiv(i + 1, radius, n);
}

CArrayPolyPoint ClipPolygonsToBand(const CArrayPolyPoint& shape, int top, int bottom)
{
    // Each polygon clipped against the two lines in turn: what a band holds
    // under alternate filling.
    const auto clip = [](const std::vector<CPoint>& in, int c, bool keepBelow) {
        std::vector<CPoint> out;
        const auto inside = [&](const CPoint& p) { return keepBelow ? p.y >= c : p.y <= c; };
        for (size_t k = 0; k < in.size(); ++k) {
            const CPoint& a = in[k];
            const CPoint& b = in[(k + 1) % in.size()];
            if (inside(a))
                out.push_back(a);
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
        const int count = std::max<int>(0, std::min<int>(shape.m_counts[p], shape.m_points.GetSize() - at));
        std::vector<CPoint> polygon(shape.m_points.GetData() + at, shape.m_points.GetData() + at + count);
        at += count;
        if (polygon.size() < 2)
            continue;
        polygon = clip(clip(polygon, top, true), bottom, false);
        if (polygon.size() < 3)
            continue;
        CArrayPoint piece;
        for (const CPoint& point : polygon)
            piece.Add(point);
        result.AddPolygon(piece);
    }
    return result;
}

void FillGradedPolyPolygon(CDrawContext& dc, const CFsGraduated& fill, const CArrayPolyPoint& shape, const CRect* gradient)
{
    if (dc.m_pDC == nullptr || shape.m_points.GetSize() == 0)
        return;
    const CRect over = gradient != nullptr ? *gradient : BoundsOf(shape.m_points);
    const int n = GradedBandCount(fill.GetBandCount(), dc.m_dwFlags);
    if (const auto* linear = dynamic_cast<const CFsLinear*>(&fill))
        FillLinear(dc, *linear, shape, over, n);
    else if (const auto* radial = dynamic_cast<const CFsRadial*>(&fill))
        FillRadial(dc, *radial, shape, over, n);
}
