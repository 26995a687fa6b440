/*
 * Scan-converts polygons by counting covered sub-samples. Points are mapped and scaled to
 * sub-sample units, and their non-horizontal edges go into one list shared by the polygons, so
 * that an inner polygon can cut a hole in an outer one. The sweep then goes down the clip
 * rectangle one sub-row at a time, pairs the edge crossings into spans by the thread's fill rule,
 * and adds the spans to a row of per-pixel counts. After n sub-rows the counts become bytes.
 */
#include "model/draw/PolygonFiller.h"

#include <Kernel/BaseBitmap.h>
#include <Q2DDblPoint.h>
#include <Q2DLtBase.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

thread_local int t_fillRule = PolygonFill_EvenOdd;

struct Edge
{
    double x0, y0, x1, y1;  // sub-samples, y0 < y1
    int direction;          // +1 downwards in the source order, -1 upwards
};

struct Crossing
{
    double x;
    int direction;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

} // namespace

// Anything but the non-zero rule selects even-odd. A caller can pass the answer back later to
// restore the rule.
int SetPolygonFillRule(int rule)
{
    const int previous = t_fillRule;
    t_fillRule = rule == PolygonFill_NonZero ? PolygonFill_NonZero : PolygonFill_EvenOdd;
    return previous;
}

bool FillPolygons(Kernel::CBaseBitmap* bitmap, const POINT* points, const int* counts, int polygonCount,
                  const Q2DLtBase* transform, int samples)
{
    if (!bitmap || bitmap->GetBitsPerPixel() != 8 || !bitmap->GetBits() || !points || !counts || polygonCount < 0)
        return false;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8 && samples != 16)
        return false;
    long long total = 0;
    for (int p = 0; p < polygonCount; ++p) {
        if (counts[p] < 0)
            return false;
        total += counts[p];
    }
    if (total > kMaxPolygonPoints)
        return false;

    // The clip is cut to the bitmap, so rows and columns are in range and not negative, which the
    // division in addSpan relies on.
    const CRect clip = bitmap->GetClipRect() & CRect(0, 0, bitmap->Width(), bitmap->Height());
    if (clip.IsRectEmpty())
        return true;
    const int n = samples;
    // Far points only need to stay far: keep them within reach of the arithmetic.
    const double limit = 1e8;
    std::vector<Edge> edges;
    std::vector<double> flatSpans;  // polygons on one row: row, smallest x, largest x
    const POINT* polygon = points;
    for (int p = 0; p < polygonCount; polygon += counts[p], ++p) {
        const int count = counts[p];
        std::vector<Q2DDblPoint> mapped(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Q2DDblPoint point(polygon[i].x, polygon[i].y);
            if (transform)
                transform->ApplyTo(point);
            mapped[size_t(i)] = Q2DDblPoint(std::clamp(point.x * n, -limit, limit), std::clamp(point.y * n, -limit, limit));
        }
        size_t added = 0;
        for (int i = 0; i < count; ++i) {
            // The first point pairs with the last, which closes the polygon.
            const Q2DDblPoint& a = mapped[size_t((i + count - 1) % count)];
            const Q2DDblPoint& b = mapped[size_t(i)];
            // A level edge adds no crossing, and dropping it keeps y1 - y0 from being 0 in the
            // later division.
            if (a.y == b.y)
                continue;
            edges.push_back(a.y < b.y ? Edge { a.x, a.y, b.x, b.y, 1 } : Edge { b.x, b.y, a.x, a.y, -1 });
            ++added;
        }
        if (added == 0 && count > 0) {
            // All on one row: a one-row span from the smallest to the largest x.
            double lo = mapped[0].x, hi = mapped[0].x;
            for (const Q2DDblPoint& m : mapped)
                lo = std::min(lo, m.x), hi = std::max(hi, m.x);
            flatSpans.push_back(std::floor(mapped[0].y));
            flatSpans.push_back(lo);
            flatSpans.push_back(hi);
        }
    }

    const long long subLeft = (long long)clip.left * n, subRight = (long long)clip.right * n;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // These point into edges, which must not grow or be sorted again from here on.
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<int> coverage(size_t(clip.Width()));
    size_t next = 0;

    // For n = 4, a span from 2.3 to 5.5 takes sub-samples 2 to 4 (centres 2.5, 3.5, 4.5): pixel 0
    // gains 2 and pixel 1 gains 1.
    auto addSpan = [&](double from, double to) {
        // Sub-samples whose centres lie inside [from, to).
        long long a = (long long)std::ceil(from - 0.5), b = (long long)std::ceil(to - 0.5);
        a = std::max(a, subLeft);
        b = std::min(b, subRight);
        for (long long s = a; s < b;) {
            const long long pixel = s / n;
            const long long end = std::min(b, (pixel + 1) * n);
            coverage[size_t(pixel - clip.left)] += int(end - s);
            s = end;
        }
    };

    for (long long row = clip.top; row < clip.bottom; ++row) {
        std::fill(coverage.begin(), coverage.end(), 0);
        bool any = false;
        for (long long sub = row * n; sub < (row + 1) * n; ++sub) {
            const double yc = double(sub) + 0.5;
            while (next < edges.size() && edges[next].y0 <= yc)
                active.push_back(&edges[next++]);
            // An edge holds from y0 up to but not including y1, so a vertex on the centre line
            // between two descending edges counts once.
            active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                         active.end());
            crossings.clear();
            for (const Edge* e : active)
                if (e->y0 <= yc && yc < e->y1)
                    crossings.push_back({ e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->direction });
            std::sort(crossings.begin(), crossings.end());
            // A span runs from where the winding leaves 0 to where it returns. Two nested squares
            // drawn the same way wind 1, 2, 1, 0 and fill solid; even-odd would leave the inner
            // one empty.
            if (t_fillRule == PolygonFill_NonZero) {
                int winding = 0;
                double start = 0;
                for (const Crossing& c : crossings) {
                    if (winding == 0)
                        start = c.x;
                    winding += c.direction;
                    if (winding == 0) {
                        addSpan(start, c.x);
                        any = true;
                    }
                }
            } else {
                for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                    addSpan(crossings[i].x, crossings[i + 1].x);
                    any = true;
                }
            }
            for (size_t f = 0; f + 2 < flatSpans.size(); f += 3)
                if ((long long)flatSpans[f] == sub) {
                    // The 1 added gives a single point at x = 3 the span 3 to 4, hence one
                    // sub-sample.
                    addSpan(flatSpans[f + 1], flatSpans[f + 2] + 1);
                    any = true;
                }
        }
        if (!any)
            continue;
        BYTE* out = bitmap->GetBits(CPoint(clip.left, LONG(row)));
        // A flat span may recount sub-samples already covered, so the count stops at n * n. With n
        // = 4, 8 of 16 gives 8 * 255 / 16 = 127.
        for (size_t i = 0; i < coverage.size(); ++i)
            if (coverage[i] > 0)
                out[i] = BYTE(std::min(coverage[i], n * n) * 255 / (n * n));
    }
    return true;
}
