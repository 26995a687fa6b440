// The providers: priorities, the frame caches and their bounds, audio blocks, and the
// shared stream-description cache. Deliveries are made by hand here; the mine's tests
// run real reader threads.
#include "MineTestFrames.h"

#include "readers/mine/providers/AudioProvider.h"
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/providers/FormatProvider.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/providers/FrameProvider.h"
#include "readers/mine/requests/VideoRequest.h"

#include <Common/FileName.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

using namespace QuarnAV;
using namespace MineTest;

namespace {

// Results per request id, in the order they arrive. Keeping a vector rather than the last value
// makes a double answer visible: a second callback turns { 0 } into { 0, 0 }. Looking up an id
// with no answer yet creates an empty vector, which is how tests see that it is still waiting.
std::map<LONG, std::vector<LONG>> g_answers;

void Answer(LONG id, const CMineRequestTarget&, LONG result, ULONG_PTR)
{
    g_answers[id].push_back(result);
}

// The same values on each call, so two requests for one frame number carry equal targets and can
// share a read and a cached frame.
CVideoStreamInfo VideoInfo()
{
    CVideoStreamInfo info;
    info.SetFrameRate(25.0);
    info.SetDIBFormat(CDIBFormat(CSize(64, 48)));
    return info;
}

CVideoRequest Frame(LONG frame, BYTE priority = 0, bool oneShot = true, const wchar_t* path = L"a.avi")
{
    return CVideoRequest(path, 0, VideoInfo(), frame, &Answer, 0, oneShot, 0, priority);
}

// Closed on the left and open on the right, so Range(500, 500) holds nothing and neighbouring
// ranges share no position.
CTRange Range(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

// Positions count sample frames. With the default 16 bits and 2 channels one takes 4 bytes, so a
// block of 32768 bytes spans 8192 positions; the block numbers in the audio tests follow from
// that.
CAudioRequest Samples(LONGLONG start, LONGLONG end, LONG bits = 16, LONG channels = 2, bool oneShot = true)
{
    return CAudioRequest(L"a.wav", 0, CAudioStreamInfo(CPCMFormat(48000, bits, channels)), Range(start, end), &Answer,
                         0, oneShot, 0, 0);
}

// Reads the next waiting entry and delivers the frame made for it.
template <class Provider, class Make>
bool ServeNext(Provider& provider, Make make, LONG result = 0)
{
    // The entry handed out belongs to the caller, hence the unique_ptr. False means that nothing
    // was waiting; a revoked entry still returns true, so a loop on this function drains the queue
    // completely.
    std::unique_ptr<CMineRequest> entry(provider.GetNextRequest());
    if (!entry)
        return false;
    // As the mine thread does: an entry nobody waits for any more is answered, not read.
    if (entry->AllRevoked()) {
        entry->Complete(OLE_E_NOCONNECTION);
        return true;
    }
    // A negative result stands for a failed read: make is not called and Deliver gets a null frame
    // together with the error.
    Kernel::CPtr<CMediaFrame> frame(result < 0 ? nullptr : make(entry->GetTarget()));
    provider.Deliver(*entry, frame.Get(), result, CTRange());
    return true;
}

// The cast is unchecked, so this maker fits entries of a CFrameProvider and BlockOf those of a
// CAudioProvider; swapping them would read the wrong target type.
CMediaFrame* VideoOf(const CMineRequestTarget& target)
{
    const auto& video = static_cast<const CVideoRequestTarget&>(target);
    return MakeVideoFrame(video.GetPath().GetString(), video.GetFrame());
}

// Takes the range from the entry's target, which is one aligned block, and not from the range that
// the request asked for.
CMediaFrame* BlockOf(const CMineRequestTarget& target)
{
    return MakeAudioBlock(static_cast<const CAudioRequestTarget&>(target).GetRange());
}

class MineProviders : public testing::Test
{
protected:
    // The map is global and the tests reuse small ids such as 1 and 2, so answers left by an
    // earlier test would break the exact comparisons. Tests that loop over cases clear it again
    // themselves.
    void SetUp() override { g_answers.clear(); }
};

} // namespace

// Frame 1 is asked for at priorities 0 and 2, frame 2 at priority 1. The order out is frame 1 for
// id 12, then frame 2 for id 11, and then nothing, since id 10 wants a target that is already
// being read.
TEST_F(MineProviders, HigherPriorityServedFirstAndATargetHandedOutOnce)
{
    CFrameProvider provider;
    provider.SetCacheLimits(1 << 20, 1 << 20);
    EXPECT_FALSE(provider.Request(Frame(1, 0), 10));
    EXPECT_FALSE(provider.Request(Frame(2, 1), 11));
    EXPECT_FALSE(provider.Request(Frame(1, 2), 12));
    std::unique_ptr<CMineRequest> first(provider.GetNextRequest());
    ASSERT_TRUE(first);
    EXPECT_EQ(1u, first->GetRequesters().count(12));
    std::unique_ptr<CMineRequest> second(provider.GetNextRequest());
    EXPECT_EQ(1u, second->GetRequesters().count(11));
    EXPECT_EQ(nullptr, provider.GetNextRequest()); // frame 1 at priority 0 is taken with it

    // Frame 1 asked again at priority 1 while it is read: joins, never handed out.
    EXPECT_FALSE(provider.Request(Frame(1, 1), 13));
    EXPECT_EQ(nullptr, provider.GetNextRequest());
    Kernel::CPtr<CMediaFrame> frame(MakeVideoFrame(L"a.avi", 1));
    // Id 13 joined after this entry was handed out, and id 10 asked at another priority, yet one
    // delivery answers both along with 12. Deliver therefore has to gather the waiting ids by
    // target across the priorities instead of trusting the entry it is given.
    provider.Deliver(*first, frame.Get(), 0, CTRange());
    for (LONG id : { 10, 12, 13 }) {
        EXPECT_EQ(std::vector<LONG> { 0 }, g_answers[id]) << id;
        auto fetched = provider.Fetch(id);
        ASSERT_TRUE(fetched.Get());
        EXPECT_EQ(1, FrameNumberOf(*static_cast<CVideoFrame*>(fetched.Get())));
    }
    EXPECT_FALSE(provider.Request(Frame(5, 3), 14)); // not queued at all
    EXPECT_EQ(nullptr, provider.GetNextRequest());
}

// The first request is one-shot in both rounds and the second varies. A node is one-shot when all
// its requests are, so in the second round a single request that is not keeps the frame after both
// ids have fetched it.
TEST_F(MineProviders, FetchOnceAndOneShotNodesGoWithTheirLastFetch)
{
    for (bool oneShot : { true, false }) {
        SCOPED_TRACE(oneShot);
        g_answers.clear();
        CFrameProvider provider;
        provider.SetCacheLimits(1 << 20, 1 << 20);
        EXPECT_TRUE(provider.Fetch(1).Get() == nullptr); // never issued
        provider.Request(Frame(3, 0, true), 1);
        provider.Request(Frame(3, 0, oneShot), 2);
        EXPECT_TRUE(provider.Fetch(1).Get() == nullptr); // not answered yet
        ASSERT_TRUE(ServeNext(provider, VideoOf));
        EXPECT_TRUE(provider.Fetch(1).Get() != nullptr);
        // Each id fetches once. This second try gives null although the node is still held for id
        // 2.
        EXPECT_TRUE(provider.Fetch(1).Get() == nullptr);
        EXPECT_TRUE(provider.Fetch(2).Get() != nullptr);
        // Whether the frame is still held shows in whether a new request is answered.
        EXPECT_EQ(!oneShot, provider.Request(Frame(3), 3));
    }
}

TEST_F(MineProviders, UnrequestedFramePromotedOnFirstRequest)
{
    CFrameProvider provider;
    provider.SetCacheLimits(1 << 20, 1 << 20);
    provider.Request(Frame(5), 1);
    // Handed out before the revoke on purpose. Revoked first, the entry would come out with
    // AllRevoked set and be answered instead of read, and no frame would reach the unrequested
    // cache.
    std::unique_ptr<CMineRequest> entry(provider.GetNextRequest());
    provider.Revoke(1);
    // Nobody waits any more: the frame is read ahead into the unrequested cache.
    provider.Deliver(*entry, Kernel::CPtr<CMediaFrame>(MakeVideoFrame(L"a.avi", 5)).Get(), 0, CTRange());
    // The read succeeded with 0, but a revoked id is told OLE_E_NOCONNECTION regardless of the
    // result delivered.
    EXPECT_EQ(std::vector<LONG> { LONG(OLE_E_NOCONNECTION) }, g_answers[1]);
    provider.Revoke(99);
    // Another delivery of the same frame with nobody waiting.
    std::unique_ptr<CMineRequest> again(new CMineRequest(Frame(5).GetTarget(), true));
    // This entry is built by hand and has no requesters, so the delivery has nobody to answer and
    // meets a frame that is already held.
    provider.Deliver(*again, Kernel::CPtr<CMediaFrame>(MakeVideoFrame(L"a.avi", 5)).Get(), 0, CTRange());
    EXPECT_TRUE(provider.Request(Frame(5), 2));   // answered at once, frame moves over
    EXPECT_FALSE(provider.Request(Frame(6), 3));  // frame 6 is not frame 5's
    auto fetched = provider.Fetch(2);
    ASSERT_TRUE(fetched.Get());
    EXPECT_EQ(5, FrameNumberOf(*static_cast<CVideoFrame*>(fetched.Get())));
}

// Trimming starts above the limit but continues down to four fifths of it, here 800 of 1000.
// Dropping one idle node gives 900, which is under the limit yet not low enough to stop, so a
// second one goes too.
TEST(MineFrameCache, EvictsOldestIdleNodesDownToFourFifths)
{
    CVideoRequestTarget target(L"a.avi", 0, VideoInfo(), 0L);
    CFrameCache cache;
    cache.SetLimit(1000);
    // The ids are those still waiting for the frame. An empty list makes the node idle and so open
    // to eviction; frame 0 with id 7 is passed over despite its age.
    auto store = [&](LONG frame, std::vector<LONG> ids) {
        target.SetFrame(frame);
        Kernel::CPtr<CMediaFrame> data(new SizedFrame(300));
        cache.Store(target, ids, true, data.Get(), CTRange());
        // Spaces the stores out so that their times differ and the oldest node is well defined.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    store(0, { 7 }); // oldest, but waited for
    store(1, {});
    store(2, {});
    EXPECT_EQ(900, cache.GetTotal());
    store(3, {});    // 1200 > 1000: frames 1 and 2 go (900, then 600 <= 800)
    EXPECT_EQ(600, cache.GetTotal());
    auto held = [&](LONG frame) {
        target.SetFrame(frame);
        // Attach serves as the probe, and a hit leaves the new id waiting on the node. Ids from
        // 100 up stay clear of id 7.
        return cache.Attach(target, 100 + frame, true, nullptr);
    };
    EXPECT_TRUE(held(0));
    EXPECT_FALSE(held(1));
    EXPECT_FALSE(held(2));
    EXPECT_TRUE(held(3));

    CFrameCache unlimited; // limits still 0: every idle node goes at once
    target.SetFrame(9);
    unlimited.Store(target, {}, true, Kernel::CPtr<CMediaFrame>(new SizedFrame(10)).Get(), CTRange());
    EXPECT_EQ(0, unlimited.GetTotal());
}

// An id can lead to several nodes, so replacing or moving one node must touch just its own link.
// Losing the others would leave an audio request with part of its blocks.
TEST(MineFrameCache, ReplacingANodeKeepsEveryOtherNodeOfItsIdsReachable)
{
    // One audio request's blocks all carry its id.
    CAudioRequestTarget target(L"a.wav", 0, CAudioStreamInfo(), Range(0, 8192));
    CFrameCache cache;
    cache.SetLimit(1 << 20);
    auto storeBlock = [&](LONGLONG start, std::vector<LONG> ids) {
        target.SetRange(Range(start, start + 8192));
        cache.Store(target, ids, true, Kernel::CPtr<CMediaFrame>(MakeAudioBlock(target.GetRange())).Get(),
                    target.GetRange());
    };
    storeBlock(0, { 4 });
    storeBlock(8192, { 4 });
    storeBlock(0, { 5 }); // a second delivery of block 0 replaces the node
    std::vector<CContextPtr<CMediaFrame>> frames;
    ASSERT_TRUE(cache.Take(4, frames));
    // Block 8192 and the new block 0, which took over id 4 from the node it replaced. Block 0 then
    // stays for id 5, whose fetch empties the cache.
    EXPECT_EQ(2u, frames.size());
    frames.clear();
    ASSERT_TRUE(cache.Take(5, frames));
    EXPECT_EQ(1u, frames.size());
    EXPECT_EQ(0, cache.GetTotal()); // every node was one-shot and fetched

    // Promotion moves one node: the id's other node stays findable.
    CFrameCache requested, unrequested;
    requested.SetLimit(1 << 20);
    unrequested.SetLimit(1 << 20);
    target.SetRange(Range(0, 8192));
    unrequested.Store(target, {}, true, Kernel::CPtr<CMediaFrame>(MakeAudioBlock(target.GetRange())).Get(), CTRange());
    target.SetRange(Range(8192, 16384));
    requested.Store(target, { 6 }, true, Kernel::CPtr<CMediaFrame>(MakeAudioBlock(target.GetRange())).Get(), CTRange());
    target.SetRange(Range(0, 8192));
    // The last argument names the cache that the node moves to on a hit. Id 6 already leads to
    // block 8192 there, so the move has to add block 0 to its list and not overwrite it; the fetch
    // then finds two frames.
    EXPECT_TRUE(unrequested.Attach(target, 6, true, &requested));
    frames.clear();
    ASSERT_TRUE(requested.Take(6, frames));
    EXPECT_EQ(2u, frames.size());
}

TEST_F(MineProviders, AudioRangeIsReadInBlocksAndFetchedInRangeOrder)
{
    CAudioProvider provider;
    // 5242880 bytes hold 160 blocks of 32768 bytes, so eviction plays no part in the audio tests
    // that set this limit.
    provider.SetCacheLimits(5242880, 5242880);
    LONG result = 1;
    // 10000 rounds down to 8192 and 20000 lies inside the block that ends at 24576, so the request
    // becomes two reads: [8192, 16384) and [16384, 24576).
    EXPECT_FALSE(provider.Request(Samples(10000, 20000), 1, result));
    std::unique_ptr<CMineRequest> a(provider.GetNextRequest());
    std::unique_ptr<CMineRequest> b(provider.GetNextRequest());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(nullptr, provider.GetNextRequest());
    std::vector<CContextPtr<CAudioFrame>> blocks;
    EXPECT_FALSE(provider.Fetch(1, blocks)); // still waiting
    // Delivered out of order; answered once, after the last.
    provider.Deliver(*b, Kernel::CPtr<CMediaFrame>(BlockOf(b->GetTarget())).Get(), 0, CTRange());
    EXPECT_TRUE(g_answers[1].empty());
    provider.Deliver(*a, Kernel::CPtr<CMediaFrame>(BlockOf(a->GetTarget())).Get(), 0, CTRange());
    EXPECT_EQ(std::vector<LONG> { 0 }, g_answers[1]);
    ASSERT_TRUE(provider.Fetch(1, blocks));
    ASSERT_EQ(2u, blocks.size());
    // Sorted by range although the later block was delivered first. Blocks come back whole: the
    // caller asked from 10000 and has to skip the first 1808 positions itself.
    EXPECT_EQ(8192, blocks[0]->GetLogicalRange().GetLeft().Ticks());
    EXPECT_EQ(16384, blocks[0]->GetLogicalRange().GetRight().Ticks());
    EXPECT_EQ(16384, blocks[1]->GetLogicalRange().GetLeft().Ticks());
    EXPECT_EQ(24576, blocks[1]->GetLogicalRange().GetRight().Ticks());
    EXPECT_FALSE(provider.Fetch(1, blocks));
}

// The two ranges need two blocks each but overlap in block 1, so three reads serve both. The
// requests are not one-shot, which keeps the blocks held for id 3.
TEST_F(MineProviders, SharedBlocksAreReadOnce)
{
    CAudioProvider provider;
    provider.SetCacheLimits(5242880, 5242880);
    LONG result = 0;
    provider.Request(Samples(0, 10000, 16, 2, false), 1, result);   // blocks 0, 1
    provider.Request(Samples(9000, 20000, 16, 2, false), 2, result); // blocks 1, 2
    int reads = 0;
    while (ServeNext(provider, BlockOf))
        ++reads;
    EXPECT_EQ(3, reads);
    EXPECT_EQ(std::vector<LONG> { 0 }, g_answers[1]);
    EXPECT_EQ(std::vector<LONG> { 0 }, g_answers[2]);
    // Everything held now (not one-shot): answered at once, before any read.
    EXPECT_TRUE(provider.Request(Samples(100, 16000), 3, result));
    EXPECT_EQ(0, result);
    std::vector<CContextPtr<CAudioFrame>> blocks;
    ASSERT_TRUE(provider.Fetch(3, blocks));
    EXPECT_EQ(2u, blocks.size());
    // An empty range is answered at once and has nothing to fetch.
    EXPECT_TRUE(provider.Request(Samples(500, 500), 4, result));
    EXPECT_FALSE(provider.Fetch(4, blocks));
}

TEST_F(MineProviders, AudioFormatsThatCannotBeCutAreRefused)
{
    CAudioProvider provider;
    // No bits, no channels, a sample frame of 65536 bytes that exceeds a whole block, and a
    // negative size. Each is refused at once through a negative result, and nothing is queued.
    const std::pair<LONG, LONG> formats[] = { { 0, 2 }, { 16, 0 }, { 262144, 2 }, { -16, 2 } };
    for (auto [bits, channels] : formats) {
        LONG result = 0;
        EXPECT_TRUE(provider.Request(Samples(0, 100, bits, channels), 1, result)) << bits << " x " << channels;
        EXPECT_LT(result, 0);
    }
    EXPECT_EQ(nullptr, provider.GetNextRequest());
}

// The middle block fails while its neighbours succeed. The later success must not overwrite the
// error, the request is answered once, and no partial audio can be fetched.
TEST_F(MineProviders, FailedBlockFailsTheRequestAndDropsItsBlocks)
{
    CAudioProvider provider;
    provider.SetCacheLimits(5242880, 5242880);
    LONG result = 0;
    provider.Request(Samples(0, 20000), 1, result); // three blocks
    ServeNext(provider, BlockOf);
    ServeNext(provider, BlockOf, E_FAIL);
    ServeNext(provider, BlockOf);
    EXPECT_EQ(std::vector<LONG> { LONG(E_FAIL) }, g_answers[1]);
    std::vector<CContextPtr<CAudioFrame>> blocks;
    EXPECT_FALSE(provider.Fetch(1, blocks));
}

namespace {

// A reader so fast that every block is answered before the request has counted them.
class EagerProvider : public CAudioProvider
{
public:
    // Left edge of the block whose read should fail. Blocks start at 0 or above, so -1 matches
    // none.
    LONG failAt = -1;

protected:
    // Runs inside Request, once a block has been queued. Taking and delivering the entry right
    // here finishes each block before Request has counted how many it waits for, an order that
    // real reader threads would produce just by chance.
    void OnBlockRequested(LONG, const CTRange& block) override
    {
        std::unique_ptr<CMineRequest> entry(GetNextRequest());
        if (!entry)
            return;
        const bool fail = block.GetLeft().Ticks() == failAt;
        Kernel::CPtr<CMediaFrame> frame(fail ? nullptr : BlockOf(entry->GetTarget()));
        Deliver(*entry, frame.Get(), fail ? LONG(E_FAIL) : 0, CTRange());
    }
};

} // namespace

TEST_F(MineProviders, BlocksAllDoneBeforeCountingReportTheRecordsResult)
{
    // -1 lets all three blocks succeed; 8192 fails the second of [0, 8192), [8192, 16384) and
    // [16384, 24576).
    for (LONG failAt : { -1, 8192 }) {
        SCOPED_TRACE(failAt);
        g_answers.clear();
        EagerProvider provider;
        provider.SetCacheLimits(5242880, 5242880);
        provider.failAt = failAt;
        // Starts at a value that neither outcome uses, so the checks below prove that Request
        // wrote the result.
        LONG result = 1;
        // With nothing left to wait for, Request returns true and hands over the collected result,
        // including a failure from the middle block. Calling the callback as well would answer the
        // request twice.
        EXPECT_TRUE(provider.Request(Samples(0, 20000), 1, result));
        EXPECT_TRUE(g_answers[1].empty()); // the caller answers, once
        std::vector<CContextPtr<CAudioFrame>> blocks;
        if (failAt < 0) {
            EXPECT_EQ(0, result);
            ASSERT_TRUE(provider.Fetch(1, blocks));
            EXPECT_EQ(3u, blocks.size());
        } else {
            EXPECT_EQ(LONG(E_FAIL), result);
            EXPECT_FALSE(provider.Fetch(1, blocks));
        }
    }
}

// One block is delivered before the revoke and two are still queued. ServeNext completes those
// without reading them, yet the request as a whole must be answered a single time.
TEST_F(MineProviders, RevokedAudioRequestAnswersNoConnectionOnce)
{
    CAudioProvider provider;
    provider.SetCacheLimits(5242880, 5242880);
    LONG result = 0;
    provider.Request(Samples(0, 20000), 1, result);
    ServeNext(provider, BlockOf);
    provider.Revoke(1);
    while (ServeNext(provider, BlockOf)) {
    }
    EXPECT_EQ(std::vector<LONG> { LONG(OLE_E_NOCONNECTION) }, g_answers[1]);
}

TEST_F(MineProviders, ShutdownAnswersEveryWaitingRequest)
{
    CAudioProvider audio;
    LONG result = 0;
    audio.Request(Samples(0, 20000), 1, result);
    // Deleting the handed-out entry does not end the read as the provider sees it: the target
    // stays taken until a delivery, which never comes. Shutdown must answer id 1 all the same, and
    // once for its three blocks.
    delete audio.GetNextRequest(); // one block being read
    CFrameProvider video;
    video.Request(Frame(1), 2);
    // Joins the entry of id 2, so Shutdown has to answer each id in an entry and not just each
    // entry.
    video.Request(Frame(1), 3);
    audio.Shutdown();
    video.Shutdown();
    EXPECT_EQ(std::vector<LONG> { LONG(OLE_E_NOCONNECTION) }, g_answers[1]);
    EXPECT_EQ(std::vector<LONG> { LONG(OLE_E_NOCONNECTION) }, g_answers[2]);
    EXPECT_EQ(std::vector<LONG> { LONG(OLE_E_NOCONNECTION) }, g_answers[3]);
}

namespace {

// Stamps the description with the file's write time at this moment. The cache compares that time
// with the file, so the description goes stale as soon as the file is changed.
Kernel::CPtr<CMediaFileStreamsInfo> Described(const std::string& path)
{
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    CString wide(path.c_str());
    info->SetFilePath(wide);
    FILETIME created {}, accessed {}, written {};
    QCFileName::GetFileTime(wide, &created, &accessed, &written);
    info->SetModifiedTime(written);
    return info;
}

void Touch(const std::string& path, const char* text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Described reads its time.
    std::ofstream(path) << text;
}

} // namespace

TEST(MineFormatCache, BoundedLeastRecentlyUsedAndProbedAgainWhenChanged)
{
    TestSupport::TempFolder folder;
    CFormatCache cache;
    cache.SetCapacity(2);
    std::vector<std::string> files;
    for (const char* name : { "a.avi", "b.avi", "c.avi" }) {
        files.push_back(folder.Native(name));
        Touch(files.back(), name);
    }
    auto target = [&](int i) { return CFormatRequestTarget(CString(files[i].c_str())); };
    cache.Store(target(0), {}, Described(files[0]).Get());
    cache.Store(target(1), {}, Described(files[1]).Get());
    EXPECT_TRUE(cache.Attach(target(0), 1)); // a.avi is now the more recent
    // Frees a.avi from its waiting id. It then outlives b.avi through recent use alone and not
    // because somebody still has to fetch it.
    cache.Take(1);
    cache.Store(target(2), {}, Described(files[2]).Get());
    EXPECT_EQ(2u, cache.GetCount());
    EXPECT_FALSE(cache.Attach(target(1), 2)); // b.avi dropped: probed again
    EXPECT_TRUE(cache.Attach(target(0), 2));
    cache.SetCapacity(1); // a.avi is still to be fetched by 2: c.avi goes instead
    EXPECT_EQ(1u, cache.GetCount());
    EXPECT_TRUE(cache.Take(2).Get() != nullptr);

    // A rewritten file misses; its next description replaces the entry, taking over
    // ids attached to the old one.
    cache.SetCapacity(16);
    cache.Store(target(0), {}, Described(files[0]).Get());
    EXPECT_TRUE(cache.Attach(target(0), 3));
    // A jump of ten seconds shows up even where the file system stores coarse times; rewriting the
    // file right away might leave the time unchanged.
    std::filesystem::last_write_time(files[0], std::filesystem::last_write_time(files[0]) + std::chrono::seconds(10));
    EXPECT_FALSE(cache.Attach(target(0), 4));
    Kernel::CPtr<CMediaFileStreamsInfo> fresh = Described(files[0]);
    cache.Store(target(0), { 4 }, fresh.Get());
    // Id 3 attached to the old description but receives the new one, the same object as id 4.
    // Without the takeover it would be left with nothing to fetch.
    EXPECT_EQ(fresh.Get(), cache.Take(3).Get());
    EXPECT_EQ(fresh.Get(), cache.Take(4).Get());
    EXPECT_TRUE(cache.Take(4).Get() == nullptr);

    // A deleted file misses.
    std::remove(files[1].c_str());
    EXPECT_FALSE(cache.Attach(target(1), 5));
}

// Handing out a live entry takes its target at the other priorities too. A fully revoked entry is
// not going to be read, so it must not do that, or id 2 would wait for a frame that nobody
// delivers.
TEST_F(MineProviders, RevokedHigherPriorityEntryDoesNotHoldBackTheLowerOne)
{
    CFrameProvider provider;
    provider.SetCacheLimits(1 << 20, 1 << 20);
    provider.Request(Frame(1, 2), 1);
    provider.Request(Frame(1, 0), 2);
    provider.Revoke(1);
    std::unique_ptr<CMineRequest> revoked(provider.GetNextRequest());
    ASSERT_TRUE(revoked && revoked->AllRevoked());
    revoked->Complete(OLE_E_NOCONNECTION);
    std::unique_ptr<CMineRequest> live(provider.GetNextRequest());
    ASSERT_TRUE(live);
    EXPECT_EQ(1u, live->GetRequesters().count(2));
}
