// Two source callbacks kept in step: the one that reported 400,000 ticks
// waits, after filling its next sample and before delivering it, until the
// other reports as far; the other's end of stream releases it; so does an
// abort.
#include "export/push/AVPushSourceCallback.h"
#include "export/push/PushSourceCallbackSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// Fills samples stamped with the given stops (reference time), then ends.
class StampCallback : public CAVPushSourceCallback
{
public:
    // The stops decide how far this callback reports itself at each fill, so a test scripts who is
    // ahead. An empty list ends the stream at the first fill.
    explicit StampCallback(std::vector<REFERENCE_TIME> stops) : m_stops(std::move(stops)) {}
    bool FillSample(IMediaSample* sample) override
    {
        if (m_next >= m_stops.size())
            return false;
        // The start stays 0 because the tests compare the reported position with the stop time
        // alone.
        REFERENCE_TIME start = 0, stop = m_stops[m_next++];
        sample->SetTime(&start, &stop);
        return true;
    }

private:
    std::vector<REFERENCE_TIME> m_stops;
    size_t m_next { 0 };
};

// Owns a committed allocator from which the tests draw real media samples.
struct Sample
{
    ::CMemAllocator* allocator = nullptr;
    IMediaSample* sample = nullptr;
    Sample()
    {
        HRESULT hr = S_OK;
        allocator = new ::CMemAllocator(L"sync test", nullptr, &hr);
        // The base class starts its count at zero, so this first reference is what the
        // destructor's release balances.
        allocator->NonDelegatingAddRef();
        // Two buffers of 16 bytes: the waiting thread keeps one while the test fills the other.
        // With a single buffer the second GetBuffer would block for good.
        ALLOCATOR_PROPERTIES want { 2, 16, 1, 0 }, got {};
        allocator->SetProperties(&want, &got);
        allocator->Commit();
    }
    IMediaSample* Get()
    {
        IMediaSample* s = nullptr;
        allocator->GetBuffer(&s, nullptr, nullptr, 0);
        return s;
    }
    ~Sample()
    {
        allocator->Decommit();
        allocator->NonDelegatingRelease();
    }
};

// Joins two callbacks to one sync object and keeps a reference to each, so that the raw pointers
// stay valid until the destructor.
struct Pair
{
    Kernel::CPtr<CPushSourceCallbackSync> sync = new CPushSourceCallbackSync;
    StampCallback* slow;
    StampCallback* fast;
    Pair(std::vector<REFERENCE_TIME> slowStops, std::vector<REFERENCE_TIME> fastStops)
        : slow(new StampCallback(std::move(slowStops))), fast(new StampCallback(std::move(fastStops)))
    {
        slow->NonDelegatingAddRef();
        fast->NonDelegatingAddRef();
        slow->SetSync(sync.Get());
        fast->SetSync(sync.Get());
    }
    ~Pair()
    {
        slow->NonDelegatingRelease();
        fast->NonDelegatingRelease();
    }
};

// 400,000 ticks in reference time.
constexpr REFERENCE_TIME k400000 = 400000 / 882 + 1;

TEST(PushSourceSync, TheCallbackAheadWaitsUntilTheOtherReportsAsFar)
{
    Sample samples;
    // k400000 is 454, as 400000 / 882 cuts to 453. The first stop is thus 454 x 882 = 400,428
    // ticks, just past the threshold; 453 would give 399,546.
    Pair pair({ 100, k400000 }, { k400000, 2 * k400000 });
    IMediaSample* first = samples.Get();
    // The first fill returns on this thread because nothing had been reported before it; the next
    // one would block, so it gets its own thread.
    EXPECT_EQ(pair.fast->FillBuffer(first), S_OK);
    first->Release();
    EXPECT_EQ(pair.sync->GetPosition(pair.fast), k400000 * 882);
    std::atomic<bool> fastDelivered { false };
    std::thread fast([&] {
        IMediaSample* s = samples.Get();
        EXPECT_EQ(pair.fast->FillBuffer(s), S_OK);
        fastDelivered = true;
        s->Release();
    });
    ::Sleep(50);
    EXPECT_FALSE(fastDelivered.load());
    IMediaSample* s = samples.Get();
    // 100 x 882 is 88,200 ticks, well below 400,428.
    EXPECT_EQ(pair.slow->FillBuffer(s), S_OK); // to 100: not yet far enough
    ::Sleep(50);
    EXPECT_FALSE(fastDelivered.load());
    EXPECT_EQ(pair.slow->FillBuffer(s), S_OK); // as far as the other
    s->Release();
    fast.join();
    EXPECT_TRUE(fastDelivered.load());
    EXPECT_EQ(pair.sync->GetPosition(pair.fast), 2 * k400000 * 882);
}

TEST(PushSourceSync, TheSlowerOnesEndOfStreamOrAnAbortReleasesTheOneAhead)
{
    for (const bool abort : { false, true }) {
        SCOPED_TRACE(abort);
        Sample samples;
        // The slow side has no samples, so its first fill ends its stream.
        Pair pair({}, { k400000, 2 * k400000 });
        IMediaSample* first = samples.Get();
        EXPECT_EQ(pair.fast->FillBuffer(first), S_OK);
        first->Release();
        std::atomic<bool> fastDelivered { false };
        std::thread fast([&] {
            IMediaSample* s = samples.Get();
            EXPECT_EQ(pair.fast->FillBuffer(s), S_OK);
            fastDelivered = true;
            s->Release();
        });
        ::Sleep(50);
        EXPECT_FALSE(fastDelivered.load());
        if (abort) {
            // Called from outside on the callback that is waiting; its FillBuffer still returns
            // S_OK.
            pair.fast->Abort();
        } else {
            IMediaSample* s = samples.Get();
            EXPECT_EQ(pair.slow->FillBuffer(s), S_FALSE);
            s->Release();
            // An ended source reports -1 in place of a position, so nobody waits for it.
            EXPECT_EQ(pair.sync->GetPosition(pair.slow), -1);
        }
        fast.join();
        EXPECT_TRUE(fastDelivered.load());
    }
}

} // namespace
