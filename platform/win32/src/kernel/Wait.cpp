// Waiting on kernel objects: WaitForSingleObject, WaitForMultipleObjects,
// SignalObjectAndWait, Sleep and the alertable forms.
#include "Kernel.h"
#include "vnwait.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vn::kernel {

// Guards the waiter lists, the APC queues and the exit state of threads, so that testing an object
// and queueing on it form one step. It is not recursive.
std::mutex &WaitLock()
{
    // Never destroyed: threads may still wait while the process exits.
    static auto *lock = new std::mutex;
    return *lock;
}

// Returns when woken, on a signal, at the timeout, or at once if the word differs from expected.
// The result is not reported, so callers must test their condition again. The timeout is relative,
// and null means no limit.
void FutexWait(std::atomic<int> *word, int expected, bool shared, const struct timespec *timeout)
{
    syscall(SYS_futex, reinterpret_cast<int *>(word), shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE, expected, timeout,
            nullptr, 0);
}

// The shared flag must match the one used by the sleeper: private and shared futex operations do
// not find each other.
void FutexWake(std::atomic<int> *word, int count, bool shared)
{
    syscall(SYS_futex, reinterpret_cast<int *>(word), shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

// Needs WaitLock. On success it sets w.result and, unless w.peek is set, has acquired what the
// wait asked for; on failure nothing stays acquired.
bool TrySatisfy(Waiter &w)
{
    Thread &self = *w.thread;
    if (w.peek) {
        for (DWORD i = 0; i < w.count; ++i) {
            const bool signalled = w.objects[i]->IsSignalledFor(self);
            if (!w.waitAll && signalled) {
                w.result = WAIT_OBJECT_0 + i;
                return true;
            }
            if (w.waitAll && !signalled)
                return false;
        }
        w.result = WAIT_OBJECT_0;
        // Reaching this point means that all objects are signalled for a wait-all, but that none
        // is for a wait-any.
        return w.waitAll;
    }
    if (!w.waitAll) {
        for (DWORD i = 0; i < w.count; ++i) {
            Waitable *object = w.objects[i];
            bool abandoned = false;
            // The lowest index wins: with objects 1 and 3 signalled the result is WAIT_OBJECT_0 +
            // 1. If the acquisition fails after the test, the search goes on with the next object.
            if (object->IsSignalledFor(self) && object->TryAcquire(self, abandoned)) {
                w.result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                return true;
            }
        }
        return false;
    }
    for (DWORD i = 0; i < w.count; ++i) {
        if (!w.objects[i]->IsSignalledFor(self))
            return false;
    }
    // Every object is signalled. Local objects cannot fail to be acquired
    // now that we hold the lock; shared ones can lose a race with another
    // process, so they go first and are given back if one of them fails.
    DWORD order[MAXIMUM_WAIT_OBJECTS];
    DWORD n = 0;
    // Decides by kind alone, so local events, semaphores and mutexes go first too. For a thread,
    // an event and a semaphore at 0, 1 and 2, the order becomes 1, 2, 0.
    auto mayFail = [&](DWORD i) {
        const Kind kind = w.objects[i]->kind();
        return kind == Kind::Event || kind == Kind::Semaphore || kind == Kind::Mutex;
    };
    for (DWORD i = 0; i < w.count; ++i)
        if (mayFail(i))
            order[n++] = i;
    for (DWORD i = 0; i < w.count; ++i)
        if (!mayFail(i))
            order[n++] = i;
    DWORD firstAbandoned = MAXIMUM_WAIT_OBJECTS;
    for (DWORD k = 0; k < n; ++k) {
        DWORD i = order[k];
        bool abandoned = false;
        if (!w.objects[i]->TryAcquire(self, abandoned)) {
            // Gives back only what was taken, newest first: a failure at k = 2 undoes order[1] and
            // then order[0].
            while (k-- > 0)
                w.objects[order[k]]->Unacquire(self);
            return false;
        }
        if (abandoned)
            firstAbandoned = std::min(firstAbandoned, i);
    }
    // Several mutexes may be abandoned at once; the lowest index is reported, so 3 and 1 give
    // WAIT_ABANDONED_0 + 1.
    w.result = firstAbandoned < MAXIMUM_WAIT_OBJECTS ? WAIT_ABANDONED_0 + firstAbandoned : WAIT_OBJECT_0;
    return true;
}

static void Detach(Waiter &w)
{
    for (DWORD i = 0; i < w.count; ++i) {
        auto &list = w.objects[i]->m_waiters;
        list.erase(std::remove(list.begin(), list.end(), &w), list.end());
    }
}

// Needs WaitLock. The waiter leaves every list before anyone is told, so it cannot be completed
// twice.
void Complete(Waiter &w, DWORD result)
{
    w.result = result;
    w.done = true;
    Detach(w);
    if (w.peek) {
        // The callback runs with WaitLock held, so it must not wait, signal or do anything else
        // that takes the lock.
        if (w.onSignalled)
            w.onSignalled();
        return;
    }
    // Notified under the lock, because the waiter lives on the sleeping thread's stack and could
    // be gone as soon as the lock is free.
    w.cv.notify_one();
}

void Waitable::WakeWaiters()
{
    // Waiters are tried in the order they queued. Complete removes the entry from this very list,
    // so the index moves on only when the waiter stays.
    for (size_t i = 0; i < m_waiters.size();) {
        Waiter *w = m_waiters[i];
        if (TrySatisfy(*w))
            Complete(*w, w->result);
        else
            ++i;
    }
}

static DWORD RunApcs(Thread &self, std::unique_lock<std::mutex> &lock)
{
    std::deque<std::function<void()>> calls;
    // Takes the whole queue and drops the lock, since the calls are user code that may wait or
    // queue more. Calls added meanwhile are left for the next alertable wait.
    calls.swap(self.m_apcs);
    lock.unlock();
    for (auto &call : calls)
        call();
    calls.clear();
    lock.lock();
    return WAIT_IO_COMPLETION;
}

// The caller keeps the objects alive for the whole wait and passes at most MAXIMUM_WAIT_OBJECTS.
// beforeWait runs under the same hold of the lock as the first test, so no other thread can act
// between the two; returning false abandons the wait.
DWORD WaitForObjects(const std::shared_ptr<Waitable> *objects, DWORD count, bool waitAll, DWORD ms, bool alertable,
                     const std::function<bool()> &beforeWait)
{
    std::shared_ptr<Thread> self = CurrentThread();
    Waitable *raw[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i)
        raw[i] = objects[i].get();

    std::unique_lock lock(WaitLock());
    if (beforeWait && !beforeWait())
        return WAIT_FAILED;
    // Queued calls come before the objects: the wait ends with WAIT_IO_COMPLETION even if an
    // object is signalled, and leaves that object untouched.
    if (alertable && !self->m_apcs.empty())
        return RunApcs(*self, lock);

    Waiter w;
    w.thread = self.get();
    w.objects = raw;
    w.count = count;
    w.waitAll = waitAll;
    w.alertable = alertable;
    // Without objects a wait-all would count as satisfied at once, so the test is skipped and only
    // an APC or the timeout ends the wait.
    if (w.count > 0 && TrySatisfy(w))
        return w.result;
    if (ms == 0)
        return WAIT_TIMEOUT;

    for (DWORD i = 0; i < w.count; ++i) {
        auto &list = raw[i]->m_waiters;
        // A wait-any may name the same object twice, but the waiter is queued on it once.
        if (std::find(list.begin(), list.end(), &w) == list.end())
            list.push_back(&w);
    }
    self->m_waiter = &w;
    // Fixed once, so spurious wake-ups do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!w.done) {
        if (ms == INFINITE)
            w.cv.wait(lock);
        else if (w.cv.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    self->m_waiter = nullptr;
    // Tests done rather than the reason for waking, so a completion that arrives together with the
    // timeout still counts.
    if (!w.done) {
        Detach(w);
        return WAIT_TIMEOUT;
    }
    if (w.result == WAIT_IO_COMPLETION)
        return RunApcs(*self, lock);
    return w.result;
}

} // namespace vn::kernel

namespace vn::win32 {

// Lives on the heap because the objects' lists hold the address of waiter; moving the owning
// pointer leaves that address unchanged. The shared pointers keep the objects alive after their
// handles are closed.
struct SignalWatch::State {
    std::shared_ptr<kernel::Waitable> objects[MAXIMUM_WAIT_OBJECTS];
    kernel::Waitable *raw[MAXIMUM_WAIT_OBJECTS] {};
    std::shared_ptr<kernel::Thread> thread;
    kernel::Waiter waiter;
};

// Calls onSignalled at most once and acquires nothing. The call comes with WaitLock held, and
// before the constructor returns if the objects are already signalled. With a bad count or handle
// the watch stays empty and never calls.
SignalWatch::SignalWatch(const HANDLE *handles, DWORD count, bool waitAll, std::function<void()> onSignalled)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles)
        return;
    auto state = std::make_unique<State>();
    for (DWORD i = 0; i < count; ++i) {
        state->objects[i] = kernel::ResolveWaitable(handles[i]);
        if (!state->objects[i])
            return;
        state->raw[i] = state->objects[i].get();
    }
    state->thread = kernel::CurrentThread();
    kernel::Waiter &w = state->waiter;
    w.thread = state->thread.get();
    w.objects = state->raw;
    w.count = count;
    w.waitAll = waitAll;
    w.peek = true;
    w.onSignalled = std::move(onSignalled);

    std::lock_guard lock(kernel::WaitLock());
    if (kernel::TrySatisfy(w)) {
        w.done = true;
        if (w.onSignalled)
            w.onSignalled();
    } else {
        for (DWORD i = 0; i < count; ++i) {
            auto &list = state->raw[i]->m_waiters;
            if (std::find(list.begin(), list.end(), &w) == list.end())
                list.push_back(&w);
        }
    }
    m_state = std::move(state);
}

SignalWatch::~SignalWatch()
{
    if (!m_state)
        return;
    // Taking the lock waits out a callback in progress, and none can start afterwards. For the
    // same reason the callback must not destroy its own watch.
    std::lock_guard lock(kernel::WaitLock());
    kernel::Waiter &w = m_state->waiter;
    if (!w.done) {
        for (DWORD i = 0; i < w.count; ++i) {
            auto &list = m_state->raw[i]->m_waiters;
            list.erase(std::remove(list.begin(), list.end(), &w), list.end());
        }
    }
}

} // namespace vn::win32

using namespace vn::kernel;

DWORD WaitForMultipleObjectsEx(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                               BOOL bAlertable)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Strong references, so that closing a handle during the wait does not free its object.
    std::shared_ptr<Waitable> objects[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < nCount; ++i) {
        objects[i] = ResolveWaitable(lpHandles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Waiting for all of one object twice could never be satisfied.
        if (bWaitAll && std::find(objects, objects + i, objects[i]) != objects + i) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }
    return WaitForObjects(objects, nCount, bWaitAll != FALSE, dwMilliseconds, bAlertable != FALSE);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    return WaitForMultipleObjectsEx(nCount, lpHandles, bWaitAll, dwMilliseconds, FALSE);
}

DWORD WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable)
{
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, bAlertable);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, FALSE);
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable)
{
    if (!bAlertable) {
        Sleep(dwMilliseconds);
        return 0;
    }
    // A wait on no objects ends only by the timeout or by a queued call.
    DWORD r = WaitForObjects(nullptr, 0, false, dwMilliseconds, true);
    return r == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        // pause returns after each handled signal, such as the one used for suspension, so it has
        // to be repeated.
        for (;;)
            pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
