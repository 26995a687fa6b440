/*
 * Checks how playable objects move between stop, pause and play, how they count flushes, whom they
 * notify, and how a parent follows its children. Small derived classes each override a hook or two
 * to refuse a transition, delay a report, supply children or run a real thread. A request made to
 * a parent is passed to its children, and the parent settles once each child has reached the
 * state. Plain objects settle within the call and are checked directly, while anything with a
 * thread or a late child is checked through timed waits.
 */
#include "engine/state/Playable.h"
#include "engine/state/PlayableThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// Collects the messages of the playables it is registered with. The lock allows a message to
// arrive on one thread while another counts.
struct Received
{
    std::mutex mutex;
    std::vector<std::pair<NotifyMsg, LONGLONG>> messages;

    static void Callback(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
    {
        // The cookie is the address of the record, so one static function can serve several
        // records, as the observer test needs.
        auto* self = reinterpret_cast<Received*>(cookie);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->messages.emplace_back(msg, parameter);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

// A playable whose pause is refused, as a derived transition may refuse it.
class RefusingPlayable : public CPlayable
{
protected:
    // Returning false refuses the step from stop to pause.
    bool StopToPause() override { return false; }
};

// A child that reports only when the test says so, as a worker thread would.
class LateChild : public CPlayable
{
public:
    PlayState requested { PlayState_Stop };
    void Report() { OnStateChange(requested); }

protected:
    // Accepts the request but does not report it, which keeps a parent in transition until the
    // test calls Report.
    bool DoState(PlayState state) override
    {
        requested = state;
        return true;
    }
};

// The children are raw pointers that the composite does not own. Each test declares them before
// the parent, so they are destroyed after it.
class Composite : public CPlayable
{
public:
    std::vector<CPlayable*> children;

protected:
    int GetChildObjectCount() override { return static_cast<int>(children.size()); }
    CPlayable* GetChildObject(int i) override { return i < GetChildObjectCount() ? children[i] : nullptr; }
};

// A thread with no work of its own: it sleeps until told to abort. The two delays stretch its way
// out, one before the base class's ExitInstance and one after it.
class Worker : public CPlayableThread
{
public:
    Worker() : CPlayableThread(nullptr) {}
    ~Worker() override
    {
        // The thread runs this class's overrides and reads its delays, so it has to end here,
        // before those members are destroyed. Waiting without the abort would never return, as Go
        // waits for that event.
        Abort();
        WaitUntilFinished(INFINITE);
    }
    std::atomic<int> exitDelayMs { 0 };
    // How long the thread goes on after it has reported its stop.
    std::atomic<int> lingerMs { 0 };

    void Go() override
    {
        ::WaitForSingleObject(GetAbortEvent(), INFINITE);
        ::Sleep(exitDelayMs.load());
    }
    int ExitInstance() override
    {
        // The base call comes first because it reports the stop. The sleep after it opens a gap in
        // which the object is stopped but its thread is still running.
        const int result = CPlayableThread::ExitInstance();
        ::Sleep(lingerMs.load());
        return result;
    }
};

// Polls for something that has no event to wait on. 2000 rounds of at least 1 ms give it two
// seconds or more before it returns false.
bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(PlayableRequests, OnlyPauseLeadsOutOfStopAndPlay)
{
    CPlayable p;
    Received seen;
    p.AddObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&seen));

    // The request returns true although the object stays in stop, so the result does not tell
    // whether the state was reached.
    EXPECT_TRUE(p.Play());
    EXPECT_TRUE(p.IsStop());
    EXPECT_TRUE(p.Pause());
    EXPECT_TRUE(p.IsPause());
    EXPECT_EQ(seen.Count(), 1u);
    EXPECT_TRUE(p.Pause());
    EXPECT_EQ(seen.Count(), 1u) << "a second pause reports nothing";
    EXPECT_TRUE(p.Play());
    EXPECT_TRUE(p.IsPlay());
    p.Stop();
    EXPECT_TRUE(p.IsPlay()) << "stop is reached only from pause";
    EXPECT_TRUE(p.SetState(PlayState_Pause));
    EXPECT_TRUE(p.SetState(PlayState_Stop));
    EXPECT_TRUE(p.IsStop());
    // A value that is no known state is refused, and it adds nothing to the messages compared
    // below.
    EXPECT_FALSE(p.SetState(static_cast<PlayState>(7)));

    // Four messages for four real changes: the early play, the second pause and the stop during
    // play left none.
    std::vector<std::pair<NotifyMsg, LONGLONG>> expected {
        { Notify_StateReached, PlayState_Pause }, { Notify_StateReached, PlayState_Play },
        { Notify_StateReached, PlayState_Pause }, { Notify_StateReached, PlayState_Stop } };
    EXPECT_EQ(seen.messages, expected);
}

TEST(PlayableRequests, RefusedPauseSettlesBackInStop)
{
    RefusingPlayable p;
    EXPECT_FALSE(p.Pause());
    EXPECT_TRUE(p.IsStop());
    EXPECT_FALSE(p.IsTransitioning());
}

TEST(PlayableFlush, CountsNestedFlushes)
{
    CPlayable p;
    p.StartFlush();
    p.StartFlush();
    p.EndFlush();
    EXPECT_TRUE(p.IsFlushing());
    // The event is signalled while no flush is open. Two starts and one end leave one open, so a
    // poll with timeout 0 times out.
    EXPECT_EQ(::WaitForSingleObject(p.GetFlushEvent(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(p.IsDelivering());
    p.EndFlush();
    EXPECT_FALSE(p.IsFlushing());
    EXPECT_EQ(::WaitForSingleObject(p.GetFlushEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(p.IsDelivering()) << "a stopped object delivers nothing";
    // Delivery needs both no open flush and a state other than stop; pause is enough.
    p.Pause();
    EXPECT_TRUE(p.IsDelivering());
}

TEST(PlayableObservers, PairsAreKeptOnce)
{
    CPlayable p;
    Received a, b;
    p.AddObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&a));
    p.AddObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&a));
    p.AddObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&b));
    // Removal compares the cookie as well as the function. No pair has this cookie, so the entry
    // for a stays and receives the one message.
    p.RemoveObserver(&Received::Callback, 12345);
    p.RemoveObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&b));
    p.NotifyObservers(Notify_SeekBegins, 7);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(b.Count(), 0u);
}

TEST(PlayableComposite, ReportsOnceAfterEveryChildCountingEachOnce)
{
    LateChild c0, c1, c2;
    Composite parent;
    parent.children = { &c0, &c1, &c2 };
    Received seen;
    parent.AddObserver(&Received::Callback, reinterpret_cast<DWORD_PTR>(&seen));

    EXPECT_TRUE(parent.Pause());
    EXPECT_TRUE(parent.IsTransitioning());
    c0.Report();
    // A bare counter would reach 3 with c0, c0 and c1, and the parent would settle while c2 was
    // still outstanding.
    c0.Report(); // the same child twice still counts once
    c1.Report();
    EXPECT_TRUE(parent.IsTransitioning());
    EXPECT_EQ(seen.Count(), 0u);
    c2.Report();
    EXPECT_TRUE(parent.IsPause());
    EXPECT_EQ(seen.Count(), 1u);
}

TEST(PlayableComposite, ChildAlreadySettledCountsAsReported)
{
    CPlayable settled;
    // This child is in pause before the parent asks, so the parent must not wait for a further
    // report from it.
    settled.Pause();
    LateChild late;
    Composite parent;
    parent.children = { &settled, &late };

    parent.Pause();
    EXPECT_TRUE(parent.IsTransitioning());
    late.Report();
    EXPECT_TRUE(parent.WaitForState(PlayState_Pause, 0));

    // Plain children follow at once, through play and back to stop.
    CPlayable a, b;
    Composite plain;
    plain.children = { &a, &b };
    plain.Pause();
    plain.Play();
    EXPECT_TRUE(plain.IsPlay());
    EXPECT_TRUE(a.IsPlay());
    plain.Pause();
    plain.Stop();
    EXPECT_TRUE(plain.IsStop());
    EXPECT_TRUE(b.IsStop());
}

TEST(PlayableWait, DeadlinesAndUnlimitedWaits)
{
    CPlayable p;
    EXPECT_TRUE(p.WaitForState(PlayState_Stop, INFINITE));
    EXPECT_TRUE(p.WaitForState(PlayState_Stop, 0));
    EXPECT_FALSE(p.WaitForState(PlayState_Pause, 0));

    LateChild late;
    Composite parent;
    parent.children = { &late };
    parent.Pause();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(parent.WaitForState(PlayState_Pause, 50));
    // The 45 leaves a little slack below the requested 50 ms for timer precision.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    // The report comes from another thread and has to wake the unlimited wait. The 30 ms make it
    // likely that the wait has begun by then.
    std::thread reporter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        late.Report();
    });
    EXPECT_TRUE(parent.WaitForState(PlayState_Pause, INFINITE));
    reporter.join();
}

TEST(PlayableThread, RunsExactlyWhilePausedOrPlaying)
{
    Worker w;
    EXPECT_TRUE(w.IsStopping());
    EXPECT_TRUE(w.Pause());
    ASSERT_TRUE(w.WaitForState(PlayState_Pause, 5000));
    EXPECT_TRUE(w.IsExecuting());
    w.Play();
    EXPECT_TRUE(w.WaitForState(PlayState_Play, 5000));
    w.Pause();
    EXPECT_TRUE(w.WaitForState(PlayState_Pause, 5000));

    // Must be set before the stop: the thread then spends 100 ms in Go after the abort, long
    // enough to see the object stopping but not yet stopped.
    w.exitDelayMs = 100;
    w.Stop();
    EXPECT_TRUE(w.IsStopping());
    EXPECT_FALSE(w.IsStop()) << "the thread has not ended yet";
    EXPECT_TRUE(w.WaitForState(PlayState_Stop, 5000));
    // Polled, because the stop is reported slightly before the thread itself ends.
    EXPECT_TRUE(Eventually([&] { return !w.IsExecuting(); }));

    // Pausing again at once after a stop waits for the old run and starts anew.
    w.exitDelayMs = 20;
    w.Pause();
    w.Stop();
    w.Pause();
    EXPECT_TRUE(w.WaitForState(PlayState_Pause, 5000));
    EXPECT_TRUE(w.WaitForExit(5000));
}

TEST(PlayableThread, CompositeOfThreadsFollowsItsChildren)
{
    Worker a, b;
    Composite parent;
    parent.children = { &a, &b };
    parent.Pause();
    EXPECT_TRUE(parent.WaitForState(PlayState_Pause, 5000));
    EXPECT_TRUE(a.IsPause());
    parent.Play();
    EXPECT_TRUE(parent.WaitForState(PlayState_Play, 5000));
    parent.Pause();
    parent.Stop();
    EXPECT_TRUE(parent.WaitForState(PlayState_Stop, 5000));
    EXPECT_TRUE(b.IsStop());
}

TEST(PlayableThread, WaitingForThreadsCoversTheWayOutAfterTheStopReport)
{
    Worker a, b, idle;
    Composite parent;
    parent.children = { &a, &b };
    parent.Pause();
    ASSERT_TRUE(parent.WaitForState(PlayState_Pause, 5000));
    // Unequal delays, so that b is still on its way out when the parent reports its stop. Waiting
    // for the threads has to cover the slowest child, not just the first to end.
    a.lingerMs = 20;
    b.lingerMs = 300;
    parent.Stop();
    ASSERT_TRUE(parent.WaitForState(PlayState_Stop, 5000));
    EXPECT_TRUE(b.IsExecuting()) << "the stop was reported before the thread ended";
    EXPECT_FALSE(parent.WaitForThreadsEnded(0));
    EXPECT_TRUE(parent.WaitForThreadsEnded(5000));
    EXPECT_FALSE(a.IsExecuting());
    EXPECT_FALSE(b.IsExecuting());
    EXPECT_TRUE(idle.WaitForThreadsEnded(0)) << "a thread that never ran counts as ended";
}
