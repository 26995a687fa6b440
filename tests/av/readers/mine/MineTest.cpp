// The mine with synthetic readers: answers, merging, revoking, fetching, dispatch order,
// reader reuse and retirement, options, audio blocks, file changes and shutdown.
#include "SyntheticMiners.h"

#include "readers/mine/AbandonedThreads.h"
#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/VideoRequest.h"

#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/module/MessageSink.h"

#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace QuarnAV;
using namespace MineTest;

namespace {

// One request as its client sees it: the id variable the mine fills, and the answers.
struct Client {
    struct Answer {
        LONG id;
        LONG result;
        std::thread::id thread;
        // Compared inside the callback, since afterwards the two ids would match in any case; true
        // means the mine stored the id before it called back.
        bool idAlreadyStored;
    };

    LONG id { 0 };
    std::mutex mutex;
    std::vector<Answer> answers;

    size_t Count()
    {
        std::lock_guard lock(mutex);
        return answers.size();
    }
    LONG Result()
    {
        std::lock_guard lock(mutex);
        // The 1 for no answer yet is neither success (0) nor a failure (negative), so a check for
        // either fails when nothing has come.
        return answers.empty() ? 1 : answers.front().result;
    }
    bool Wait(int ms = 5000)
    {
        return WaitFor([this] { return Count() > 0; }, ms);
    }
};

// Runs on whichever thread gives the answer, so it takes the client's lock. Each call appends, so
// a request answered twice shows up as a count of 2. The user value is a bare pointer, so the
// Client must outlive its request.
void OnAnswer(LONG id, const CMineRequestTarget&, LONG result, ULONG_PTR user)
{
    auto* client = reinterpret_cast<Client*>(user);
    std::lock_guard lock(client->mutex);
    client->answers.push_back({ id, result, std::this_thread::get_id(), client->id == id });
}

ULONG_PTR User(Client& client)
{
    return reinterpret_cast<ULONG_PTR>(&client);
}

CTRange Range(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

class MineService : public testing::Test
{
protected:
    // Leaves the mine unstarted: a test that wants its requests queued before any is dispatched
    // makes them first and calls StartUp afterwards.
    void SetUp() override
    {
        Synthetic::Reset();
        Synthetic::Register();
        mine = NewMine();
    }
    // Shuts each mine down before giving up the reference from NewMine, and only then unregisters
    // the synthetic readers. The format cache is shared between mines, so it is emptied here to
    // keep one test's probes from answering the next test's requests.
    void TearDown() override
    {
        for (CMine* each : { mine, other })
            if (each) {
                each->Shutdown();
                each->Release();
            }
        Synthetic::Unregister();
        CFormatCache::Instance().Clear();
    }
    static CMine* NewMine()
    {
        auto* made = new CMine;
        made->AddRef();
        made->SetStopTimeout(2000);
        return made;
    }

    // The defaults leave only the frame number to vary, so two calls with the same frame ask for
    // the same target; path, key and stream tell readers apart. The mine writes the new id
    // straight into client.id, which is what OnAnswer compares with.
    void Video(Client& client, LONG frame, bool oneShot = true, const wchar_t* path = L"clip.avi", ULONG key = 0,
               LONG stream = 0, BYTE priority = 0, CMine* to = nullptr)
    {
        CVideoRequest request(path, stream, Synthetic::VideoInfo(), frame, &OnAnswer, User(client), oneShot, key,
                              priority);
        (to ? to : mine)->RequestVideoFrame(request, client.id);
    }
    void Audio(Client& client, LONGLONG start, LONGLONG end, bool oneShot = true,
               const CAudioStreamInfo& info = Synthetic::AudioInfo())
    {
        CAudioRequest request(L"sound.wav", 1, info, Range(start, end), &OnAnswer, User(client), oneShot, 0, 0);
        mine->RequestAudioSamples(request, client.id);
    }
    void Formats(Client& client, const std::string& path, CMine* to = nullptr)
    {
        CFormatRequest request(CString(path.c_str()), 0, &OnAnswer, User(client), 0, 2);
        (to ? to : mine)->RequestFormats(request, client.id);
    }
    // Fetching uses the answer up, so a second call for the same id gives -1, as does an id with
    // nothing to fetch.
    LONG FrameOf(LONG id)
    {
        CContextPtr<CVideoFrame> frame = mine->FetchVideoFrame(id);
        return frame.Get() ? FrameNumberOf(*frame.Get()) : -1;
    }

    CMine* mine { nullptr };
    CMine* other { nullptr };
};

} // namespace

TEST_F(MineService, HeldAnswerComesBackOnTheCallersThreadBeforeTheCallReturns)
{
    mine->StartUp();
    Client first;
    // Frame 7 is delivered but not yet fetched, so the mine still holds it when the second client
    // asks.
    Video(first, 7, false);
    ASSERT_TRUE(first.Wait());
    EXPECT_EQ(0, first.Result());
    EXPECT_NE(std::this_thread::get_id(), first.answers[0].thread);

    Client second;
    Video(second, 7);
    ASSERT_EQ(1u, second.Count()); // before RequestVideoFrame returned
    EXPECT_EQ(0, second.Result());
    EXPECT_EQ(std::this_thread::get_id(), second.answers[0].thread);
    EXPECT_TRUE(second.answers[0].idAlreadyStored);
    EXPECT_EQ(7, FrameOf(second.id));
    EXPECT_EQ(7, FrameOf(first.id));
    EXPECT_EQ(1u, Synthetic::ReadCount());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(0, first.id);
}

TEST_F(MineService, TwoClientsOneRead)
{
    Synthetic::video.gateClosed = true;
    mine->StartUp();
    Client a, b;
    Video(a, 3);
    // The closed gate keeps the reader inside the first read, and this wait makes sure the read
    // has begun, so the second request joins a read under way and not one still queued or already
    // over.
    ASSERT_TRUE(WaitFor([] { return Synthetic::Busy() == 1; }));
    Video(b, 3);
    Synthetic::video.gateClosed = false;
    ASSERT_TRUE(a.Wait() && b.Wait());
    EXPECT_EQ(0, a.Result());
    EXPECT_EQ(0, b.Result());
    CContextPtr<CVideoFrame> fa = mine->FetchVideoFrame(a.id);
    CContextPtr<CVideoFrame> fb = mine->FetchVideoFrame(b.id);
    ASSERT_TRUE(fa.Get() && fb.Get());
    EXPECT_EQ(fa.Get(), fb.Get()); // one frame, shared
    EXPECT_EQ(3, FrameNumberOf(*fa.Get()));
    EXPECT_EQ(FileTag(L"clip.avi"), FileTagOf(*fa.Get()));
    EXPECT_EQ(1u, Synthetic::ReadCount());
}

TEST_F(MineService, RevokingBeforeAndAfterAReaderTookTheTarget)
{
    struct Case {
        const char* what;
        bool readerTookIt;
        bool revokeBoth;
        size_t reads;
    };
    // A read is saved only when no client is left before a reader takes the target. In "both,
    // before" the entry has nobody waiting at StartUp, so 0 reads; with one client left, or a read
    // already under way, it is 1.
    const Case cases[] = {
        { "one, before", false, false, 1 },
        { "both, before", false, true, 0 },
        { "one, after", true, false, 1 },
        { "both, after", true, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Not started yet, the entry waits in its provider; started, a gated reader holds it.
        if (c.readerTookIt) {
            Synthetic::video.gateClosed = true;
            mine->StartUp();
        }
        Client a, b;
        Video(a, 4);
        if (c.readerTookIt) {
            ASSERT_TRUE(WaitFor([] { return Synthetic::Busy() == 1; }));
        }
        Video(b, 4);
        mine->RevokeVideoRequest(a.id);
        if (c.revokeBoth)
            mine->RevokeVideoRequest(b.id);
        Synthetic::video.gateClosed = false;
        if (!c.readerTookIt)
            mine->StartUp();
        ASSERT_TRUE(a.Wait() && b.Wait());
        EXPECT_EQ(LONG(OLE_E_NOCONNECTION), a.Result());
        EXPECT_EQ(c.revokeBoth ? LONG(OLE_E_NOCONNECTION) : 0, b.Result());
        EXPECT_EQ(c.reads, Synthetic::ReadCount());
        if (!c.readerTookIt && c.revokeBoth) {
            EXPECT_TRUE(Synthetic::Made().empty()); // no reader for a revoked entry
        }
        // Gives a second, unwanted answer time to arrive before the counts are checked: a revoked
        // client must not be called again when the read ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(1u, a.Count());
        EXPECT_EQ(1u, b.Count());
        EXPECT_EQ(-1, FrameOf(a.id));
    }
}

TEST_F(MineService, FetchOnce)
{
    mine->StartUp();
    Client a;
    Video(a, 2);
    EXPECT_EQ(-1, FrameOf(a.id + 1000)); // never issued
    ASSERT_TRUE(a.Wait());
    EXPECT_EQ(2, FrameOf(a.id));
    EXPECT_EQ(-1, FrameOf(a.id));
}

TEST_F(MineService, AudioBeforeVideoBeforeFormats)
{
    TestSupport::TempFolder folder;
    std::ofstream(folder.Native("f.avi")) << "f";
    Client format, video, audio;
    // Queued in the reverse of the expected order and before StartUp, so the order of the readers
    // made comes from the mine's ranking and not from arrival.
    Formats(format, folder.Native("f.avi"));
    Video(video, 1);
    Audio(audio, 0, 100);
    mine->StartUp();
    ASSERT_TRUE(format.Wait() && video.Wait() && audio.Wait());
    EXPECT_EQ((std::vector<std::wstring> { L"A", L"V", L"F" }), Synthetic::Made());
}

TEST_F(MineService, ReadersAreReusedByStreamFormatAndKey)
{
    mine->StartUp();
    struct Step {
        LONG frame;
        const wchar_t* path;
        ULONG key;
        LONG stream;
        size_t readersAfter;
    };
    // Each step waits for its answer, so one request at a time is under way. The frame numbers
    // differ so that no step is answered from a held frame. The last step returns to key 5 on
    // a.avi and finds the reader of the third step, so the count stays at 4.
    const Step steps[] = {
        { 1, L"a.avi", 0, 0, 1 },
        { 2, L"a.avi", 0, 0, 1 }, // same stream, format and key: the same reader
        { 3, L"a.avi", 5, 0, 2 }, // another key
        { 4, L"a.avi", 0, 1, 3 }, // another stream
        { 5, L"b.avi", 0, 0, 4 }, // another file
        { 6, L"a.avi", 5, 0, 4 },
    };
    for (const Step& step : steps) {
        Client client;
        Video(client, step.frame, true, step.path, step.key, step.stream);
        ASSERT_TRUE(client.Wait());
        EXPECT_EQ(step.readersAfter, Synthetic::Made().size()) << step.frame;
    }
}

TEST_F(MineService, TenReadersAtMostAndTheLeastRecentlyUsedIdleOneRetires)
{
    Synthetic::video.gateClosed = true;
    mine->StartUp();
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::wstring> paths;
    for (int i = 0; i < 11; ++i) {
        paths.push_back(L"clip" + std::to_wstring(i) + L".avi");
        clients.push_back(std::make_unique<Client>());
        Video(*clients.back(), 0, true, paths.back().c_str());
        if (i < 10) {
            ASSERT_TRUE(WaitFor([&] { return Synthetic::Busy() == i + 1; }));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(10u, Synthetic::Made().size()); // the eleventh waits for a free reader
    EXPECT_EQ(0u, clients[10]->Count());
    // Readers that become free wake the mine thread; nothing else happens meanwhile.
    Synthetic::video.gateClosed = false;
    for (auto& client : clients)
        ASSERT_TRUE(client->Wait());
    // Ten readers plus the one made for the eleventh file; one is destroyed to make room, which
    // leaves the 10 counted below.
    EXPECT_EQ(11u, Synthetic::Made().size());
    ASSERT_TRUE(WaitFor([] { return Synthetic::Destroyed().size() == 1; }));
    // Which one retired depends on which reader was free first; never more than one.
    EXPECT_EQ(10u, mine->GetReaderCount());
}

TEST_F(MineService, OptionsChangeMakesReadersStaleAndEmptiesEveryMinesFormatCache)
{
    TestSupport::TempFolder folder;
    const std::string file = folder.Native("o.avi");
    std::ofstream(file) << "o";
    other = NewMine();
    mine->StartUp();
    other->StartUp();
    Client probe;
    Formats(probe, file);
    ASSERT_TRUE(probe.Wait());
    Client held;
    Formats(held, file, other); // the cache is shared: answered at once by the other mine
    EXPECT_EQ(1u, held.Count());
    EXPECT_TRUE(other->FetchFormats(held.id).Get() != nullptr);

    Client before;
    Video(before, 1);
    ASSERT_TRUE(before.Wait());
    EXPECT_EQ(2u, Synthetic::Made().size());

    CMineOptions options;
    options.aviProbeMode = 1;
    mine->SetOptions(options);
    CMineOptions read;
    mine->GetOptions(read);
    EXPECT_EQ(options, read);

    Client after;
    // Same file, stream and key as before, so without the options change this would reuse the
    // second reader and the count would stay at 2.
    Video(after, 2);
    ASSERT_TRUE(after.Wait());
    EXPECT_EQ(3u, Synthetic::Made().size()); // the old reader is stale

    Client again;
    Formats(again, file, other);
    EXPECT_EQ(0u, again.Count()); // probed afresh
    ASSERT_TRUE(again.Wait());
    const auto reads = Synthetic::Reads();
    // One probe by each mine: the first filled the shared cache, and the second was needed because
    // setting options on one mine emptied it for both.
    EXPECT_EQ(2, std::count_if(reads.begin(), reads.end(), [](const std::wstring& read) { return read[0] == L'F'; }));
}

TEST_F(MineService, WaitingFormatRequestIsAnsweredWhenOptionsChange)
{
    TestSupport::TempFolder folder;
    std::ofstream(folder.Native("w.avi")) << "w";
    Client waiting;
    Formats(waiting, folder.Native("w.avi"));
    // The mine is never started, so nothing but SetOptions can answer, and it must do so before it
    // returns.
    mine->SetOptions(CMineOptions {});
    ASSERT_EQ(1u, waiting.Count());
    EXPECT_EQ(LONG(OLE_E_NOCONNECTION), waiting.Result());
}

TEST_F(MineService, AudioBlocksComeInRangeOrderAndSharedBlocksAreReadOnce)
{
    mine->StartUp();
    Client a;
    // Blocks are 8192 samples long and start at multiples of that. 10000 lies in the block from
    // 8192 and 20000 in the one from 16384, so this range needs two blocks.
    Audio(a, 10000, 20000, false);
    ASSERT_TRUE(a.Wait());
    EXPECT_EQ(0, a.Result());
    std::vector<CContextPtr<CAudioFrame>> blocks;
    ASSERT_TRUE(mine->FetchAudioSamples(a.id, blocks));
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(8192, FirstPositionOf(*blocks[0].Get()));
    EXPECT_EQ(16384, FirstPositionOf(*blocks[1].Get()));
    EXPECT_FALSE(mine->FetchAudioSamples(a.id, blocks));

    Client b;
    Audio(b, 15000, 30000); // block [16384, 24576) is held; only [24576, 32768) is read
    ASSERT_TRUE(b.Wait());
    ASSERT_TRUE(mine->FetchAudioSamples(b.id, blocks));
    // 15000 lies in the block from 8192 and 30000 in the one from 24576, hence three blocks, two
    // of them left from the first request.
    EXPECT_EQ(3u, blocks.size());
    std::vector<std::wstring> expected { L"A sound.wav [8192, 16384)", L"A sound.wav [16384, 24576)",
                                         L"A sound.wav [24576, 32768)" };
    std::vector<std::wstring> reads = Synthetic::Reads();
    // Both sides are sorted because the test fixes which blocks are read and how often, not the
    // order of the reads.
    std::sort(expected.begin(), expected.end());
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ(expected, reads);
}

TEST_F(MineService, RefusedRequestsAreAnsweredAtOnceWithAFailure)
{
    mine->StartUp();
    Client priority;
    Video(priority, 1, true, L"clip.avi", 0, 0, 3);
    ASSERT_EQ(1u, priority.Count());
    EXPECT_LT(priority.Result(), 0);
    // No bits, no channels, and a bit depth of 131073: each is refused within the call, before
    // anything is read.
    for (auto [bits, channels] : { std::pair { 0, 2 }, std::pair { 16, 0 }, std::pair { 131073, 2 } }) {
        Client audio;
        Audio(audio, 0, 100, true, CAudioStreamInfo(CPCMFormat(48000, bits, channels)));
        ASSERT_EQ(1u, audio.Count());
        EXPECT_LT(audio.Result(), 0);
    }
    EXPECT_EQ(0u, Synthetic::ReadCount());
}

TEST_F(MineService, ReaderFailuresReachTheClient)
{
    Synthetic::video.failure = LONG(E_OUTOFMEMORY);
    mine->StartUp();
    Client a;
    Video(a, 1);
    ASSERT_TRUE(a.Wait());
    EXPECT_EQ(LONG(E_OUTOFMEMORY), a.Result());
    EXPECT_EQ(-1, FrameOf(a.id));
}

TEST_F(MineService, FileIsProbedAgainAfterItsLastWriteTimeChanges)
{
    TestSupport::TempFolder folder;
    const std::string file = folder.Native("p.avi");
    std::ofstream(file) << "p";
    mine->StartUp();
    Client first;
    Formats(first, file);
    ASSERT_TRUE(first.Wait());
    // Holding this reference keeps the first description alive, so a fresh one cannot be allocated
    // at its address and the pointer comparison below stays meaningful.
    Kernel::CPtr<CMediaFileStreamsInfo> described = mine->FetchFormats(first.id);
    ASSERT_TRUE(described.Get());
    EXPECT_TRUE(described->GetVideoStream(0) != nullptr);

    Client unchanged;
    Formats(unchanged, file);
    EXPECT_EQ(1u, unchanged.Count());
    EXPECT_EQ(described.Get(), mine->FetchFormats(unchanged.id).Get());

    // Setting the time forward by 5 seconds makes the change certain, where rewriting the file at
    // once might leave the same timestamp on a coarse clock.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    Client changed;
    // Held at the reader, so that the answer cannot come before it is looked for.
    Synthetic::probe.gateClosed = true;
    Formats(changed, file);
    EXPECT_EQ(0u, changed.Count());
    Synthetic::probe.gateClosed = false;
    ASSERT_TRUE(changed.Wait());
    Kernel::CPtr<CMediaFileStreamsInfo> fresh = mine->FetchFormats(changed.id);
    ASSERT_TRUE(fresh.Get());
    EXPECT_NE(described.Get(), fresh.Get());
    EXPECT_EQ(2u, Synthetic::ReadCount());

    std::filesystem::remove(file);
    Client missing;
    Formats(missing, file);
    ASSERT_TRUE(missing.Wait());
    EXPECT_LT(missing.Result(), 0);
}

namespace {

// Takes the place of the current message sink so that reports of stuck readers can be counted. It
// locks because messages need not come from the test's thread.
class CapturedMessages : public CMessageSink
{
public:
    void ShowMessage(const CString& text, UINT) override
    {
        std::lock_guard lock(mutex);
        texts.push_back(text);
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return texts.size();
    }
    std::mutex mutex;
    std::vector<CString> texts;
};

} // namespace

TEST_F(MineService, ShutdownWithQueuedRequestsAndBusyReadersEndsPromptlyAnsweringEach)
{
    auto messages = std::make_shared<CapturedMessages>();
    auto previous = SetMessageSink(messages);
    for (bool stuck : { false, true }) {
        SCOPED_TRACE(stuck ? "a stuck reader" : "readers that stop");
        TearDown();
        SetUp();
        mine->SetStopTimeout(300);
        Synthetic::video.gateClosed = true;
        Synthetic::video.stuck = stuck;
        mine->StartUp();
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 40; ++i) {
            clients.push_back(std::make_unique<Client>());
            // Twelve files exceed the ten readers, so some requests are with busy readers while
            // others still wait for one. The frame number is i, so no two of the 40 requests
            // merge.
            const std::wstring path = L"s" + std::to_wstring(i % 12) + L".avi";
            Video(*clients.back(), i, true, path.c_str());
        }
        ASSERT_TRUE(WaitFor([] { return Synthetic::Busy() == 10; }));
        const auto start = std::chrono::steady_clock::now();
        mine->Shutdown();
        const auto took = std::chrono::steady_clock::now() - start;
        // Ten stuck readers waited for one after another at 300 ms each would take 3 seconds, so
        // this bound requires the waits to overlap.
        EXPECT_LT(took, std::chrono::seconds(2));
        for (auto& client : clients) {
            // Checked with no wait: every answer must have come by the time Shutdown returns, even
            // for requests still inside a stuck reader.
            ASSERT_EQ(1u, client->Count());
            EXPECT_EQ(LONG(OLE_E_NOCONNECTION), client->Result());
        }
        // A request after the shutdown is answered too.
        Client late;
        Video(late, 99);
        EXPECT_EQ(1u, late.Count());
        Synthetic::video.gateClosed = false;
        // A stuck reader is reported, ends on its own later and is collected then.
        EXPECT_EQ(stuck ? 10u : 0u, messages->Count());
        // Polled until Reap returns 0, so that no abandoned reader runs on into the next round or
        // the next test.
        EXPECT_TRUE(WaitFor([] { return CAbandonedThreads::Instance().Reap() == 0; }));
        messages->texts.clear();
    }
    SetMessageSink(previous);
}
