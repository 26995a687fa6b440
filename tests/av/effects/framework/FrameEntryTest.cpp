/*
 * Runs effects through ProcessFrame and checks which bitmap the output frame uses, which
 * rectangles it reports and what its pixels hold. Inputs are pattern bitmaps wrapped in frames
 * whose valid rectangle, in bitmap coordinates, and logical rectangle may have different origins,
 * so expected values are found by mapping logical points back into the bitmap. A table-based
 * invert covers work done in place or on a copy, a second effect covers output into a fresh
 * bitmap, and an effect with no overrides covers the case where nothing is made.
 */
#include "EffectTestFrames.h"

#include "effects/ops/ColourTableOp.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace EffectTest;

namespace {

// Inverts blue, green and red.
Kernel::CPtr<Effects::CColourTableOp> InvertOp()
{
    Kernel::CPtr<Effects::CColourTableOp> op(new Effects::CColourTableOp);
    BYTE table[256];
    // No whole number equals 255 minus itself, so an inverted byte differs from its source in
    // every case and a skipped pixel cannot pass as a processed one.
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(255 - i);
    for (int c = 0; c < 3; ++c)
        op->SetTable(c, table);
    return op;
}

// An effect that writes into a fresh bitmap: bytes 0 to 2 inverted, alpha 255.
class CCopyInvertOp final : public CEffectOp
{
public:
    bool IsInPlace() const override { return false; }
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator*, const CRect& outputRect,
                             const CRect& inputRect) override
    {
        // Clipping adjusts the rectangles, so it works on local copies. The loops take their
        // extent from the output side alone and therefore rely on both rectangles having the same
        // size after clipping.
        CRect to(outputRect), from(inputRect);
        if (!ClipToBitmaps(*output, *input, to, from))
            return CmdResult_Done;
        for (LONG y = 0; y < to.Height(); ++y)
            for (LONG x = 0; x < to.Width(); ++x) {
                BYTE* out = output->GetBits(CPoint(to.left + x, to.top + y));
                const BYTE* in = input->GetBits(CPoint(from.left + x, from.top + y));
                out[0] = BYTE(255 - in[0]);
                out[1] = BYTE(255 - in[1]);
                out[2] = BYTE(255 - in[2]);
                out[3] = 255;
            }
        return CmdResult_Done;
    }
};

// Overrides nothing, so running it shows what the base class does by itself.
class CNothingOp final : public CEffectOp
{
};

// The input pixel at a logical point, by the frame's own rectangles.
std::array<BYTE, 4> InputPattern(const CRect& valid, const CRect& logical, const CPoint& p)
{
    // Moves the point from logical to bitmap coordinates. With valid starting at (1, 1) and
    // logical at (100, 200), the point (102, 201) is bitmap pixel (3, 2).
    return Pattern(p.x - logical.left + valid.left, p.y - logical.top + valid.top);
}

} // namespace

// Each case: the input's valid and logical rectangles, the required rectangle,
// the input's context count, and whether the input bitmap may be worked on.
struct InPlaceCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    CRect valid;
    CRect logical;
    CRect required;
    // How often the test raises the input's context count before processing. The cases with 0 or 1
    // can be worked on in place; 2 forces a copy even when the required rectangle lies inside the
    // input.
    LONG contexts;
    bool topDown;
    bool sameBitmap;
};

class FrameEntryInPlace : public testing::TestWithParam<InPlaceCase>
{
};

TEST_P(FrameEntryInPlace, InvertsTheRequiredPixelsAndLeavesSharedInputsAlone)
{
    const InPlaceCase& c = GetParam();
    Kernel::CPtr<CBitmap> bitmap = PatternBitmap(8, 6, Kernel::PixelFormat_32Alpha, c.topDown);
    Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, c.valid, c.logical);
    for (LONG i = 0; i < c.contexts; ++i)
        input->IncrementContextCount();

    Kernel::CPtr<CVideoFrame> output;
    CBitmapAllocator allocator;
    ASSERT_EQ(InvertOp()->ProcessFrame(output, input, &allocator, c.required), CmdResult_Done);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->GetBitmap() == bitmap.Get(), c.sameBitmap);
    EXPECT_EQ(output->GetLogicalRect(), c.required);
    // Only the size is compared, because an output that shares the input's bitmap keeps its pixels
    // at their old offset there, while a copy need not.
    EXPECT_EQ(output->GetValidRect().Size(), c.required.Size());

    for (LONG y = c.required.top; y < c.required.bottom; ++y)
        for (LONG x = c.required.left; x < c.required.right; ++x) {
            const BYTE* out = PixelAt(*output, CPoint(x, y));
            // Points outside the logical rectangle count as transparent black before the effect
            // runs. Inverted, they come out as 255, 255, 255 with alpha 0.
            std::array<BYTE, 4> expected { 0, 0, 0, 0 };
            if (c.logical.PtInRect(CPoint(x, y)))
                expected = InputPattern(c.valid, c.logical, CPoint(x, y));
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            EXPECT_EQ(out[0], 255 - expected[0]);
            EXPECT_EQ(out[1], 255 - expected[1]);
            EXPECT_EQ(out[2], 255 - expected[2]);
            // The alpha byte is the input's, or transparent outside the input.
            EXPECT_EQ(out[3], expected[3]);
        }

    // Outside the required rectangle, and always when it was copied, the input
    // bitmap holds what it held.
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 8; ++x) {
            // The reverse of the mapping in InputPattern: bitmap pixel (3, 2) goes back to logical
            // (102, 201). Pixels outside the valid rectangle get logical points as well, so the
            // frame's unused border is checked too.
            const CPoint logicalPoint = CPoint(x, y) - c.valid.TopLeft() + c.logical.TopLeft();
            if (c.sameBitmap && c.required.PtInRect(logicalPoint))
                continue;
            const BYTE* in = bitmap->GetBits(CPoint(x, y));
            const std::array<BYTE, 4> now { in[0], in[1], in[2], in[3] };
            EXPECT_EQ(now, Pattern(x, y)) << x << ", " << y;
        }
}

// In the last case the valid rectangle starts at (2, 2) and the logical one at (0, 0), so the
// required point (-2, -2) would map to bitmap pixel (0, 0). That pixel exists, but it lies outside
// the frame, so transparent black is expected there and not the pattern. Both this case and
// LargerThanInput get a copy with a context count of 0, because the required rectangle reaches
// past the logical one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameEntryInPlace,
    testing::Values(
        InPlaceCase { "Whole", CRect(0, 0, 8, 6), CRect(0, 0, 8, 6), CRect(0, 0, 8, 6), 1, true, true },
        InPlaceCase { "PartOfOffsetFrame", CRect(1, 1, 7, 5), CRect(100, 200, 106, 204), CRect(102, 201, 104, 203), 0,
                      true, true },
        InPlaceCase { "BottomUp", CRect(1, 1, 7, 5), CRect(100, 200, 106, 204), CRect(101, 200, 105, 203), 1, false,
                      true },
        // Another context reads the same frame: the work goes to a copy.
        InPlaceCase { "HeldByTwo", CRect(0, 0, 8, 6), CRect(0, 0, 8, 6), CRect(2, 1, 6, 5), 2, true, false },
        // Asked beyond the input: a copy of the union, transparent black outside.
        InPlaceCase { "LargerThanInput", CRect(1, 1, 7, 5), CRect(10, 10, 16, 14), CRect(8, 9, 18, 15), 0, true,
                      false },
        InPlaceCase { "BeyondTheBitmapButInsideLogical", CRect(2, 2, 6, 4), CRect(0, 0, 4, 2), CRect(-3, -2, 4, 2),
                      0, false, false }),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return info.param.name; });

TEST(FrameEntry, CopyingEffectGetsAFreshFrameOfTheRequiredRectangle)
{
    Kernel::CPtr<CBitmap> bitmap = PatternBitmap(8, 6, Kernel::PixelFormat_32Alpha, true);
    // The required rectangle is 3 by 2 pixels, which gives the fresh bitmap's size and its valid
    // rectangle (0, 0, 3, 2).
    const CRect valid(1, 1, 7, 5), logical(50, 60, 56, 64), required(51, 61, 54, 63);
    Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, valid, logical);

    Kernel::CPtr<CVideoFrame> output;
    CBitmapAllocator allocator;
    Kernel::CPtr<CCopyInvertOp> op(new CCopyInvertOp);
    ASSERT_EQ(op->ProcessFrame(output, input, &allocator, required), CmdResult_Done);
    ASSERT_TRUE(output && output->GetBitmap());
    EXPECT_NE(output->GetBitmap(), bitmap.Get());
    EXPECT_EQ(output->GetLogicalRect(), required);
    EXPECT_EQ(output->GetValidRect(), CRect(0, 0, 3, 2));
    EXPECT_EQ(output->GetBitmap()->Width(), 3);
    EXPECT_EQ(output->GetBitmap()->Height(), 2);
    for (LONG y = required.top; y < required.bottom; ++y)
        for (LONG x = required.left; x < required.right; ++x) {
            const BYTE* out = PixelAt(*output, CPoint(x, y));
            const auto in = InputPattern(valid, logical, CPoint(x, y));
            EXPECT_EQ(out[0], 255 - in[0]);
            EXPECT_EQ(out[2], 255 - in[2]);
            EXPECT_EQ(out[3], 255);
        }
    // Bitmap pixel (2, 2) is the source of the first required point, (51, 61). It would have
    // changed if the effect had written into its input.
    EXPECT_EQ(bitmap->GetBits(CPoint(2, 2))[0], Pattern(2, 2)[0]);
}

TEST(FrameEntry, AnEffectThatMakesNothingStillHandsBackAFrame)
{
    Kernel::CPtr<CBitmap> bitmap = PatternBitmap(4, 4, Kernel::PixelFormat_32, true);
    Kernel::CPtr<CVideoFrame> input = FrameOf(bitmap, CRect(0, 0, 4, 4), CRect(0, 0, 4, 4));
    Kernel::CPtr<CVideoFrame> output;
    CBitmapAllocator allocator;
    Kernel::CPtr<CNothingOp> op(new CNothingOp);
    EXPECT_EQ(op->ProcessFrame(output, input, &allocator, CRect(0, 0, 4, 4)), CmdResult_Nothing);
    EXPECT_TRUE(output);

    // A frame without pixels makes nothing either.
    Kernel::CPtr<CVideoFrame> bare(new CVideoFrame);
    Kernel::CPtr<CVideoFrame> none;
    // The invert effect does produce pixels for other frames, so the result here comes from the
    // bare input and not from the effect.
    EXPECT_EQ(InvertOp()->ProcessFrame(none, bare, &allocator, CRect(0, 0, 4, 4)), CmdResult_Nothing);
    EXPECT_TRUE(none);
}
