// Waits on events, mutexes and semaphores, and the handles behind them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Exercises the Win32 waiting calls inside one process, with std::thread or CreateThread supplying
// the second party where one is needed. A wait with a zero timeout serves as a probe of an
// object's state, but a successful probe also takes an auto-reset event, a semaphore count or a
// mutex, so the order of the checks is part of each test. Short sleeps give other threads time to
// reach their wait. Threads are joined before their results are read and before the handles they
// use are closed.
constexpr DWORD kWaitLong = 10000;  // for waits that must succeed
constexpr DWORD kWaitShort = 30;    // for waits that must time out

// Owns one handle and closes it at the end of the scope; null is skipped. The implicit conversion
// lets it go straight into API calls and HANDLE arrays, which borrow the handle and must not
// outlive this object.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
    operator HANDLE() const { return h; }
};

// FALSE for the second argument selects auto-reset: the wait that succeeds also clears the event.
HANDLE AutoEvent(bool set = false)
{
    return CreateEventW(nullptr, FALSE, set, nullptr);
}

// TRUE selects manual-reset: the event stays set through successful waits until ResetEvent or
// PulseEvent clears it.
HANDLE ManualEvent(bool set = false)
{
    return CreateEventW(nullptr, TRUE, set, nullptr);
}

} // namespace

TEST(WaitForMultiple, ReturnsTheLowestSignalledIndex)
{
    Handle e0(ManualEvent()), e1(ManualEvent()), e2(ManualEvent()), e3(ManualEvent());
    HANDLE all[] = { e0, e1, e2, e3 };
    // Set in the reverse of array order, so the result shows that position decides, not which
    // event was set first.
    SetEvent(e3);
    SetEvent(e1);
    EXPECT_EQ(WaitForMultipleObjects(4, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Manual-reset events stay set, so the answer does not change.
    EXPECT_EQ(WaitForMultipleObjects(4, all, FALSE, 0), WAIT_OBJECT_0 + 1);
}

TEST(WaitForMultiple, WaitAnyConsumesOnlyTheAutoResetEventItReturns)
{
    Handle a(AutoEvent()), b(AutoEvent()), c(AutoEvent());
    HANDLE all[] = { a, b, c };
    // With a and c set, the first wait takes a and returns 0. Had it cleared c too, the second
    // wait would time out instead of returning 2.
    SetEvent(c);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, kWaitShort), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitForMultiple, WaitAllConsumesNothingUntilEveryObjectIsSignalled)
{
    // Two of the three objects are ready and b is not, so a wait-all that took objects one by one
    // would be caught.
    Handle a(AutoEvent(true)), b(AutoEvent());
    Handle sem(CreateSemaphoreW(nullptr, 1, 5, nullptr));
    HANDLE all[] = { a, b, sem };
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, kWaitShort), static_cast<DWORD>(WAIT_TIMEOUT));
    // Neither the set event nor the semaphore's count was taken.
    LONG previous = -1;
    // ReleaseSemaphore reports the count before it adds. A previous value of 1 shows the failed
    // wait took nothing; the count is now 2.
    ASSERT_TRUE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(previous, 1);
    // These two probes consume what they test: the semaphore drops from 2 to 1 and a is cleared,
    // so a is set again to leave b as the one object missing.
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    SetEvent(a);

    std::thread setter([&] {
        Sleep(20);
        SetEvent(b);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, kWaitLong), WAIT_OBJECT_0);
    setter.join();
    // All three were acquired together.
    EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A previous count of 0 shows that the wait-all took the semaphore's last unit along with both
    // events.
    EXPECT_TRUE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(previous, 0);
}

TEST(WaitForMultiple, AWaitAnyTakesTheEventBeforeAPendingWaitAll)
{
    Handle a(AutoEvent()), b(AutoEvent());
    std::atomic<DWORD> allResult { 0 };
    std::thread waitAll([&] {
        HANDLE both[] = { a, b };
        // The 300 ms limit outlasts the 20 ms sleep below, so this wait should still be pending
        // when the event is set.
        allResult = WaitForMultipleObjects(2, both, TRUE, 300);
    });
    Sleep(20);
    SetEvent(a);  // the wait-all cannot finish, so it must leave the event alone
    EXPECT_EQ(WaitForSingleObject(a, kWaitLong), WAIT_OBJECT_0);
    waitAll.join();
    // The result starts at 0, the value of WAIT_OBJECT_0, so a timeout here must have been stored
    // by the thread.
    EXPECT_EQ(allResult.load(), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(WaitForMultiple, RefusesBadArguments)
{
    // Set from the start, so a refusal below cannot be mistaken for an event that was not ready.
    Handle e(ManualEvent(true));
    HANDLE twice[] = { e, e };
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The same handle twice is refused for wait-all but accepted for wait-any, which returns the
    // first position.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A plain HANDLE because the test closes it by hand; the wrapper would close it a second time.
    HANDLE closed = ManualEvent();
    CloseHandle(closed);
    HANDLE bad[] = { e, closed };
    // Index 0 is signalled and could satisfy the wait, yet the call fails: one bad handle anywhere
    // in the array spoils it.
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x1234), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Events, AnAutoResetEventWakesExactlyOneOfSeveralWaiters)
{
    // stop lets the waiters that were not woken finish, and woke tells the main thread that one
    // waiter has taken the event.
    Handle event(AutoEvent()), stop(ManualEvent()), woke(ManualEvent());
    constexpr int kWaiters = 4;
    std::atomic<int> started { 0 };
    // Sized up front so that each thread writes its own element and the vector never reallocates
    // under them.
    std::vector<DWORD> results(kWaiters);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&, i] {
            HANDLE both[] = { event, stop };
            ++started;
            results[i] = WaitForMultipleObjects(2, both, FALSE, kWaitLong);
            if (results[i] == WAIT_OBJECT_0)
                SetEvent(woke);
        });
    }
    while (started < kWaiters)
        Sleep(1);
    // The counter rises just before the wait begins, so a little more time is needed for the
    // threads to be inside it.
    Sleep(20);
    SetEvent(event);
    // stop must come after this; otherwise waiters could leave through stop before the event had
    // been tried on them.
    ASSERT_EQ(WaitForSingleObject(woke, kWaitLong), WAIT_OBJECT_0);
    Sleep(50);  // time for a wrongly woken second waiter to show itself
    SetEvent(stop);
    for (auto &t : waiters)
        t.join();
    // Of four waiters, one returns index 0 for the event and three return index 1 for stop.
    EXPECT_EQ(std::count(results.begin(), results.end(), WAIT_OBJECT_0), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), WAIT_OBJECT_0 + 1), kWaiters - 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Events, AManualResetEventReleasesEveryWaiterAndStaysSet)
{
    Handle event(ManualEvent());
    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    // The comparison adds 1 for a successful wait and 0 otherwise. A thread that starts late still
    // counts, because the event stays set.
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] { released += WaitForSingleObject(event, kWaitLong) == WAIT_OBJECT_0; });
    Sleep(20);
    SetEvent(event);
    for (auto &t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, kWaitShort), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Events, PulseReleasesCurrentWaitersAndLeavesTheEventReset)
{
    Handle event(ManualEvent());
    // With nobody waiting the pulse is lost: it is not kept for a later waiter.
    EXPECT_TRUE(PulseEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Whether the waiter is already waiting cannot be seen from here, so
    // pulse until one pulse has caught it.
    std::atomic<bool> done { false };
    std::atomic<DWORD> result { 0 };
    std::thread waiter([&] {
        result = WaitForSingleObject(event, kWaitLong);
        done = true;
    });
    // The loop cannot run forever: if no pulse catches the waiter, its own timeout sets done and
    // the result check fails.
    while (!done) {
        PulseEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        Sleep(2);
    }
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Events, CallsOnTheWrongKindOfHandleFail)
{
    // A valid handle of another kind, so the failures come from its type and not from a closed
    // handle.
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    SetLastError(0);
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseSemaphore(mutex, 1, nullptr));
    EXPECT_FALSE(SetEvent(nullptr));
}

TEST(Mutexes, AreRecursiveForTheirOwner)
{
    // TRUE makes the creating thread the owner at once, so the next wait raises the ownership
    // count from 1 to 2.
    Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // owned twice now
    // Ownership belongs to a thread, so the probe needs another one. It releases what it gets,
    // leaving the mutex as it was, and is joined before r is read.
    auto tryFromOtherThread = [&] {
        DWORD r = 0;
        std::thread([&] {
            r = WaitForSingleObject(mutex, 0);
            if (r == WAIT_OBJECT_0)
                ReleaseMutex(mutex);
        }).join();
        return r;
    };
    EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // One release takes the count from 2 to 1, which still shuts others out; the second release
    // frees the mutex.
    EXPECT_EQ(tryFromOtherThread(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(tryFromOtherThread(), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

// Returns without releasing, so the thread ends as the owner. Its exit code is the wait result,
// which lets the test confirm that it did get the mutex.
static DWORD WINAPI TakeAndLeave(LPVOID mutex)
{
    return WaitForSingleObject(static_cast<HANDLE>(mutex), kWaitLong);
}

TEST(Mutexes, AMutexLeftByAnEndedThreadIsAbandonedToTheNextWaiter)
{
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    Handle thread(CreateThread(nullptr, 0, TakeAndLeave, mutex.h, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread, kWaitLong), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query cannot pass for WAIT_OBJECT_0, which is 0.
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);

    // Never set; it puts the mutex at index 1, so the result must add the index to
    // WAIT_ABANDONED_0.
    Handle other(ManualEvent());
    HANDLE both[] = { other, mutex };
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kWaitLong), WAIT_ABANDONED_0 + 1);
    // The waiter owns it now, and the abandonment is reported only once.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // Threads the library did not start abandon their mutexes too.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
    // An abandoned mutex is still acquired by the waiter, which is why the release after it must
    // succeed.
    EXPECT_EQ(WaitForSingleObject(mutex, kWaitLong), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST(Semaphores, CountDownAndRefuseToPassTheirMaximum)
{
    Handle sem(CreateSemaphoreW(nullptr, 2, 3, nullptr));
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, kWaitShort), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    // The count is 0 after two waits, so adding 3 reaches the maximum exactly; one more would make
    // 4 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(sem, 3, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_FALSE(ReleaseSemaphore(sem, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    struct Bad {
        LONG initial, maximum;
    };
    // In turn: a maximum of zero, a negative initial count, and an initial count above the
    // maximum.
    for (Bad bad : { Bad { 0, 0 }, Bad { -1, 2 }, Bad { 3, 2 } }) {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreW(nullptr, bad.initial, bad.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(SignalObjectAndWait, SignalsOneObjectAndWaitsOnAnother)
{
    Handle ping(AutoEvent()), pong(AutoEvent());
    std::thread partner([&] {
        // Each call sets pong and then waits for ping, so the two threads take turns.
        for (int i = 0; i < 100; ++i)
            SignalObjectAndWait(pong, ping, kWaitLong, FALSE);
        SetEvent(pong);
    });
    int rounds = 0;
    // The wait comes first in the condition on purpose. After round 100 the partner sets pong once
    // more; that 101st wait succeeds, the count test ends the loop, and rounds stays at 100.
    while (WaitForSingleObject(pong, kWaitLong) == WAIT_OBJECT_0 && rounds < 100) {
        ++rounds;
        SetEvent(ping);
    }
    partner.join();
    EXPECT_EQ(rounds, 100);

    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    SetLastError(0);
    // Signalling a mutex means releasing it, which fails for a thread that does not own it.
    EXPECT_EQ(SignalObjectAndWait(mutex, ping, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

TEST(Handles, DuplicatesKeepTheObjectAliveUntilTheLastIsClosed)
{
    // Plain handles, since this test is about closing each one by hand and in order.
    HANDLE event = ManualEvent();
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_NE(copy, event);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(SetEvent(copy));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE moved = nullptr;
    // DUPLICATE_CLOSE_SOURCE closes copy as part of the call, so moved is the last handle and the
    // later close of copy must fail.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), copy, GetCurrentProcess(), &moved, 0, FALSE,
                                DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS));
    EXPECT_FALSE(CloseHandle(copy));
    EXPECT_TRUE(CloseHandle(moved));
}

TEST(Handles, TheCurrentThreadPseudoHandleDuplicatesToARealOne)
{
    HANDLE self = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_NE(self, GetCurrentThread());
    EXPECT_EQ(GetThreadId(self), GetCurrentThreadId());
    // The pseudo handle stands for whichever thread uses it; the duplicate must still name this
    // thread when another one asks.
    DWORD seenFromThere = 0;
    std::thread([&] { seenFromThere = GetThreadId(self); }).join();
    EXPECT_EQ(seenFromThere, GetCurrentThreadId());
    // A thread handle becomes signalled when its thread ends, and this one is still running.
    EXPECT_EQ(WaitForSingleObject(self, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(self);
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
}

TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads)
{
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 100));
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(cs.RecursionCount, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cs.OwningThread), GetCurrentThreadId());
    // Starts at TRUE so that the failed attempt has to change it.
    BOOL otherGotIt = TRUE;
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    // Two leaves match the two enters; after one, the section would still be held.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGotIt);

    long counter = 0;  // plain: only the section protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto &t : threads)
        t.join();
    // 4 threads times 20000 steps; an increment lost to an overlap would leave the total short.
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSections, LeavingASectionThisThreadDoesNotHoldChangesNothing)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The stranger's leave must not lower the owner's count, so the attempt after it still fails.
    std::thread([&] { LeaveCriticalSection(&cs); }).join();
    BOOL otherGotIt = TRUE;
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, OperationsReturnTheirDocumentedValues)
{
    // Increment and decrement return the new value, while the exchanges return the old one: 9 is
    // returned, 3 is added, and the next call sees 12.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    // Starts above 32 bits, so an operation that cut the value to its low half would show.
    volatile LONGLONG w = 0x100000000LL;
    EXPECT_EQ(InterlockedIncrement64(&w), 0x100000001LL);
    EXPECT_EQ(InterlockedCompareExchange64(&w, 7, 0x100000001LL), 0x100000001LL);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, 0x100000000LL), 7);
    int a = 0, b = 0;
    PVOID volatile p = &a;
    // p moves from a to b and then to null, each call returning the pointer it replaced.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(shared, 40000);
}
