/*
 * Checks the mosaic and frame effects against values worked out by hand from ramp images, whose
 * pixels follow from their coordinates. The project size reaches each set through its DIB format,
 * and cells and borders are laid out from that size, not from the required rectangle. Rendering
 * tests pass a set through RunEffect and read the output by logical position. The others query the
 * set directly, or fill an operation with SetIntoTarget and inspect the whole-pixel geometry it
 * receives.
 */
#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/areas/FrameParams.h"
#include "effects/areas/MosaicParams.h"
#include "engine/formats/DIBFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;

namespace {

// Blue = 10 x + y, the other bytes fixed: each pixel different.
Kernel::CPtr<CVideoFrame> Ramp(LONG width, LONG height)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(width, height, Kernel::PixelFormat_32Alpha, true, true);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = bitmap->GetBits(CPoint(x, y));
            // Differs per pixel only while y stays below 10, and must not pass 255: the largest
            // frame used, 20 x 10, ends at 199.
            p[0] = BYTE(10 * x + y);
            p[1] = 7;
            p[2] = 9;
            p[3] = BYTE(100 + x);
        }
    return EffectTest::FrameOf(bitmap, CRect(0, 0, width, height), CRect(0, 0, width, height));
}

CMosaicParams Mosaic(double x, double y, LONG width, LONG height)
{
    CMosaicParams set;
    set.SetDIBFormat(CDIBFormat(CSize(width, height)));
    set.SetXSize(x);
    set.SetYSize(y);
    return set;
}

} // namespace

TEST(Mosaic, CellsAreCentredOnTheProjectAndAveraged)
{
    // x and y are the cell size, at is the logical pixel to read, and output is the logical
    // rectangle the result must cover. The point has to lie inside output.
    struct Case { const char* name; double x, y; CRect required; CPoint at; BYTE blue, alpha; CRect output; };
    // Project 20 x 10, cells 10 x 10: x0 = 10 - 5 = 5, y0 = 0. The cell [5, 15) x [0, 10)
    // averages blue 10 x + y over it: 95 + 4.5 = 99.5, to nearest even 100.
    const Case cases[] = {
        { "centre cell", 10, 10, CRect(0, 0, 20, 10), CPoint(9, 3), 100, 110, CRect(0, 0, 20, 10) },
        // The left cell [-5, 5) is cut by the input: x 0..4 only, blue 20 + 4.5.
        { "cell cut by the input's edge", 10, 10, CRect(0, 0, 20, 10), CPoint(2, 8), 24, 102, CRect(0, 0, 20, 10) },
        // Cut by the required rectangle only: still averaged whole.
        { "cell cut by the required rectangle", 10, 10, CRect(6, 2, 8, 4), CPoint(7, 3), 100, 110, CRect(6, 2, 8, 4) },
        // A required rectangle beyond the input is narrowed to it.
        { "narrowed to the input", 10, 10, CRect(-5, -5, 30, 4), CPoint(9, 0), 100, 110, CRect(0, 0, 20, 4) },
        // 1 x 5: columns of five rows: y0 = 5 - 2 = 3, rows [3, 8): blue 10 x + 5.
        { "one by five averages columns", 1, 5, CRect(0, 0, 20, 10), CPoint(4, 6), 45, 104, CRect(0, 0, 20, 10) },
        { "one by one changes nothing", 1, 1, CRect(0, 0, 20, 10), CPoint(4, 6), 46, 104, CRect(0, 0, 20, 10) },
        // Sizes below a pixel are a pixel, never a division by zero.
        { "zero and negative sizes change nothing", 0, -3, CRect(0, 0, 20, 10), CPoint(4, 6), 46, 104, CRect(0, 0, 20, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = Ramp(20, 10);
        const auto run = RunEffect(Mosaic(c.x, c.y, 20, 10), frame, c.required);
        ASSERT_EQ(run.result, CmdResult_Done);
        EXPECT_EQ(run.output->GetLogicalRect(), c.output);
        const BYTE* p = EffectTest::PixelAt(*run.output, c.at);
        EXPECT_EQ(p[0], c.blue);
        // This byte is 7 in every pixel, so averaging must leave it alone; another value would
        // mean that channels were mixed.
        EXPECT_EQ(p[1], 7);
        EXPECT_EQ(p[3], c.alpha);
    }
}

TEST(Mosaic, SizesRoundHalfUpAndTweenAboveOne)
{
    struct Case { double size; LONG cell; };
    // 10.5 tells the rules apart: halves go up to 11 here, where the nearest even number would be
    // 10. Pixel averages, by contrast, round to even.
    for (const Case& c : { Case { 10.5, 11 }, Case { 11.5, 12 }, Case { 10.4, 10 } }) {
        CMosaicOp op;
        Mosaic(c.size, c.size, 720, 576).SetIntoTarget(&op);
        EXPECT_EQ(op.m_cellWidth, c.cell) << c.size;
        EXPECT_EQ(op.m_projectRect, CRect(0, 0, 720, 576));
    }
    // Identity is judged on the rounded cell: 1.4 becomes 1 and changes nothing, while 1.5 becomes
    // 2, and one such axis is enough.
    EXPECT_TRUE(Mosaic(1.4, 1.4, 8, 8).IsIdentity());
    EXPECT_FALSE(Mosaic(1.4, 1.5, 8, 8).IsIdentity());
    CMosaicParams one = Mosaic(1, 1, 8, 8), three = Mosaic(3, 3, 8, 8);
    // Going from 1 towards 3 at t = -1 would give 1 - 2 = -1; the tween holds the size at 1.
    std::unique_ptr<CEffectParams> before(one.TweenParams(-1.0, &three));
    EXPECT_EQ(static_cast<CMosaicParams&>(*before).GetXSize(), 1.0);
    CMosaicParams scaled = Mosaic(4, 6, 8, 8);
    EXPECT_TRUE(scaled.Scale(0.5, 2.0));
    EXPECT_EQ(scaled.GetXSize(), 2.0);
    EXPECT_EQ(scaled.GetYSize(), 12.0);
}

TEST(Frame, BandsBetweenTheProjectAndTheInnerRectangle)
{
    // The inner rectangle is given in fractions of the project, in the order left, right, top,
    // bottom. painted is the exact number of border pixels within the required rectangle.
    struct Case { const char* name; Q2DDblRect inner; CRect required; int painted; };
    // Project 8 x 8; 0xAARRGGBB colour painted over the border.
    const Case cases[] = {
        { "middle quarter", Q2DDblRect(0.25, 0.75, 0.25, 0.75), CRect(0, 0, 8, 8), 64 - 16 },
        { "inner rectangle over everything", Q2DDblRect(0, 1, 0, 1), CRect(0, 0, 8, 8), 0 },
        { "required inside the inner rectangle", Q2DDblRect(0.25, 0.75, 0.25, 0.75), CRect(3, 3, 5, 5), 0 },
        // A required rectangle that misses the inner one is border throughout.
        { "required beside the inner rectangle", Q2DDblRect(0.25, 0.75, 0.25, 0.75), CRect(0, 0, 2, 2), 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = Ramp(8, 8);
        // Kept from before the run, as the reference for pixels that must stay unpainted.
        const Kernel::CPtr<CBitmap> before(static_cast<CBitmap*>(frame->GetBitmap()->Clone()));
        CFrameParams set;
        set.SetDIBFormat(CDIBFormat(CSize(8, 8)));
        set.SetFrameRect(c.inner);
        set.SetARGB(0xC0102030);
        const auto run = RunEffect(set, frame, c.required);
        ASSERT_EQ(run.result, CmdResult_Done);
        int painted = 0;
        for (LONG y = c.required.top; y < c.required.bottom; ++y)
            for (LONG x = c.required.left; x < c.required.right; ++x) {
                const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, y));
                // Holds for the inner rectangle of the quarter cases, 0.25 x 8 = 2 to 0.75 x 8 =
                // 6. It is wrong for the case whose inner rectangle covers everything, which is
                // why the check below also asks for c.painted.
                const bool border = x < 2 || x >= 6 || y < 2 || y >= 6;
                // The colour 0xC0102030 lies in memory as blue, green, red, alpha. A ramp pixel
                // can't pass for it, since its second byte is 7.
                const bool isPainted = p[0] == 0x30 && p[1] == 0x20 && p[2] == 0x10 && p[3] == 0xC0;
                if (isPainted) {
                    ++painted;
                } else {
                    EXPECT_EQ(std::memcmp(p, before->GetBits(CPoint(x, y)), 4), 0) << x << "," << y;
                }
                if (c.painted && border) {
                    EXPECT_TRUE(isPainted) << x << "," << y;
                }
            }
        // The loop accepts a painted pixel anywhere, so this count is what catches paint inside
        // the inner rectangle.
        EXPECT_EQ(painted, c.painted);
    }
}

// A 24-bit frame takes the colour's three bytes over the border, pixel by pixel,
// and keeps the inside.
TEST(Frame, PaintsThreeBytePixels)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(9, 7, Kernel::PixelFormat_24, true, true);
    // All three bytes of a pixel are equal, so none can be mistaken for the border colour, whose
    // bytes differ.
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 9; ++x)
            std::fill_n(bitmap->GetBits(CPoint(x, y)), 3, BYTE(x + 10 * y));
    auto frame = EffectTest::FrameOf(bitmap, CRect(0, 0, 9, 7), CRect(0, 0, 9, 7));
    CFrameParams set;
    set.SetDIBFormat(CDIBFormat(CSize(9, 7)));
    set.SetFrameRect(Q2DDblRect(2.0 / 9, 7.0 / 9, 2.0 / 7, 5.0 / 7)); // inner (2, 2, 7, 5)
    set.SetARGB(0xC0102030);
    const auto run = RunEffect(set, frame, CRect(0, 0, 9, 7));
    ASSERT_EQ(run.result, CmdResult_Done);
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 9; ++x) {
            const BYTE* p = EffectTest::PixelAt(*run.output, CPoint(x, y));
            const bool border = x < 2 || x >= 7 || y < 2 || y >= 5;
            // Only three bytes are expected: the colour's alpha, 0xC0, has no place in a 24-bit
            // pixel.
            const BYTE want[3] = { border ? BYTE(0x30) : BYTE(x + 10 * y), border ? BYTE(0x20) : BYTE(x + 10 * y),
                                   border ? BYTE(0x10) : BYTE(x + 10 * y) };
            EXPECT_EQ(std::memcmp(p, want, 3), 0) << x << "," << y;
        }
}

TEST(Frame, SetAnswers)
{
    CFrameParams set;
    set.SetDIBFormat(CDIBFormat(CSize(40, 30)));
    EXPECT_TRUE(set.IsIdentity());
    set.SetFrameRect(Q2DDblRect(0.1, 0.9, 0.1, 0.9));
    EXPECT_FALSE(set.IsIdentity());
    EXPECT_TRUE(set.IsDrawing());
    EXPECT_FALSE(set.UsesVerticalCoherence());
    // The border is painted wherever the input lies, so even a single input pixel affects the
    // whole project.
    EXPECT_EQ(set.GetAffectedRect(CRect(1, 1, 2, 2)), CRect(0, 0, 40, 30));
    // The inner edge lands on whole pixels, halves up: 0.1 x 30 = 3, 0.9 x 30 = 27.
    CFrameOp op;
    ASSERT_TRUE(set.SetIntoTarget(&op));
    EXPECT_EQ(op.m_outerRect, CRect(0, 0, 40, 30));
    EXPECT_EQ(op.m_innerRect, CRect(4, 3, 36, 27));

    CFrameParams other;
    other.SetFrameRect(Q2DDblRect(0.3, 0.7, 0.3, 0.7));
    other.SetARGB(0xFF0000FF);
    std::unique_ptr<CEffectParams> half(set.TweenParams(0.5, &other));
    const auto& h = static_cast<CFrameParams&>(*half);
    EXPECT_NEAR(h.GetFrameRect().left, 0.2, 1e-12);
    EXPECT_NEAR(h.GetFrameRect().bottom, 0.8, 1e-12);
    // Each byte is tweened on its own, from a colour never set that counts as zero: 255 x 0.5 =
    // 127.5, rounded up to 0x80. Halving the value as one number would give 0x7F800080.
    EXPECT_EQ(h.GetARGB(), 0x80000080u);
}
