// The pattern painters: the tiled bitmap mapping, aspect fitting, the plasma
// generator against values worked out by hand from the 15-bit generator,
// and the four- and three-corner blends.
#include "../../RasterTestSupport.h"

#include "model/bitmaps/MemoryBitmap.h"
#include "model/fills/ColourRamp.h"
#include "model/fills/patterns/CornerColours.h"
#include "model/fills/patterns/Plasma.h"
#include "model/fills/patterns/TiledBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

using RasterTest::MakeBitmap;
using RasterTest::Pixel;
using RasterTest::Raw;

namespace {

// A 10 x 10 picture whose every pixel is told apart by its bytes: blue x,
// green y, red 200; stored top-down or bottom-up, in either colour order.
std::unique_ptr<CMemoryBitmap> Numbered(Kernel::BitmapOrigin origin, Kernel::ColourOrder order, int bits = 24)
{
    auto bitmap = std::make_unique<CMemoryBitmap>();
    EXPECT_TRUE(bitmap->Create(10, 10, bits, order, origin, true, 0));
    for (int y = 0; y < 10; ++y) {
        BYTE* row = bitmap->GetBits(CPoint(0, origin == Kernel::Origin_BottomUp ? 9 - y : y));
        for (int x = 0; x < 10; ++x) {
            BYTE* p = row + x * (bits / 8);
            const BYTE bgr[3] = { BYTE(x), BYTE(y), 200 };
            for (int c = 0; c < 3 && c < bits / 8; ++c)
                p[c] = order == Kernel::ColourOrder_BGR ? bgr[c] : bgr[2 - c];
        }
    }
    return bitmap;
}

// The picture's pixel (x, y) as this test's 32-bit target shows it.
COLORREF Expected(int x, int y)
{
    return RGB(200, y, x);
}

TEST(TiledBitmap, RepeatsEveryTileAndMirrorsWhenInverted)
{
    struct Case {
        const char* what;
        Kernel::BitmapOrigin origin;
        Kernel::ColourOrder order;
        bool inverted;
    };
    const Case cases[] = {
        { "top-down", Kernel::Origin_TopDown, Kernel::ColourOrder_BGR, false },
        { "bottom-up lands the same way up", Kernel::Origin_BottomUp, Kernel::ColourOrder_BGR, false },
        { "other colour order is swapped", Kernel::Origin_TopDown, Kernel::ColourOrder_RGB, false },
        { "inverted", Kernel::Origin_TopDown, Kernel::ColourOrder_BGR, true },
    };
    for (const Case& c : cases) {
        auto source = Numbered(c.origin, c.order);
        auto target = MakeBitmap(40, 40, 0x7F000000);
        // Centre (5, 5), right-middle (10, 5), top-middle (5, 0): one to one.
        RenderTiledBitmap(target.get(), source.get(), CPoint(5, 5), CPoint(10, 5), CPoint(5, 0), c.inverted);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                int sx = x % 10, sy = y % 10;
                // Pixels sample at their top-left corner, which for bottom-up
                // rows is the edge of the row below: the first tile shows
                // upright one row on (its wraps then fall on row edges too).
                if (c.origin == Kernel::Origin_BottomUp) {
                    if (y == 0 || y >= 10)
                        continue;
                    sy = y - 1;
                }
                if (c.inverted) {
                    sx = (x / 10) % 2 ? 9 - sx : sx;
                    sy = (y / 10) % 2 ? 9 - sy : sy;
                }
                ASSERT_EQ(Pixel(*target, x, y), Expected(sx, sy)) << c.what << " at " << x << "," << y;
                ASSERT_EQ(Raw(*target, x, y) >> 24, 0x7Fu) << c.what << ": the fourth byte stays";
            }
    }
}

TEST(TiledBitmap, LevelTargetsShrunkTilesAndSingularMaps)
{
    // An 8-bit target takes the first byte of each source pixel.
    auto grey = Numbered(Kernel::Origin_TopDown, Kernel::ColourOrder_BGR, 8);
    CMemoryBitmap levels;
    ASSERT_TRUE(levels.Create(23, 7, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0));
    RenderTiledBitmap(&levels, grey.get(), CPoint(5, 5), CPoint(10, 5), CPoint(5, 0), false);
    for (int x = 0; x < 23; ++x)
        EXPECT_EQ(*levels.GetBits(CPoint(x, 3)), BYTE(x % 10)) << x;

    // A tile shrunk to a fifth steps past whole tiles per pixel and still
    // paints every pixel of the target.
    auto source = Numbered(Kernel::Origin_TopDown, Kernel::ColourOrder_BGR);
    auto shrunk = MakeBitmap(64, 64, 0x01010101);
    RenderTiledBitmap(shrunk.get(), source.get(), CPoint(1, 1), CPoint(2, 1), CPoint(1, 0), false);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(GetRValue(Pixel(*shrunk, x, y)), 200) << x << "," << y;

    // Collapsed axes paint nothing.
    auto untouched = MakeBitmap(16, 16, 0x00123456);
    RenderTiledBitmap(untouched.get(), source.get(), CPoint(5, 5), CPoint(10, 5), CPoint(15, 5), false);
    RenderTiledBitmap(untouched.get(), source.get(), CPoint(5, 5), CPoint(5, 5), CPoint(5, 0), false);
    EXPECT_EQ(Raw(*untouched, 7, 7), 0x00123456u);
}

TEST(TiledBitmap, PaintsOnlyTheClipRectangle)
{
    auto source = Numbered(Kernel::Origin_TopDown, Kernel::ColourOrder_BGR);
    auto target = MakeBitmap(30, 30, 0);
    target->SetClipRect(CRect(12, 3, 17, 9));
    RenderTiledBitmap(target.get(), source.get(), CPoint(5, 5), CPoint(10, 5), CPoint(5, 0), false);
    EXPECT_EQ(Pixel(*target, 12, 3), Expected(2, 3));
    EXPECT_EQ(Pixel(*target, 16, 8), Expected(6, 8));
    EXPECT_EQ(Raw(*target, 11, 3), 0u);
    EXPECT_EQ(Raw(*target, 17, 8), 0u);
    EXPECT_EQ(Raw(*target, 12, 9), 0u);
}

TEST(FitRectToAspect, CentresTheLargestRectOfTheAspect)
{
    struct Case {
        CRect rect;
        CSize size;
        CRect expected;
    };
    const Case cases[] = {
        { CRect(0, 0, 200, 100), CSize(1, 1), CRect(50, 0, 150, 100) },
        { CRect(0, 0, 100, 200), CSize(7, 7), CRect(0, 50, 100, 150) },
        { CRect(0, 0, 300, 100), CSize(4, 3), CRect(83, 0, 216, 100) },
        { CRect(10, 20, 110, 320), CSize(16, 9), CRect(10, 142, 110, 198) },
        { CRect(0, 0, 200, 100), CSize(0, 5), CRect(0, 0, 200, 100) },
        { CRect(0, 0, 200, 100), CSize(5, -1), CRect(0, 0, 200, 100) },
    };
    for (const Case& c : cases) {
        CRect result;
        FitRectToAspect(result, c.rect, c.size);
        EXPECT_EQ(result, c.expected) << c.size.cx << "x" << c.size.cy;
    }
}

// The original runtime's generator, written out here so the expectations
// below do not lean on the code under test.
class Lcg
{
public:
    explicit Lcg(unsigned seed) : m_state(seed) {}
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    unsigned m_state;
};

int Corner(int r)
{
    return (((r >> 8) & 0x7F) * 255 >> 7) + 1;
}

int Noise(int amplitude, int roughness, int r, int a, int b)
{
    const int value = ((amplitude * roughness * ((r & 0x7FFF) - 16383)) >> 18) + ((a + b + 1) >> 1);
    return std::clamp(value, 1, 255);
}

TEST(Plasma, SmallPatternsMatchValuesWorkedFromTheGenerator)
{
    // 2 x 2: only the corners, top-left, top-right, bottom-right, bottom-left.
    for (int seed : { 1, 7, 12345 }) {
        Lcg lcg(seed);
        const int c[4] = { Corner(lcg.Next()), Corner(lcg.Next()), Corner(lcg.Next()), Corner(lcg.Next()) };
        BYTE cells[4] = {};
        GeneratePlasma(cells, 2, 2, seed, 40);
        EXPECT_EQ(cells[0], c[0]) << seed;
        EXPECT_EQ(cells[1], c[1]) << seed;
        EXPECT_EQ(cells[3], c[2]) << seed;
        EXPECT_EQ(cells[2], c[3]) << seed;
    }
    // 3 x 3: one subdivision in which the wrapped edges all read the
    // bottom-right corner; the first row and column (but the corners) stay 0.
    const int seed = 99, roughness = 60;
    Lcg lcg(seed);
    int c[4];
    for (int& v : c)
        v = Corner(lcg.Next());
    const int topMiddle = Noise(160, roughness, lcg.Next(), c[2], c[2]);
    const int middleRight = Noise(160, roughness, lcg.Next(), c[2], c[2]);
    const int centre = (2 * topMiddle + 2 * middleRight + 2) >> 2;
    const BYTE expected[9] = {
        BYTE(c[0]), 0, BYTE(c[1]),
        0, BYTE(centre), BYTE(middleRight),
        BYTE(c[3]), BYTE(topMiddle), BYTE(c[2]),
    };
    BYTE cells[9] = {};
    GeneratePlasma(cells, 3, 3, seed, roughness);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(cells[i], expected[i]) << "cell " << i;
}

TEST(Plasma, SameSeedSamePatternOnEveryThread)
{
    auto pattern = [](int side, int seed, int roughness) {
        std::vector<BYTE> cells(size_t(side) * side);
        GeneratePlasma(cells.data(), side, side, seed, roughness);
        return cells;
    };
    const auto first = pattern(128, 5, 40);
    EXPECT_EQ(first, pattern(128, 5, 40));
    EXPECT_NE(first, pattern(128, 6, 40));
    EXPECT_NE(first, pattern(128, 5, 80));
    // A power-of-two side fills every cell.
    EXPECT_EQ(std::count(first.begin(), first.end(), 0), 0);
    // The pattern pinned for seed 5: any change of generator or order of
    // calls shows here.
    const unsigned sum = std::accumulate(first.begin(), first.end(), 0u,
                                         [](unsigned s, BYTE b) { return s * 31u + b; });
    EXPECT_EQ(sum, 1377582057u) << "checksum";

    // Generations on other threads at the same time do not disturb each other.
    std::vector<std::vector<BYTE>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&result, &pattern] {
            for (int i = 0; i < 20; ++i)
                result = pattern(128, 5, 40);
        });
    for (auto& t : threads)
        t.join();
    for (const auto& result : results)
        EXPECT_EQ(result, first);
}

TEST(Plasma, OddSidesLeaveTheWrappedRowAndColumnEmpty)
{
    std::vector<BYTE> cells(129 * 129);
    GeneratePlasma(cells.data(), 129, 129, 3, 40);
    for (int i = 1; i < 128; ++i) {
        EXPECT_EQ(cells[i], 0) << "row 0, column " << i;
        EXPECT_EQ(cells[size_t(i) * 129], 0) << "column 0, row " << i;
    }
    EXPECT_NE(cells[0], 0);
    EXPECT_NE(cells[128], 0);
    EXPECT_NE(cells[64 * 129 + 64], 0);
}

TEST(Plasma, LevelsStayBetweenTheirEndsAndEqualEndsAreFlat)
{
    std::vector<BYTE> cells(64 * 64);
    GeneratePlasmaLevels(cells.data(), 64, 64, 9, 40, 77, 77);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 77), 64 * 64);
    GeneratePlasmaLevels(cells.data(), 64, 64, 9, 40, 40, 200);
    for (BYTE c : cells) {
        ASSERT_GE(c, 40);
        ASSERT_LE(c, 200);
    }
    GeneratePlasmaLevels(cells.data(), 64, 64, 9, 40, 220, 20);
    EXPECT_GT(*std::max_element(cells.begin(), cells.end()), *std::min_element(cells.begin(), cells.end()));
    for (BYTE c : cells) {
        ASSERT_LE(c, 220);
        ASSERT_GE(c, 20);
    }
}

TEST(Plasma, RenderColoursThePatternAndRefusesHugeResolutions)
{
    auto target = MakeBitmap(64, 64, 0x00ABCDEF);
    const CPoint points[3] = { CPoint(32, 32), CPoint(64, 32), CPoint(32, 0) };
    const COLORREF colours[2] = { RGB(255, 0, 0), RGB(0, 0, 255) };
    const int positions[2] = { 0, 100 };
    RenderPlasma(target.get(), 4, 40, points, colours, positions, 2, false, 64);
    // One to one: the target is the pattern coloured through the ramp.
    std::vector<BYTE> cells(64 * 64);
    GeneratePlasma(cells.data(), 64, 64, 4, 40);
    const std::vector<DWORD> ramp = BuildColourRamp(2, colours, positions, Kernel::ColourOrder_BGR, 256);
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5) {
            const COLORREF p = Pixel(*target, x, y);
            EXPECT_EQ(p, RasterTest::EntryColour(ramp[cells[size_t(y) * 64 + x]])) << x << "," << y;
        }
    auto untouched = MakeBitmap(8, 8, 0x00ABCDEF);
    RenderPlasma(untouched.get(), 4, 40, points, colours, positions, 2, false, kMaxPlasmaResolution + 1);
    RenderPlasma(untouched.get(), 4, 40, points, colours, positions, 2, false, 0);
    EXPECT_EQ(Raw(*untouched, 3, 3), 0x00ABCDEFu);
}

TEST(CornerColours, FourCornersClampedAndMirrored)
{
    const COLORREF c[4] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0) };
    auto clamped = MakeBitmap(300, 300);
    RenderFourColour(clamped.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 4);
    EXPECT_EQ(Pixel(*clamped, 0, 0), c[0]);
    // Row 0 runs towards the corner along the first axis, column 0 towards
    // the one along the second, the far corner is the third stop.
    EXPECT_EQ(Pixel(*clamped, 255, 0), RGB(0, 254, 0));
    EXPECT_EQ(Pixel(*clamped, 0, 255), RGB(255, 254, 0));
    EXPECT_EQ(Pixel(*clamped, 128, 0), RGB(127, 127, 0));
    // Beyond the parallelogram the edge colour holds.
    EXPECT_EQ(Pixel(*clamped, 290, 0), Pixel(*clamped, 255, 0));
    EXPECT_EQ(Pixel(*clamped, 290, 299), Pixel(*clamped, 255, 255));

    auto tiled = MakeBitmap(600, 20);
    RenderFourColourTiled(tiled.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 4);
    // Mirrored across each edge of the 255 period: no seam.
    for (int k = 1; k < 30; ++k) {
        EXPECT_EQ(Pixel(*tiled, 255 + k, 5), Pixel(*tiled, 255 - k, 5)) << k;
        EXPECT_EQ(Pixel(*tiled, 510 + k, 5), Pixel(*tiled, k, 5)) << k;
    }

    // Too few stops: the stand-in corners.
    auto standIn = MakeBitmap(256, 256);
    RenderFourColour(standIn.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 3);
    EXPECT_EQ(Pixel(*standIn, 0, 0), RGB(255, 255, 255));
    RenderFourColourTiled(standIn.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 3);
    EXPECT_EQ(Pixel(*standIn, 0, 0), RGB(255, 255, 0));
}

TEST(CornerColours, ThreeCornersInsideOutsideAndMirrored)
{
    const COLORREF c[3] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) };
    auto clamped = MakeBitmap(300, 300);
    RenderThreeColour(clamped.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 3);
    EXPECT_EQ(Pixel(*clamped, 0, 0), c[0]);
    EXPECT_EQ(Pixel(*clamped, 255, 0), RGB(0, 254, 0));
    EXPECT_EQ(Pixel(*clamped, 0, 255), RGB(0, 0, 254));
    // Outside the long side: both step back together onto it, not a wrap.
    EXPECT_EQ(Pixel(*clamped, 200, 200), Pixel(*clamped, 127, 127));
    EXPECT_EQ(Pixel(*clamped, 250, 10), Pixel(*clamped, 247, 7));

    auto tiled = MakeBitmap(300, 300);
    RenderThreeColourTiled(tiled.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 3);
    // Past the long side the pair is reflected across it.
    EXPECT_EQ(Pixel(*tiled, 200, 200), Pixel(*tiled, 55, 55));
    EXPECT_EQ(Pixel(*tiled, 100, 100), Pixel(*clamped, 100, 100));

    auto standIn = MakeBitmap(256, 256);
    RenderThreeColour(standIn.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 2);
    EXPECT_EQ(Pixel(*standIn, 0, 0), RGB(0, 255, 0));
    RenderThreeColourTiled(standIn.get(), CPoint(0, 0), CPoint(256, 0), CPoint(0, 256), c, 2);
    EXPECT_EQ(Pixel(*standIn, 40, 40), RGB(0, 0, 0));
}

TEST(MemoryBitmap, RowsPadToFourBytesAndBadSizesAreRefused)
{
    struct Case {
        LONG width, height, bits;
        bool made;
        LONG rowBytes, gap;
    };
    const Case cases[] = {
        { 3, 2, 24, true, 12, 3 },
        { 3, 2, 8, true, 4, 1 },
        { 5, 1, 32, true, 20, 0 },
        { 3, 1, 16, true, 8, 2 },
        { 0, 5, 32, false, 0, 0 },
        { 5, 0, 32, false, 0, 0 },
        { 4, 4, 12, false, 0, 0 },
        { 0x10000, 0x10000, 32, false, 0, 0 },
    };
    for (const Case& c : cases) {
        CMemoryBitmap bitmap;
        EXPECT_EQ(bitmap.Create(c.width, c.height, c.bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0),
                  c.made)
            << c.width << "x" << c.height << "x" << c.bits;
        if (!c.made) {
            EXPECT_EQ(bitmap.GetBits(), nullptr);
            EXPECT_EQ(bitmap.GetBitsPerPixel(), -1);
            continue;
        }
        EXPECT_EQ(bitmap.GetBytesPerRow(), c.rowBytes);
        EXPECT_EQ(bitmap.GetScanlinePadding(), c.gap);
        EXPECT_EQ(bitmap.GetClipRect(), CRect(0, 0, c.width, c.height));
        if (c.bits == 16) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bitmap.GetBits()) % 8, 0u);
        }
    }
    CMemoryBitmap source;
    ASSERT_TRUE(source.Create(3, 2, 24, Kernel::ColourOrder_RGB, Kernel::Origin_BottomUp, true, RGB(1, 2, 3)));
    std::unique_ptr<Kernel::CBaseBitmap> clone(source.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetColourOrder(), Kernel::ColourOrder_RGB);
    EXPECT_EQ(clone->GetBitmapOrigin(), Kernel::Origin_BottomUp);
    EXPECT_EQ(std::memcmp(clone->GetBits(), source.GetBits(), 24), 0);
}

} // namespace
