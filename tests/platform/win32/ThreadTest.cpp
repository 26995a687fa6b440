// Threads: suspension, exit codes, priorities, APCs and TLS slots.
#include <process.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Upper limit in milliseconds for waits that should succeed, so that a thread that never ends
// fails the test instead of hanging it.
constexpr DWORD kThreadLong = 10000;

// Shared by the tests that use RunAndReturn42, so each clears it before creating its thread.
std::atomic<bool> g_ran { false };

DWORD WINAPI RunAndReturn42(LPVOID)
{
    g_ran = true;
    return 42;
}

DWORD WINAPI EndWithExitThread(LPVOID)
{
    ExitThread(7);
}

// Shared between a test and its Spin thread: a growing count proves the thread is running, and
// setting stop lets it return 0. It lives on the test's stack, so the thread must have ended
// before the test returns.
struct Spinner {
    std::atomic<long> count { 0 };
    std::atomic<bool> stop { false };
};

DWORD WINAPI Spin(LPVOID p)
{
    auto *s = static_cast<Spinner *>(p);
    while (!s->stop)
        ++s->count;
    return 0;
}

// Stores what SleepEx returned in the caller's DWORD. With an infinite timeout, only an APC can
// end this sleep.
DWORD WINAPI SleepAlertably(LPVOID result)
{
    *static_cast<DWORD *>(result) = SleepEx(INFINITE, TRUE);
    return 0;
}

std::atomic<DWORD> g_apcThread { 0 };
std::atomic<ULONG_PTR> g_apcData { 0 };

// Notes the thread it runs on as well as its data, so a test can tell that the APC ran in the
// target and not in the thread that queued it.
void CALLBACK RecordApc(ULONG_PTR data)
{
    g_apcThread = GetCurrentThreadId();
    g_apcData = data;
}

unsigned __stdcall CrtThread(void *arg)
{
    return *static_cast<unsigned *>(arg) * 2;
}

} // namespace

TEST(Threads, ASuspendedThreadStartsOnlyWhenResumed)
{
    g_ran = false;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunAndReturn42, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    // A wait that times out shows that the thread has not finished; g_ran below shows that it has
    // not even begun.
    EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(g_ran);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

    // Both calls return the count from before the call. Creation left it at 1, so suspending
    // returns 1 and makes it 2, and the first resume returns 2 and leaves 1, which still holds the
    // thread. The second resume returns 1, reaches 0 and lets it run.
    EXPECT_EQ(SuspendThread(thread), 1u);  // counts stack
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(WaitForSingleObject(thread, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, kThreadLong), WAIT_OBJECT_0);
    EXPECT_TRUE(g_ran);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // The thread has ended by now, and its handle still answers with a suspend count of 0.
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST(Threads, ExitThreadSetsTheExitCode)
{
    HANDLE thread = CreateThread(nullptr, 64 * 1024, EndWithExitThread, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, kThreadLong), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
}

TEST(Threads, ARunningThreadStopsWhileSuspended)
{
    Spinner spinner;
    HANDLE thread = CreateThread(nullptr, 0, Spin, &spinner, 0, nullptr);
    // Waiting for the first increment makes sure the suspension meets a thread already inside its
    // loop.
    while (spinner.count == 0)
        Sleep(1);
    EXPECT_EQ(SuspendThread(thread), 0u);
    // Must be read after SuspendThread returns, since the thread could still be counting before
    // that.
    long stopped = spinner.count;
    Sleep(30);
    EXPECT_EQ(spinner.count, stopped);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(ResumeThread(thread), 1u);
    // Gives the resumed thread up to 10000 sleeps of about 1 ms to make progress, and leaves as
    // soon as the count moves.
    for (int i = 0; i < 10000 && spinner.count == stopped; ++i)
        Sleep(1);
    EXPECT_GT(spinner.count, stopped);
    spinner.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, kThreadLong), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(Threads, OnlyAThreadThatHasNotStartedCanBeTerminated)
{
    g_ran = false;
    HANDLE waiting = CreateThread(nullptr, 0, RunAndReturn42, nullptr, CREATE_SUSPENDED, nullptr);
    // The thread was never resumed, so it ends with the given code 9 without entering its
    // function, and g_ran stays false.
    EXPECT_TRUE(TerminateThread(waiting, 9));
    ASSERT_EQ(WaitForSingleObject(waiting, kThreadLong), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(waiting, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(g_ran);
    CloseHandle(waiting);

    Spinner spinner;
    HANDLE running = CreateThread(nullptr, 0, Spin, &spinner, 0, nullptr);
    while (spinner.count == 0)
        Sleep(1);
    // Cleared first, so that the error read below can only come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(TerminateThread(running, 9));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // The refusal leaves the thread running, so it still has to be stopped the ordinary way. Its
    // exit code is then Spin's own 0, not 9.
    spinner.stop = true;
    EXPECT_EQ(WaitForSingleObject(running, kThreadLong), WAIT_OBJECT_0);
    GetExitCodeThread(running, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(running);
}

TEST(Threads, PriorityIsKeptEvenWhereItCannotBeApplied)
{
    Spinner spinner;
    // Created suspended, so that the priorities are set and read back before the thread has run at
    // all.
    HANDLE thread = CreateThread(nullptr, 0, Spin, &spinner, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    for (int priority : { THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                          THREAD_PRIORITY_IDLE }) {
        EXPECT_TRUE(SetThreadPriority(thread, priority));
        EXPECT_EQ(GetThreadPriority(thread), priority);
    }
    SetLastError(0);
    // 5 lies between THREAD_PRIORITY_HIGHEST (2) and THREAD_PRIORITY_TIME_CRITICAL (15) and is not
    // a level accepted here.
    EXPECT_FALSE(SetThreadPriority(thread, 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    // Set before the resume, so Spin returns at its first check.
    spinner.stop = true;
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, kThreadLong), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(Threads, AnApcRunsInTheTargetThreadsAlertableWait)
{
    DWORD sleepResult = 0;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, SleepAlertably, &sleepResult, 0, &id);
    // Gives the new thread time to enter its alertable sleep, which is the case meant here. An APC
    // queued ahead of the wait is tried further down, on the current thread.
    Sleep(20);
    EXPECT_NE(QueueUserAPC(RecordApc, thread, 1234), 0u);
    ASSERT_EQ(WaitForSingleObject(thread, kThreadLong), WAIT_OBJECT_0);
    EXPECT_EQ(sleepResult, WAIT_IO_COMPLETION);
    EXPECT_EQ(g_apcThread.load(), id);
    EXPECT_EQ(g_apcData.load(), 1234u);
    CloseHandle(thread);

    // Queued before an alertable wait, it runs as the wait begins.
    EXPECT_NE(QueueUserAPC(RecordApc, GetCurrentThread(), 99), 0u);
    // Returns as soon as the APC has run instead of sleeping out the ten seconds.
    EXPECT_EQ(SleepEx(kThreadLong, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(g_apcData.load(), 99u);
}

TEST(Threads, OpenThreadFindsALiveThreadById)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // The thread waits on the event, which keeps it alive until OpenThread has looked up its id.
    // The lambda captures nothing, as it must to convert to a thread function, so the event comes
    // in through the parameter.
    HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID e) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(e), kThreadLong); }, event, 0, &id);
    HANDLE opened = OpenThread(SYNCHRONIZE, FALSE, id);
    ASSERT_NE(opened, nullptr);
    SetEvent(event);
    // The second handle becomes signalled when the thread ends, and SYNCHRONIZE is all the access
    // a wait needs.
    EXPECT_EQ(WaitForSingleObject(opened, kThreadLong), WAIT_OBJECT_0);
    CloseHandle(opened);
    CloseHandle(thread);
    CloseHandle(event);
    EXPECT_EQ(OpenThread(SYNCHRONIZE, FALSE, 0xFFFFFFF0), nullptr);
}

TEST(Threads, TheRuntimeThreadStartReturnsAWaitableHandle)
{
    unsigned arg = 21, id = 0;
    // _beginthreadex returns an integer that is 0 on failure, hence the cast and the null check.
    // The caller owns the handle and must close it.
    auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, CrtThread, &arg, 0, &id));
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(handle, kThreadLong), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    // CrtThread doubles its argument: 21 * 2 = 42.
    EXPECT_EQ(code, 42u);
    CloseHandle(handle);
}

TEST(Threads, TlsSlotsHoldOneValuePerThread)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 1, theirs = 2;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    std::thread([&] {
        // A new thread starts with null in the slot, although the main thread has already stored a
        // value there.
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        TlsSetValue(slot, &theirs);
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    }).join();
    // A successful TlsGetValue resets the last error to 0, so that a stored null can be told from
    // a failure. The 5 set here must therefore be gone afterwards.
    SetLastError(5);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(TlsFree(slot));
    // The slot is no longer allocated, so freeing it a second time fails.
    EXPECT_FALSE(TlsFree(slot));
}

TEST(Threads, IdsAreStablePerThreadAndDistinct)
{
    DWORD here = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), here);
    DWORD there = 0;
    std::thread([&] { there = GetCurrentThreadId(); }).join();
    EXPECT_NE(there, here);
    EXPECT_NE(there, 0u);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}
