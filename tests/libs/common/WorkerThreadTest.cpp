// Worker threads: the body between InitInstance and ExitInstance, the abort
// event, and starting the same object again.
#include <Common/WorkerThread.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A body that waits for its abort event, as the engine's threads do.
class CWaiter : public QCWorkerThread
{
public:
    // An auto-reset event: each successful wait uses up one signal, so a wait after a restart can
    // only be met by the new run.
    CWaiter() : m_started(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~CWaiter() override
    {
        // The thread calls this class's overrides and uses its members, so it has to end here,
        // before they are destroyed. The handle is closed last because Go may still signal it.
        Abort();
        WaitUntilFinished(INFINITE);
        CloseHandle(m_started);
    }

    // Returns a copy made under the lock, so the caller can compare it while a thread goes on
    // noting.
    std::vector<std::string> Log()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

    std::atomic<int> m_runs { 0 };
    std::atomic<DWORD> m_abortThread { 0 };
    // Not atomic: set it before Start, as the thread reads it without a lock.
    bool m_initResult { true };
    HANDLE m_started;

protected:
    BOOL InitInstance() override
    {
        Note("init");
        return m_initResult;
    }
    int ExitInstance() override
    {
        Note("exit");
        return 7;
    }
    void Go() override
    {
        ++m_runs;
        Note("go");
        // Signalled after the run is counted and noted, so whoever waits for it finds both done.
        SetEvent(m_started);
        HANDLE handles[] = { GetAbortEvent() };
        // Nothing but the abort event ends this wait, so a run lasts exactly until Abort.
        WaitForMultipleObjects(1, handles, FALSE, INFINITE);
    }
    void OnExit() override { Note("onexit"); }
    void OnAbort() override { m_abortThread = GetCurrentThreadId(); }

private:
    void Note(const char* what)
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(what);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

} // namespace

TEST(WorkerThread, StartedAbortedAndStartedAgainRunsItsBodyEachTime)
{
    CWaiter thread;
    ASSERT_TRUE(thread.Start());
    // The limit of ten seconds turns a body that never starts into a failure instead of a hang.
    ASSERT_EQ(WaitForSingleObject(thread.m_started, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(thread.IsExecuting());
    EXPECT_FALSE(thread.Start()) << "a running body is not started twice";

    thread.Abort();
    EXPECT_EQ(thread.m_abortThread.load(), GetCurrentThreadId()) << "OnAbort runs on the caller";
    ASSERT_TRUE(thread.WaitUntilFinished(INFINITE));
    EXPECT_FALSE(thread.IsExecuting());

    // The abort event is cleared by the new start: the body waits again
    // instead of returning at once.
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(WaitForSingleObject(thread.m_started, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(thread.IsAborted());
    // The timeout is the expected result here: a stale abort event would have let the body finish.
    EXPECT_FALSE(thread.WaitUntilFinished(100));

    // Started again right after an abort, before the old run has ended.
    thread.Abort();
    // No wait comes before this start. The log checked at the end shows the old run's "exit" ahead
    // of the new run's "init", so the two do not overlap.
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(WaitForSingleObject(thread.m_started, 10000), WAIT_OBJECT_0);
    thread.Abort();
    ASSERT_TRUE(thread.WaitUntilFinished(INFINITE));

    EXPECT_EQ(thread.m_runs.load(), 3);
    const std::vector<std::string> once { "init", "go", "onexit", "exit" };
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(thread.Log(), expected);
}

TEST(WorkerThread, FailedInitSkipsTheBody)
{
    CWaiter thread;
    thread.m_initResult = false;
    // Start reports only that the thread began; the failed InitInstance does not show in its
    // result. ExitInstance still runs, but Go and OnExit do not.
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.WaitUntilFinished(INFINITE));
    EXPECT_EQ(thread.m_runs.load(), 0);
    EXPECT_EQ(thread.Log(), (std::vector<std::string> { "init", "exit" }));
}

TEST(WorkerThread, PriorityIsKeptForTheNextStart)
{
    CWaiter thread;
    EXPECT_TRUE(thread.WaitUntilFinished(0)) << "never started counts as finished";
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_TIME_CRITICAL));
    // A refused value leaves the earlier priority in place, which the next line reads before any
    // thread exists.
    EXPECT_FALSE(thread.SetPriority(12345));
    EXPECT_EQ(thread.GetPriority(), THREAD_PRIORITY_TIME_CRITICAL);
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(WaitForSingleObject(thread.m_started, 10000), WAIT_OBJECT_0);
    // With the body running, the change is accepted as well.
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_NORMAL));
    thread.Abort();
    EXPECT_TRUE(thread.WaitUntilFinished(INFINITE));
}
