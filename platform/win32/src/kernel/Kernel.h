// Kernel objects behind HANDLE values, and the wait machinery they share.
//
// Every waitable object's state is guarded by one process-wide lock
// (WaitLock). A waiting thread registers a Waiter with each object it waits
// on; whoever changes an object's state to signalled (under the lock) tries
// to satisfy that object's waiters in arrival order and performs the
// acquisition for them (consuming an auto-reset event, taking a semaphore
// count or a mutex). That makes wait-all atomic and lets an auto-reset event
// wake exactly one waiter. Objects shared with other processes keep their
// state in shared memory and are acquired with compare-and-swap, so an
// acquisition of those can fail and is undone.
//
// A kernel object must never be destroyed while WaitLock is held: keep the
// shared_ptrs of a wait outside the lock's scope.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vn::kernel {

enum class Kind { Event, Mutex, Semaphore, Thread, Process, Timer, File, FileMapping, Find };

class Object : public std::enable_shared_from_this<Object> {
public:
    explicit Object(Kind kind) : m_kind(kind) {}
    virtual ~Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class Thread;
struct Waiter;

class Waitable : public Object {
public:
    using Object::Object;

    // Both are called with WaitLock held. TryAcquire is called only after
    // IsSignalledFor said yes and may still fail for shared objects.
    virtual bool IsSignalledFor(const Thread &thread) const = 0;
    virtual bool TryAcquire(Thread &thread, bool &abandoned) = 0;
    virtual void Unacquire(Thread &thread) {}

    // After the object became signalled: satisfy what waiters it can.
    void WakeWaiters();

    std::vector<Waiter *> m_waiters;
};

struct Waiter {
    std::condition_variable cv;
    Thread *thread = nullptr;
    Waitable *const *objects = nullptr;
    DWORD count = 0;
    bool waitAll = false;
    bool alertable = false;
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
    // A watch only looks: it completes when the objects would satisfy a wait
    // of its thread, takes nothing, and calls onSignalled (WaitLock held)
    // instead of waking a sleeping thread.
    bool peek = false;
    std::function<void()> onSignalled;
};

std::mutex &WaitLock();

// Tries to satisfy the waiter now, acquiring for it; with WaitLock held.
bool TrySatisfy(Waiter &w);
// Completes a waiter with a result and removes it from its objects.
void Complete(Waiter &w, DWORD result);

// Threads. Every thread that uses the kernel gets a record: created ones at
// their start, others when first needed.
class Thread : public Waitable {
public:
    explicit Thread(DWORD id);
    bool IsSignalledFor(const Thread &) const override { return m_exited; }
    bool TryAcquire(Thread &, bool &) override { return true; }

    const DWORD m_id;
    std::atomic<int> m_osTid { 0 };
    std::atomic<int> m_suspend { 0 };   // suspension count, also a futex word
    std::atomic<int> m_parked { 0 };    // 1 while stopped by a suspension signal
    std::atomic<int> m_runState { 0 };  // 0 not started, 1 running, 2 ended before start
    std::atomic<bool> m_exitedFlag { false };
    std::atomic<int> m_priority { THREAD_PRIORITY_NORMAL };
    std::atomic<DWORD> m_pendingExitCode { 0 };
    std::atomic<DWORD> m_terminateCode { 0 };

    // Guarded by WaitLock.
    bool m_exited = false;
    DWORD m_exitCode = STILL_ACTIVE;
    std::vector<std::shared_ptr<class Mutex>> m_owned;
    std::deque<std::function<void()>> m_apcs;
    Waiter *m_waiter = nullptr;
};

std::shared_ptr<Thread> CurrentThread();
DWORD NewThreadId();
std::shared_ptr<Thread> FindThread(DWORD id);
void ApplyPriority(Thread &t);
// With WaitLock held: queues a call for the thread's next alertable wait.
void QueueApcLocked(Thread &t, std::function<void()> call);

class SharedSegment;
class SharedWatch;

// A mutex of this process, or one shared with others by name (the segment):
// ownership across processes is a lock the kernel drops with a process that
// ends, and the shared state says whether the last owner ended holding it.
class Mutex : public Waitable {
public:
    Mutex();
    explicit Mutex(std::unique_ptr<SharedSegment> segment);
    ~Mutex() override;
    bool IsSignalledFor(const Thread &t) const override;
    bool TryAcquire(Thread &t, bool &abandoned) override;
    void Unacquire(Thread &t) override;
    // With WaitLock held; false when the caller does not own it.
    bool Release(Thread &t);
    void Abandon();
    void Disown(Thread &t);

    Thread *m_owner = nullptr;
    LONG m_recursion = 0;
    bool m_abandoned = false;  // of this process's own mutexes

private:
    // Gives ownership back to the other processes; the state left says
    // whether it was abandoned.
    void GiveShared(int state);

    std::unique_ptr<SharedSegment> m_segment;
    std::unique_ptr<SharedWatch> m_watch;  // last: stopped before the segment goes
    int m_sharedStateBefore = 0;           // for undoing an acquisition
};

// A process: this one (never signalled while anyone could wait) or one it
// started, signalled when that one has ended.
class Process : public Waitable {
public:
    explicit Process(DWORD id) : Waitable(Kind::Process), m_id(id) {}
    bool IsSignalledFor(const Thread &) const override { return m_exited; }
    bool TryAcquire(Thread &, bool &) override { return true; }

    const DWORD m_id;
    // Guarded by WaitLock.
    bool m_exited = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

std::shared_ptr<Process> CurrentProcess();

// Handle table.
HANDLE InsertHandle(std::shared_ptr<Object> object);
std::shared_ptr<Object> ResolveHandle(HANDLE h);
// Closes a handle only if it refers to an object of that kind.
bool RemoveHandle(HANDLE h, Kind kind);
// Resolves and checks the kind; sets ERROR_INVALID_HANDLE when it fails.
template <class T>
std::shared_ptr<T> ResolveAs(HANDLE h, Kind kind)
{
    auto object = ResolveHandle(h);
    if (!object || object->kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}
std::shared_ptr<Waitable> ResolveWaitable(HANDLE h);

// Named objects of this process. Kernel object names are case-sensitive;
// "Local\" and "Global\" prefixes name the same objects here.
std::wstring NormaliseObjectName(const wchar_t *name);

// Waits with the objects already resolved. When given, beforeWait runs under
// WaitLock before the objects are checked (SignalObjectAndWait) and returns
// false to fail the wait with the error it set.
DWORD WaitForObjects(const std::shared_ptr<Waitable> *objects, DWORD count, bool waitAll, DWORD ms, bool alertable,
                     const std::function<bool()> &beforeWait = {});

// Futex helpers (private to the process unless shared is set).
void FutexWait(std::atomic<int> *word, int expected, bool shared = false, const struct timespec *timeout = nullptr);
void FutexWake(std::atomic<int> *word, int count, bool shared = false);

} // namespace vn::kernel
