/*
 * Checks that a context pointer keeps two counts on its frame in step, the ordinary reference
 * count and the context count, through copying, moving, assigning and resetting. The last test
 * repeats this from eight threads at once and compares the final counts and destructions.
 */
#include "engine/frames/ContextPtr.h"
#include "engine/frames/VideoFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

std::atomic<int> g_destroyed { 0 };

// Reports its destruction through the global counter. Tests set the counter to zero first, since
// it is shared between them.
class CCountedFrame : public CVideoFrame
{
public:
    ~CCountedFrame() override { ++g_destroyed; }
};

} // namespace

TEST(ContextPtr, AssignmentKeepsBothCounts)
{
    CContextPtr<CVideoFrame> empty(nullptr);
    empty = nullptr;
    EXPECT_FALSE(empty);

    Kernel::CPtr<CVideoFrame> plain(new CVideoFrame);
    CContextPtr<CVideoFrame> first(plain.Get());
    CContextPtr<CVideoFrame> second = first;
    // Each context pointer adds one to both counts: plain, first and second make 3 references, of
    // which 2 are contexts.
    EXPECT_EQ(plain->GetRefCount(), 3);
    EXPECT_EQ(plain->GetContextCount(), 2);

    // Assigning what is already held, by pointer and by itself.
    first = plain.Get();
    CContextPtr<CVideoFrame>& alias = first;
    first = alias;
    EXPECT_EQ(plain->GetRefCount(), 3);
    EXPECT_EQ(plain->GetContextCount(), 2);

    CContextPtr<CVideoFrame> moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(plain->GetContextCount(), 2);

    Kernel::CPtr<CVideoFrame> other(new CVideoFrame);
    first = other.Get();
    EXPECT_EQ(plain->GetContextCount(), 1);
    EXPECT_EQ(other->GetContextCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 2);

    first.Reset();
    moved.Reset();
    EXPECT_EQ(plain->GetRefCount(), 1);
    EXPECT_EQ(plain->GetContextCount(), 0);
    EXPECT_EQ(other->GetContextCount(), 0);
}

TEST(ContextPtr, TheLastContextOfAnUnreferencedFrameEndsIt)
{
    g_destroyed = 0;
    {
        // The frame has no other owner, so the context pointers alone keep it alive and the last
        // one out must destroy it exactly once.
        CContextPtr<CVideoFrame> only(new CCountedFrame);
        CContextPtr<CVideoFrame> kept = only;
        only = kept; // the same frame through another pointer
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ContextPtr, ManyThreadsTakingAndDroppingOneFrame)
{
    g_destroyed = 0;
    CContextPtr<CVideoFrame> shared(new CCountedFrame);
    Kernel::CPtr<CVideoFrame> other(new CVideoFrame);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&shared, &other, t] {
            CContextPtr<CVideoFrame> mine = shared;
            for (int i = 0; i < 20000; ++i) {
                CContextPtr<CVideoFrame> copy = mine;
                copy = copy; // self-assignment under contention
                // About one turn in three keeps the current frame and the others switch to the
                // second one, so both frames' counts rise and fall together.
                copy = (i + t) % 3 ? other.Get() : mine.Get();
                mine = copy;
                if (i % 7 == 0)
                    mine = shared;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // After the join only shared and other remain as holders, so a single lost or doubled step in
    // 160000 turns would show here.
    EXPECT_EQ(shared->GetContextCount(), 1);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(other->GetContextCount(), 0);
    EXPECT_EQ(other->GetRefCount(), 1);
    shared.Reset();
    EXPECT_EQ(g_destroyed, 1);
}
