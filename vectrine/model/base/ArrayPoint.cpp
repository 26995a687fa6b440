/*
 * Computes bounds and closing points for integer point arrays and draws them as filled polygons on
 * a device context. Small outlines go straight to GDI, while those of 16,384 points or more pass
 * through DrawThinned, which simplifies a copy and then halves it until it is below that limit.
 * When a direct draw fails, HasRepeatedPoint decides which exception is raised.
 */
#include "model/base/ArrayPoint.h"

#include "model/base/ArrayLong.h"
#include "model/base/CurveFlatten.h"
#include "model/base/KAssertException.h"
#include "model/base/PolyPoint.h"

#include <afxwin.h>

#include <algorithm>
#include <vector>

static_assert(sizeof(CPoint) == 8, "points are stored as two 32-bit values");

IMPLEMENT_SERIAL(CArrayPoint, CKArrayG, 0)

CRect CArrayPoint::GetBoundingRect() const
{
    const int n = GetSize();
    // An empty array has no first point to start the bounds from, so it is answered before the
    // data is touched.
    if (n == 0)
        return CRect(0, 0, 0, 0);
    const CPoint* p = GetData();
    CRect bounds(p[0].x, p[0].y, p[0].x, p[0].y);
    for (int i = 1; i < n; ++i) {
        bounds.left = std::min(bounds.left, p[i].x);
        bounds.top = std::min(bounds.top, p[i].y);
        bounds.right = std::max(bounds.right, p[i].x);
        bounds.bottom = std::max(bounds.bottom, p[i].y);
    }
    // Right and bottom are exclusive in a CRect, so they go one past the largest coordinates: the
    // single point (5, 7) gives (5, 7, 6, 8), which is not empty.
    ++bounds.right;
    ++bounds.bottom;
    return bounds;
}

void CArrayPoint::CloseFrom(int index)
{
    const int n = GetSize();
    if (n == 0 || index < 0 || index >= n)
        return;
    // Held by value, because Add may move the array's memory while it grows.
    const CPoint first = GetAt(index);
    if (first != GetAt(n - 1))
        Add(first);
}

bool HasRepeatedPoint(const POINT* points, int n)
{
    // Only neighbours in the array are compared; a last point equal to the first does not count as
    // repeated. Fewer than two points give false.
    for (int i = 1; i < n; ++i)
        if (points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
            return true;
    return false;
}

bool HasRepeatedPoint(const CArrayPolyPoint& polygons)
{
    const CPoint* points = polygons.m_points.GetData();
    int start = 0;
    for (int i = 0; i < polygons.m_counts.GetSize(); ++i) {
        // A negative count is taken as 0 and one that is too large is cut to the points left, so
        // the scan stays inside the array even when counts and points disagree.
        const int count = std::clamp<int>(polygons.m_counts[i], 0, polygons.m_points.GetSize() - start);
        if (HasRepeatedPoint(points + start, count))
            return true;
        start += count;
    }
    return false;
}

namespace {

constexpr int kMostPoints = 16384;
constexpr int kMostThinnedPolygons = 4096;

bool Output(CDC* dc, const POINT* points, const int* counts, int polygons)
{
    // Nothing to draw counts as success, so that an empty list raises no exception.
    if (polygons <= 0)
        return true;
    if (polygons == 1)
        return dc->Polygon(points, counts[0]) != FALSE;
    return dc->PolyPolygon(points, counts, polygons) != FALSE;
}

// Halves the interior points of each polygon until fewer than the limit remain:
// each keeps its first and last point and every second point between, with a
// kept point equal to the one before it dropped.
void Halve(std::vector<POINT>& points, std::vector<int>& counts)
{
    // One call makes one pass, in place: the write position never overtakes the read position. Of
    // eight points, numbers 0, 1, 3, 5 and 7 stay; a polygon of three points or fewer loses none
    // unless its middle point repeats the first.
    size_t read = 0;
    size_t written = 0;
    for (int& count : counts) {
        const size_t first = read;
        const size_t last = read + static_cast<size_t>(count) - 1;
        int kept = 0;
        // With a count of 0 the value of last lies before first and may wrap around, so the test
        // of count is what keeps the loop from running.
        for (size_t i = first; i <= last && count > 0; ++i) {
            const bool keep = i == first || i == last || (i - first) % 2 == 1;
            if (!keep)
                continue;
            const POINT p = points[i];
            // The last point is exempt from the repeat test, so that the polygon keeps its end.
            if (kept > 0 && i != last && p.x == points[written - 1].x && p.y == points[written - 1].y)
                continue;
            points[written++] = p;
            ++kept;
        }
        read += static_cast<size_t>(count);
        count = kept;
    }
    points.resize(written);
}

void DrawThinned(CDC* dc, const CPoint* source, const LONG* sourceCounts, int polygons, int total)
{
    // Each polygon can be halved down to three points, so fewer than 4,096 of them end at 12,285
    // points at most, below the limit. Larger numbers are refused before any work is done.
    if (polygons >= kMostThinnedPolygons)
        KAssertFailed(".\\Arrypont.cpp", 85);
    // The simplification changes its arrays, so it is given copies and the caller's outline stays
    // whole.
    CArrayPoint points;
    points.SetSize(total);
    std::copy(source, source + total, points.GetData());
    CArrayLong counts;
    counts.SetSize(polygons);
    std::copy(sourceCounts, sourceCounts + polygons, counts.GetData());
    SimplifyPolygons(points, counts, 1);

    std::vector<POINT> thinned(points.GetData(), points.GetData() + points.GetSize());
    std::vector<int> thinnedCounts(counts.GetData(), counts.GetData() + counts.GetSize());
    while (thinned.size() >= static_cast<size_t>(kMostPoints)) {
        const size_t before = thinned.size();
        Halve(thinned, thinnedCounts);
        if (thinned.size() == before)
            break;  // every polygon is down to its ends
    }
    if (!Output(dc, thinned.data(), thinnedCounts.data(), static_cast<int>(thinnedCounts.size())))
        AfxThrowResourceException();
}

int Total(const CArrayLong& counts, int available)
{
    // The sum is made in 64 bits so that large counts cannot overflow it. It is capped at the
    // points that exist, because DrawThinned copies that many.
    long long total = 0;
    for (int i = 0; i < counts.GetSize(); ++i)
        total += std::max<LONG>(counts[i], 0);
    return static_cast<int>(std::min<long long>(total, available));
}

} // namespace

void DrawPolygon(CDC* dc, const CArrayPoint& points)
{
    const int n = points.GetSize();
    if (n == 0)
        return;
    if (n >= kMostPoints) {
        const LONG count = n;
        DrawThinned(dc, points.GetData(), &count, 1, n);
        return;
    }
    if (!dc->Polygon(points.GetData(), n)) {
        // The scan for repeats costs a pass over all points, so it runs only after a draw has
        // failed.
        if (HasRepeatedPoint(points.GetData(), n))
            KAssertFailed(".\\Arrypont.cpp", 204);
        AfxThrowResourceException();
    }
}

void DrawPolyPolygon(CDC* dc, const CArrayPoint& points, const CArrayLong& counts)
{
    const int polygons = counts.GetSize();
    const int total = Total(counts, points.GetSize());
    if (total >= kMostPoints) {
        DrawThinned(dc, points.GetData(), counts.GetData(), polygons, total);
        return;
    }
    // GDI expects the counts as int while the array holds LONG, which is a different type to the
    // compiler even at the same size.
    std::vector<int> intCounts(counts.GetData(), counts.GetData() + polygons);
    if (!Output(dc, points.GetData(), intCounts.data(), polygons)) {
        // Points and counts are joined in one record because the repeat test must not compare the
        // last point of one polygon with the first of the next.
        CArrayPolyPoint record;
        record.m_points.Copy(points);
        record.m_counts.Copy(counts);
        if (HasRepeatedPoint(record))
            KAssertFailed(".\\Arrypont.cpp", 142);
        AfxThrowResourceException();
    }
}
