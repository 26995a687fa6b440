// The reader base under the mine, with a scripted reader: the drain loop, revoked
// requests, a failed source, results nobody asked for, a failed wait, and stopping
// while a request is served.
#include "SyntheticMiners.h"

#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequest.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace QuarnAV;
using namespace MineTest;

namespace {

constexpr MinerType ScriptedType = MinerType(60);

// What the scripted readers do, set by each test.
struct Script {
    std::atomic<bool> gateClosed { false };
    // The first Serve of each reader sets the source-failed flag and fails.
    std::atomic<bool> failSource { false };
    // Serving frame n also hands over frame n + 1, unasked.
    std::atomic<bool> handOverNext { false };
    // The first reader made cannot wait: its loop ends before serving anything.
    std::atomic<bool> firstWaitFails { false };
    std::atomic<int> made { 0 };
    std::atomic<int> serving { 0 };
    std::mutex mutex;
    std::vector<LONG> served;

    std::vector<LONG> Served()
    {
        std::lock_guard lock(mutex);
        return served;
    }
};

Script* g_script = nullptr;

CVideoStreamInfo ScriptedInfo()
{
    CVideoStreamInfo info = Synthetic::VideoInfo();
    info.SetMinerType(ScriptedType);
    return info;
}

class ScriptedMiner : public CMiner
{
public:
    ScriptedMiner(CMineThread* owner, CBitmapAllocator* allocator)
        : CMiner(owner, allocator), m_failWait(g_script->firstWaitFails && g_script->made++ == 0)
    {
    }
    ~ScriptedMiner() override { StopAndWait(); }

    using CMiner::IsIdle;

protected:
    DWORD WaitForWork() override { return m_failWait ? WAIT_FAILED : CMiner::WaitForWork(); }

    void Serve(CMineRequest* request) override
    {
        const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
        ++g_script->serving;
        while (g_script->gateClosed && !IsAborted())
            ::Sleep(1);
        {
            std::lock_guard lock(g_script->mutex);
            g_script->served.push_back(target.GetFrame());
        }
        --g_script->serving;
        if (g_script->failSource && !HasSourceFailed()) {
            SetSourceFailed();
            Deliver(request, OLE_E_ADVF, nullptr, CTRange());
            return;
        }
        if (g_script->handOverNext) {
            CVideoRequestTarget next(target);
            next.SetFrame(target.GetFrame() + 1);
            Kernel::CPtr<CVideoFrame> frame(MakeVideoFrame(target.GetPath().GetString(), next.GetFrame()));
            DeliverForTarget(next, frame.Get(), CTRange());
        }
        Kernel::CPtr<CVideoFrame> frame(MakeVideoFrame(target.GetPath().GetString(), target.GetFrame()));
        Deliver(request, S_OK, frame.Get(), CTRange());
    }

private:
    bool m_failWait;
};

CMiner* CreateScripted(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new ScriptedMiner(owner, allocator);
}

struct Answers {
    std::mutex mutex;
    std::map<LONG, LONG> results;  // request id -> status
    std::map<LONG, int> counts;

    size_t Count()
    {
        std::lock_guard lock(mutex);
        return results.size();
    }
    LONG Of(LONG id)
    {
        std::lock_guard lock(mutex);
        auto it = results.find(id);
        return it == results.end() ? 1 : it->second;
    }
    int CountOf(LONG id)
    {
        std::lock_guard lock(mutex);
        return counts[id];
    }
};

void OnAnswer(LONG id, const CMineRequestTarget&, LONG result, ULONG_PTR user)
{
    auto* answers = reinterpret_cast<Answers*>(user);
    std::lock_guard lock(answers->mutex);
    answers->results[id] = result;
    ++answers->counts[id];
}

class ReaderBase : public testing::Test
{
protected:
    void SetUp() override
    {
        g_script = &script;
        CMinerFactory::Register(MINE_REQUEST_VIDEO, ScriptedType, &CreateScripted);
        mine = new CMine;
        mine->AddRef();
        mine->StartUp();
    }
    void TearDown() override
    {
        script.gateClosed = false;
        mine->Shutdown();
        mine->Release();
        CMinerFactory::Register(MINE_REQUEST_VIDEO, ScriptedType, nullptr);
        CFormatCache::Instance().Clear();
        g_script = nullptr;
    }

    LONG Ask(LONG frame, const wchar_t* path = L"scripted.avi", bool oneShot = true)
    {
        LONG id = 0;
        CVideoRequest request(path, 0, ScriptedInfo(), frame, &OnAnswer, reinterpret_cast<ULONG_PTR>(&answers),
                              oneShot, 0, 0);
        mine->RequestVideoFrame(request, id);
        return id;
    }
    bool Served(LONG frame)
    {
        const auto served = script.Served();
        return std::find(served.begin(), served.end(), frame) != served.end();
    }

    Script script;
    Answers answers;
    CMine* mine { nullptr };
};

TEST_F(ReaderBase, RequestsAddedWhileTheReaderDrainsAreAllServed)
{
    // Requests arrive one by one while the reader serves the earlier ones: none may
    // be left queued behind a reset event.
    std::vector<LONG> ids;
    for (LONG frame = 0; frame < 200; ++frame) {
        ids.push_back(Ask(frame));
        if (frame % 7 == 0)
            ::Sleep(0);
    }
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == ids.size(); }));
    for (LONG id : ids) {
        EXPECT_EQ(S_OK, answers.Of(id));
        EXPECT_EQ(1, answers.CountOf(id));
    }
    EXPECT_EQ(1u, mine->GetReaderCount());
}

TEST_F(ReaderBase, RevokedRequestIsAnsweredWithoutBeingServed)
{
    script.gateClosed = true;
    const LONG first = Ask(1);
    ASSERT_TRUE(WaitFor([&] { return script.serving == 1; }));
    const LONG revoked = Ask(2);
    const LONG kept = Ask(3);
    ASSERT_TRUE(WaitFor([&] { return mine->GetReaderCount() == 1; }));
    mine->RevokeVideoRequest(revoked);
    script.gateClosed = false;
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 3; }));
    EXPECT_EQ(S_OK, answers.Of(first));
    EXPECT_EQ(LONG(OLE_E_NOCONNECTION), answers.Of(revoked));
    EXPECT_EQ(S_OK, answers.Of(kept));
    EXPECT_FALSE(Served(2));
}

TEST_F(ReaderBase, AfterTheSourceFailedEveryRequestIsRefusedUnserved)
{
    script.failSource = true;
    script.gateClosed = true;
    const LONG first = Ask(1);
    ASSERT_TRUE(WaitFor([&] { return script.serving == 1; }));
    const LONG later = Ask(2);
    script.gateClosed = false;
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 2; }));
    const LONG afterwards = Ask(3);
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 3; }));
    EXPECT_EQ(LONG(OLE_E_ADVF), answers.Of(first));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), answers.Of(later));
    EXPECT_EQ(LONG(OLE_E_NOTRUNNING), answers.Of(afterwards));
    EXPECT_EQ(std::vector<LONG>({ 1 }), script.Served());
    EXPECT_EQ(1u, mine->GetReaderCount());
}

TEST_F(ReaderBase, HandedOverResultAnswersTheQueuedRequestOrWaitsInTheProvider)
{
    script.handOverNext = true;
    script.gateClosed = true;
    const LONG first = Ask(1);
    ASSERT_TRUE(WaitFor([&] { return script.serving == 1; }));
    // Queued with the reader while frame 1 is read: the handed-over frame answers it.
    const LONG queued = Ask(2, L"scripted.avi", false);
    ASSERT_TRUE(WaitFor([&] { return mine->GetReaderCount() == 1; }));
    ::Sleep(20);
    script.gateClosed = false;
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 2; }));
    EXPECT_EQ(S_OK, answers.Of(first));
    // S_OK from the reader's queue; had the mine been too slow to hand the request
    // over, the provider answers it from the unrequested result instead.
    EXPECT_TRUE(SUCCEEDED(answers.Of(queued)));
    EXPECT_FALSE(Served(2));
    EXPECT_EQ(2, FrameNumberOf(*mine->FetchVideoFrame(queued).Get()));

    // Nobody asked for frame 11 when frame 10 was read: the provider keeps it
    // (MINE_S_UNREQUESTED) and a later request is answered from it.
    const LONG ten = Ask(10);
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 3; }));
    EXPECT_EQ(S_OK, answers.Of(ten));
    const LONG eleven = Ask(11);
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 4; }));
    EXPECT_EQ(S_OK, answers.Of(eleven));
    EXPECT_FALSE(Served(11));
    auto frame = mine->FetchVideoFrame(eleven);
    ASSERT_TRUE(frame.Get());
    EXPECT_EQ(11, FrameNumberOf(*frame.Get()));
}

TEST_F(ReaderBase, ReaderWhoseWaitFailedFailsItsQueueAndCountsAsIdle)
{
    script.firstWaitFails = true;
    const LONG first = Ask(1);
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 1; }));
    EXPECT_EQ(LONG(E_FAIL), answers.Of(first));
    EXPECT_TRUE(script.Served().empty());
    // The dead reader takes nothing more: the stream gets a new reader.
    const LONG second = Ask(2);
    ASSERT_TRUE(WaitFor([&] { return answers.Count() == 2; }));
    EXPECT_EQ(S_OK, answers.Of(second));
    EXPECT_EQ(2, script.made.load());
    EXPECT_EQ(2u, mine->GetReaderCount());
}

TEST_F(ReaderBase, StoppingWhileServingAnswersEveryRequestOnce)
{
    script.gateClosed = true;
    std::vector<LONG> ids;
    ids.push_back(Ask(1));
    ASSERT_TRUE(WaitFor([&] { return script.serving == 1; }));
    for (LONG frame = 2; frame < 6; ++frame)
        ids.push_back(Ask(frame));
    ::Sleep(20);
    mine->Shutdown();
    ASSERT_EQ(ids.size(), answers.Count());
    for (LONG id : ids) {
        EXPECT_EQ(1, answers.CountOf(id));
        EXPECT_EQ(LONG(OLE_E_NOCONNECTION), answers.Of(id));
    }
    // Only the request being served when the stop came was served.
    EXPECT_EQ(std::vector<LONG>({ 1 }), script.Served());
}

} // namespace
