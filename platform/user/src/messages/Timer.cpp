// SetTimer and KillTimer: WM_TIMER is made when a thread's queue has nothing
// else and one of its timers is due; one service thread wakes queues whose
// timers come due.
#include <user/Window.h>
#include "Queue.h"
#include <win32/MessageQueue.h>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace vn::user {

namespace {

using Clock = std::chrono::steady_clock;

// One SetTimer registration. It stays in the table after firing, with due moved on, until
// KillTimer or KillWindowTimers erases it.
struct Timer {
    DWORD threadId { 0 };
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    std::chrono::milliseconds interval { 0 };
    Clock::time_point due;
    TIMERPROC proc { nullptr };
    // Set once the service has raised QS_TIMER for the current due time, and cleared whenever due
    // moves. Without it the service would find the same past due time again and spin until the
    // thread took its message.
    bool signalled { false };
};

// One table for the timers of all threads; mutex guards every other field.
struct TimerTable {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId { 1 };
    bool serviceStarted { false };
};

TimerTable &Timers()
{
    // Never deleted: the detached service thread uses the table until the process ends, so no
    // static destructor may take it away.
    static TimerTable *table = new TimerTable;
    return *table;
}

// Sleeps until the earliest timer that has not woken its queue is due.
[[noreturn]] void Service()
{
    TimerTable &table = Timers();
    std::unique_lock lock(table.mutex);
    for (;;) {
        // max() means no timer is left to signal, and the wait then has no deadline.
        auto next = Clock::time_point::max();
        for (const Timer &timer : table.timers)
            if (!timer.signalled)
                next = std::min(next, timer.due);
        if (next == Clock::time_point::max())
            table.changed.wait(lock);
        else
            table.changed.wait_until(lock, next);
        const auto now = Clock::now();
        std::vector<DWORD> wake;
        for (Timer &timer : table.timers)
            if (!timer.signalled && timer.due <= now) {
                timer.signalled = true;
                wake.push_back(timer.threadId);
            }
        if (wake.empty())
            continue;
        // The queues are woken without the table lock, so that this thread never holds it while
        // calling into a queue.
        lock.unlock();
        for (DWORD threadId : wake)
            if (auto queue = win32::MessageQueue::ForThread(threadId))
                queue->SetStatusBits(QS_TIMER);
        lock.lock();
    }
}

// The caller holds table.mutex. The new thread blocks on it until SetTimer has added its timer and
// let go.
void StartServiceLocked(TimerTable &table)
{
    if (table.serviceStarted)
        return;
    table.serviceStarted = true;
    std::thread(&Service).detach();
}

} // namespace

// Takes the first due timer in table order, not the one longest overdue. Without remove the timer
// stays due, so the next look finds it again.
bool TakeTimerMessage(DWORD threadId, HWND filter, UINT first, UINT last, bool remove, MSG &msg)
{
    if (!MessageInRange(WM_TIMER, first, last))
        return false;
    TimerTable &table = Timers();
    std::unique_lock lock(table.mutex);
    const auto now = Clock::now();
    bool anyDue = false;
    for (Timer &timer : table.timers) {
        if (timer.threadId != threadId || timer.due > now)
            continue;
        // Noted before the window filter: a due timer that the filter hides must keep QS_TIMER
        // set, as the service will not signal it a second time.
        anyDue = true;
        if (!WindowPassesFilter(filter, timer.hwnd))
            continue;
        msg = MSG {};
        msg.hwnd = timer.hwnd;
        msg.message = WM_TIMER;
        msg.wParam = timer.id;
        msg.lParam = reinterpret_cast<LPARAM>(timer.proc);
        msg.time = win32::MessageClock();
        if (remove) {
            // A late timer fires once, not once for every interval missed.
            timer.due = now + timer.interval;
            timer.signalled = false;
            table.changed.notify_all();
        }
        return true;
    }
    if (!anyDue) {
        lock.unlock();
        if (auto queue = win32::MessageQueue::ForThread(threadId))
            queue->ClearStatusBits(QS_TIMER);
    }
    return false;
}

// The service is not notified: at worst it wakes at the old due time, finds nothing and sleeps
// again.
void KillWindowTimers(HWND hwnd)
{
    TimerTable &table = Timers();
    std::lock_guard lock(table.mutex);
    std::erase_if(table.timers, [hwnd](const Timer &timer) { return timer.hwnd == hwnd; });
}

} // namespace vn::user

using namespace vn::user;

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    EnsureInitialized();
    DWORD threadId = vn::user::CurrentThreadId();
    if (hWnd) {
        // The timer belongs to the window's thread, which may not be the caller's, and that
        // thread's queue gets the WM_TIMER.
        threadId = GetWindowThreadProcessId(hWnd, nullptr);
        if (!threadId) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    // The thread's queue must exist for the timer to wake it.
    if (threadId == vn::user::CurrentThreadId())
        vn::win32::MessageQueue::Current();
    // An interval of 0 becomes USER_TIMER_MINIMUM, 10 ms.
    uElapse = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    TimerTable &table = Timers();
    std::lock_guard lock(table.mutex);
    StartServiceLocked(table);
    if (!hWnd) {
        // A thread timer gets an id of its own, or keeps the one it replaces.
        bool replace = false;
        for (const Timer &timer : table.timers)
            if (!timer.hwnd && timer.id == nIDEvent && timer.threadId == threadId)
                replace = true;
        // An id that matches none of the thread's timers is ignored; the first one handed out is 1
        // | 0x8000 = 0x8001.
        if (!replace)
            nIDEvent = table.nextThreadTimerId++ | 0x8000;
    }
    const auto interval = std::chrono::milliseconds(uElapse);
    // Setting an existing timer again restarts its full interval and replaces its callback, rather
    // than adding a second entry.
    for (Timer &timer : table.timers)
        if (timer.hwnd == hWnd && timer.id == nIDEvent && timer.threadId == threadId) {
            timer.interval = interval;
            timer.due = Clock::now() + interval;
            timer.proc = lpTimerFunc;
            timer.signalled = false;
            table.changed.notify_all();
            return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
        }
    Timer timer;
    timer.threadId = threadId;
    timer.hwnd = hWnd;
    timer.id = nIDEvent;
    timer.interval = interval;
    timer.due = Clock::now() + interval;
    timer.proc = lpTimerFunc;
    table.timers.push_back(timer);
    // Wakes the service to work out its deadline afresh, as the new timer may be due before the
    // one it sleeps for.
    table.changed.notify_all();
    // A window timer with id 0 answers 1, since 0 would read as failure; its entry and its
    // WM_TIMER keep id 0.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

// A window's timer can be killed from any thread, a thread timer only from the thread that owns
// it. FALSE when nothing matched.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    TimerTable &table = Timers();
    std::lock_guard lock(table.mutex);
    const DWORD threadId = vn::user::CurrentThreadId();
    const auto removed = std::erase_if(table.timers, [&](const Timer &timer) {
        return timer.hwnd == hWnd && timer.id == uIDEvent && (hWnd || timer.threadId == threadId);
    });
    return removed ? TRUE : FALSE;
}
