// The transform and scaling commands: whole-pixel moves without copying,
// half-pixel shifts by resample option, shrinking and enlarging resampling,
// pictures moved outside, field-basis changes and identities.
#include "VideoTestFrames.h"

#include "Cmd/Video/procedural/EffectsPipeline.h"
#include "Cmd/Video/transform/HScale.h"
#include "Cmd/Video/transform/TransformCmd.h"

#include "engine/frames/ContextPtr.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace VideoTest;

namespace {

// Large enough that no picture in these tests is clipped by it; the widest, 64 pixels turned and
// enlarged by 3, spans about 240.
const CRect kEverywhere(-1000, -1000, 1000, 1000);

// A picture whose blue ramps by 20 a column, opaque.
Kernel::CPtr<CVideoFrame> Ramp(const CRect& rect)
{
    // The ramp counts bitmap columns, not logical ones, so callers start at column 0 to have both
    // agree. Widths above 13 would pass 255.
    Kernel::CPtr<CVideoFrame> frame = SolidFrame(rect, Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 });
    for (LONG y = 0; y < rect.Height(); ++y)
        for (LONG x = 0; x < rect.Width(); ++x)
            Set(*frame->GetBitmap(), x, y, { int(20 * x), 0, 0, 255 });
    return frame;
}

Kernel::CPtr<CTransformCmd> Transform(const Q2DLtPlanar& t, LONG resample, const CRect& asked = kEverywhere)
{
    Kernel::CPtr<CTransformCmd> cmd(new CTransformCmd(t, resample));
    Ask(*cmd, asked);
    return cmd;
}

} // namespace

// A frame used nowhere else is moved in place and comes out as the same object. If another holder
// exists, the output must be a different frame, so that the holder's rectangle stays where it was.
TEST(TransformCmd, WholePixelMovesMoveNoPixel)
{
    for (bool shared : { false, true }) {
        Kernel::CPtr<CTransformCmd> cmd = Transform(Q2DLtPlanar(Q2DLtTranslate(3, -2)), 2);
        Kernel::CPtr<CVideoFrame> in = CodedFrame(CRect(0, 0, 8, 6), Kernel::PixelFormat_32Opaque);
        // It is the CContextPtr that counts as another user; the test's own CPtr is there in both
        // passes and does not prevent moving in place.
        CContextPtr<CVideoFrame> elsewhere;
        if (shared)
            elsewhere = in.Get();
        Feed(*cmd, 0, in);
        ASSERT_EQ(ExecuteNow(*cmd), CmdResult::Done);
        CVideoFrame* out = Output(*cmd);
        EXPECT_EQ(out == in.Get(), !shared);
        EXPECT_EQ(out->GetLogicalRect(), CRect(3, -2, 11, 4));
        // Undoing the move of (3, -2) takes (4, -1) back to (1, 1).
        EXPECT_EQ(FrameAt(*out, 4, -1), Coded(1, 1));
        if (shared) {
            EXPECT_EQ(in->GetLogicalRect(), CRect(0, 0, 8, 6));
        }
    }
}

TEST(TransformCmd, HalfPixelShiftsByResampleOption)
{
    // The cases run once for each SSE answer and must give the same results; the flag itself only
    // labels failures.
    ForBothSSEAnswers([](bool sse) {
        struct Case {
            LONG resample;
            CRect logical;
            int blueAt3;
        } cases[] = {
            { 0, CRect(1, 0, 9, 4), 40 }, // a whole pixel: column 3 shows column 2
            { 2, CRect(0, 0, 9, 4), 50 }, // resampled halfway between columns 2 and 3
        };
        for (const Case& c : cases) {
            Kernel::CPtr<CTransformCmd> cmd = Transform(Q2DLtPlanar(Q2DLtTranslate(0.5, 0)), c.resample);
            Feed(*cmd, 0, Ramp(CRect(0, 0, 8, 4)));
            ASSERT_EQ(ExecuteNow(*cmd), CmdResult::Done);
            CVideoFrame* out = Output(*cmd);
            // Without resampling the shift is rounded to one whole column, so 0 to 8 becomes 1 to
            // 9. With it the edges 0.5 and 8.5 are widened outwards to 0 and 9.
            EXPECT_EQ(out->GetLogicalRect(), c.logical) << c.resample << " sse " << sse;
            EXPECT_EQ(FrameAt(*out, 3, 1)[0], c.blueAt3) << c.resample << " sse " << sse;
        }
    });
}

TEST(TransformCmd, ShrinkingAndEnlargingRotations)
{
    // Fine vertical stripes: shrinking by 4 must average them, not pick one.
    Kernel::CPtr<CVideoFrame> stripes = SolidFrame(CRect(0, 0, 64, 64), Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 });
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; x += 2)
            Set(*stripes->GetBitmap(), x, y, { 200, 200, 200, 255 });
    for (double zoom : { 0.25, 3.0 }) {
        Q2DLtPlanar t(Q2DLtRotate(0.3, Q2DLtRotate::Radians));
        t += Q2DLtScale(zoom, zoom);
        Kernel::CPtr<CTransformCmd> cmd = Transform(t, 4);
        Feed(*cmd, 0, stripes);
        ASSERT_EQ(ExecuteNow(*cmd), CmdResult::Done);
        CVideoFrame* out = Output(*cmd);
        CRect expected(0, 0, 64, 64);
        // The expected area is the box around the turned picture, computed with the same transform
        // the command received.
        t.ApplyToMaxRect(expected);
        EXPECT_EQ(out->GetLogicalRect(), expected) << zoom;
        // The centre of a source pixel near the middle, far enough from the edges that the stripes
        // alone decide the result.
        Q2DDblPoint middle(32.5, 32.5);
        t.ApplyTo(middle);
        const Pixel centre = FrameAt(*out, LONG(middle.x), LONG(middle.y));
        // Shrunk, a mean grey; enlarged, the stripes are still there.
        if (zoom < 1) {
            // Stripes of 200 and 0 in equal share average 100. Picking single pixels would give
            // values near one of the extremes.
            EXPECT_NEAR(centre[0], 100, 12) << zoom;
        }
        EXPECT_EQ(centre[3], 255) << zoom;
        // Part of the new bitmap lies outside the turned picture: transparent there.
        EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Alpha);
        // The corner of the surrounding box is not covered by a square turned by 0.3 radians, so
        // it must stay transparent.
        EXPECT_EQ(FrameAt(*out, expected.left, expected.top)[3], 0) << zoom;
        if (zoom > 1) {
            // A pair of stripes is 2 columns wide, hence about 6 pixels when enlarged by 3. The 13
            // samples span two such pairs and must meet both light and dark.
            int low = 255, high = 0;
            for (LONG dx = -6; dx <= 6; ++dx) {
                const int b = FrameAt(*out, LONG(middle.x) + dx, LONG(middle.y))[0];
                low = std::min(low, b);
                high = std::max(high, b);
            }
            EXPECT_GT(high - low, 120);
        }
    }
}

TEST(TransformCmd, MovedOutsideGivesAnEmptyPicture)
{
    // The picture lands at columns 500 to 508, beyond the 64 asked for. That counts as success
    // with an empty picture.
    Kernel::CPtr<CTransformCmd> cmd = Transform(Q2DLtPlanar(Q2DLtTranslate(500, 0)), 0, CRect(0, 0, 64, 64));
    Feed(*cmd, 0, Ramp(CRect(0, 0, 8, 4)));
    ASSERT_EQ(ExecuteNow(*cmd), CmdResult::Done);
    CVideoFrame* out = Output(*cmd);
    EXPECT_EQ(out->GetBitmap()->Width(), 0);
    EXPECT_EQ(out->GetBitmap()->Height(), 0);
    EXPECT_TRUE(out->GetLogicalRect().IsRectEmpty());

    // A horizontal scale of 0 has no inverse, so output pixels cannot be traced back to the
    // source. Unlike the case above, the command fails, and it requires nothing of its input.
    Kernel::CPtr<CTransformCmd> flat = Transform(Q2DLtPlanar(Q2DLtScale(0, 1)), 2);
    Feed(*flat, 0, Ramp(CRect(0, 0, 8, 4)));
    EXPECT_EQ(ExecuteNow(*flat), CmdResult::Failed);
    CRect required;
    flat->GetRequiredRect(required, CRect(0, 0, 10, 10));
    EXPECT_TRUE(required.IsRectEmpty());
}

TEST(TransformCmd, ChangeBasisAndScaleKeepTheContent)
{
    // A move down by 10 frame lines is a move by 5 lines between field-0 pictures.
    Kernel::CPtr<CTransformCmd> cmd = Transform(Q2DLtPlanar(Q2DLtTranslate(0, 10)), 2);
    // Only the vertical shift is halved; the vertical scale stays 1 because both sides of the
    // transform change basis together. Changing from a basis to itself is answered with false.
    ASSERT_TRUE(cmd->ChangeBasis(3, 2));
    EXPECT_NEAR(cmd->GetTransform().GetM23(), 5.0, 1e-9);
    EXPECT_NEAR(cmd->GetTransform().GetM22(), 1.0, 1e-9);
    EXPECT_FALSE(cmd->ChangeBasis(2, 2));
    EXPECT_FALSE(cmd->IsHorizontalOnly());

    Kernel::CPtr<CTransformCmd> shift = Transform(Q2DLtPlanar(Q2DLtTranslate(4, 0)), 2);
    EXPECT_TRUE(shift->IsHorizontalOnly());
    // Scaling the picture scales the shift with it, from 4 to 2. The command still counts as
    // resampling although 2 is a whole number of pixels; only the identity below does not.
    ASSERT_TRUE(shift->Scale(0.5, 0.5));
    EXPECT_NEAR(shift->GetTransform().GetM13(), 2.0, 1e-9);
    EXPECT_TRUE(shift->IsResampling());
    EXPECT_FALSE(Transform(Q2DLtPlanar(), 2)->IsResampling());
    Ask(*shift, CRect(0, 0, 100, 10));
    // The asked area of 100 by 10 has 1000 pixels at 5 each, plus a fixed 80000, which makes
    // 85000.
    EXPECT_EQ(shift->GetOwnCost(), 1000 * 5 + 80000);
}

TEST(ScaleCommands, HorizontalAndPreScale)
{
    // The factor is not exactly 1, but 0.0000005 off is near enough to count as identity, so the
    // input's data object is handed on as it is.
    Kernel::CPtr<CHScale> same(new CHScale(1.0000005, 2));
    EXPECT_TRUE(same->IsIdentity());
    Feed(*same, 0, Ramp(CRect(0, 0, 8, 4)));
    CData* item = same->GetInput(0)->GetData();
    ASSERT_EQ(ExecuteNow(*same), CmdResult::Done);
    EXPECT_EQ(same->GetOutput(0)->GetData(), item);

    Kernel::CPtr<CHScale> wide(new CHScale(2.0, 0));
    Ask(*wide, kEverywhere);
    Feed(*wide, 0, Ramp(CRect(0, 0, 8, 4)));
    ASSERT_EQ(ExecuteNow(*wide), CmdResult::Done);
    CVideoFrame* out = Output(*wide);
    EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 16, 4));
    EXPECT_EQ(FrameAt(*out, 5, 2)[0], 40); // nearest: column 5's centre 5.5 is source 2.75

    // Output column 1 covers source columns 2 and 3, holding 40 and 60. A mean would be 50, so the
    // 60 expected below shows that one column is picked.
    Kernel::CPtr<CPreScale> half(new CPreScale(0.5, 0.5, 2));
    Ask(*half, kEverywhere);
    Feed(*half, 0, Ramp(CRect(0, 0, 8, 4)));
    ASSERT_EQ(ExecuteNow(*half), CmdResult::Done);
    out = Output(*half);
    EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 4, 2));
    EXPECT_EQ(FrameAt(*out, 1, 1)[0], 60); // nearest: centre 1.5 is source 3.0, column 3
    CString text;
    half->GetDescription(text);
    // The doubled backslash puts a backslash and the letter n into the text, not a line break.
    EXPECT_EQ(text, CString(_T("Pre-Scale 0.50, 0.50\\nVkeep (2)")));
}

TEST(EffectsPipeline, PassesScalesToItsMembers)
{
    Kernel::CPtr<CEffectsPipeline> pipeline(new CEffectsPipeline);
    // The test keeps only a plain pointer, which is valid as long as the pipeline holds the
    // command.
    auto* move = new CTransformCmd(Q2DLtPlanar(Q2DLtTranslate(4, 0)), 2);
    ASSERT_TRUE(pipeline->AddCommand(move));
    EXPECT_EQ(pipeline->GetLastEffect(), nullptr);
    EXPECT_TRUE(pipeline->IsResampling());
    ASSERT_TRUE(pipeline->Scale(2, 2));
    // The pipeline's scale has reached its member: the shift of 4 has become 8.
    EXPECT_NEAR(move->GetTransform().GetM13(), 8.0, 1e-9);
    Kernel::CPtr<Cmd::CCmd> copy(pipeline->Clone());
    ASSERT_NE(dynamic_cast<CEffectsPipeline*>(copy.Get()), nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "QuarnAV::Cmd::Video::CEffectsPipeline");
    // Changing the member directly is enough for the pipeline to stop resampling, so its answer
    // follows the member's current state and is not fixed when the command is added.
    move->SetTransform(Q2DLtPlanar());
    EXPECT_FALSE(pipeline->IsResampling());
}
