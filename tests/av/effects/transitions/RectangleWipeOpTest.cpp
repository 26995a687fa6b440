// The compositor frame entry and the rectangle wipe's mask: what shows where,
// how half-covered pixels mix, and what the output frame covers.
#include "effects/compositors/RectangleWipeOp.h"
#include "effects/transitions/CheckerBoardParams.h"

#include "TransitionTestFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TransitionTest;

namespace WipeTest {

struct Wipe
{
    CmdResult result { CmdResult_Nothing };
    Kernel::CPtr<CVideoFrame> output;
};

Wipe RunWipe(std::vector<CRect> rects, double feather, CVideoFrame* a, CVideoFrame* b, const CRect& required,
             const CRect& project = CRect(0, 0, 16, 8))
{
    Kernel::CPtr<CRectangleWipeOp> op(new CRectangleWipeOp);
    op->SetRects(std::move(rects));
    op->SetFeather(feather);
    op->SetProjectRect(project);
    CBitmapAllocator allocator;
    Wipe wipe;
    wipe.result = op->ProcessFrames(wipe.output, a, b, &allocator, &required);
    return wipe;
}

const CRect kFrame(0, 0, 16, 8);
const Bgra kA { 10, 20, 30, 255 };
const Bgra kB { 200, 150, 100, 255 };

} // namespace WipeTest

using namespace WipeTest;

TEST(RectangleWipe, HardEdgesShowAInsideOutAndBInside)
{
    struct Case { const char* name; std::vector<CRect> rects; CPoint at; Bgra want; };
    const Case cases[] = {
        { "no rectangles", {}, { 3, 3 }, kA },
        { "inside", { CRect(2, 2, 6, 6) }, { 3, 3 }, kB },
        { "right of it", { CRect(2, 2, 6, 6) }, { 6, 3 }, kA },
        { "whole project", { kFrame }, { 15, 7 }, kB },
        { "rectangle beyond the project", { CRect(-50, -50, 500, 500) }, { 0, 0 }, kB },
    };
    for (const Case& c : cases) {
        auto a = Solid(kFrame, kA, Kernel::PixelFormat_32Opaque);
        auto b = Solid(kFrame, kB, Kernel::PixelFormat_32Opaque);
        const Wipe wipe = RunWipe(c.rects, 0, a, b, kFrame);
        EXPECT_EQ(wipe.result, CmdResult_Done) << c.name;
        ASSERT_TRUE(wipe.output && wipe.output->GetBitmap()) << c.name;
        EXPECT_EQ(wipe.output->GetLogicalRect(), kFrame) << c.name;
        EXPECT_EQ(At(*wipe.output, c.at.x, c.at.y), c.want) << c.name;
    }
}

TEST(RectangleWipe, WholeCoverShowsBExactlyWithItsAlphaAndBlackOutsideB)
{
    auto a = Solid(kFrame, kA, Kernel::PixelFormat_32Opaque);
    // B covers only the left half and carries alpha.
    auto b = Solid(CRect(0, 0, 8, 8), { 40, 30, 20, 128 }, Kernel::PixelFormat_32Alpha);
    const Wipe wipe = RunWipe({ kFrame }, 0, a, b, kFrame);
    ASSERT_EQ(wipe.result, CmdResult_Done);
    EXPECT_EQ(At(*wipe.output, 3, 3), (Bgra { 40, 30, 20, 128 }));
    EXPECT_EQ(At(*wipe.output, 12, 3), (Bgra { 0, 0, 0, 0 }));
    EXPECT_EQ(wipe.output->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
}

TEST(RectangleWipe, FeatheredEdgeMixesOpaquePicturesAndKeepsAlpha)
{
    auto a = Solid(kFrame, kA, Kernel::PixelFormat_32Opaque);
    auto b = Solid(kFrame, kB, Kernel::PixelFormat_32Opaque);
    const Wipe wipe = RunWipe({ CRect(0, 0, 8, 8) }, 1.5, a, b, kFrame);
    ASSERT_EQ(wipe.result, CmdResult_Done);
    // Just either side of the edge at x = 8 the two mix; far away each is itself.
    for (LONG x : { 7L, 8L }) {
        const Bgra got = At(*wipe.output, x, 4);
        EXPECT_GT(got[0], kA[0]) << x;
        EXPECT_LT(got[0], kB[0]) << x;
        EXPECT_EQ(got[3], 255) << x;
        // Every channel is one mix of the same coverage h: (a (255 - h) + b h) / 255, within 1.
        const double h = 255.0 * (got[0] - kA[0]) / (kB[0] - kA[0]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], (kA[c] * (255 - h) + kB[c] * h) / 255.0, 1.0) << x << " channel " << c;
    }
    EXPECT_EQ(At(*wipe.output, 0, 4), kB);
    EXPECT_EQ(At(*wipe.output, 15, 4), kA);
}

TEST(RectangleWipe, HalfCoverOverTransparentWorkTakesBsColour)
{
    // A feather so wide that the edge pixel is near half covered; A is transparent.
    auto a = Solid(kFrame, { 0, 0, 0, 0 }, Kernel::PixelFormat_32Alpha);
    auto b = Solid(kFrame, { 90, 60, 30, 255 }, Kernel::PixelFormat_32Opaque);
    const Wipe wipe = RunWipe({ CRect(0, 0, 8, 8) }, 3.0, a, b, kFrame);
    ASSERT_EQ(wipe.result, CmdResult_Done);
    for (LONG x = 5; x < 11; ++x) {
        const Bgra got = At(*wipe.output, x, 4);
        EXPECT_EQ(got[0], 90) << x;
        EXPECT_EQ(got[1], 60) << x;
        EXPECT_EQ(got[2], 30) << x;
        EXPECT_GT(got[3], 0) << x;
        EXPECT_LT(got[3], 255) << x;
    }
}

TEST(RectangleWipe, FrameEntryLeavesAHeldFrameAloneAndWorksOnTheRequiredArea)
{
    auto a = Solid(kFrame, kA, Kernel::PixelFormat_32Opaque);
    auto b = Solid(kFrame, kB, Kernel::PixelFormat_32Opaque);
    a->IncrementContextCount(); // another holder still reads A
    a->IncrementContextCount();
    const CRect required(4, 2, 12, 6);
    const Wipe wipe = RunWipe({ kFrame }, 0, a, b, required);
    ASSERT_EQ(wipe.result, CmdResult_Done);
    EXPECT_NE(wipe.output->GetBitmap(), a->GetBitmap());
    EXPECT_EQ(At(*a, 5, 3), kA);
    EXPECT_EQ(wipe.output->GetLogicalRect(), required);
    EXPECT_EQ(At(*wipe.output, 4, 2), kB);
    EXPECT_EQ(At(*wipe.output, 11, 5), kB);

    // A required area reaching past A: the work copy is transparent black there.
    auto small = Solid(CRect(0, 0, 8, 8), kA, Kernel::PixelFormat_32Opaque);
    const Wipe beyond = RunWipe({ CRect(0, 0, 4, 8) }, 0, small, b, kFrame);
    ASSERT_EQ(beyond.result, CmdResult_Done);
    EXPECT_EQ(At(*beyond.output, 2, 2), kB);
    EXPECT_EQ(At(*beyond.output, 6, 2), kA);
    EXPECT_EQ(At(*beyond.output, 12, 2), (Bgra { 0, 0, 0, 0 }));
}

TEST(RectangleWipe, AnInputWithoutPixelsIsTransparentBlackAndAWorkBitmapTooLargeIsNothing)
{
    auto a = Solid(kFrame, kA, Kernel::PixelFormat_32Opaque);
    Kernel::CPtr<CVideoFrame> empty(new CVideoFrame);
    const Wipe wipe = RunWipe({ CRect(0, 0, 8, 8) }, 0, a, empty, kFrame);
    ASSERT_EQ(wipe.result, CmdResult_Done);
    EXPECT_EQ(At(*wipe.output, 2, 2), (Bgra { 0, 0, 0, 0 }));
    EXPECT_EQ(At(*wipe.output, 12, 2), kA);

    // A without pixels: the work bitmap starts transparent, B shows where wiped.
    auto b = Solid(kFrame, kB, Kernel::PixelFormat_32Opaque);
    const Wipe noA = RunWipe({ CRect(0, 0, 8, 8) }, 0, empty, b, kFrame);
    ASSERT_EQ(noA.result, CmdResult_Done);
    EXPECT_EQ(At(*noA.output, 2, 2), kB);
    EXPECT_EQ(At(*noA.output, 12, 2), (Bgra { 0, 0, 0, 0 }));

    // A work copy that memory cannot hold: nothing made, yet a frame to hand on.
    const CRect huge(0, 0, 200000, 200000);
    const Wipe tooLarge = RunWipe({ huge }, 0, a, b, huge, huge);
    EXPECT_EQ(tooLarge.result, CmdResult_Nothing);
    EXPECT_TRUE(tooLarge.output);
}
