// A colour source with a hole recorded through the render-user calls as a
// client records a generated clip, made by the video manufacture thread into
// the warehouse: the frames show the colour over black and black in the hole.
// (A clip laid at the same level without a compositor takes the place of what
// lies below it, so the source stands alone here.)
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
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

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

Kernel::CPtr<Rec::CRecList> RecordColour()
{
    Rec::AV::Video::CRecTree root;
    Kernel::CPtr<Sources::CColourParams> colour(new Sources::CColourParams);
    colour->SetARGB(DWORD(kOpacity) << 24 | 0x0000FF);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    const CParamsEnvelope<CSourceParams, CSourceOp> envelope(colour.Get());
    root.PushClipRange(CTRange(Frames(0), Frames(kFrames), true, false));
    root.ComposeProcedural(&envelope, nullptr);
    root.PopClipRange();
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

struct Made
{
    CTRange range;
    Kernel::CPtr<CVideoFrame> frame;
};

} // namespace

TEST(SourceRoad, ColourWithAHoleThroughTheManufactureThread)
{
    ClipLibrary clips;
    TestEngine engine;
    CRenderEngine& e = engine.Get();
    e.SetVideoFormat(ClipFormat(0));
    Kernel::CPtr<Rec::CRecList> timeline = RecordColour();
    e.SetPlayTree(timeline.Get());
    CVideoManufactureThread* thread = e.GetVideoThread();
    thread->SetFullRange(CTRange(CTPos(0), Frames(kFrames), true, false));
    CVideoWarehouse* warehouse = e.GetVideoWarehouse();
    warehouse->Pause();
    thread->Pause();
    std::vector<Made> made;
    for (;;) {
        Made m;
        if (!warehouse->GetFrame(m.frame, &m.range, 20000))
            break;
        warehouse->Remove(m.frame.Get());
        if (!m.frame)
            break;
        made.push_back(m);
    }
    thread->Stop();
    thread->WaitForState(PlayState_Stop, 5000);
    warehouse->Stop();

    // Equal frames may come as one frame over several frame times: together the
    // ranges cover the whole timeline.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front().range.GetLeft().Ticks(), 0);
    EXPECT_EQ(made.back().range.GetRight().Ticks(), Frames(kFrames).Ticks());

    // The hole is (180, 144) to (540, 432) of 720 x 576; elsewhere blue at
    // 192/255 over black, within 1 level.
    const int blue = int(std::lround(255.0 * kOpacity / 255.0));
    for (LONG k : { 5L, 25L, 45L }) {
        const CTPos at(Frames(k).Ticks() + FrameTicks() / 2);
        const Made* found = nullptr;
        for (const Made& m : made)
            if (m.range.Contains(at))
                found = &m;
        ASSERT_TRUE(found) << k;
        for (LONG x : { 10L, 179L, 180L, 360L, 539L, 540L, 700L })
            for (LONG y : { 5L, 143L, 144L, 300L, 431L, 432L, 570L }) {
                const Pixel got = PixelAt(*found->frame, x, y);
                const bool hole = x >= 180 && x < 540 && y >= 144 && y < 432;
                EXPECT_NEAR(got.b, hole ? 0 : blue, 1) << k << " at " << x << "," << y;
                EXPECT_EQ(got.g, 0) << k << " at " << x << "," << y;
                EXPECT_EQ(got.r, 0) << k << " at " << x << "," << y;
            }
        WritePicture(*found->frame, "colour_hole_frame" + std::to_string(k) + ".png");
    }
}
