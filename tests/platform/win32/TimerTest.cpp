// Waitable timers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Upper limit in milliseconds for waits on timers that should fire.
constexpr DWORD kTimerLong = 10000;

// Turns milliseconds into a due time counted from the moment the timer is set: 10 becomes -100000.
LARGE_INTEGER RelativeMs(LONGLONG ms)
{
    LARGE_INTEGER due;
    due.QuadPart = -ms * 10000;  // negative: relative, in 100 ns units
    return due;
}

std::atomic<int> g_routineCalls { 0 };
std::atomic<LPVOID> g_routineArg { nullptr };

// Counts its calls and keeps its argument for the test. The two unnamed parameters carry the time
// the timer fired.
void CALLBACK TimerRoutine(LPVOID arg, DWORD, DWORD)
{
    ++g_routineCalls;
    g_routineArg = arg;
}

} // namespace

TEST(WaitableTimers, APeriodicTimerFiresAgainEachPeriod)
{
    // FALSE asks for automatic reset: a successful wait takes the signal, so each of the three
    // waits below needs a firing of its own.
    HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(WaitForSingleObject(timer, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // inactive at first
    LARGE_INTEGER due = RelativeMs(10);
    // Read before the timer is set, so the measured span cannot come out short by a late start.
    // The bound of 49 instead of 50 allows for the clock's whole milliseconds.
    ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 20, nullptr, nullptr, FALSE));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(WaitForSingleObject(timer, kTimerLong), WAIT_OBJECT_0) << "firing " << i;
    // Due after 10 ms, then every 20 ms: the third firing is 50 ms on at the earliest.
    EXPECT_GE(GetTickCount64() - start, 49u);
    EXPECT_TRUE(CancelWaitableTimer(timer));
    // Cancelling leaves the state alone: a firing that came meanwhile is
    // still there to take, and after it nothing more comes.
    WaitForSingleObject(timer, 0);
    // 60 ms would span three periods if the timer were still running.
    EXPECT_EQ(WaitForSingleObject(timer, 60), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(timer);
}

TEST(WaitableTimers, AManualResetTimerStaysSignalledUntilSetAgain)
{
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER due = RelativeMs(5);
    // A period of 0 makes the timer fire once only.
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer, kTimerLong), WAIT_OBJECT_0);
    // The first wait did not take the signal, so a second one succeeds without waiting.
    EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_OBJECT_0);
    // Setting it again makes it unsignalled until the new due time.
    due = RelativeMs(60000);
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(timer);
}

TEST(WaitableTimers, AnAbsoluteDueTimeIsAFileTime)
{
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    ULONGLONG start = GetTickCount64();
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER due;
    // A positive due time is absolute, in the same ticks since 1601 as a FILETIME. It is copied
    // half by half because a FILETIME need not be aligned for 64-bit access.
    due.LowPart = now.dwLowDateTime;
    due.HighPart = static_cast<LONG>(now.dwHighDateTime);
    // 20 ms from now, at 10000 ticks a millisecond.
    due.QuadPart += 20 * 10000;
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer, kTimerLong), WAIT_OBJECT_0);
    EXPECT_GE(GetTickCount64() - start, 19u);

    due.QuadPart -= 10000LL * 10000 * 3600;  // an hour ago: due at once
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(timer, kTimerLong), WAIT_OBJECT_0);
    CloseHandle(timer);
}

TEST(WaitableTimers, TheCompletionRoutineRunsInTheSettersAlertableWait)
{
    g_routineCalls = 0;
    HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    LARGE_INTEGER due = RelativeMs(5);
    // Only its address matters: finding it in g_routineArg shows that the argument was passed
    // through.
    int marker = 0;
    ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, TimerRoutine, &marker, FALSE));
    // The routine is queued to the thread that set the timer and runs only while that thread waits
    // alertably. This sleep therefore both lets the timer come due and delivers the call, then
    // returns early.
    EXPECT_EQ(SleepEx(kTimerLong, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(g_routineCalls.load(), 1);
    EXPECT_EQ(g_routineArg.load(), &marker);
    CloseHandle(timer);
}

TEST(WaitableTimers, NamedTimersAndBadArguments)
{
    // The process id keeps test runs going on at the same time from sharing one timer.
    std::wstring name = L"VnTest.timer." + std::to_wstring(GetCurrentProcessId());
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, name.c_str());
    HANDLE opened = OpenWaitableTimerW(TIMER_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    LARGE_INTEGER due = RelativeMs(1);
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    // The timer was set through the other handle, so this wait succeeds only if both refer to the
    // same object.
    EXPECT_EQ(WaitForSingleObject(opened, kTimerLong), WAIT_OBJECT_0);
    SetLastError(0);
    // A negative period is refused; 0 would mean a single firing.
    EXPECT_FALSE(SetWaitableTimer(timer, &due, -1, nullptr, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetWaitableTimer(timer, nullptr, 0, nullptr, nullptr, FALSE));
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The event handle is valid but of the wrong kind, which is reported as an invalid handle and
    // not as a bad parameter.
    EXPECT_FALSE(SetWaitableTimer(event, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    CloseHandle(opened);
    CloseHandle(timer);
}
