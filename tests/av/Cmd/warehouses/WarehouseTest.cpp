/*
 * Checks the queue that passes media frames from producers to consumers. A push stores an item
 * with its range, GetItem hands it out while it still counts against the capacity, and Remove
 * frees its place. The tests follow the count, the space and data events and the frames' context
 * counts through these stages. Flushing and stopping both empty the queue and refuse pushes, until
 * EndFlush in the one case and Pause in the other.
 */
#include "Cmd/warehouses/VideoWarehouse.h"
#include "Cmd/warehouses/Warehouse.h"
#include "engine/frames/MediaFrame.h"
#include "engine/frames/VideoFrame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

class TestFrame : public CMediaFrame
{
public:
    CMediaFrame* Clone() const override { return new TestFrame(*this); }
    LONG GetDataSize() const override { return 0; }
};

CTRange Span(LONGLONG from, LONGLONG to)
{
    return CTRange(CTPos(from), CTPos(to));
}

// A zero time-out polls without blocking. On an auto-reset event a successful wait would also
// clear the signal, so this is a mere look only for manual-reset events.
bool Signalled(HANDLE event)
{
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

} // namespace

struct OpenWarehouse : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(w.Pause()); }
    CWarehouse w { 3 };
};

TEST_F(OpenWarehouse, MergeLimitsDecideHowRepeatsCollapse)
{
    struct Case
    {
        int limit;
        int items;
        int mergeCount;
    };
    // The limit is the number of merges per stored item, with -1 for no limit. At limit 2 the six
    // touching pushes go new, merge, merge, new, merge, merge: two items, and the count of 2 is
    // that of one item, not the total of 4. At limit 0 the loop ends at the third item.
    for (const Case& c : { Case { 0, 3, 0 }, Case { -1, 1, 5 }, Case { 50, 1, 5 }, Case { 2, 2, 2 } }) {
        CWarehouse h(100);
        h.Pause();
        h.SetMergeLimit(c.limit);
        Kernel::CPtr<CMediaFrame> frame(new TestFrame);
        for (int i = 0; i < 6 && h.GetCount() < 3; ++i)
            EXPECT_TRUE(h.Push(frame, Span(i * 10, i * 10 + 10)));
        EXPECT_EQ(h.GetCount(), c.limit == 0 ? 3 : c.items) << c.limit;
        if (c.limit != 0) {
            EXPECT_EQ(h.GetMergeCount(), c.mergeCount) << c.limit;
        } else {
            EXPECT_EQ(h.GetMergeCount(), 0);
        }
    }

    Kernel::CPtr<CMediaFrame> frame(new TestFrame);
    w.Push(frame, Span(0, 10));
    w.Push(frame, Span(11, 20));
    EXPECT_EQ(w.GetCount(), 2) << "a gap makes a new item";
    w.Push(frame, Span(20, 30));
    Kernel::CPtr<CMediaFrame> got;
    CTRange range;
    w.GetItem(got, &range);
    w.GetItem(got, &range);
    EXPECT_EQ(range.GetRight(), CTPos(30LL));
    // One context for each stored item, not for each of the three pushes.
    EXPECT_EQ(frame->GetContextCount(), 2);

    // A repeat of an item already handed out is an item of its own: the reader
    // holds the range it was given, and time added to it would be lost.
    w.Push(frame, Span(30, 40));
    EXPECT_EQ(w.GetCount(), 3);
    ASSERT_TRUE(w.GetItem(got, &range));
    EXPECT_EQ(range.GetLeft(), CTPos(30LL));
    EXPECT_EQ(range.GetRight(), CTPos(40LL));
}

TEST_F(OpenWarehouse, FullPushesAndWaitingPushes)
{
    std::vector<Kernel::CPtr<CMediaFrame>> frames;
    for (int i = 0; i < 5; ++i)
        frames.emplace_back(new TestFrame);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.Push(frames[i], Span(i * 10, i * 10 + 10)));
    EXPECT_FALSE(Signalled(w.GetSpaceEvent()));
    EXPECT_FALSE(w.Push(frames[3], Span(100, 110)));
    EXPECT_TRUE(w.PushWait(frames[3], Span(100, 110), 0)) << "stored beyond the capacity after the time-out";
    EXPECT_EQ(w.GetCount(), 4);

    Kernel::CPtr<CMediaFrame> got;
    ASSERT_TRUE(w.GetItem(got, nullptr));
    std::thread consumer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        w.Remove(got);
        // Four items are stored, one over the capacity, so the first removal only brings the queue
        // down to full; the second makes room for the waiting push.
        w.Remove(frames[1]);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(w.PushWait(frames[4], Span(200, 210), INFINITE));
    // The bound is below the 50 ms sleep because the clock starts after the thread does.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    consumer.join();
}

TEST_F(OpenWarehouse, DataEventFollowsItemsWaitingToBeHandedOut)
{
    Kernel::CPtr<CMediaFrame> a(new TestFrame);
    EXPECT_FALSE(Signalled(w.GetDataEvent()));
    w.Push(a, Span(0, 10));
    w.Push(nullptr, Span(10, 10)); // the end marker
    EXPECT_TRUE(Signalled(w.GetDataEvent()));
    Kernel::CPtr<CMediaFrame> got;
    ASSERT_TRUE(w.GetItem(got, nullptr));
    EXPECT_EQ(got.Get(), a.Get());
    EXPECT_TRUE(Signalled(w.GetDataEvent()));
    // The marker is handed out like an item, so true with a null frame means the end, while false
    // means nothing was handed out.
    ASSERT_TRUE(w.GetItem(got, nullptr));
    EXPECT_EQ(got.Get(), nullptr);
    EXPECT_FALSE(Signalled(w.GetDataEvent())) << "reset once nothing waits, though two items still count";
    EXPECT_EQ(w.GetCount(), 2);
    EXPECT_FALSE(w.GetItem(got, nullptr));
    EXPECT_FALSE(w.GetItem(got, nullptr, 0));
    w.Remove(nullptr);
    w.Remove(a);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(a->GetContextCount(), 0);
}

TEST_F(OpenWarehouse, FlushAndStopEmptyIt)
{
    Kernel::CPtr<CMediaFrame> a(new TestFrame);
    // Gaps between the spans keep the repeated frame from merging, so three items are stored.
    for (int i = 0; i < 3; ++i)
        w.Push(a, Span(i * 20, i * 20 + 10));
    w.StartFlush();
    EXPECT_FALSE(w.Push(a, Span(100, 110)));
    Kernel::CPtr<CMediaFrame> got;
    EXPECT_FALSE(w.GetItem(got, nullptr));
    w.EndFlush();
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_TRUE(Signalled(w.GetSpaceEvent()));
    EXPECT_FALSE(Signalled(w.GetDataEvent()));
    EXPECT_TRUE(w.Push(a, Span(0, 10)));

    w.Stop();
    EXPECT_TRUE(w.IsStop());
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_TRUE(Signalled(w.GetSpaceEvent()));
    EXPECT_FALSE(w.Push(a, Span(0, 10)));
    EXPECT_FALSE(w.PushWait(a, Span(0, 10), INFINITE));
    EXPECT_EQ(a->GetContextCount(), 0);
}

TEST_F(OpenWarehouse, WaitingConsumerGivesUpWhenStopped)
{
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        w.Stop();
    });
    // Starts non-null so that the check below shows a failed GetItem clearing the pointer.
    Kernel::CPtr<CMediaFrame> got(new TestFrame);
    EXPECT_FALSE(w.GetItem(got, nullptr, INFINITE));
    EXPECT_EQ(got.Get(), nullptr);
    stopper.join();
}

TEST(VideoWarehouse, TypedGetterHandsOutNullForOtherFrames)
{
    CVideoWarehouse w;
    EXPECT_EQ(w.GetCapacity(), 5);
    w.Pause();
    Kernel::CPtr<CMediaFrame> other(new TestFrame);
    w.Push(other, Span(0, 10));
    Kernel::CPtr<CVideoFrame> video;
    // The item is taken even though its type does not fit: the answer is true, the pointer is null
    // and nothing is left waiting.
    EXPECT_TRUE(w.GetFrame(video, nullptr));
    EXPECT_EQ(video.Get(), nullptr);
    EXPECT_FALSE(w.HasItem());
}

TEST(Warehouse, ProducerAndTwoConsumersThroughStateChangesAndFlushes)
{
    CWarehouse w(4);
    w.Pause();
    std::atomic<bool> done { false };
    std::atomic<int> taken { 0 };
    std::vector<Kernel::CPtr<CMediaFrame>> frames;
    for (int i = 0; i < 8; ++i)
        frames.emplace_back(new TestFrame);

    std::thread producer([&] {
        // A span ends 5 before the next one begins, so pushes do not merge. The time-outs here and
        // in the consumers bring each thread back to look at done even when the queue is full or
        // empty.
        for (int i = 0; !done; ++i)
            w.PushWait(frames[static_cast<size_t>(i % 8)], Span(i * 10, i * 10 + 5), 5);
    });
    auto consume = [&] {
        while (!done) {
            Kernel::CPtr<CMediaFrame> frame;
            if (w.GetItem(frame, nullptr, 5)) {
                ++taken;
                w.Remove(frame);
            }
        }
    };
    std::thread c1(consume), c2(consume);
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        w.StartFlush();
        w.EndFlush();
        // Rounds 4, 9, 14 and 19 also stop the warehouse; Pause has to follow, since a stopped one
        // refuses pushes.
        if (round % 5 == 4) {
            w.Stop();
            w.Pause();
        }
    }
    done = true;
    producer.join();
    c1.join();
    c2.join();
    // Comes after the joins, so nothing can be pushed behind it: it drops what the consumers left,
    // and the context counts fall to zero.
    w.Stop();
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(w.GetCount(), 0);
    for (auto& frame : frames)
        EXPECT_EQ(frame->GetContextCount(), 0);
}
