/*
 * Removes red-eye by dulling strongly red pixels inside marked areas. CRedEyeParams stores points
 * and rectangles; CreateFilter flattens both into one list of rectangles, rectangles first, and
 * the filter clips each to the bitmap and tests its pixels. Progress and cancelling go by area
 * rather than by row, so a cancel takes effect once the current area is finished.
 */
#include <Raster/EffectFilter.h>
#include <Raster/RedEyeParams.h>

#include <Kernel/BaseBitmap.h>

#include <algorithm>
#include <climits>

namespace {

class CRedEyeFilter : public CEffectFilter
{
public:
    explicit CRedEyeFilter(std::vector<CRect> areas) : m_areas(std::move(areas)) {}

    int Apply(Kernel::CBaseBitmap& bitmap) override
    {
        const LONG bpp = bitmap.GetBitsPerPixel();
        if (bpp != 24 && bpp != 32)
            return UnsupportedDepth;
        if (bitmap.GetBits() == nullptr)
            return NoPixels;
        const int step = bpp / 8;
        const CRect whole(0, 0, bitmap.Width(), bitmap.Height());
        const long count = static_cast<long>(m_areas.size());
        for (long i = 0; i < count; ++i) {
            CRect area;
            // An area with no overlap is skipped, and clipping keeps the pixel pointer inside the
            // bitmap for the rest.
            if (!area.IntersectRect(&m_areas[i], &whole))
                continue;
            for (LONG y = area.top; y < area.bottom; ++y) {
                BYTE* p = bitmap.GetBits(CPoint(area.left, y));
                for (LONG x = area.left; x < area.right; ++x, p += step) {
                    const int blue = p[0], green = p[1], red = p[2];
                    // Red must be over 64 and more than one and a half times both green and blue;
                    // it then drops to their mean. Red 200, green 80, blue 60 passes, as 400
                    // exceeds 240 and 180, and red becomes 70. The new red cannot pass the test
                    // again, so overlapping areas do not change a pixel twice.
                    if (red > 64 && red * 2 > green * 3 && red * 2 > blue * 3)
                        p[2] = static_cast<BYTE>((green + blue) / 2);
                }
            }
            if (!RowDone(i, count))
                return Cancelled;
        }
        return Success;
    }

private:
    std::vector<CRect> m_areas;
};

}  // namespace

IMPLEMENT_SERIAL(CRedEyeParams, CFilterParams, 1)

void CRedEyeParams::AddRect(const CRect& rect)
{
    CRect normal(rect);
    // Corners may come in any order, but IntersectRect treats a rectangle with left beyond right
    // as empty, so without this the area would be skipped.
    normal.NormalizeRect();
    m_rects.push_back(normal);
}

std::vector<CRect> CRedEyeParams::GetAreas() const
{
    std::vector<CRect> areas(m_rects);
    // Points at the ends of the coordinate range keep their square within it.
    const auto reach = [](LONG v, long long by) {
        return static_cast<LONG>(std::clamp<long long>(v + by, INT_MIN, INT_MAX));
    };
    // Right and bottom edges are exclusive, hence the extra 1 that centres the square on its
    // point. A reach of 10 around x = 50 would span 40 to 61, which is 21 pixels.
    for (const CPoint& point : m_points)
        areas.emplace_back(reach(point.x, -PointReach), reach(point.y, -PointReach), reach(point.x, PointReach + 1),
                           reach(point.y, PointReach + 1));
    return areas;
}

CEffectFilter* CRedEyeParams::CreateFilter() const
{
    return new CRedEyeFilter(GetAreas());
}

bool CRedEyeParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CRedEyeParams*>(&other);
    return o != nullptr && o->m_points == m_points && o->m_rects == m_rects;
}

void CRedEyeParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << static_cast<int>(m_points.size());
        for (const CPoint& point : m_points)
            ar << point.x << point.y;
        ar << static_cast<int>(m_rects.size());
        for (const CRect& rect : m_rects)
            ar << rect.left << rect.top << rect.right << rect.bottom;
        return;
    }
    int schema = 0, count = 0;
    ar >> schema;
    if (schema != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    // Counts are not trusted for reserving: a count beyond what the archive
    // holds stops at its end.
    std::vector<CPoint> points;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (int i = 0; i < count; ++i) {
        CPoint point;
        ar >> point.x >> point.y;
        points.push_back(point);
    }
    std::vector<CRect> rects;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (int i = 0; i < count; ++i) {
        CRect rect;
        ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
        rect.NormalizeRect();
        rects.push_back(rect);
    }
    // Both lists are replaced only after everything has been read, so a throw during loading
    // leaves the old areas whole.
    m_points = std::move(points);
    m_rects = std::move(rects);
}
