// Tracing the outline of an area of 127-valued pixels, and refusing input
// whose walk would never end.
#include "model/bitmaps/MemoryBitmap.h"
#include "model/draw/PixelOutlineTracer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An 8-bit bitmap from rows of text: '#' is 127, anything else 255.
std::unique_ptr<CMemoryBitmap> Picture(const std::vector<std::string>& rows)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    const LONG width = LONG(rows.front().size()), height = LONG(rows.size());
    EXPECT_TRUE(bitmap->Create(width, height, 8, Kernel::ColourOrder(1), Kernel::BitmapOrigin(0), true, 0));
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            *bitmap->GetBits(CPoint(x, y)) = rows[y][x] == '#' ? 127 : 255;
    return bitmap;
}

std::vector<CPoint> Trace(const Kernel::CBaseBitmap& bitmap, LONG x, LONG y, DWORD outside = 255, bool* traced = nullptr)
{
    CKArrayB<CPoint> points;
    CPixelOutlineTracer tracer;
    const bool ok = tracer.Trace(bitmap, outside, x, y, points);
    if (traced)
        *traced = ok;
    return std::vector<CPoint>(points.GetData(), points.GetData() + points.GetSize());
}

TEST(PixelOutlineTracer, OutlinesOfSmallAreas)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        CPoint start;
        std::vector<CPoint> outline;
    } cases[] = {
        { "lone pixel", { "...", ".#.", "..." }, { 1, 1 }, { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 2 } } },
        { "two side by side", { "....", ".##.", "...." }, { 1, 1 }, { { 3, 1 }, { 3, 2 }, { 1, 2 }, { 1, 1 } } },
        { "two by two", { "....", ".##.", ".##.", "...." }, { 1, 1 }, { { 3, 1 }, { 3, 3 }, { 1, 3 }, { 1, 1 } } },
        // Pixels beyond the bitmap read as outside: the area along the edge.
        { "against the edges", { "##", "##" }, { 0, 0 }, { { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } } },
        { "column of three", { ".#.", ".#.", ".#." }, { 1, 0 }, { { 2, 3 }, { 1, 3 }, { 1, 0 }, { 2, 0 } } },
    };
    for (const Case& c : cases) {
        auto bitmap = Picture(c.rows);
        bool traced = false;
        EXPECT_EQ(Trace(*bitmap, c.start.x, c.start.y, 255, &traced), c.outline) << c.what;
        EXPECT_TRUE(traced) << c.what;
    }
}

TEST(PixelOutlineTracer, DiagonalStepsTurnThroughTheCornerTable)
{
    // From the lone top pixel the walk steps diagonally down to the row
    // below and comes back up into the start; the corner table gives the
    // turns at both ends of that diagonal.
    auto bitmap = Picture({ ".....", ".#...", ".###.", "....." });
    bool traced = false;
    const auto outline = Trace(*bitmap, 1, 1, 255, &traced);
    EXPECT_TRUE(traced);
    EXPECT_EQ(outline, (std::vector<CPoint> { { 2, 2 }, { 4, 2 }, { 4, 3 }, { 1, 3 }, { 1, 0 } }));
}

TEST(PixelOutlineTracer, RefusesInputWhoseWalkWouldNotEnd)
{
    auto bitmap = Picture({ "##.", "##.", "..." });
    struct Case {
        const char* what;
        CPoint start;
        DWORD outside;
    } cases[] = {
        { "outside value reads as the area", { 0, 0 }, 127 },
        { "start pixel not in the area", { 2, 2 }, 255 },
        { "start pixel beyond the bitmap", { -1, 0 }, 255 },
        { "start far beyond the bitmap", { 100000, 100000 }, 255 },
    };
    for (const Case& c : cases) {
        bool traced = true;
        EXPECT_TRUE(Trace(*bitmap, c.start.x, c.start.y, c.outside, &traced).empty()) << c.what;
        EXPECT_FALSE(traced) << c.what;
    }
    // A full bitmap with an outside of 127 would wrap round for ever.
    auto full = Picture({ "##", "##" });
    bool traced = true;
    EXPECT_TRUE(Trace(*full, 0, 0, 127, &traced).empty());
    EXPECT_FALSE(traced);
}

TEST(PixelOutlineTracer, CornerPointsOfATurn)
{
    struct Case {
        int arriving, leaving;
        std::vector<CPoint> points;
    } cases[] = {
        { 0, 4, { { 10, 20 }, { 11, 20 } } },
        { 0, 5, {} },
        { 1, 4, { { 11, 18 } } },
        { 2, 0, { { 9, 19 } } },
        { 3, 7, { { 11, 20 }, { 10, 21 } } },
        { 4, 0, { { 11, 21 }, { 10, 21 } } },
        { 5, 0, { { 9, 22 } } },
        { 6, 2, { { 10, 21 }, { 10, 20 } } },
        { 7, 3, { { 9, 20 }, { 10, 19 } } },
    };
    for (const Case& c : cases) {
        CKArrayB<CPoint> points;
        CPixelOutlineTracer::AddCornerPoints(points, 10, 20, c.arriving, c.leaving);
        EXPECT_EQ(std::vector<CPoint>(points.GetData(), points.GetData() + points.GetSize()), c.points)
            << c.arriving << " to " << c.leaving;
    }
}

} // namespace
