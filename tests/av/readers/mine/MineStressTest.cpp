// Eight client threads request, revoke and fetch overlapping frames and ranges while
// readers take random time and fail at random: every request is answered exactly once.
#include "SyntheticMiners.h"

#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/VideoRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace QuarnAV;
using namespace MineTest;

namespace {

// Shared by all client threads and the callback. The mutex guards both maps, while the counters
// are atomic so that the wait can poll them without the lock.
struct Ledger {
    std::mutex mutex;
    // Answers are counted per id, so a second answer shows up as 2 instead of vanishing.
    std::map<LONG, int> answers;
    std::map<LONG, std::wstring> requests;

    // The id is known only once the request call has returned, so the answer may already be
    // recorded by then. A later call for the same id replaces the text, which is how a revoked
    // request gets marked.
    void Issued(LONG id, const std::wstring& what)
    {
        std::lock_guard lock(mutex);
        requests[id] = what;
    }
    // What was asked and not answered, for the failure message.
    std::wstring Unanswered()
    {
        std::lock_guard lock(mutex);
        std::wstring list;
        for (const auto& [id, what] : requests)
            if (!answers.count(id))
                list += std::to_wstring(id) + L": " + what + L"\n";
        return list;
    }
    std::atomic<int> issued { 0 };
    std::atomic<int> answered { 0 };
};

// The user value carries the Ledger's address, so the ledger has to outlive every callback; the
// tests shut the mine down before it leaves scope.
void Count(LONG id, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* ledger = reinterpret_cast<Ledger*>(user);
    {
        std::lock_guard lock(ledger->mutex);
        ++ledger->answers[id];
    }
    // Raised after the map entry is written, so whoever sees the full count also finds the answers
    // in the map.
    ++ledger->answered;
}

// Of ten equally likely draws, 0 to 3 request a picture, 4 to 6 request sound, 7 revokes and 8 or
// 9 fetch. A fixed seed repeats the choices but not the timing between threads.
void Client(CMine* mine, Ledger* ledger, unsigned seed)
{
    std::mt19937 random(seed);
    const ULONG_PTR user = reinterpret_cast<ULONG_PTR>(ledger);
    // Ids are never removed, so a request can be revoked or fetched several times, also after it
    // has been answered.
    std::vector<std::pair<bool, LONG>> mine_ids; // (audio, id)
    for (int step = 0; step < 300; ++step) {
        const int what = int(random() % 10);
        LONG id = 0;
        if (what < 4) {
            // Two paths with 24 frames each give just 48 targets, so the eight clients often ask
            // for the same frame.
            const wchar_t* path = random() % 2 ? L"x.avi" : L"y.avi";
            CVideoRequest request(path, 0, Synthetic::VideoInfo(), LONG(random() % 24), &Count, user,
                                  random() % 2 == 0, ULONG(random() % 2), BYTE(random() % 3));
            // Counted before the call, because the answer may arrive before RequestVideoFrame
            // returns.
            ++ledger->issued;
            mine->RequestVideoFrame(request, id);
            ledger->Issued(id, L"video " + std::wstring(path) + L" #" + std::to_wstring(request.GetTarget().GetFrame())
                                   + L" priority " + std::to_wstring(request.GetPriority()));
            mine_ids.emplace_back(false, id);
        } else if (what < 7) {
            const LONGLONG start = LONGLONG(random() % 40000);
            // The flags include the left end and exclude the right. The random length can be 0, so
            // an empty range such as [500, 500) may be requested and needs its answer too.
            CAudioRequest request(L"z.wav", 1, Synthetic::AudioInfo(),
                                  CTRange(CTPos(start), CTPos(start + LONGLONG(random() % 20000)), true, false),
                                  &Count, user, random() % 2 == 0, 0, BYTE(random() % 3));
            ++ledger->issued;
            mine->RequestAudioSamples(request, id);
            ledger->Issued(id, L"audio [" + std::to_wstring(start) + L", "
                                   + std::to_wstring(request.GetTarget().GetRange().GetRight().Ticks()) + L")");
            mine_ids.emplace_back(true, id);
        } else if (!mine_ids.empty()) {
            auto [audio, old] = mine_ids[random() % mine_ids.size()];
            if (what == 7) {
                // Issued is not lowered here: a revoked request is still expected to be answered
                // once.
                audio ? mine->RevokeAudioRequest(old) : mine->RevokeVideoRequest(old);
                ledger->Issued(old, L"revoked"); 
            } else if (audio) {
                std::vector<CContextPtr<CAudioFrame>> blocks;
                mine->FetchAudioSamples(old, blocks);
            } else {
                // The result is ignored, since the request may be pending, failed or revoked; the
                // call is here to race with the readers and the other clients.
                mine->FetchVideoFrame(old);
            }
        }
        if (random() % 16 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
    }
}

} // namespace

TEST(MineStress, EveryRequestIsAnsweredExactlyOnce)
{
    Synthetic::Reset();
    Synthetic::Register();
    for (ReaderSettings* settings : { &Synthetic::video, &Synthetic::audio }) {
        settings->randomDelayMs = 2;
        settings->failOneIn = 8;
    }
    auto* mine = new CMine;
    // The test holds its own reference until the final Release, which comes after Shutdown.
    mine->AddRef();
    mine->StartUp();
    Ledger ledger;
    std::vector<std::thread> clients;
    for (unsigned i = 0; i < 8; ++i)
        clients.emplace_back(Client, mine, &ledger, 1234u + i);
    // Once the clients have ended, issued no longer changes and the wait below has a fixed goal.
    for (auto& client : clients)
        client.join();
    // With >= a surplus answer also ends the wait; the exact comparison follows after Shutdown, so
    // answers given during Shutdown are counted as well.
    EXPECT_TRUE(WaitFor([&] { return ledger.answered.load() >= ledger.issued.load(); }, 20000))
        << testing::PrintToString(ledger.Unanswered());
    mine->Shutdown();
    EXPECT_EQ(ledger.issued.load(), ledger.answered.load());
    {
        std::lock_guard lock(ledger.mutex);
        // As many distinct ids as requests, together with a count of 1 for each, rules out both
        // shared ids and repeated answers.
        EXPECT_EQ(size_t(ledger.issued.load()), ledger.answers.size());
        for (auto [id, count] : ledger.answers)
            EXPECT_EQ(1, count) << id;
    }
    mine->Release();
    Synthetic::Unregister();
    Synthetic::Reset();
}

TEST(MineStress, ShutdownInTheMiddleAnswersEveryRequestOnce)
{
    Synthetic::Reset();
    Synthetic::Register();
    Synthetic::video.randomDelayMs = 5;
    Synthetic::audio.randomDelayMs = 5;
    auto* mine = new CMine;
    mine->AddRef();
    mine->SetStopTimeout(1000);
    mine->StartUp();
    Ledger ledger;
    std::vector<std::thread> clients;
    for (unsigned i = 0; i < 8; ++i)
        clients.emplace_back(Client, mine, &ledger, 99u + i);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Called while clients may still be issuing requests. Those made during or after the shutdown
    // count as issued too, so they also need an answer.
    mine->Shutdown();
    for (auto& client : clients)
        client.join();
    // There is no wait before this comparison: all answers must have been given by the time
    // Shutdown and the clients' calls have returned.
    EXPECT_EQ(ledger.issued.load(), ledger.answered.load());
    {
        std::lock_guard lock(ledger.mutex);
        for (auto [id, count] : ledger.answers)
            EXPECT_EQ(1, count) << id;
    }
    // Released only after the join, because the clients use the plain pointer without a reference
    // of their own.
    mine->Release();
    Synthetic::Unregister();
    Synthetic::Reset();
}
