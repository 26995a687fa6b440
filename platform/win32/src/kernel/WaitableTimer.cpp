// Waitable timers. One timer thread keeps the due times of all active timers
// on the steady clock and signals each when it falls due; an absolute due
// time is turned into a steady one when the timer is set.
#include "Sync.h"

#include <chrono>
#include <queue>

namespace vn::kernel {
namespace {

using Clock = std::chrono::steady_clock;

// Holds a timer's signal state and last settings. Queued due times point back by weak_ptr, so they
// do not keep a timer alive.
class Timer : public Waitable {
public:
    explicit Timer(bool manualReset) : Waitable(Kind::Timer), m_manual(manualReset) {}
    bool IsSignalledFor(const Thread &) const override { return m_signalled; }
    bool TryAcquire(Thread &, bool &) override
    {
        // An auto-reset timer lets one wait through per firing, so a successful acquire clears the
        // signal; a manual-reset one stays signalled until it is set again.
        if (!m_manual)
            m_signalled = false;
        return true;
    }
    void Unacquire(Thread &) override { m_signalled = true; }

    // Guarded by WaitLock.
    const bool m_manual;
    bool m_signalled = false;
    uint64_t m_generation = 0;  // bumped by every set and cancel
    std::chrono::milliseconds m_period { 0 };
    PTIMERAPCROUTINE m_routine = nullptr;
    LPVOID m_routineArg = nullptr;
    // Weak, so an armed timer does not keep the thread that set it alive; Fire skips the routine
    // once that thread is gone.
    std::weak_ptr<Thread> m_setter;
};

struct Due {
    Clock::time_point when;
    std::weak_ptr<Timer> timer;
    uint64_t generation;
    bool operator>(const Due &other) const { return when > other.when; }
};

struct TimerQueue {
    // std::greater puts the earliest due time on top. Entries overtaken by a later set or cancel
    // are not searched out but stay until they fall due and are dropped then.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    std::condition_variable changed;
    bool running = false;
};

TimerQueue &TheQueue()
{
    static auto *queue = new TimerQueue;
    return *queue;
}

// Signals a timer, queues its routine to the setting thread and books the next period. The caller
// holds WaitLock, which guards both the timer's fields and the queue.
void Fire(Timer &timer, Clock::time_point when, TimerQueue &queue)
{
    timer.m_signalled = true;
    timer.WakeWaiters();
    if (timer.m_routine) {
        if (auto setter = timer.m_setter.lock()) {
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            // Copied into the lambda by value, so a later SetWaitableTimer cannot change what an
            // already queued call runs.
            PTIMERAPCROUTINE routine = timer.m_routine;
            LPVOID arg = timer.m_routineArg;
            if (!setter->m_exited)
                QueueApcLocked(*setter, [routine, arg, now] { routine(arg, now.dwLowDateTime, now.dwHighDateTime); });
        }
    }
    if (timer.m_period.count() > 0) {
        // A timer that fell behind (a suspended machine) fires once and
        // keeps its rhythm from now on, rather than firing in a burst.
        Clock::time_point next = when + timer.m_period;
        // next counts from the due time, not from now, so small delays do not add up. Due at 1000
        // ms with a period of 50: at 1020 next is 1050; at 1070 that has passed, so next becomes
        // 1120.
        Clock::time_point now = Clock::now();
        if (next <= now)
            next = now + timer.m_period;
        queue.due.push({ next, std::static_pointer_cast<Timer>(timer.shared_from_this()), timer.m_generation });
    }
}

void RunTimers()
{
    TimerQueue &queue = TheQueue();
    std::unique_lock lock(WaitLock());
    for (;;) {
        if (queue.due.empty()) {
            queue.changed.wait(lock);
            continue;
        }
        Due next = queue.due.top();
        if (Clock::now() < next.when) {
            // The loop starts over after each wait, as an earlier due time may have been pushed or
            // the wake may be spurious.
            queue.changed.wait_until(lock, next.when);
            continue;
        }
        queue.due.pop();
        std::shared_ptr<Timer> timer = next.timer.lock();
        if (timer && timer->m_generation == next.generation)
            Fire(*timer, next.when, queue);
        // A timer whose last handle went meanwhile is freed here; timers
        // take no locks when destroyed.
    }
}

} // namespace
} // namespace vn::kernel

using namespace vn::kernel;

HANDLE CreateWaitableTimerW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, LPCWSTR lpTimerName)
{
    return NamedObject(lpTimerName, Kind::Timer, true, [&](const std::wstring &, bool &) -> std::shared_ptr<Object> {
        return std::make_shared<Timer>(bManualReset != FALSE);
    });
}

HANDLE OpenWaitableTimerW(DWORD, BOOL, LPCWSTR lpTimerName)
{
    return NamedObject(lpTimerName, Kind::Timer, false, [](const std::wstring &, bool &) -> std::shared_ptr<Object> {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    });
}

BOOL SetWaitableTimer(HANDLE hTimer, const LARGE_INTEGER *lpDueTime, LONG lPeriod,
                      PTIMERAPCROUTINE pfnCompletionRoutine, LPVOID lpArgToCompletionRoutine, BOOL)
{
    auto timer = ResolveAs<Timer>(hTimer, Kind::Timer);
    if (!timer)
        return FALSE;
    if (!lpDueTime || lPeriod < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Clock::time_point when = Clock::now();
    LONGLONG due = lpDueTime->QuadPart;
    if (due < 0) {
        // Negative means relative, in 100 ns units: -10,000,000 becomes 1,000,000 microseconds,
        // one second. Dividing first keeps the most negative value from overflowing in the
        // negation.
        when += std::chrono::microseconds(-(due / 10));
    } else {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        LONGLONG current = (LONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        // An absolute time already past leaves when at now, so the timer fires at once.
        if (due > current)
            when += std::chrono::microseconds((due - current) / 10);
    }
    auto setter = CurrentThread();
    TimerQueue &queue = TheQueue();
    std::lock_guard guard(WaitLock());
    timer->m_signalled = false;
    ++timer->m_generation;
    timer->m_period = std::chrono::milliseconds(lPeriod);
    timer->m_routine = pfnCompletionRoutine;
    timer->m_routineArg = lpArgToCompletionRoutine;
    timer->m_setter = setter;
    queue.due.push({ when, timer, timer->m_generation });
    // The thread starts with the first set and is not stopped. WaitLock is held, so two first sets
    // cannot start two threads.
    if (!queue.running) {
        queue.running = true;
        std::thread(RunTimers).detach();
    }
    queue.changed.notify_one();
    return TRUE;
}

BOOL CancelWaitableTimer(HANDLE hTimer)
{
    auto timer = ResolveAs<Timer>(hTimer, Kind::Timer);
    if (!timer)
        return FALSE;
    std::lock_guard guard(WaitLock());
    // The queued entry stays and is dropped when due because its generation no longer matches; the
    // signal state is left as it is.
    ++timer->m_generation;
    return TRUE;
}
