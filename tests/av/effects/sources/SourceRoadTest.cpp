// Sources recorded through the render-user calls as a client records a
// generated clip, made by the video manufacture thread into the warehouse: a
// colour with a hole shows the colour over black and black in the hole; a
// QuickShape stands still; a rolling title climbs the frame as the clip plays.
// A clip laid at the same level without a compositor takes the place of what
// lies below it, so each source stands alone; over a clip, the sources are
// composites of their own, laid over it by their alpha.
#include "ClipReaders.h"

#include "effects/sources/ColourParams.h"
#include "effects/sources/QuickShapeParams.h"
#include "effects/sources/TextParams.h"
#include "pipeline/VideoManufactureThread.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"
#include "engine/time/TimeXForm.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Story/Story.h>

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

Kernel::CPtr<Rec::CRecList> RecordSource(CSourceParams* source)
{
    Rec::AV::Video::CRecTree root;
    const CParamsEnvelope<CSourceParams, CSourceOp> envelope(source);
    root.PushClipRange(CTRange(Frames(0), Frames(kFrames), true, false));
    root.ComposeProcedural(&envelope, nullptr);
    root.PopClipRange();
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

Kernel::CPtr<Rec::CRecList> RecordColour()
{
    Kernel::CPtr<Sources::CColourParams> colour(new Sources::CColourParams);
    colour->SetARGB(DWORD(kOpacity) << 24 | 0x0000FF);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    return RecordSource(colour);
}

struct Made
{
    CTRange range;
    Kernel::CPtr<CVideoFrame> frame;
};

// Every frame the manufacture thread makes of the timeline.
std::vector<Made> Manufacture(Rec::CRecList* timeline)
{
    TestEngine engine;
    CRenderEngine& e = engine.Get();
    e.SetVideoFormat(ClipFormat(0));
    e.SetPlayTree(timeline);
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
    return made;
}

const Made* FrameAt(const std::vector<Made>& made, LONG k)
{
    const CTPos at(Frames(k).Ticks() + FrameTicks() / 2);
    const Made* found = nullptr;
    for (const Made& m : made)
        if (m.range.Contains(at))
            found = &m;
    return found;
}

// The rows of the frame that hold any opaque pixel: first and last, or -1.
std::pair<LONG, LONG> InkedRows(const CVideoFrame& frame)
{
    LONG first = -1, last = -1;
    for (LONG y = 0; y < 576; ++y)
        for (LONG x = 0; x < 720; x += 2)
            if (PixelAt(frame, x, y).a > 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return { first, last };
}

} // namespace

TEST(SourceRoad, ColourWithAHoleThroughTheManufactureThread)
{
    ClipLibrary clips;
    const std::vector<Made> made = Manufacture(RecordColour());

    // Equal frames may come as one frame over several frame times: together the
    // ranges cover the whole timeline.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front().range.GetLeft().Ticks(), 0);
    EXPECT_EQ(made.back().range.GetRight().Ticks(), Frames(kFrames).Ticks());

    // The hole is (180, 144) to (540, 432) of 720 x 576; elsewhere blue at
    // 192/255 over black, within 1 level.
    const int blue = int(std::lround(255.0 * kOpacity / 255.0));
    for (LONG k : { 5L, 25L, 45L }) {
        const Made* found = FrameAt(made, k);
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

TEST(SourceRoad, QuickShapeThroughTheManufactureThread)
{
    ClipLibrary clips;
    Kernel::CPtr<Sources::CQuickShapeParams> shape(new Sources::CQuickShapeParams);
    shape->SetType(1);
    QuarnGDI::CFillLinear linear;
    linear.SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    shape->SetFill(&linear);
    QuarnGDI::CTransparencyFlat half(128);
    shape->SetTrans(&half);
    const std::vector<Made> made = Manufacture(RecordSource(shape));
    ASSERT_FALSE(made.empty());
    const Made* middle = FrameAt(made, 25);
    ASSERT_TRUE(middle);
    // The circle fills the centred square (72, 0) to (648, 576) of 720 x 576:
    // at its middle the black-to-white gradient is half way, at half opacity
    // over black; the square's corner stays black.
    const Pixel centre = PixelAt(*middle->frame, 360, 288);
    EXPECT_NEAR(centre.g, 64, 3);
    EXPECT_EQ(centre.r, centre.b);
    EXPECT_EQ(PixelAt(*middle->frame, 80, 8).g, 0);
    WritePicture(*middle->frame, "quickshape_circle_frame25.png");
}

TEST(SourceRoad, RollingTitleClimbsThroughTheManufactureThread)
{
    ClipLibrary clips;
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    story->Insert(0, CString(L"Rolling credits\r\nsecond line"), story->GetDefaultGlyphAtts());
    Kernel::CPtr<Sources::CTextParams> title(new Sources::CTextParams);
    title->SetColumn(column);
    Sources::CTextParams::CData data;
    data.SetScroll(Sources::CTextParams::Scroll_Up);
    title->SetData(data);
    const std::vector<Made> made = Manufacture(RecordSource(title));
    ASSERT_FALSE(made.empty());
    LONG previous = 576;
    for (LONG k : { 5L, 25L, 45L }) {
        const Made* found = FrameAt(made, k);
        ASSERT_TRUE(found) << k;
        const auto [top, bottom] = InkedRows(*found->frame);
        ASSERT_GE(top, 0) << k;
        // Higher at every later time.
        EXPECT_LT(top, previous) << k;
        previous = top;
        WritePicture(*found->frame, "title_rolling_frame" + std::to_string(k) + ".png");
    }
}

TEST(SourceRoad, ColourWithAHoleAndARollingTitleOverAClip)
{
    ClipLibrary clips;
    constexpr int kTag = 40;
    const std::wstring clip = clips.Add("under_sources", kTag, kFrames);
    Rec::AV::Video::CRecTree root;
    root.PushClipRange(CTRange(Frames(0), Frames(kFrames), true, false));
    root.PushTimelineTransform(CTimeXForm(double(FrameTicks()), CDouble128()));
    root.Compose(clip.c_str(), 0, CTPos(0), CTPos(kFrames), false, nullptr);
    root.PopTimelineTransform();

    Kernel::CPtr<Sources::CColourParams> colour(new Sources::CColourParams);
    colour->SetARGB(DWORD(kOpacity) << 24 | 0x0000FF);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    const CParamsEnvelope<CSourceParams, CSourceOp> colourEnvelope(colour);
    CVideoRenderUser* over = root.BeginComposite(nullptr);
    over->ComposeProcedural(&colourEnvelope, nullptr);
    over->EndComposite();

    Kernel::CPtr<CTextManager> manager(new CTextManager);
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    story->Insert(0, CString(L"Over the clip"), story->GetDefaultGlyphAtts());
    Kernel::CPtr<Sources::CTextParams> title(new Sources::CTextParams);
    title->SetColumn(column);
    Sources::CTextParams::CData data;
    data.SetScroll(Sources::CTextParams::Scroll_Up);
    title->SetData(data);
    const CParamsEnvelope<CSourceParams, CSourceOp> titleEnvelope(title);
    over = root.BeginComposite(nullptr);
    over->ComposeProcedural(&titleEnvelope, nullptr);
    over->EndComposite();
    root.PopClipRange();

    const std::vector<Made> made = Manufacture(Kernel::CPtr<Rec::CRecList>(root.GetRecList()));
    ASSERT_FALSE(made.empty());
    LONG previous = 576;
    for (LONG k : { 5L, 25L, 45L }) {
        const Made* found = FrameAt(made, k);
        ASSERT_TRUE(found) << k;
        // In the hole, left of the centred text, the clip as it is.
        for (LONG x : { 182L, 220L }) {
            const Pixel got = PixelAt(*found->frame, x, 150), want = ClipPixel(kTag, k, x);
            EXPECT_NEAR(got.b, want.b, 1) << k << " at " << x;
            EXPECT_NEAR(got.g, want.g, 1) << k << " at " << x;
            EXPECT_NEAR(got.r, want.r, 1) << k << " at " << x;
        }
        // Outside it, blue at 192/255 over the clip.
        const Pixel corner = PixelAt(*found->frame, 700, 10), under = ClipPixel(kTag, k, 700);
        EXPECT_NEAR(corner.b, (kOpacity * 255 + (255 - kOpacity) * under.b) / 255, 2) << k;
        EXPECT_NEAR(corner.g, (255 - kOpacity) * under.g / 255, 2) << k;
        EXPECT_NEAR(corner.r, (255 - kOpacity) * under.r / 255, 2) << k;
        // The white text over both: its top row climbs.
        LONG top = -1;
        for (LONG y = 0; y < 576 && top < 0; ++y)
            for (LONG x = 240; x < 480; ++x)
                if (PixelAt(*found->frame, x, y).g > 200) {
                    top = y;
                    break;
                }
        ASSERT_GE(top, 0) << k;
        EXPECT_LT(top, previous) << k;
        previous = top;
        WritePicture(*found->frame, "sources_over_clip_frame" + std::to_string(k) + ".png");
    }
}
