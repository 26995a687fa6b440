// The alpha blend and the linear combination: blend modes over known colours on
// both drawing paths, output areas, formats, placement of translated layers,
// drawing in place, accumulation order and disjoint inputs.
#include "VideoTestFrames.h"

#include "Cmd/Video/blend/AlphaBlend.h"
#include "Cmd/Video/blend/LinComb.h"

#include "engine/frames/ContextPtr.h"

#include <Q2DLtTranslate.h>

#include <gtest/gtest.h>

using namespace VideoTest;

namespace {

// Pixels list blue, green, red, alpha. Background and layer use different channels, so a result
// shows how much came from which: { 100, 0, 100 } is an equal mix.
const Pixel kBlue { 0, 0, 200, 255 }; // red channel 200: a red background
const Pixel kLayer { 200, 0, 0, 255 };

// Input 0 of the returned command takes the background and input 1 the layer; a caller feeds both
// before running it. The default asked area is far larger than the pictures used here, so it does
// not cut their output.
Kernel::CPtr<CAlphaBlend> Blend(LONG mode, BYTE opacity, const CRect& asked = CRect(-100, -100, 100, 100))
{
    Kernel::CPtr<CAlphaBlend> blend(new CAlphaBlend);
    blend->SetMode(mode);
    blend->SetOpacity(opacity);
    Ask(*blend, asked);
    return blend;
}

// Zeroes alpha on both sides of a comparison, so that it looks at the colour bytes alone.
Pixel Colour(const Pixel& p)
{
    return { p[0], p[1], p[2], 0 };
}

} // namespace

TEST(AlphaBlend, ModesOverKnownColoursOnBothPaths)
{
    // Opacity 128 gives blue 200 x 128 / 255 = 100 and leaves red 200 x 127 / 255 = 100 after
    // rounding. Mode 1 expects another output format than modes 2 and 3 although the colours
    // agree.
    struct Case {
        LONG mode;
        BYTE opacity;
        Pixel colour;
        LONG format;
    } cases[] = {
        { 1, 255, { 200, 0, 0, 0 }, 4 },
        { 1, 128, { 100, 0, 100, 0 }, 4 },
        { 2, 255, { 200, 0, 0, 0 }, 3 },
        { 2, 128, { 100, 0, 100, 0 }, 3 },
        { 3, 255, { 200, 0, 0, 0 }, 3 },
        { 3, 128, { 100, 0, 100, 0 }, 3 },
    };
    ForBothSSEAnswers([&](bool sse) {
        for (const Case& c : cases) {
            Kernel::CPtr<CAlphaBlend> blend = Blend(c.mode, c.opacity);
            Feed(*blend, 0, SolidFrame(CRect(0, 0, 8, 8), Kernel::PixelFormat_32Opaque, kBlue));
            // The layer covers exactly the background, so union and intersection are the same
            // rectangle and the area cannot depend on the mode.
            Feed(*blend, 1, SolidFrame(CRect(0, 0, 8, 8), Kernel::PixelFormat_32Alpha, kLayer));
            ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done) << c.mode << " sse " << sse;
            CVideoFrame* out = Output(*blend);
            EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 8, 8));
            EXPECT_EQ(Colour(FrameAt(*out, 3, 5)), c.colour) << c.mode << "/" << int(c.opacity) << " sse " << sse;
            EXPECT_EQ(FrameAt(*out, 3, 5)[3], 255) << c.mode << "/" << int(c.opacity) << " sse " << sse;
            EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), c.format) << c.mode << " sse " << sse;
        }
    });
}

// Drawing in place shows in the output being the very frame that was fed in. The local CPtr lives
// on in both rounds and does not count as another holder; the CContextPtr does.
TEST(AlphaBlend, DrawsIntoTheBackgroundOnlyWhenNoOneElseHoldsIt)
{
    for (bool shared : { false, true }) {
        Kernel::CPtr<CAlphaBlend> blend = Blend(1, 255);
        Kernel::CPtr<CVideoFrame> back = SolidFrame(CRect(0, 0, 8, 8), Kernel::PixelFormat_32Opaque, kBlue);
        CContextPtr<CVideoFrame> elsewhere;
        if (shared)
            elsewhere = back.Get();
        Feed(*blend, 0, back);
        Feed(*blend, 1, SolidFrame(CRect(2, 2, 4, 4), Kernel::PixelFormat_32Alpha, kLayer));
        ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done);
        CVideoFrame* out = Output(*blend);
        EXPECT_EQ(out == back.Get(), !shared);
        EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Opaque);
        EXPECT_EQ(Colour(FrameAt(*out, 2, 3)), Colour(kLayer));
        // The held background is as it was.
        EXPECT_EQ(Colour(FrameAt(*back, 2, 3)), Colour(shared ? kBlue : kLayer));
    }
}

TEST(AlphaBlend, AreasOfUnionAndIntersection)
{
    // The background spans (0, 0) to (8, 8) and the layer (4, 2) to (12, 6), so the union is (0,
    // 0, 12, 8) and the intersection (4, 2, 8, 6). Mode 3 expects the intersection at full opacity
    // but the union at 128: the area depends on opacity as well as on mode.
    struct Case {
        LONG mode;
        BYTE opacity;
        CRect area;
    } cases[] = {
        { 1, 255, CRect(0, 0, 12, 8) },
        { 3, 255, CRect(4, 2, 8, 6) },
        { 3, 128, CRect(0, 0, 12, 8) },
        { 20, 255, CRect(4, 2, 8, 6) },
        { 5, 255, CRect(0, 0, 12, 8) },
    };
    ForBothSSEAnswers([&](bool sse) {
        for (const Case& c : cases) {
            Kernel::CPtr<CAlphaBlend> blend = Blend(c.mode, c.opacity);
            Feed(*blend, 0, SolidFrame(CRect(0, 0, 8, 8), Kernel::PixelFormat_32Opaque, kBlue));
            Feed(*blend, 1, SolidFrame(CRect(4, 2, 12, 6), Kernel::PixelFormat_32Alpha, kLayer));
            ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done) << c.mode;
            CVideoFrame* out = Output(*blend);
            EXPECT_EQ(out->GetLogicalRect(), c.area) << c.mode << " sse " << sse;
            // Of the two areas only the union is 12 wide. The intersection ends at x = 8 and has
            // no column 10 to read.
            if (c.area.Width() == 12) {
                // Covered by neither picture: transparent black.
                EXPECT_EQ(FrameAt(*out, 10, 7), (Pixel { 0, 0, 0, 0 })) << c.mode << " sse " << sse;
                // Covered by the layer alone: drawn as it is, except by mode 3,
                // which keeps the layer only where the background is, and by
                // multiply (5), whose result keeps the background's opaque
                // format, so that what lies outside it counts as black.
                EXPECT_EQ(FrameAt(*out, 10, 3)[0], c.mode == 3 || c.mode == 5 ? 0 : 200)
                    << c.mode << " sse " << sse;
            }
        }
    });
    // The output configuration cuts the area.
    Kernel::CPtr<CAlphaBlend> blend = Blend(1, 255, CRect(2, 2, 6, 6));
    Feed(*blend, 0, SolidFrame(CRect(0, 0, 8, 8), Kernel::PixelFormat_32Opaque, kBlue));
    Feed(*blend, 1, SolidFrame(CRect(4, 2, 12, 6), Kernel::PixelFormat_32Alpha, kLayer));
    ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done);
    // The union, (0, 0, 12, 8), reaches past the asked rectangle on every side, so the asked
    // rectangle itself comes out.
    EXPECT_EQ(Output(*blend)->GetLogicalRect(), CRect(2, 2, 6, 6));
}

TEST(AlphaBlend, TranslatedLayerIsPlacedOrResampled)
{
    // A layer whose blue ramps by 50 a column, moved by (10.4, 3.0).
    Kernel::CPtr<CVideoFrame> layer = SolidFrame(CRect(0, 0, 5, 4), Kernel::PixelFormat_32Alpha, kLayer);
    // The columns hold blue 0, 50, 100, 150 and 200, so a blue value in the output tells which
    // layer column, or which mix of two, landed there.
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 5; ++x)
            Set(*layer->GetBitmap(), x, y, { int(50 * x), 0, 0, 255 });
    // Resampled, output column 12 has its centre at 12.5, which is 12.5 - 10.4 = 2.1 in the layer.
    // Columns 1 and 2 have theirs at 1.5 and 2.5, so column 2 weighs 0.6: 50 x 0.4 + 100 x 0.6 =
    // 80.
    struct Case {
        LONG resample;
        int blueAt12;
    } cases[] = {
        { 1, 100 }, // placed at (10, 3): column 12 shows layer column 2
        { 2, 80 },  // resampled: column 12's centre is layer x 2.1, between columns 1 and 2
    };
    // The override is state outside this test, so it is taken back after the loop.
    Kernel::OverrideSSEAvailable(true);
    for (const Case& c : cases) {
        Kernel::CPtr<CAlphaBlend> blend = Blend(1, 255);
        blend->SetTransform(Q2DLtPlanar(Q2DLtTranslate(10.4, 3.0)));
        blend->SetResample(c.resample);
        Feed(*blend, 0, SolidFrame(CRect(0, 0, 32, 16), Kernel::PixelFormat_32Opaque, { 0, 0, 0, 255 }));
        // Both rounds feed the same layer, so the second relies on the first leaving the ramp
        // unaltered.
        Feed(*blend, 1, layer);
        ASSERT_EQ(ExecuteNow(*blend), CmdResult::Done);
        CVideoFrame* out = Output(*blend);
        EXPECT_EQ(FrameAt(*out, 12, 4)[0], c.blueAt12) << c.resample;
        if (c.resample == 1) {
            EXPECT_EQ(FrameAt(*out, 10, 3)[0], 0);
            // The layer's last pixel: column 14 - 10 = 4, row 6 - 3 = 3.
            EXPECT_EQ(FrameAt(*out, 14, 6)[0], 200);
            EXPECT_EQ(FrameAt(*out, 9, 3)[0], 0);
        }
    }
    Kernel::OverrideSSEAvailable(std::nullopt);
    CString text;
    // The description needs neither inputs nor a run, and gives the opacity as its byte value.
    Blend(4, 128)->GetDescription(text);
    EXPECT_EQ(text, CString(_T("Alpha Blend, op. 128, mode 4")));
}

TEST(AlphaBlend, LayerModesFollowTheEngineModes)
{
    // The last two modes, 21 and -1, expect the same layer mode as mode 1, so a result of 0 does
    // not tell which mode was asked for.
    struct Case {
        LONG mode;
        int layer;
    } cases[] = { { 1, 0 }, { 2, 35 }, { 3, 33 }, { 4, 18 }, { 5, 1 }, { 16, 12 }, { 17, 14 }, { 19, 16 }, { 20, 36 },
                  { 21, 0 }, { -1, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(int(CAlphaBlend::ToLayerMode(c.mode)), c.layer) << c.mode;
}

TEST(LinComb, AccumulatesInAnOrderThatKeepsTheSumInRange)
{
    // In the order 0, 2, 1 the partial sums are 0.75, 0.5 and 1.0; input order would pass through
    // 1.25. Equal weights keep their input order, and where the sum exceeds 1 either way the
    // larger weight goes first.
    EXPECT_EQ(CLinComb::AccumulationOrder({ 0.75, 0.5, -0.25 }), (std::vector<int> { 0, 2, 1 }));
    EXPECT_EQ(CLinComb::AccumulationOrder({ 0.5, 0.5 }), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(CLinComb::AccumulationOrder({ 1.5, 2.0 }), (std::vector<int> { 1, 0 }));

    // Full white in: the right order reaches 255 where input order would end at 191.
    Kernel::CPtr<CLinComb> comb(new CLinComb(3));
    // The sum is held in bytes between steps, so an overshoot is lost. In the right order it runs
    // about 191, 127, 255; in input order 191, then 255 cut from about 319, then 191.
    const double weights[] = { 0.75, 0.5, -0.25 };
    for (int i = 0; i < 3; ++i) {
        comb->SetWeight(i, weights[i]);
        Feed(*comb, i, SolidFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque, { 255, 255, 255, 255 }));
    }
    Ask(*comb, CRect(0, 0, 4, 4));
    ASSERT_EQ(ExecuteNow(*comb), CmdResult::Done);
    EXPECT_EQ(FrameAt(*Output(*comb), 1, 1)[0], 255);
}

TEST(LinComb, HalfAndHalfByTheFixedPointFormula)
{
    Kernel::CPtr<CLinComb> comb(new CLinComb(2));
    comb->SetWeight(0, 0.5);
    comb->SetWeight(1, 0.5);
    Kernel::CPtr<CVideoFrame> a = CodedFrame(CRect(0, 0, 8, 4), Kernel::PixelFormat_32Opaque);
    Kernel::CPtr<CVideoFrame> b = SolidFrame(CRect(0, 0, 8, 4), Kernel::PixelFormat_32Opaque, { 255, 7, 40, 255 });
    Feed(*comb, 0, a);
    Feed(*comb, 1, b);
    Ask(*comb, CRect(0, 0, 8, 4));
    ASSERT_EQ(ExecuteNow(*comb), CmdResult::Done);
    CVideoFrame* out = Output(*comb);
    EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Opaque);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 8; ++x) {
            const Pixel pa = Coded(x, y), pb { 255, 7, 40, 255 }, got = FrameAt(*out, x, y);
            for (size_t i = 0; i < 4; ++i) {
                // A weight of 0.5 is 128 in 8 fraction bits; 16384 / 65536 leaves 6 of them, which
                // + 32 and >> 6 round away. Each input is rounded by itself: green 1 and 7 give
                // first = 1, then (64 + 224 + 32) >> 6 = 5, not the mean 4.
                const int first = (0 + pa[i] * 128 * 16384 / 65536 + 32) >> 6;
                // The limit is needed: two bytes of 255 give first = 128, then (8192 + 8160 + 32)
                // >> 6 = 256.
                const int second = std::min(255, (first * 64 + pb[i] * 128 * 16384 / 65536 + 32) >> 6);
                ASSERT_EQ(got[i], second) << x << "," << y << " byte " << i;
            }
        }
}

TEST(LinComb, DisjointInputsEachOverTheirOwnRectangle)
{
    Kernel::CPtr<CLinComb> comb(new CLinComb(2));
    comb->SetWeight(0, 0.5);
    comb->SetWeight(1, 0.5);
    Feed(*comb, 0, CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque));
    // The rectangles share no pixel. The output spans both, and one input in the transparent
    // format is enough to give it that format.
    Feed(*comb, 1, CodedFrame(CRect(6, 2, 10, 6), Kernel::PixelFormat_32Transparent));
    Ask(*comb, CRect(0, 0, 100, 100));
    ASSERT_EQ(ExecuteNow(*comb), CmdResult::Done);
    CVideoFrame* out = Output(*comb);
    EXPECT_EQ(out->GetLogicalRect(), CRect(0, 0, 10, 6));
    EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Transparent);
    // One step of the fixed-point sum onto zero. A pixel under a single input stays at half, as
    // the weights are not scaled up to 1 there: green 5 gives (160 + 32) >> 6 = 3.
    auto half = [](int v) { return (v * 32 + 32) >> 6; };
    EXPECT_EQ(FrameAt(*out, 1, 3)[1], half(Coded(1, 3)[1]));
    EXPECT_EQ(FrameAt(*out, 8, 5)[0], half(Coded(8, 5)[0]));
    EXPECT_EQ(FrameAt(*out, 8, 5)[1], half(Coded(8, 5)[1]));
    // Column 5 lies in the gap between the inputs, and (1, 5) below the first one; both are inside
    // the output but under no input.
    EXPECT_EQ(FrameAt(*out, 5, 1), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(FrameAt(*out, 1, 5), (Pixel { 0, 0, 0, 0 }));
}

// With a single input the output holds the same data item, so the weight of 0.25 is not applied to
// the pixels. No output area is asked for either.
TEST(LinComb, OneInputIsHandedOn)
{
    Kernel::CPtr<CLinComb> comb(new CLinComb(1));
    comb->SetWeight(0, 0.25);
    Kernel::CPtr<CVideoFrame> only = CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque);
    Feed(*comb, 0, only);
    // Taken before the run, so that the comparison does not depend on what the input holds
    // afterwards.
    CData* item = comb->GetInput(0)->GetData();
    ASSERT_EQ(ExecuteNow(*comb), CmdResult::Done);
    EXPECT_EQ(comb->GetOutput(0)->GetData(), item);
    EXPECT_TRUE(comb->IsLinear());
}
