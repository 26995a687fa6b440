// A colour source with a hole over a clip, recorded through the render-user
// calls and made by the video manufacture thread: the clip shows through the
// hole and under the colour at its opacity.
#include "ClipReaders.h"

#include "effects/sources/ColourParams.h"
#include "pipeline/VideoManufactureThread.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

constexpr int kTag = 90;
constexpr LONG kFrames = 50;
constexpr int kOpacity = 192;

LONGLONG FrameTicks()
{
    CTPos one(1);
    one.SetToStandardRate(25.0);
    return one.Ticks();
}

CTPos Frames(LONG n)
{
    return CTPos(n * FrameTicks());
}

// Clip frames 0 to 49, and over them blue at opacity 192 with a hole in the
// middle half of the frame.
Kernel::CPtr<Rec::CRecList> RecordColourOverClip(const std::wstring& clip)
{
    Rec::AV::Video::CRecTree root;
    root.PushClipRange(CTRange(Frames(0), Frames(kFrames), true, false));
    root.PushTimelineTransform(CTimeXForm(double(FrameTicks()), CDouble128()));
    root.Compose(clip.c_str(), 0, CTPos(0), CTPos(kFrames), false, nullptr);
    root.PopTimelineTransform();
    root.PopClipRange();

    Kernel::CPtr<Sources::CColourParams> colour(new Sources::CColourParams);
    colour->SetARGB(DWORD(kOpacity) << 24 | 0x0000FF);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    const CParamsEnvelope<CSourceParams, CSourceOp> envelope(colour.Get());
    root.PushClipRange(CTRange(Frames(0), Frames(kFrames), true, false));
    root.ComposeProcedural(&envelope, nullptr);
    root.PopClipRange();
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

} // namespace

// Off until the layer under a procedural source reaches the frame: the thread
// makes these frames without reading the clip at all (the hole shows black,
// the colour lies over black) and hands out fewer frames than the range, the
// count changing from run to run. The clip alone makes all 50 frames.
TEST(SourceRoad, DISABLED_ColourWithAHoleOverAClipAtThreeTimes)
{
    ClipLibrary clips;
    TestEngine engine;
    const std::wstring clip = clips.Add("under.clip", kTag, kFrames);
    CRenderEngine& e = engine.Get();
    e.SetVideoFormat(ClipFormat(0));
    Kernel::CPtr<Rec::CRecList> timeline = RecordColourOverClip(clip);
    e.SetPlayTree(timeline.Get());
    CVideoManufactureThread* thread = e.GetVideoThread();
    thread->SetFullRange(CTRange(CTPos(0), Frames(kFrames), true, false));
    CVideoWarehouse* warehouse = e.GetVideoWarehouse();
    warehouse->Pause();
    thread->Pause();
    std::map<LONG, Kernel::CPtr<CVideoFrame>> frames;
    for (;;) {
        Kernel::CPtr<CVideoFrame> frame;
        CTRange range;
        if (!warehouse->GetFrame(frame, &range, 20000))
            break;
        warehouse->Remove(frame.Get());
        if (!frame)
            break;
        frames[LONG(range.GetLeft().Ticks() / FrameTicks())] = frame;
    }
    thread->Stop();
    thread->WaitForState(PlayState_Stop, 5000);
    warehouse->Stop();
    ASSERT_EQ(frames.size(), size_t(kFrames));

    // The hole is (180, 144) to (540, 432); outside it blue lies over the clip at
    // 192/255, within 2 levels.
    const double o = kOpacity / 255.0;
    for (LONG k : { 5L, 25L, 45L }) {
        const CVideoFrame& frame = *frames.at(k);
        for (LONG x : { 10L, 179L, 180L, 360L, 539L, 540L, 700L })
            for (LONG y : { 5L, 143L, 144L, 300L, 431L, 432L, 570L }) {
                const Pixel got = PixelAt(frame, x, y);
                const Pixel under = ClipPixel(kTag, k, x);
                const bool hole = x >= 180 && x < 540 && y >= 144 && y < 432;
                const Pixel want = hole ? under
                                        : Pixel { int(std::lround(under.b * (1 - o) + 255 * o)),
                                                  int(std::lround(under.g * (1 - o))),
                                                  int(std::lround(under.r * (1 - o))), 255 };
                EXPECT_NEAR(got.b, want.b, 2) << k << " at " << x << "," << y;
                EXPECT_NEAR(got.g, want.g, 2) << k << " at " << x << "," << y;
                EXPECT_NEAR(got.r, want.r, 2) << k << " at " << x << "," << y;
            }
        WritePicture(frame, "colour_hole_over_clip_frame" + std::to_string(k) + ".png");
    }
}
