// How the older line styles stroke: a polyline becomes one closed outline
// polygon, built in a space a hundred times finer than the document's so
// that the joins land on whole units there, and painted either through GDI
// or through the style renderer; line ends are drawn at the open ends.
#include "model/tables/oldstyles/OldLineStyles.h"

#include "model/base/LtBase.h"
#include "model/draw/DrawContext.h"
#include "model/draw/StylePolygon.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/selection/SelectionQueries.h"
#include "model/tables/oldstyles/OldPenLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// The scale the outline is built at.
constexpr int64_t kFine = 100;
// A segment shorter than this (in the fine space) after a join that found no
// crossing adds no points of its own.
constexpr int64_t kShortSegment = 91;
// GDI's path: render flag bit 1.
constexpr DWORD kGdiPath = 2;

// Coordinates are 64-bit because document values are multiplied by kFine, which could overflow an
// int.
struct FinePoint {
    int64_t x { 0 };
    int64_t y { 0 };
    bool operator==(const FinePoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const FinePoint& other) const { return !(*this == other); }
};

FinePoint operator+(const FinePoint& a, const FinePoint& b) { return { a.x + b.x, a.y + b.y }; }
FinePoint operator-(const FinePoint& a, const FinePoint& b) { return { a.x - b.x, a.y - b.y }; }

struct FineLine {
    FinePoint start;
    FinePoint end;
};

// The longer side plus half the shorter, which avoids a square root and does not come out below
// the true length. Sides of 300 and 400 give 700 - 150 = 550 against a true 500.
int64_t ApproxLength(const FinePoint& a, const FinePoint& b)
{
    const int64_t dx = std::llabs(a.x - b.x);
    const int64_t dy = std::llabs(a.y - b.y);
    return dx + dy - (std::min(dx, dy) >> 1);
}

int64_t Round(double value) { return static_cast<int64_t>(std::llround(value)); }

// Where two segments cross, ends included; none for parallel ones.
std::optional<FinePoint> Crossing(const FineLine& a, const FineLine& b)
{
    // Solves a.start + t * a = b.start + u * b with cross products. For a from (0,0) to (1000,0)
    // and b from (500,-500) to (500,500), the denominator is 1000000 and both t and u are 0.5,
    // giving (500,0). Segments lying on one another also have a zero denominator, so they yield no
    // crossing.
    const double ax = double(a.end.x - a.start.x), ay = double(a.end.y - a.start.y);
    const double bx = double(b.end.x - b.start.x), by = double(b.end.y - b.start.y);
    const double denominator = ax * by - ay * bx;
    if (denominator == 0)
        return std::nullopt;
    const double cx = double(b.start.x - a.start.x), cy = double(b.start.y - a.start.y);
    const double t = (cx * by - cy * bx) / denominator;
    const double u = (cx * ay - cy * ax) / denominator;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return std::nullopt;
    return FinePoint { Round(double(a.start.x) + t * ax), Round(double(a.start.y) + t * ay) };
}

// The offset of the segment's sides: the nib turned to lie left of it, or
// the left normal of half the width.
FinePoint SideOffset(const FinePoint& from, const FinePoint& to, int64_t half, const FinePoint* nib)
{
    const FinePoint d = to - from;
    if (nib != nullptr) {
        // The sign of the cross product tells which side of the segment the nib lies on. For d
        // (1000,0) and nib (300,-400) it is negative, so the nib is turned to (-300,400). Both
        // branches thus put the offset on the same side, which keeps left and right from swapping
        // between segments.
        const double cross = double(d.x) * double(nib->y) - double(d.y) * double(nib->x);
        return cross >= 0 ? *nib : FinePoint { -nib->x, -nib->y };
    }
    // The length must not be zero; BuildOutline ensures that by making segments only from points
    // that differ. For d (1000,0) and half 500 the offset is (0,500).
    const double length = std::hypot(double(d.x), double(d.y));
    return { Round(-double(d.y) * double(half) / length), Round(double(d.x) * double(half) / length) };
}

// The two sides of the outline in the order of travel, still in the fine space. BuildOutline later
// runs the right one backwards to close the polygon.
struct Sides {
    std::vector<FinePoint> left;
    std::vector<FinePoint> right;
};

// The join at the vertex between the previous segment's sides and the
// current one's.
void Join(Sides& sides, const FinePoint& vertex, const FineLine& prevLeft, const FineLine& prevRight,
          const FineLine& curLeft, const FineLine& curRight, int64_t half, bool nib, int64_t currentLength)
{
    // Takes the side where the segments cross as the inner one and works out the other from it.
    // With half 500, a turn at (10000,0) from +x to +y crosses at (9500,500), and its mirror
    // (10500,-500) lies about 707 from the vertex. That exceeds 500, so the outer side gets
    // (10000,-500) and (10500,0), a cut corner.
    const auto mitre = [&](std::vector<FinePoint>& joined, std::vector<FinePoint>& other, const FinePoint& at,
                           const FineLine& otherPrev, const FineLine& otherCur) {
        joined.push_back(at);
        // The inner crossing mirrored through the vertex is the outer corner
        // when it lies no further than half the width from it.
        const FinePoint mirrored { 2 * vertex.x - at.x, 2 * vertex.y - at.y };
        if (!nib && std::hypot(double(mirrored.x - vertex.x), double(mirrored.y - vertex.y)) <= double(half)) {
            other.push_back(mirrored);
        } else {
            other.push_back(otherPrev.end);
            other.push_back(otherCur.start);
        }
    };
    // Only the inner side of a turn can normally cross, so the left is tried first and the right
    // only when it fails. Each branch returns, since a second pass would add the same corner
    // twice.
    if (const auto at = Crossing(prevLeft, curLeft)) {
        mitre(sides.left, sides.right, *at, prevRight, curRight);
        return;
    }
    if (const auto at = Crossing(prevRight, curRight)) {
        mitre(sides.right, sides.left, *at, prevLeft, curLeft);
        return;
    }
    // Reached when neither side crosses, as with segments in a straight line or ones too short for
    // the width. The sides then simply run from the end of one segment to the start of the next;
    // in a straight line these points coincide and are merged when the outline is written.
    sides.left.push_back(prevLeft.end);
    sides.right.push_back(prevRight.end);
    if (currentLength >= kShortSegment) {
        sides.left.push_back(curLeft.start);
        sides.right.push_back(curRight.start);
    }
}

// Offsets each segment to both sides, joins the offsets at the vertices and returns the left side
// followed by the right side reversed. A line from (0,0) to (100,0) of width 20 gives (0,10),
// (100,10), (100,-10), (0,-10). Null input, no points, or points that are all the same give an
// empty outline. With a nib the width has no influence, as the nib itself is the offset.
CArrayPoint BuildOutline(const CPoint* points, int count, int width, const CPoint* pNib)
{
    CArrayPoint outline;
    if (points == nullptr || count < 1)
        return outline;
    std::vector<FinePoint> fine;
    fine.reserve(count);
    for (int i = 0; i < count; ++i)
        fine.push_back({ int64_t(points[i].x) * kFine, int64_t(points[i].y) * kFine });
    // Scaling before halving keeps the half unit of odd widths: width 5 gives 250, which is two
    // and a half document units.
    const int64_t half = int64_t(width) * kFine / 2;
    FinePoint nibVector;
    if (pNib != nullptr)
        nibVector = { int64_t(pNib->x) * kFine, int64_t(pNib->y) * kFine };
    const FinePoint* nib = pNib != nullptr ? &nibVector : nullptr;

    // The segments between points that differ.
    std::vector<std::pair<FinePoint, FinePoint>> segments;
    // Runs of equal points collapse to one, because a segment of no length has no direction and
    // would make SideOffset divide by zero. Each segment starts where the one before it ended,
    // which the joins below rely on.
    for (size_t i = 0; i < fine.size();) {
        size_t next = i + 1;
        while (next < fine.size() && fine[next] == fine[i])
            ++next;
        if (next >= fine.size())
            break;
        segments.emplace_back(fine[i], fine[next]);
        i = next;
    }
    if (segments.empty())
        return outline;
    // Closed means that the first and last document points are exactly equal; a line that merely
    // comes near its start is stroked as open.
    const bool closed = count > 1 && points[0] == points[count - 1];

    // Both lists run parallel to segments, so index k means the same segment in all three.
    std::vector<FineLine> lefts, rights;
    for (const auto& [from, to] : segments) {
        const FinePoint offset = SideOffset(from, to, half, nib);
        lefts.push_back({ from + offset, to + offset });
        rights.push_back({ from - offset, to - offset });
    }
    Sides sides;
    sides.left.push_back(lefts[0].start);
    sides.right.push_back(rights[0].start);
    for (size_t k = 1; k < segments.size(); ++k)
        Join(sides, segments[k].first, lefts[k - 1], rights[k - 1], lefts[k], rights[k], half, nib != nullptr,
             ApproxLength(segments[k].first, segments[k].second));
    // A closed line has one more join, where the last segment meets the first. The starting points
    // pushed before the loop were only provisional, so they are overwritten with what this join
    // ended on, and each side becomes a full loop. Since the right loop is then walked backwards,
    // the two cancel inside a simple shape, and a winding fill leaves its middle open.
    if (closed && segments.size() > 1) {
        const size_t last = segments.size() - 1;
        Join(sides, segments[0].first, lefts[last], rights[last], lefts[0], rights[0], half, nib != nullptr,
             ApproxLength(segments[0].first, segments[0].second));
        sides.left.front() = sides.left.back();
        sides.right.front() = sides.right.back();
    } else {
        sides.left.push_back(lefts.back().end);
        sides.right.push_back(rights.back().end);
    }

    // Goes back to document units, where neighbouring fine points may fall on the same unit; such
    // repeats are dropped. Only neighbours are compared, so the first and last points may still be
    // equal.
    const auto add = [&outline](const FinePoint& p) {
        const CPoint point(static_cast<int>(RoundToInt(double(p.x) / kFine)),
                           static_cast<int>(RoundToInt(double(p.y) / kFine)));
        if (outline.GetSize() == 0 || outline[outline.GetSize() - 1] != point)
            outline.Add(point);
    };
    for (const FinePoint& p : sides.left)
        add(p);
    // Walking the right side backwards makes the polygon go out along one side and return along
    // the other; in forward order its edges would cross the line.
    for (auto it = sides.right.rbegin(); it != sides.right.rend(); ++it)
        add(*it);
    return outline;
}

// Each point is transformed before the box grows, so a rotation still gives a tight box. The right
// and bottom edges lie on the outermost points, not one past them. No points give the null
// rectangle, which Unite skips.
CRect BoundsOfPoints(const CPoint* points, int count, const CLtBase* pTransform)
{
    if (points == nullptr || count < 1)
        return CRect(0, 0, 0, 0);
    CRect bounds;
    for (int i = 0; i < count; ++i) {
        const CPoint p = pTransform != nullptr ? pTransform->TransformPoint(points[i].x, points[i].y) : points[i];
        if (i == 0) {
            bounds.SetRect(p.x, p.y, p.x, p.y);
        } else {
            bounds.left = std::min(bounds.left, p.x);
            bounds.top = std::min(bounds.top, p.y);
            bounds.right = std::max(bounds.right, p.x);
            bounds.bottom = std::max(bounds.bottom, p.y);
        }
    }
    return bounds;
}

// Only the all-zero rectangle counts as nothing here. CRect's own union also ignores rectangles
// without width or height, and would lose a level line such as (0,5)-(100,5).
void Unite(CRect& bounds, const CRect& more)
{
    if (more.IsRectNull())
        return;
    if (bounds.IsRectNull()) {
        bounds = more;
        return;
    }
    bounds.left = std::min(bounds.left, more.left);
    bounds.top = std::min(bounds.top, more.top);
    bounds.right = std::max(bounds.right, more.right);
    bounds.bottom = std::max(bounds.bottom, more.bottom);
}

// The code that sets up the pen, brush or fill and PaintPolygon both ask this function, so what
// was set up always belongs to the route that paints.
bool UsesGdi(const CDrawContext& dc)
{
    return (dc.m_dwFlags & kGdiPath) != 0 || dc.m_pStyleTarget == nullptr;
}

// The polygon on the context: GDI through its transform with the pen and
// brush selected, or the style renderer with its fill set.
void PaintPolygon(CDrawContext& dc, const CArrayPoint& polygon)
{
    // GDI's Polygon needs at least two vertices, and an empty outline ends here too.
    if (polygon.GetSize() < 2)
        return;
    if (UsesGdi(dc)) {
        if (dc.m_pDC == nullptr)
            return;
        // GDI gets points already taken through the context's transform, while the style renderer
        // below is handed the document's points as they are.
        std::vector<POINT> device(polygon.GetSize());
        dc.m_transform.TransformPoints(device.data(), polygon.GetData(), polygon.GetSize());
        dc.m_pDC->Polygon(device.data(), static_cast<int>(device.size()));
        return;
    }
    auto& target = *static_cast<CStyleRenderTarget*>(dc.m_pStyleTarget);
    const int counts[1] = { polygon.GetSize() };
    RenderStylePolygon(target, polygon.GetData(), counts, 1);
}

// The shape of the polyline's end: its point and the segment it points along.
struct EndPlace {
    CPoint point;
    CPoint direction[2];
};

} // namespace

// --- CLsBase ----------------------------------------------------------------------------

CArrayPoint CLsBase::Outline(const CPoint* points, int count, const CPoint* pNib) const
{
    return BuildOutline(points, count, m_width, pNib);
}

// Measures the same outline that StrokeAndFill paints, so joins and width are included. The
// outline is built in document units first and only its points are transformed, so the width
// scales along with the line.
CRect CLsBase::OutlineBounds(const CPoint* points, int count, const CPoint* pNib, const CLtBase* pTransform) const
{
    const CArrayPoint outline = Outline(points, count, pNib);
    return BoundsOfPoints(outline.GetData(), outline.GetSize(), pTransform);
}

// The null rectangle adds nothing in Unite, so a style without its own override contributes no
// bounds.
CRect CLsBase::GetBounds(const CPoint*, int, const CLtBase*) const
{
    return CRect(0, 0, 0, 0);
}

// The step that each style overrides. DrawPolyline calls it with the pen and brush or the fill
// already in place, and restores them afterwards.
void CLsBase::StrokePolyline(CDrawContext&, const CPoint*, int) {}

// Relies on DrawPolyline having set the colour; called on its own it would paint with whatever the
// context holds.
void CLsBase::StrokeAndFill(CDrawContext& dc, const CPoint* points, int count, const CPoint* pNib)
{
    PaintPolygon(dc, Outline(points, count, pNib));
}

void CLsBase::DrawPolyline(CDrawContext& dc, const CPoint* points, int count)
{
    if (UsesGdi(dc)) {
        if (dc.m_pDC == nullptr)
            return;
        CDC& cdc = *dc.m_pDC;
        // A pen of width 0 is one device pixel wide at any scale. Polygon draws its edge with it,
        // so a line whose outline shrinks to nothing on the device still leaves a mark.
        CPen pen(PS_SOLID, 0, m_colour.GetRGB());
        CBrush brush(m_colour.GetRGB());
        CPen* pOldPen = cdc.SelectObject(&pen);
        CBrush* pOldBrush = cdc.SelectObject(&brush);
        // The outline may overlap itself at tight turns or where the line crosses itself. An
        // alternate fill would leave holes there; winding fills them when both parts run the same
        // way round.
        const int mode = cdc.SetPolyFillMode(WINDING);
        StrokePolyline(dc, points, count);
        cdc.SetPolyFillMode(mode);
        // The old objects go back before the local pen and brush are destroyed, because GDI cannot
        // properly delete an object that is still selected.
        cdc.SelectObject(pOldBrush);
        cdc.SelectObject(pOldPen);
        return;
    }
    auto& target = *static_cast<CStyleRenderTarget*>(dc.m_pStyleTarget);
    const WinDEFillSolid fill(m_colour);
    const WinDEFill* pOldFill = target.fill;
    // The target keeps only the address of this local fill, so the old pointer must be put back
    // before the function returns.
    target.fill = &fill;
    StrokePolyline(dc, points, count);
    target.fill = pOldFill;
}

void CLsBase::DrawPolylines(CDrawContext& dc, const CArrayPolyPoint& polylines)
{
    if (m_width < 1)
        return;
    int first = 0;
    for (int k = 0; k < polylines.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(polylines.m_counts[k]);
        // Counts that do not fit the points end the walk, since the offsets of all later polylines
        // depend on them. The same check guards the other loops over polylines here.
        if (n < 0 || first + n > polylines.m_points.GetSize())
            break;
        if (n > 0)
            DrawPolyline(dc, polylines.m_points.GetData() + first, n);
        first += n;
    }
}

// Moves each end point inward by the length of its line end, so that the line's square end does
// not show through the tip. An end without a shape has no length and leaves its point alone, and
// so does one at least as long as the segment it sits on.
void CLsBase::ShortenForEnds(CPoint& first, const CPoint& second, CPoint& last, const CPoint& secondToLast,
                             bool twoPoints) const
{
    // Placing the end at the origin along +x makes the width of its bounds its length along the
    // line, whatever direction the real line has.
    const CPoint along[2] = { CPoint(0, 0), CPoint(1000, 0) };
    const int startLength = m_pStart->GetBounds(CPoint(0, 0), along, m_width).Width();
    const int endLength = m_pFinish->GetBounds(CPoint(0, 0), along, m_width).Width();
    const auto moveToward = [](CPoint& point, const CPoint& toward, int length) {
        const double angle = std::atan2(double(toward.y) - point.y, double(toward.x) - point.x);
        point.x += static_cast<int>(std::cos(angle) * length);
        point.y += static_cast<int>(std::sin(angle) * length);
    };
    // Both measured before either end moves (for two points the second
    // point before the last is the first).
    const CPoint towardStart = second;
    const CPoint towardEnd = secondToLast;
    const int startRoom = ApproxDistance(first.x, first.y, towardStart.x, towardStart.y);
    int endRoom = ApproxDistance(last.x, last.y, towardEnd.x, towardEnd.y);
    // A line of two points has one segment for both ends, so the finish may use only what the
    // start leaves. With a room of 100, a start of 30 and a finish of 40, the finish has 70 left;
    // the line then runs from 30 to 60.
    if (twoPoints)
        endRoom -= startLength;
    if (startRoom > startLength)
        moveToward(first, towardStart, startLength);
    if (endRoom > endLength)
        moveToward(last, towardEnd, endLength);
}

void CLsBase::DrawEnds(CDrawContext& dc, const CArrayPolyPoint& polylines)
{
    int first = 0;
    for (int k = 0; k < polylines.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(polylines.m_counts[k]);
        if (n < 0 || first + n > polylines.m_points.GetSize())
            break;
        if (n >= 2) {
            const CPoint* p = polylines.m_points.GetData() + first;
            // Each pair goes from the inner neighbour to the end point, so both shapes point
            // outward, away from the line. A single point has no neighbour to give a direction and
            // gets no ends.
            const CPoint start[2] = { p[1], p[0] };
            const CPoint finish[2] = { p[n - 2], p[n - 1] };
            m_pStart->Draw(dc, p[0], start, m_width, m_colour.GetRGB(), &m_endPolygons);
            m_pFinish->Draw(dc, p[n - 1], finish, m_width, m_colour.GetRGB(), &m_endPolygons);
        }
        first += n;
    }
}

void CLsBase::DrawRegion(CDrawContext& dc, const CArrayPolyPoint& subpaths, bool clearFirst)
{
    if (m_width < 1)
        return;
    // Without clearing, the polygons of this call are added to those of earlier ones, which lets a
    // caller gather several regions.
    if (clearFirst)
        ClearCache();
    int first = 0;
    for (int k = 0; k < subpaths.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(subpaths.m_counts[k]);
        if (n < 0 || first + n > subpaths.m_points.GetSize())
            break;
        CArrayPoint path;
        for (int i = 0; i < n; ++i)
            path.Add(subpaths.m_points[first + i]);
        first += n;
        if (n == 0)
            continue;
        const bool closed = n > 1 && path[0] == path[n - 1];
        CArrayPolyPoint one;
        one.AddPolygon(path);
        if (IsInternalEnds() && !closed && n >= 2) {
            // The line stops where its ends begin; the ends, whose tips lie
            // on their points, stay at the line's own end points.
            CArrayPoint shortened(path);
            // The neighbours come from the untouched path, not from the copy being changed. With
            // two points each is the other's neighbour, and a moved one would falsify the
            // measurement.
            ShortenForEnds(shortened[0], path[1], shortened[n - 1], path[n - 2], n == 2);
            m_stroked.push_back(shortened);
            CArrayPolyPoint line;
            line.AddPolygon(shortened);
            DrawPolylines(dc, line);
            DrawEnds(dc, one);
            continue;
        }
        DrawPolylines(dc, one);
        if (!closed)
            DrawEnds(dc, one);
    }
}

CRect CLsBase::GetPolylinesBounds(const CArrayPolyPoint& polylines, const CLtBase* pTransform) const
{
    // A line this thin is not stroked, but its bare points still give it an extent.
    if (m_width < 1)
        return BoundsOfPoints(polylines.m_points.GetData(), polylines.m_points.GetSize(), pTransform);
    CRect bounds(0, 0, 0, 0);
    int first = 0;
    for (int k = 0; k < polylines.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(polylines.m_counts[k]);
        if (n < 0 || first + n > polylines.m_points.GetSize())
            break;
        if (n > 0)
            Unite(bounds, GetBounds(polylines.m_points.GetData() + first, n, pTransform));
        first += n;
    }
    return bounds;
}

CRect CLsBase::GetRegionBounds(const CArrayPolyPoint& subpaths, const CLtBase* pTransform) const
{
    CRect bounds = GetPolylinesBounds(subpaths, pTransform);
    int first = 0;
    for (int k = 0; k < subpaths.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(subpaths.m_counts[k]);
        if (n < 0 || first + n > subpaths.m_points.GetSize())
            break;
        const CPoint* p = subpaths.m_points.GetData() + first;
        first += n;
        // Single points and closed subpaths have no ends, as in DrawRegion.
        if (n < 2 || p[0] == p[n - 1])
            continue;
        const EndPlace start { p[0], { p[1], p[0] } };
        const EndPlace finish { p[n - 1], { p[n - 2], p[n - 1] } };
        for (const auto& [end, place] : { std::pair { m_pStart.get(), start }, std::pair { m_pFinish.get(), finish } }) {
            const CRect shape = end->GetBounds(place.point, place.direction, m_width);
            if (shape.IsRectNull())
                continue;
            // The end's box is measured in document units, and a rotating transform can make any
            // corner the outermost, so all four are transformed. The result may then be somewhat
            // larger than the shape itself.
            const CPoint corners[4] = { shape.TopLeft(), CPoint(shape.right, shape.top), shape.BottomRight(),
                                        CPoint(shape.left, shape.bottom) };
            Unite(bounds, BoundsOfPoints(corners, 4, pTransform));
        }
    }
    return bounds;
}

// Drawing only appends to these stores, so without this call a repeated draw would leave the old
// polygons beside the new.
void CLsBase::ClearCache()
{
    m_stroked.clear();
    m_endPolygons.clear();
}

// --- Solid and no line -----------------------------------------------------------------

CRect CLsSolid::GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const
{
    return OutlineBounds(points, count, nullptr, pTransform);
}

void CLsSolid::StrokePolyline(CDrawContext& dc, const CPoint* points, int count)
{
    if (points == nullptr || count < 1)
        return;
    StrokeAndFill(dc, points, count, nullptr);
    // What is stored is the line's own points, not the outline just painted.
    CArrayPoint copy;
    for (int i = 0; i < count; ++i)
        copy.Add(points[i]);
    m_stroked.push_back(copy);
}

CRect CLsNone::GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const
{
    return BoundsOfPoints(points, count, pTransform);
}

// --- Dotted and calligraphic -----------------------------------------------------------

CRect CLsDotted::GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const
{
    // Outlines the whole line rather than its dashes, so the gaps count towards the bounds as
    // well.
    return OutlineBounds(points, count, nullptr, pTransform);
}

void CLsDotted::StrokePolyline(CDrawContext& dc, const CPoint* points, int count)
{
    // Each dash is stroked as a line of its own, with its own square ends, and is stored
    // separately.
    for (const CArrayPoint& dash : Dashes(points, count)) {
        StrokeAndFill(dc, dash.GetData(), dash.GetSize(), nullptr);
        m_stroked.push_back(dash);
    }
}

CRect CLsCallig::GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const
{
    const CPoint nib = NibVector();
    return OutlineBounds(points, count, &nib, pTransform);
}

void CLsCallig::StrokePolyline(CDrawContext& dc, const CPoint* points, int count)
{
    // A nib that is not null replaces half the width as the offset, on both sides, so the stroke
    // spans twice the nib vector. The local outlives the call that takes its address.
    const CPoint nib = NibVector();
    StrokeAndFill(dc, points, count, &nib);
}

// --- Line ends -------------------------------------------------------------------------

void CLeBase::Draw(CDrawContext& dc, const CPoint& point, const CPoint (&direction)[2], int width, COLORREF colour,
                   std::vector<CArrayPoint>* pStore) const
{
    CArrayPolyPoint shape;
    // The shape is built before the context is touched, so an end without one leaves no state to
    // restore.
    BuildShape(shape, point, direction, width);
    if (shape.m_points.GetSize() == 0)
        return;
    const bool gdi = UsesGdi(dc);
    if (gdi && dc.m_pDC == nullptr)
        return;
    // Declared outside the branch because the target points at the fill throughout the loop below.
    std::optional<WinDEFillSolid> fill;
    const WinDEFill* pOldFill = nullptr;
    CStyleRenderTarget* target = gdi ? nullptr : static_cast<CStyleRenderTarget*>(dc.m_pStyleTarget);
    // No pen, unlike in DrawPolyline: an edge would make the end a pixel larger than its shape.
    CPen pen(PS_NULL, 0, colour);
    CBrush brush(colour);
    CPen* pOldPen = nullptr;
    CBrush* pOldBrush = nullptr;
    int mode = 0;
    if (gdi) {
        pOldPen = dc.m_pDC->SelectObject(&pen);
        pOldBrush = dc.m_pDC->SelectObject(&brush);
        // Overlapping parts within one polygon cancel out, the same even-odd rule by which HitTest
        // judges the inside.
        mode = dc.m_pDC->SetPolyFillMode(ALTERNATE);
    } else {
        fill.emplace(CRefColour(colour, nullptr));
        pOldFill = target->fill;
        target->fill = &*fill;
    }
    int first = 0;
    for (int k = 0; k < shape.m_counts.GetSize(); ++k) {
        const int n = static_cast<int>(shape.m_counts[k]);
        CArrayPoint polygon;
        for (int i = 0; i < n; ++i)
            polygon.Add(shape.m_points[first + i]);
        first += n;
        PaintPolygon(dc, polygon);
        if (!gdi && pStore != nullptr)
            pStore->push_back(polygon);
    }
    if (gdi) {
        dc.m_pDC->SetPolyFillMode(mode);
        dc.m_pDC->SelectObject(pOldBrush);
        dc.m_pDC->SelectObject(pOldPen);
    } else {
        target->fill = pOldFill;
    }
}
