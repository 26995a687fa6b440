/*
 * Splits a bitmap into areas of similar colour and records each as a filled polygon in a metafile.
 * Trace drives it with an 8-bit mask of the picture's size: it looks for the next free pixel, lets
 * CRegionFinder flood the area around it, has TraceOutline walk the border of the marked pixels,
 * draws the polygon and retires the area. The mask is the shared state, and these steps have to
 * keep their order, because the outline is found by the mark of the area being built.
 */
#include "dialogs/trace/BitmapTracer.h"

#include "model/bitmaps/LockedBitmap.h"
#include "model/draw/Region.h"

#include <afxcmn.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

namespace {

// A mask pixel goes from free to building to done and never back. Done is 0, the value at which
// the clip test in IsInside turns a pixel away.
constexpr BYTE kFree = 255;
constexpr BYTE kBuilding = 127;
constexpr BYTE kDone = 0;

} // namespace

long long CRegionFinder::Find(BYTE* mask, LONG maskStride, const IMGBITMAPHANDLE& source, int x, int y, int tolerance,
                              BYTE mark, const CRegion* pClip)
{
    m_pSource = &source;
    m_pMask = mask;
    m_maskStride = maskStride;
    m_mark = mark;
    // An unbounded clip excludes nothing, so it is dropped and saves a lookup at each pixel.
    m_pClip = pClip != nullptr && !pClip->IsUnbounded() ? pClip : nullptr;
    SetRect(CRect(0, 0, source.Width, source.Height));
    if (source.BitsPerPixel != 32 || x < 0 || y < 0 || x >= source.Width || y >= source.Height)
        return 0;
    BYTE seed[4];
    Read(x, y, seed);
    // A fully transparent seed gathers transparent pixels whatever their colour; the bounds below
    // then play no part.
    m_transparentSeed = seed[3] == 0;
    tolerance = std::clamp(tolerance, 0, 255);
    for (int c = 0; c < 3; ++c) {
        // The bounds are clamped before they are narrowed to a byte: a seed channel of 10 with
        // tolerance 20 gives 0 to 30, where -10 would have wrapped to 246.
        m_low[c] = BYTE(std::max(0, seed[c] - tolerance));
        m_high[c] = BYTE(std::min(255, seed[c] + tolerance));
    }
    return Fill(x, y);
}

// Puts the channels in one fixed order whatever the bitmap's own order is, so that the bounds and
// the pixels compared with them match.
void CRegionFinder::Read(int x, int y, BYTE bgra[4]) const
{
    const BYTE* p = ImgGetRow(m_pSource, y) + size_t(x) * 4;
    const bool bgr = m_pSource->Order == IMG_ORDER_BGR;
    bgra[0] = bgr ? p[0] : p[2];
    bgra[1] = p[1];
    bgra[2] = bgr ? p[2] : p[0];
    bgra[3] = p[3];
}

bool CRegionFinder::IsInside(int x, int y)
{
    if (m_pSource->BitsPerPixel != 32)
        return false;
    // A pixel of this area already is no longer inside: the fill ends.
    if (m_pMask[size_t(y) * m_maskStride + x] == m_mark)
        return false;
    if (m_pClip != nullptr && m_pClip->GetValueAt(CPoint(x, y)) == 0)
        return false;
    BYTE p[4];
    Read(x, y, p);
    if (m_transparentSeed)
        return p[3] == 0;
    // The opposite case: an area with a visible seed stops at transparent pixels. Any other alpha
    // is ignored.
    if (p[3] == 0)
        return false;
    // The comparison is with the seed, not with the neighbouring pixel, so a gradient cannot carry
    // the fill away: from a seed of 100 with tolerance 20, 115 is in and 130 next to it is out.
    for (int c = 0; c < 3; ++c)
        if (p[c] < m_low[c] || p[c] > m_high[c])
            return false;
    return true;
}

void CRegionFinder::SetPixel(int x, int y)
{
    if (x < m_pSource->Width && y < m_pSource->Height)
        m_pMask[size_t(y) * m_maskStride + x] = m_mark;
}

CBitmapTracer::CBitmapTracer(int filterSize, int tolerance)
    : m_nFilterSize(std::max(1, filterSize)), m_nTolerance(std::clamp(tolerance, 0, 255))
{
}

CBitmapTracer::~CBitmapTracer() = default;

// Walks from pixel corner to pixel corner rather than through pixel centres, so a single pixel at
// (0, 0) gives the four vertices (0,0), (1,0), (1,1), (0,1). The start has to be the area's first
// pixel in reading order, and holes inside the area get no outline.
std::vector<POINT> CBitmapTracer::TraceOutline(const BYTE* mask, LONG stride, int width, int height, int x, int y,
                                               BYTE value)
{
    // Positions off the mask count as outside, so the picture's edge needs no handling of its own.
    const auto in = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < width && py < height && mask[size_t(py) * stride + px] == value;
    };
    // Headings east, south, west, north (y runs down); a right turn is +1.
    static constexpr int kStep[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    // The pixels ahead on the right and on the left of a heading, from the
    // corner (vx, vy).
    const auto ahead = [&](int heading, int vx, int vy, bool right) {
        switch (heading) {
        case 0: return right ? in(vx, vy) : in(vx, vy - 1);
        case 1: return right ? in(vx - 1, vy) : in(vx, vy);
        case 2: return right ? in(vx - 1, vy - 1) : in(vx - 1, vy);
        default: return right ? in(vx, vy - 1) : in(vx - 1, vy - 1);
        }
    };
    std::vector<POINT> points;
    if (!in(x, y))
        return points;
    // The first pixel in reading order has nothing of the area above it: its
    // top edge runs east along the border.
    int vx = x, vy = y, heading = 0;
    points.push_back({ vx, vy });
    // Each edge of the border is walked once; a border has at most four
    // edges a pixel.
    const long long limit = 4LL * width * height + 4;
    for (long long step = 0; step < limit; ++step) {
        vx += kStep[heading][0];
        vy += kStep[heading][1];
        int next = heading;
        // The right side is tested first. Where two pixels touch only at a corner, the right one
        // is missing and the walk turns away before it looks at the left one, which keeps the two
        // apart.
        if (!ahead(heading, vx, vy, true))
            next = (heading + 1) % 4;  // the area ends ahead: turn right
        else if (ahead(heading, vx, vy, false))
            next = (heading + 3) % 4;  // the area goes on to the left: turn left
        // The border is closed when the walk is back at the first corner and about to head east,
        // the state it set out in. The first vertex is not repeated.
        if (vx == x && vy == y && next == 0)
            break;
        if (next != heading)
            points.push_back({ vx, vy });
        heading = next;
    }
    return points;
}

HMETAFILE CBitmapTracer::Trace(IMGBITMAPHANDLE& bitmap, HWND progress)
{
    // Results of an earlier call are dropped, so one tracer can be used again.
    m_nPolygons = 0;
    m_shapes.clear();
    const int width = bitmap.Width, height = bitmap.Height;
    ImgMedianFilterBitmap(&bitmap, m_nFilterSize);
    if (progress != nullptr)
        ::SendMessage(progress, PBM_SETRANGE32, 0, LPARAM(width) * height);

    HDC meta = ::CreateMetaFileW(nullptr);
    ::SetMapMode(meta, MM_ANISOTROPIC);
    ::SetWindowOrgEx(meta, 0, 0, nullptr);
    ::SetWindowExtEx(meta, width, height, nullptr);

    CRegion region;
    // An empty picture or one that is not 32-bit gets no mask; the caller then receives a metafile
    // without polygons.
    LockedBitmap* pMask = width > 0 && height > 0 && bitmap.BitsPerPixel == 32 ? CRegion::CreateMask(width, height, kFree)
                                                                               : nullptr;
    if (pMask != nullptr) {
        region.SetMask(pMask);
        BYTE* mask = pMask->GetBits();
        const LONG stride = pMask->GetBytesPerRow();
        CRegionFinder finder;
        long long done = 0;
        const auto nextSeed = [&](int fromRow, int& sx, int& sy) {
            for (int row = fromRow; row < height; ++row) {
                const BYTE* line = mask + size_t(row) * stride;
                const BYTE* found = std::find(line, line + width, kFree);
                if (found != line + width) {
                    sx = int(found - line);
                    sy = row;
                    return true;
                }
            }
            return false;
        };
        int x = 0, y = 0;
        bool more = nextSeed(0, x, y);
        while (more) {
            // Only this area may hold kBuilding while its outline is taken, so it is turned to
            // kDone before the next fill; otherwise two touching areas would be outlined as one.
            // The loop also counts on each fill marking at least its seed, as a pixel left free
            // would be found again without end.
            finder.Find(mask, stride, bitmap, x, y, m_nTolerance, kBuilding, &region);
            Shape shape;
            shape.points = TraceOutline(mask, stride, width, height, x, y, kBuilding);
            // The colour comes from the filtered bitmap, not from the picture as it was before the
            // median filter. Alpha is dropped, so a transparent area is drawn too.
            const BYTE* seed = ImgGetRow(&bitmap, y) + size_t(x) * 4;
            shape.colour = bitmap.Order == IMG_ORDER_BGR ? RGB(seed[2], seed[1], seed[0]) : RGB(seed[0], seed[1], seed[2]);
            HPEN pen = ::CreatePen(PS_SOLID, 1, shape.colour);
            HBRUSH brush = ::CreateSolidBrush(shape.colour);
            HGDIOBJ oldPen = ::SelectObject(meta, pen);
            HGDIOBJ oldBrush = ::SelectObject(meta, brush);
            ::Polygon(meta, shape.points.data(), int(shape.points.size()));
            ::SelectObject(meta, oldPen);
            ::SelectObject(meta, oldBrush);
            ::DeleteObject(pen);
            ::DeleteObject(brush);
            // The points are moved out here, so this has to follow the drawing that reads them.
            m_shapes.push_back(std::move(shape));
            ++m_nPolygons;
            // The area's rows run on from the seed's row without a gap: its
            // marks end at the first row without one.
            for (int row = y; row < height; ++row) {
                BYTE* line = mask + size_t(row) * stride;
                long long cleared = 0;
                for (int i = 0; i < width; ++i)
                    if (line[i] == kBuilding) {
                        line[i] = kDone;
                        ++cleared;
                    }
                if (cleared == 0)
                    break;
                done += cleared;
            }
            if (progress != nullptr)
                ::SendMessage(progress, PBM_SETPOS, WPARAM(done), 0);
            // The seed was the first free pixel in reading order and pixels never become free
            // again, so the rows above it need no second search.
            more = nextSeed(y, x, y);
        }
    }
    HMETAFILE result = ::CloseMetaFile(meta);
    if (progress != nullptr)
        ::SendMessage(progress, PBM_SETPOS, 0, 0);
    return result;
}
