// What the video manufacture thread makes for timelines, ranges and readers that
// misbehave, and how it stands up to seeks, flushes and play-tree swaps.
#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/AVQuality.h"
#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/RenderEngine.h"
#include "engine/formats/MediaFileStreamsInfo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;

namespace {

// One warehouse entry. A null frame is the end marker; the pointer otherwise keeps the frame alive
// after it is removed from the warehouse.
struct Item
{
    Kernel::CPtr<CVideoFrame> frame;
    CTRange range;
};

class Manufacture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_a = m_clips.Add("A.clip", 40, 75);
        m_b = m_clips.Add("B.clip", 220, 100);
    }
    // Also runs after a failed ASSERT has left the test early, so the thread is stopped before the
    // members are destroyed.
    void TearDown() override { Stop(); }

    // Without an argument the engine's own thread is used. The choice is kept in m_thread, so that
    // Stop acts on the same thread.
    void Start(CVideoManufactureThread* thread = nullptr)
    {
        m_thread = thread ? thread : m_engine.Get().GetVideoThread();
        m_engine.Get().GetVideoWarehouse()->Pause();
        m_thread->Pause();
    }
    void Stop()
    {
        // Makes a second call harmless: a test may stop by itself and TearDown then finds nothing
        // to do.
        if (!m_thread)
            return;
        m_thread->Stop();
        m_thread->WaitForState(PlayState_Stop, 5000);
        m_engine.Get().GetVideoWarehouse()->Stop();
        m_thread = nullptr;
    }
    // The next n items; fewer when the warehouse stays empty for the wait.
    std::vector<Item> Take(size_t n, DWORD wait = 20000)
    {
        // End markers count as items, so a result may hold entries with a null frame.
        std::vector<Item> items;
        CVideoWarehouse* warehouse = m_engine.Get().GetVideoWarehouse();
        while (items.size() < n) {
            Item item;
            if (!warehouse->GetFrame(item.frame, &item.range, wait))
                break;
            warehouse->Remove(item.frame.Get());
            items.push_back(item);
        }
        return items;
    }
    static LONG FrameOf(const Item& item) { return LONG(item.range.GetLeft().Ticks() / FrameTicks()); }

    // The library comes before the engine so that it is destroyed after it, when no miner is
    // needed any more.
    ClipLibrary m_clips;
    TestEngine m_engine;
    CVideoManufactureThread* m_thread { nullptr };
    std::wstring m_a, m_b;
};

// Throws while making one frame index; the loop must skip only that item.
class ThrowingThread : public CVideoManufactureThread
{
public:
    using CVideoManufactureThread::CVideoManufactureThread;
    // The loop calls the virtual MakeFrame, so it has to end while this class is still whole;
    // waiting in the base destructor would be too late.
    ~ThrowingThread() override
    {
        Abort();
        WaitUntilFinished(INFINITE);
    }
    bool MakeFrame(CMediaFrame** frame, const CTPos& k) override
    {
        // The position here is a frame index, not a time in ticks, so 3 is the fourth frame.
        if (k.Ticks() == 3)
            throw std::runtime_error("one bad item");
        return CVideoManufactureThread::MakeFrame(frame, k);
    }
};

} // namespace

TEST_F(Manufacture, PlayTreeNeverSetGivesPicturesTheGraphMade)
{
    // Without a frame allocator the thread has no blank of its own to fall back on.
    m_engine.Get().GetVideoThread()->SetFrameAllocator(nullptr);
    Start();
    const std::vector<Item> items = Take(3);
    ASSERT_EQ(items.size(), 3u);
    for (const Item& item : items) {
        ASSERT_TRUE(item.frame);
        const Pixel p = PixelAt(*item.frame, 10, 10);
        // A sum of zero means black, and it also rules out a missing bitmap, for which PixelAt
        // gives -1 in each channel and a sum of -3.
        EXPECT_EQ(p.r + p.g + p.b, 0);
    }
}

TEST_F(Manufacture, EmptyFullRangeGivesOnlyEndMarkers)
{
    // One range runs backwards and the other has no length; both must count as empty.
    const CTRange empties[] = { CTRange(CTPos(100), CTPos(50), true, false),
                                CTRange(CTPos(100), CTPos(100), true, false) };
    for (const CTRange& empty : empties) {
        m_engine.Get().GetVideoThread()->SetFullRange(empty);
        Start();
        // Asks for two items although one is expected, so that a second marker or a stray frame
        // would be noticed. The short wait keeps the expected shortfall from costing 20 seconds.
        const std::vector<Item> items = Take(2, 1500);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FALSE(items[0].frame);
        // Stops within the loop, so that the next range is set on a stopped thread.
        Stop();
    }
}

TEST_F(Manufacture, ReversePlayTakesTheFrameAtTheEarlierEnd)
{
    Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(m_a, m_b);
    m_engine.Get().SetPlayTree(timeline.Get());
    // Playback runs backwards from timeline frame 30.
    m_engine.Get().AddPlaybackSegment(CTPos(0), CTimeXForm(-1.0, CDouble128(30 * FrameTicks())));
    Start();
    const std::vector<Item> items = Take(3);
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        const Pixel got = PixelAt(*items[i].frame, 5, 5);
        // Output frame i runs from timeline frame 30 - i back to 29 - i, and the picture is the
        // one at the earlier end: A's frames 29, 28 and 27, with blue 87, 84 and 81.
        EXPECT_EQ(got.b, ClipPixel(40, LONG(29 - i), 5).b) << i;
    }
}

TEST_F(Manufacture, ReaderThatNeverAnswersGivesABlankFrameAfterTheWait)
{
    Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(m_a, m_b);
    m_engine.Get().SetPlayTree(timeline.Get());
    // 200 milliseconds, so two blank frames arrive well within the 5 second limit checked below.
    m_engine.Get().GetVideoThread()->SetDataWait(200);
    // The probe answers; the frame reads never do.
    CMediaFileStreamsInfo* info = nullptr;
    // Probes A before the reads get stuck. Only A is needed, because the first two frames lie
    // before the fade.
    ASSERT_TRUE(m_engine.Get().GetFileFormats(&info, m_a.c_str(), 5000));
    info->Release();
    ClipLibrary::s_stuck = true;
    const DWORD started = ::GetTickCount();
    Start();
    const std::vector<Item> items = Take(2);
    ASSERT_EQ(items.size(), 2u);
    // The unsigned subtraction stays right even if the tick count wraps between the two calls.
    EXPECT_LT(::GetTickCount() - started, 5000u);
    for (const Item& item : items) {
        ASSERT_TRUE(item.frame);
        const Pixel p = PixelAt(*item.frame, 100, 100);
        EXPECT_EQ(p.r + p.g + p.b, 0);
    }
    // If an ASSERT above returns early, the library's destructor clears the switch instead.
    ClipLibrary::s_stuck = false;
}

TEST_F(Manufacture, ExceptionInOneItemSkipsOnlyThatItem)
{
    CRenderEngine& engine = m_engine.Get();
    Kernel::CPtr<Rec::CRecList> timeline = RecordCrossFade(m_a, m_b);
    ThrowingThread thread(&engine);
    // This thread is not the engine's own, so the test hands it the warehouse, play tree,
    // allocator and format itself.
    thread.SetWarehouse(engine.GetVideoWarehouse());
    thread.SetPlayTree(timeline.Get());
    thread.SetFrameAllocator(engine.GetBitmapAllocator());
    thread.SetVideoFormat(ClipFormat(0));
    Start(&thread);
    const std::vector<Item> items = Take(5);
    // Has to come before the assertions. A failed ASSERT would destroy the local thread while
    // m_thread still pointed to it, and TearDown would then use it.
    Stop();
    ASSERT_EQ(items.size(), 5u);
    // Index 3 is missing and the later frames keep their own positions and pictures; they do not
    // move up to fill the gap.
    const LONG expected[] = { 0, 1, 2, 4, 5 };
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(FrameOf(items[i]), expected[i]);
        EXPECT_EQ(PixelAt(*items[i].frame, 0, 0).b, ClipPixel(40, expected[i], 0).b);
    }
}

TEST_F(Manufacture, SeeksFlushesAndPlayTreeSwapsFromAnotherThread)
{
    CRenderEngine& engine = m_engine.Get();
    Kernel::CPtr<Rec::CRecList> first = RecordCrossFade(m_a, m_b);
    TimelineOptions zoomed;
    zoomed.motion = true;
    zoomed.opacityEnvelope = true;
    Kernel::CPtr<Rec::CRecList> second = RecordCrossFade(m_a, m_b, zoomed);
    engine.SetPlayTree(first.Get());
    Start();
    std::atomic<bool> done { false };
    std::atomic<size_t> made { 0 };
    // Swaps and flushes go by frames made, not by time, so that a slow build (a
    // sanitizer's) still gets frames through between them.
    std::thread control([&] {
        CVideoManufactureThread* thread = engine.GetVideoThread();
        CVideoWarehouse* warehouse = engine.GetVideoWarehouse();
        size_t last = 0;
        // The pause sits in the loop's step, so the continue below sleeps as well and does not
        // spin.
        for (int round = 0; !done.load(); ::Sleep(2)) {
            // At least four more frames must have been taken since the last swap.
            if (made.load() < last + 4)
                continue;
            last = made.load();
            ++round;
            // Odd rounds take the plain fade and even rounds the zoomed one, so each round really
            // changes the tree.
            engine.SetPlayTree(round % 2 ? first.Get() : second.Get());
            if (round % 3 == 0) {
                // Both flushes begin before the segments change, so that frames from the old
                // position are dropped and not mixed with the new ones.
                warehouse->StartFlush();
                thread->StartFlush();
                engine.ClearPlaybackSegments();
                // Lands on a varying frame below 90: round 3 seeks to frame 21, round 15 to 105 %
                // 90 = 15. The segment and the seek time must name the same position.
                const LONGLONG seek = (round * 7 % 90) * FrameTicks();
                engine.AddPlaybackSegment(CTPos(0), CTimeXForm(1.0, CDouble128(seek)));
                thread->SetSeekTime(CTPos(seek));
                // The warehouse takes items again before production restarts:
                // a push it refuses leaves the thread idle until the next flush.
                warehouse->EndFlush();
                thread->EndFlush();
            }
        }
    });
    CVideoWarehouse* warehouse = engine.GetVideoWarehouse();
    const DWORD started = ::GetTickCount();
    // Ends at 250 frames or after 280 seconds, so a stalled thread fails the test instead of
    // hanging it.
    while (made < 250 && ::GetTickCount() - started < 280000) {
        Kernel::CPtr<CVideoFrame> frame;
        CTRange range;
        // An empty or flushing warehouse is expected here, so a miss is tried again and is not an
        // error.
        if (!warehouse->GetFrame(frame, &range, 200)) {
            ::Sleep(1);
            continue;
        }
        warehouse->Remove(frame.Get());
        if (frame) {
            // EXPECT and not ASSERT: returning here would destroy the control thread's object
            // while it is still joinable, which ends the whole program.
            EXPECT_EQ(frame->GetLogicalRect(), CRect(0, 0, kWidth, kHeight));
            ++made;
        }
    }
    // Must be set before the join, since the control loop has no other way to end.
    done = true;
    control.join();
    // Only the loop above raises the count and it stops at 250, so any other value means that time
    // ran out.
    EXPECT_EQ(made.load(), 250u);
}

TEST(ManufactureQuality, InitQualityFillsEachLevelAndNothingElse)
{
    struct Case
    {
        LONG level;
        LONG audioMode;
        double audioFactor;
        CVideoQuality video;
    };
    // A value that none of the levels sets. Levels 0 and 1 are expected to leave the factor alone,
    // so it must still be there afterwards.
    const double kept = 9.5;
    const Case cases[] = {
        { 0, 1, kept, { 0, 0, 0, 0, FALSE, -1, 0, 77 } },
        { 1, 3, kept, { 1, 0, 0, 0, FALSE, -1, 0, 77 } },
        { 2, 8, 1.0, { 2, 0, 1, 1, FALSE, -1, 0, 77 } },
        { 3, 8, 2.0, { 2, 0, 1, 1, TRUE, 1, 1, 77 } },
        { 4, 8, 3.0, { 2, 2, 2, 2, TRUE, 2, 3, 77 } },
        { 5, 8, 4.0, { 3, 2, 2, 2, TRUE, 2, 3, 77 } },
    };
    for (const Case& c : cases) {
        CAVQuality q;
        q.audio.factor = kept;
        // A marker in a field InitQuality must not touch at any level.
        q.video.slot8 = 77;
        InitQuality(q, ManufactureQuality(c.level));
        EXPECT_EQ(q.audio.mode, c.audioMode) << c.level;
        EXPECT_EQ(q.audio.factor, c.audioFactor) << c.level;
        EXPECT_EQ(q.video.spatial, c.video.spatial) << c.level;
        EXPECT_EQ(q.video.temporal, c.video.temporal) << c.level;
        EXPECT_EQ(q.video.slot3, c.video.slot3) << c.level;
        EXPECT_EQ(q.video.compositor, c.video.compositor) << c.level;
        EXPECT_EQ(q.video.fieldRendering, c.video.fieldRendering) << c.level;
        EXPECT_EQ(q.video.deinterlace, c.video.deinterlace) << c.level;
        EXPECT_EQ(q.video.scanline, c.video.scanline) << c.level;
        EXPECT_EQ(q.video.slot8, 77) << c.level;
    }
    // The values just below and just above the known levels must change nothing, so the 42 put in
    // beforehand has to survive.
    for (LONG outside : { -1L, 6L }) {
        CAVQuality q;
        q.audio.mode = 42;
        q.video.spatial = 42;
        InitQuality(q, ManufactureQuality(outside));
        EXPECT_EQ(q.audio.mode, 42);
        EXPECT_EQ(q.video.spatial, 42);
    }
}
