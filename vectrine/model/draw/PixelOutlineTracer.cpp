/*
 * Follows the edge of a connected area pixel by pixel, keeping the outside on its left, and turns
 * each change of direction into outline points. Trace stores the bounds and the outside value
 * first, because GetPixel answers the neighbour tests from them. At each pixel it looks clockwise
 * for the next area pixel, and AddCornerPoints looks the turn up in a table. Arriving back at the
 * start ends the walk.
 */
#include "model/draw/PixelOutlineTracer.h"

#include <Kernel/BaseBitmap.h>

namespace {

// Neighbour offsets, clockwise from up (y grows downwards).
constexpr int kDx[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
constexpr int kDy[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };

struct Corner {
    int count;
    int dx[2];
    int dy[2];
};

// The points of a turn, by arriving and leaving direction.
constexpr Corner N {};
constexpr Corner P(int dx, int dy) { return { 1, { dx, 0 }, { dy, 0 } }; }
constexpr Corner P2(int dx, int dy, int ex, int ey) { return { 2, { dx, ex }, { dy, ey } }; }
// Offsets are from the pixel's top-left corner, so (1, 1) is its bottom-right one. A reversal has
// two points: arriving up (0) and leaving down (4) gives (x, y) and (x + 1, y), the tip of a
// one-pixel spike. The empty entries are going straight on and a turn five steps clockwise, which
// the search would try after the way back and so does not reach.
constexpr Corner kCorners[8][8] = {
    { N, P(0, 0), P(0, 0), P(0, -1), P2(0, 0, 1, 0), N, P(0, 0), P(0, 0) },
    { P(0, 0), N, P(0, 0), P(0, -1), P(1, -2), P2(0, -1, 1, 0), N, P(-1, 0) },
    { P(-1, -1), P(1, 0), N, P(1, 0), P(1, 0), P(2, 0), P2(1, 0, 1, 1), N },
    { N, P(0, -1), P(0, 0), N, P(1, 0), P(1, 0), P(2, 1), P2(1, 0, 0, 1) },
    { P2(1, 1, 0, 1), N, P(1, -1), P(1, 0), N, P(1, 1), P(1, 1), P(1, 2) },
    { P(-1, 2), P2(0, 1, -1, 0), N, P(1, 0), P(1, 0), N, P(1, 1), P(0, 1) },
    { P(0, 1), P(-1, 1), P2(0, 1, 0, 0), N, P(1, 1), P(0, 1), N, P(0, 1) },
    { P(0, 1), P(-1, 0), P(-1, 0), P2(-1, 0, 0, -1), N, P(0, 1), P(0, 1), N },
};

} // namespace

DWORD CPixelOutlineTracer::GetPixel(const Kernel::CBaseBitmap& bitmap, const CPoint& point) const
{
    if (!m_bounds.PtInRect(point))
        return m_outside;
    const BYTE* pixel = bitmap.GetBits(point);
    return pixel ? *pixel : m_outside;
}

void CPixelOutlineTracer::AddCornerPoints(CKArrayB<CPoint>& points, LONG x, LONG y, int arriving, int leaving)
{
    if (arriving < 0 || arriving > 7 || leaving < 0 || leaving > 7)
        return;
    const Corner& corner = kCorners[arriving][leaving];
    for (int i = 0; i < corner.count; ++i)
        points.Add(CPoint(x + corner.dx[i], y + corner.dy[i]));
}

bool CPixelOutlineTracer::Trace(const Kernel::CBaseBitmap& bitmap, DWORD outside, LONG x, LONG y, CKArrayB<CPoint>& points)
{
    m_outside = outside;
    m_bounds.SetRect(0, 0, bitmap.Width(), bitmap.Height());
    const CPoint start(x, y);
    // An outside that reads as the area has no end, and a start outside the
    // area has no outline to follow.
    if (outside == RegionValue || bitmap.GetBitsPerPixel() != 8 || !bitmap.GetBits() || !IsRegion(bitmap, start))
        return false;

    int initial = -1;
    for (int direction : { 6, 7, 0, 1, 2, 3, 4, 5 })
        if (IsRegion(bitmap, start + CPoint(kDx[direction], kDy[direction]))) {
            initial = direction;
            break;
        }
    // No neighbour belongs to the area: a lone pixel's outline is its own square.
    if (initial < 0) {
        points.Add(CPoint(x, y));
        points.Add(CPoint(x + 1, y));
        points.Add(CPoint(x + 1, y + 1));
        points.Add(CPoint(x, y + 1));
        return true;
    }

    // A closed boundary passes each pixel at most four times.
    const int firstCount = points.GetSize();
    const ULONGLONG limit = 4ull * ULONGLONG(m_bounds.Width()) * ULONGLONG(m_bounds.Height()) + 8;
    // The walk starts one step on; the start's own corner waits until the direction of the return
    // is known.
    CPoint at = start + CPoint(kDx[initial], kDy[initial]);
    int current = initial;
    int search = (initial + 6) % 8;
    for (ULONGLONG steps = 0; steps < limit; ++steps) {
        int turns = 0;
        while (!IsRegion(bitmap, at + CPoint(kDx[search], kDy[search])) && turns < 8) {
            search = (search + 1) % 8;
            ++turns;
        }
        if (turns == 8)
            break;
        if (search != current)
            AddCornerPoints(points, at.x, at.y, current, search);
        current = search;
        at += CPoint(kDx[search], kDy[search]);
        if (at == start) {
            if (search != initial)
                AddCornerPoints(points, start.x, start.y, search, initial);
            return true;
        }
        // Two steps anticlockwise of the way just taken: after a step right (2) the search begins
        // at up (0), then tries 1, 2 and so on.
        search = (search + 6) % 8;
    }
    // Drops this walk's points but keeps those the caller already had.
    points.SetSize(firstCount);
    return false;
}
