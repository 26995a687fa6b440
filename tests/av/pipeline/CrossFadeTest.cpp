// The cross-fade road end to end: two synthetic clips read through the mine, a
// recorded timeline, the video manufacture thread and its warehouse.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// The tags are far apart so that green alone tells the clips apart and shows how far a mix has
// gone.
constexpr int kTagA = 40;
constexpr int kTagB = 220;

class CrossFade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A's 75 frames cover timeline frames 0 to 74. The tests expect B from frame 50 on, so
        // both clips are there from 50 to 74.
        m_a = m_clips.Add("A.clip", kTagA, 75);
        m_b = m_clips.Add("B.clip", kTagB, 100);
    }

    // Runs the thread over frames [0, count) and keeps every frame by its index.
    std::map<LONG, Kernel::CPtr<CVideoFrame>> Manufacture(const TimelineOptions& options, LONG count,
                                                          LONG interlacing = 0)
    {
        CRenderEngine& engine = m_engine.Get();
        CVideoStreamInfo format = ClipFormat(0, interlacing);
        engine.SetVideoFormat(format);
        // Interlaced output needs both the format's interlacing type and field rendering in the
        // quality settings.
        if (interlacing) {
            CAVQuality quality = engine.GetAVQuality();
            quality.video.fieldRendering = TRUE;
            engine.SetAVQuality(quality);
        }
        Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(m_a, m_b, options);
        engine.SetPlayTree(timeline.Get());
        CVideoManufactureThread* thread = engine.GetVideoThread();
        // Closed on the left and open on the right, so a count of 100 ends with frame 99.
        thread->SetFullRange(CTRange(CTPos(0), CTPos(count * FrameTicks()), true, false));
        CVideoWarehouse* warehouse = engine.GetVideoWarehouse();
        // The warehouse changes state before the thread, so that it is ready when the first frame
        // is pushed.
        warehouse->Pause();
        thread->Pause();
        std::map<LONG, Kernel::CPtr<CVideoFrame>> frames;
        for (;;) {
            Kernel::CPtr<CVideoFrame> frame;
            CTRange range;
            // A wait of 20 seconds without an item ends the loop too, and the caller then sees the
            // shortfall in the map's size.
            if (!warehouse->GetFrame(frame, &range, 20000))
                break;
            // Removed before the null test, so that the end marker, an item without a frame,
            // leaves the warehouse as well.
            warehouse->Remove(frame.Get());
            if (!frame)
                break;
            // The start of the range gives the index. A repeated index would overwrite the earlier
            // frame, so the map's size counts distinct frames.
            frames[LONG(range.GetLeft().Ticks() / FrameTicks())] = frame;
        }
        // The thread stops first, so nothing is still producing when the warehouse stops.
        thread->Stop();
        thread->WaitForState(PlayState_Stop, 5000);
        warehouse->Stop();
        return frames;
    }

    // The order matters: the library is built before the engine, so its miners are registered when
    // the mine starts, and it is destroyed after the engine, so no request finds the clips gone.
    ClipLibrary m_clips;
    TestEngine m_engine;
    std::wstring m_a, m_b;
};

// Level 0 gives a alone and 255 gives b alone. Mix(40, 220, 128) is 19.9 + 110.4, rounded to 130.
int Mix(int a, int b, int level)
{
    return int(std::lround(a * (1.0 - level / 255.0) + b * level / 255.0));
}

// Every channel within one level of the expectation.
void ExpectNear(const Pixel& got, const Pixel& want, const char* what, LONG frame, LONG x, LONG y)
{
    // One level of slack covers different rounding in the mix. Alpha is not compared.
    EXPECT_NEAR(got.b, want.b, 1) << what << " frame " << frame << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 1) << what << " frame " << frame << " at " << x << "," << y;
    EXPECT_NEAR(got.r, want.r, 1) << what << " frame " << frame << " at " << x << "," << y;
}

} // namespace

TEST_F(CrossFade, EveryFrameIsTheRightClipFrameOrTheirMix)
{
    // Covers all three stretches: A alone in 0 to 49, the fade in 50 to 74, B alone in 75 to 99.
    const auto frames = Manufacture({}, 100);
    ASSERT_EQ(frames.size(), 100u);
    const LONG xs[] = { 0, 101, 360, 719 };
    const LONG ys[] = { 0, 287, 575 };
    for (const auto& [k, frame] : frames) {
        ASSERT_TRUE(frame);
        for (LONG x : xs)
            for (LONG y : ys) {
                const Pixel got = PixelAt(*frame, x, y);
                // Outside the fade the clip must come through unchanged, so the comparison is
                // exact.
                if (k < 50) {
                    const Pixel want = ClipPixel(kTagA, k, x);
                    ASSERT_EQ(got.b, want.b) << "frame " << k;
                    ASSERT_EQ(got.g, want.g) << "frame " << k;
                    ASSERT_EQ(got.r, want.r) << "frame " << k;
                } else if (k >= 75) {
                    // B starts at timeline frame 50, so frame 75 shows B's frame 25 with blue 75;
                    // A's frame 75 would have had 225.
                    const Pixel want = ClipPixel(kTagB, k - 50, x);
                    ASSERT_EQ(got.b, want.b) << "frame " << k;
                    ASSERT_EQ(got.g, want.g) << "frame " << k;
                    ASSERT_EQ(got.r, want.r) << "frame " << k;
                } else {
                    // The fade level is taken at the middle of the frame. At k = 62 that is 62.5,
                    // mixing A's frame 62 (blue 186) with B's frame 12 (blue 36).
                    const int o = CrossFadeLevel(k + 0.5);
                    const Pixel a = ClipPixel(kTagA, k, x), b = ClipPixel(kTagB, k - 50, x);
                    ExpectNear(got, Pixel { Mix(a.b, b.b, o), Mix(a.g, b.g, o), Mix(a.r, b.r, o), 255 }, "mix", k,
                               x, y);
                }
            }
    }
    WritePicture(*frames.at(62), "crossfade_frame62.png");
}

TEST_F(CrossFade, OpacityEnvelopeAndMotionAtThreeTimes)
{
    TimelineOptions options;
    options.opacityEnvelope = true;
    options.motion = true;
    // 91 frames, so that frame 90, the last one looked at, is made.
    const auto frames = Manufacture(options, 91);
    ASSERT_EQ(frames.size(), 91u);
    // B is twice its size about the centre: output x shows B's x' = 360 + (x - 360) / 2.
    const auto sourceX = [](LONG x) { return LONG(std::lround(360 + (x - 360) / 2.0 - 0.25)); };
    // The 0.25 in sourceX comes from mapping pixel centres: (x + 0.5 - 360) / 2 + 360 - 0.5.
    // Output 100 shows B's column 230, 360 shows 360 and 600 shows 480.
    const LONG xs[] = { 100, 360, 600 };
    for (LONG x : xs) {
        // Before B: A alone, untouched.
        const Pixel a40 = ClipPixel(kTagA, 40, x);
        const Pixel got40 = PixelAt(*frames.at(40), x, 300);
        EXPECT_EQ(got40.g, a40.g);
        EXPECT_EQ(got40.r, a40.r);
        EXPECT_EQ(got40.b, a40.b);
        // Inside the fade: A mixed with B at B's opacity, zoomed.
        const int o = CrossFadeLevel(62.5);
        // Opacity as a whole level out of 255, found by averaging two neighbouring levels and
        // rounding down: an opacity of 0.6 gives 153 and 154, then 153.5, then 153.
        const double e = std::floor((std::rint(255 * EnvelopeOpacity(62.5)) + std::rint(255 * EnvelopeOpacity(62.5) + 1)) / 2) / 255.0;
        const Pixel a = ClipPixel(kTagA, 62, x), b = ClipPixel(kTagB, 12, sourceX(x));
        const Pixel got62 = PixelAt(*frames.at(62), x, 300);
        // The opacity scales B first and the fade level then mixes the result with A. Green is
        // flat across B, while red changes with x and so also feels the zoom, which is why it gets
        // more slack.
        EXPECT_NEAR(got62.g, Mix(a.g, int(std::lround(b.g * e)), o), 2) << x;
        EXPECT_NEAR(got62.r, Mix(a.r, int(std::lround(b.r * e)), o), 3) << x;
        // After the fade: B alone at its opacity over black, zoomed.
        const double e90 = std::floor((std::rint(255 * EnvelopeOpacity(90.5)) + std::rint(255 * EnvelopeOpacity(90.5) + 1)) / 2) / 255.0;
        const Pixel b90 = ClipPixel(kTagB, 40, sourceX(x));
        const Pixel got90 = PixelAt(*frames.at(90), x, 300);
        // With A gone there is only black below, so the expected value is B's channel times its
        // opacity.
        EXPECT_NEAR(got90.g, b90.g * e90, 2) << x;
        EXPECT_NEAR(got90.r, b90.r * e90, 3) << x;
        EXPECT_NEAR(got90.b, b90.b * e90, 2) << x;
    }
    WritePicture(*frames.at(62), "crossfade_opacity_motion_frame62.png");
}

TEST_F(CrossFade, InterlacedOutputMixesEachFieldAtItsOwnTime)
{
    const auto frames = Manufacture({}, 70, 1);
    ASSERT_EQ(frames.size(), 70u);
    // Frame 20 lies before the fade; the other three lie near its start, middle and end.
    for (LONG k : { 20L, 55L, 62L, 69L }) {
        const Kernel::CPtr<CVideoFrame>& frame = frames.at(k);
        for (LONG y : { 100L, 101L, 400L, 401L }) {
            // Top field first: the even lines sample a quarter frame before the
            // centre, the odd lines a quarter after.
            const double sample = k + (y % 2 == 0 ? 0.25 : 0.75);
            // Any column would do, as neither clip moves or is zoomed here.
            const LONG x = 300;
            const Pixel a = ClipPixel(kTagA, k, x);
            const Pixel got = PixelAt(*frame, x, y);
            if (k < 50) {
                EXPECT_EQ(got.g, a.g);
                EXPECT_EQ(got.b, a.b);
                continue;
            }
            const int o = CrossFadeLevel(sample);
            // Both fields of an output frame use the same B frame, and only the fade level
            // differs: for k = 62 the samples 62.25 and 62.75 both give B's frame 12.
            const Pixel b = ClipPixel(kTagB, LONG(std::floor(sample)) - 50, x);
            ExpectNear(got, Pixel { Mix(a.b, b.b, o), Mix(a.g, b.g, o), Mix(a.r, b.r, o), 255 }, "field", k, x, y);
        }
    }
    WritePicture(*frames.at(62), "crossfade_interlaced_frame62.png");
}
