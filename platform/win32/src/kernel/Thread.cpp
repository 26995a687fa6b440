// Threads: creation, suspension, exit codes, priorities, APCs and TLS slots.
//
// Thread ids are our own (multiples of four, never reused within a run) so
// that a new thread's id is known before it runs. SuspendThread on another
// running thread stops it where it is with a signal whose handler sleeps on
// the suspension count, as Windows stops a thread anywhere.
#include "Kernel.h"

#include <process.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace vn::kernel {
namespace {

// Maps thread ids to threads without keeping them alive: the handles and the running thread itself
// hold the strong references, so an entry can outlive its object and lookups must cope with that.
struct Registry {
    std::mutex lock;
    std::unordered_map<DWORD, std::weak_ptr<Thread>> threads;
};

Registry &TheRegistry()
{
    // Never deleted, because threads can still end, and lock the registry in OnThreadExit, while
    // static destructors run during process exit.
    static auto *registry = new Registry;
    return *registry;
}

void OnThreadExit(const std::shared_ptr<Thread> &self);

// Ties the exit work to the C++ destructor of a thread_local, so it runs however the thread ends:
// by returning from its body, through pthread_exit, or as a foreign thread that CurrentThread
// adopted.
struct ThreadSlot {
    std::shared_ptr<Thread> self;
    ~ThreadSlot()
    {
        if (self)
            OnThreadExit(self);
    }
};

thread_local ThreadSlot t_slot;
// Plain values beside t_slot, so reading them runs no constructor and needs no registered
// destructor. The signal handler depends on that for t_self, and initial-exec storage also spares
// it a lazy TLS allocation, which would not be async-signal-safe.
__attribute__((tls_model("initial-exec"))) thread_local DWORD t_id = 0;
__attribute__((tls_model("initial-exec"))) thread_local Thread *t_self = nullptr;

int SuspendSignal()
{
    return SIGRTMIN + 4;
}

// Runs on the thread being suspended and keeps it here until the count drops to zero. It must stay
// limited to atomics and raw futex calls, since the interrupted code may hold any lock, including
// the allocator's.
extern "C" void OnSuspendSignal(int)
{
    int saved = errno;
    if (Thread *self = t_self) {
        // Tells SuspendThread, which sleeps on m_parked, that this thread has really stopped.
        self->m_parked = 1;
        FutexWake(&self->m_parked, INT_MAX);
        // The futex sleeps only if the count still equals v, so a resume between the load and the
        // call is not missed. If the count is already zero when the signal arrives, the loop is
        // skipped and the thread carries on.
        for (int v; (v = self->m_suspend.load()) > 0;)
            FutexWait(&self->m_suspend, v);
        self->m_parked = 0;
    }
    // The futex calls can change errno, and the interrupted code may be about to read it.
    errno = saved;
}

void InstallSuspendHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = OnSuspendSignal;
        // SA_RESTART lets system calls that support it continue after the thread is resumed
        // instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SuspendSignal(), &action, nullptr);
    });
}

void WaitWhileSuspended(Thread &t)
{
    // Run state 0 is not started, 1 is running and 2 is ended before the start. State 2 leaves the
    // loop although the count may still be above zero.
    for (int v; (v = t.m_suspend.load()) > 0 && t.m_runState.load() != 2;)
        FutexWait(&t.m_suspend, v);
}

void Register(const std::shared_ptr<Thread> &t)
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.threads[t->m_id] = t;
}

// Must run on the thread that t describes, as the kernel thread id can only be read there. Storing
// t in t_slot also arms OnThreadExit for this thread.
void StartedOnThisThread(const std::shared_ptr<Thread> &t)
{
    t_slot.self = t;
    t_id = t->m_id;
    t->m_osTid = static_cast<int>(syscall(SYS_gettid));
    t_self = t.get();
}

// Publishes the end of the thread: exit code, abandoned mutexes and woken waiters all change under
// one hold of WaitLock, so others see the thread either alive or fully ended.
void OnThreadExit(const std::shared_ptr<Thread> &self)
{
    // A suspension request arriving from now on stays pending and dies with us.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SuspendSignal());
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    t_self = nullptr;
    self->m_exitedFlag = true;  // SuspendThread stops waiting for us to stop

    // Declared outside the locked block so that the last references to mutexes, and the captures
    // of calls that never ran, are released after the locks are dropped.
    std::vector<std::shared_ptr<Mutex>> owned;
    std::deque<std::function<void()>> apcs;
    {
        std::lock_guard guard(WaitLock());
        // State 2 means TerminateThread won before the body began, so its code counts. Otherwise
        // the code comes from the body's return value or from ExitThread.
        self->m_exitCode = self->m_runState.load() == 2 ? self->m_terminateCode.load() : self->m_pendingExitCode.load();
        self->m_exited = true;
        self->m_exitedFlag = true;
        // Works on a copy, which keeps each mutex alive through Abandon and does not depend on
        // m_owned staying unchanged meanwhile.
        owned = self->m_owned;
        for (auto &mutex : owned)
            mutex->Abandon();
        self->m_owned.clear();
        apcs.swap(self->m_apcs);
        self->WakeWaiters();
    }
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.threads.erase(self->m_id);
}

// Heap block that carries the thread and its body across pthread_create. ThreadMain owns it once
// creation succeeds; StartThread deletes it if creation fails.
struct StartInfo {
    std::shared_ptr<Thread> thread;
    std::function<DWORD()> body;
};

void *ThreadMain(void *arg)
{
    std::unique_ptr<StartInfo> start(static_cast<StartInfo *>(arg));
    std::shared_ptr<Thread> thread = start->thread;
    Thread &t = *thread;
    StartedOnThisThread(thread);
    // Applies a priority that was set before this thread had a kernel id, for example while it was
    // created suspended.
    ApplyPriority(t);

    WaitWhileSuspended(t);
    int notStarted = 0;
    // Moves 0 to 1 in one step, competing with the change from 0 to 2 in TerminateThread, so
    // exactly one of the two decides whether the body runs.
    if (!t.m_runState.compare_exchange_strong(notStarted, 1))
        return nullptr;  // ended before it started; TerminateThread left the code
    // A SuspendThread that raced with the start saw the thread not running
    // and sent no signal; it is honoured here.
    WaitWhileSuspended(t);

    // What this frame holds is let go before the body runs, because the body may leave through
    // ExitThread and not return here. The reference t stays valid, since t_slot still owns the
    // thread.
    auto body = std::move(start->body);
    start.reset();
    thread.reset();
    t.m_pendingExitCode = body();
    return nullptr;
}

// Shared by CreateThread and _beginthreadex. The thread object, its handle and its registry entry
// exist before the native thread does, so each failure has to undo the steps already taken.
// CREATE_SUSPENDED is the only flag looked at.
HANDLE StartThread(SIZE_T stackSize, DWORD flags, std::function<DWORD()> body, LPDWORD threadId)
{
    auto thread = std::make_shared<Thread>(NewThreadId());
    if (flags & CREATE_SUSPENDED)
        thread->m_suspend = 1;
    HANDLE handle = InsertHandle(thread);
    if (!handle)
        return nullptr;
    Register(thread);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads; their end is seen through the Thread object, so the native
    // resources must free themselves.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        SIZE_T size = std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN);
        // Rounds up to a multiple of 64 KiB, so 0x12345 becomes 0x22344 after the addition and
        // 0x20000 after the mask. A request of zero skips this and keeps the default stack size.
        size = (size + 0xFFFF) & ~SIZE_T(0xFFFF);
        pthread_attr_setstacksize(&attr, size);
    }
    auto *start = new StartInfo { thread, std::move(body) };
    pthread_t native;
    int rc = pthread_create(&native, &attr, ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        {
            Registry &registry = TheRegistry();
            std::lock_guard guard(registry.lock);
            registry.threads.erase(thread->m_id);
        }
        CloseHandle(handle);
        SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadId)
        *threadId = thread->m_id;
    return handle;
}

// Maps Windows priorities to nice values, where a lower number means more CPU time: BELOW_NORMAL
// gives 5 and ABOVE_NORMAL gives -5. NORMAL falls to the default, 0.
int NiceFor(int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE: return 19;
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    case THREAD_PRIORITY_TIME_CRITICAL: return -20;
    default: return 0;
    }
}

} // namespace

Thread::Thread(DWORD id) : Waitable(Kind::Thread), m_id(id) {}

DWORD NewThreadId()
{
    static std::atomic<DWORD> next { 4 };
    DWORD id = next.fetch_add(4);
    // The counter wraps to 0 after the last multiple of four. Zero is skipped because t_id uses it
    // for "not set yet".
    return id ? id : next.fetch_add(4);
}

// Adopts threads that StartThread did not create, such as the main thread, on their first call.
// They are marked as running at once, so that SuspendThread will signal them.
std::shared_ptr<Thread> CurrentThread()
{
    ThreadSlot &slot = t_slot;
    if (!slot.self) {
        auto thread = std::make_shared<Thread>(NewThreadId());
        thread->m_runState = 1;
        StartedOnThisThread(thread);
        // Registered last, so FindThread cannot return an adopted thread whose kernel id is still
        // missing.
        Register(thread);
    }
    return slot.self;
}

std::shared_ptr<Thread> FindThread(DWORD id)
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto it = registry.threads.find(id);
    // Gives null both for an unknown id and for an entry whose thread object is already gone.
    return it == registry.threads.end() ? nullptr : it->second.lock();
}

void ApplyPriority(Thread &t)
{
    // Raising a priority needs a privilege we may not have; the value is kept
    // and reported either way.
    if (int tid = t.m_osTid.load())
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(t.m_priority.load()));
}

// The caller holds WaitLock. A thread that is not in an alertable wait finds the call at the start
// of its next one.
void QueueApcLocked(Thread &t, std::function<void()> call)
{
    t.m_apcs.push_back(std::move(call));
    // A wait that is already done keeps its result, and the call stays queued for a later
    // alertable wait. Otherwise the sleeper wakes and runs the queue itself in RunApcs.
    if (Waiter *w = t.m_waiter; w && w->alertable && !w->done)
        Complete(*w, WAIT_IO_COMPLETION);
}

} // namespace vn::kernel

using namespace vn::kernel;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread(dwStackSize, dwCreationFlags, [lpStartAddress, lpParameter] { return lpStartAddress(lpParameter); },
                       lpThreadId);
}

uintptr_t _beginthreadex(void *, unsigned stack_size, unsigned(__stdcall *start_address)(void *), void *arglist,
                         unsigned initflag, unsigned *thrdaddr)
{
    if (!start_address) {
        errno = EINVAL;
        return 0;
    }
    DWORD id = 0;
    HANDLE h = StartThread(stack_size, initflag, [start_address, arglist] { return DWORD(start_address(arglist)); },
                           &id);
    if (h && thrdaddr)
        *thrdaddr = id;
    return reinterpret_cast<uintptr_t>(h);
}

void _endthreadex(unsigned retval)
{
    ExitThread(retval);
}

HANDLE OpenThread(DWORD, BOOL, DWORD dwThreadId)
{
    auto thread = FindThread(dwThreadId);
    if (!thread) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return InsertHandle(thread);
}

DWORD GetCurrentThreadId()
{
    // Fast path that leaves t_slot alone; only a thread not yet known here goes on to be adopted.
    if (DWORD id = t_id)
        return id;
    return CurrentThread()->m_id;
}

DWORD GetThreadId(HANDLE Thread)
{
    auto t = ResolveAs<vn::kernel::Thread>(Thread, Kind::Thread);
    return t ? t->m_id : 0;
}

DWORD SuspendThread(HANDLE hThread)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return static_cast<DWORD>(-1);
    if (t->m_exitedFlag) {
        SetLastError(ERROR_ACCESS_DENIED);
        return static_cast<DWORD>(-1);
    }
    int previous = t->m_suspend.load();
    do {
        // A failed exchange reloads previous, so the limit is checked again against the fresh
        // count on each try.
        if (previous >= MAXIMUM_SUSPEND_COUNT) {
            SetLastError(ERROR_SIGNAL_REFCOUNT_EXCEEDED);
            return static_cast<DWORD>(-1);
        }
    } while (!t->m_suspend.compare_exchange_weak(previous, previous + 1));

    if (t->m_id == GetCurrentThreadId()) {
        // Only a signal-sending suspender needs the handler. A thread suspending itself sleeps
        // right here until another thread resumes it.
        WaitWhileSuspended(*t);
    } else if (previous == 0 && t->m_runState.load() == 1) {
        InstallSuspendHandler();
        if (int tid = t->m_osTid.load(); tid && !t->m_exitedFlag &&
                                          syscall(SYS_tgkill, getpid(), tid, SuspendSignal()) == 0) {
            // Like Windows, return once the thread has stopped; a thread that
            // is ending (and blocks the signal) is not waited for long.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (t->m_parked.load() == 0 && !t->m_exitedFlag && t->m_suspend.load() > 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                // Sleeps in slices of 10 ms, because neither the exit flag nor the resumed count
                // wakes m_parked and both must be polled.
                struct timespec slice = { 0, 10 * 1000 * 1000 };
                FutexWait(&t->m_parked, 0, false, &slice);
            }
        }
    }
    return static_cast<DWORD>(previous);
}

// Returns the count before the call, as SuspendThread does. From 2 it returns 2 and leaves the
// thread stopped at 1; from 1 it returns 1 and wakes it; from 0 nothing changes.
DWORD ResumeThread(HANDLE hThread)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return static_cast<DWORD>(-1);
    int previous = t->m_suspend.load();
    do {
        if (previous <= 0)
            return 0;
    } while (!t->m_suspend.compare_exchange_weak(previous, previous - 1));
    if (previous == 1)
        FutexWake(&t->m_suspend, INT_MAX);
    return static_cast<DWORD>(previous);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The same lock under which OnThreadExit sets the code and m_exited, so the pair is read
    // consistently.
    std::lock_guard guard(WaitLock());
    *lpExitCode = t->m_exited ? t->m_exitCode : STILL_ACTIVE;
    return TRUE;
}

void ExitThread(DWORD dwExitCode)
{
    // The code is stored first, because pthread_exit does not return and the destructor of t_slot
    // then publishes it through OnThreadExit. The assignment after the body in ThreadMain is
    // skipped, so it cannot overwrite this value.
    CurrentThread()->m_pendingExitCode = dwExitCode;
    pthread_exit(nullptr);
}

// Ends the calling thread, or one that has not begun its body. For another thread already running
// it fails with ERROR_NOT_SUPPORTED.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return FALSE;
    if (t->m_id == GetCurrentThreadId())
        ExitThread(dwExitCode);
    if (t->m_exitedFlag)
        return TRUE;
    int notStarted = 0;
    // Stored before the state changes, since the thread may see state 2 and read the code at once.
    // If the exchange fails the value is ignored, as OnThreadExit uses it only in state 2.
    t->m_terminateCode = dwExitCode;
    if (t->m_runState.compare_exchange_strong(notStarted, 2)) {
        FutexWake(&t->m_suspend, INT_MAX);
        return TRUE;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

void ExitProcess(UINT uExitCode)
{
    // Runs static destructors while other threads may still be running, which is why the registry
    // and WaitLock are never destroyed.
    std::exit(static_cast<int>(uExitCode));
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    switch (nPriority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return FALSE;
    // Kept even if the system refuses the change or the thread has not started; GetThreadPriority
    // reports this value, not the nice level.
    t->m_priority = nPriority;
    if (!t->m_exitedFlag)
        ApplyPriority(*t);
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    return t ? t->m_priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}

DWORD QueueUserAPC(PAPCFUNC pfnAPC, HANDLE hThread, ULONG_PTR dwData)
{
    auto t = ResolveAs<Thread>(hThread, Kind::Thread);
    if (!t)
        return 0;
    if (!pfnAPC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(WaitLock());
    // Checked under the lock that OnThreadExit holds while emptying the queue, so no call can be
    // added after that.
    if (t->m_exited) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    QueueApcLocked(*t, [pfnAPC, dwData] { pfnAPC(dwData); });
    return 1;
}

// TLS slots are POSIX keys; the table tells live indices from stale ones.
namespace {
constexpr DWORD kMaxTls = 1024;
std::atomic<bool> g_tlsInUse[kMaxTls];
} // namespace

DWORD TlsAlloc()
{
    pthread_key_t key;
    // No destructor is given, so values left in a slot are not freed when a thread ends. The key
    // itself serves as the index and must fit the table.
    if (pthread_key_create(&key, nullptr) != 0 || key >= kMaxTls) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return TLS_OUT_OF_INDEXES;
    }
    g_tlsInUse[key] = true;
    return key;
}

BOOL TlsFree(DWORD dwTlsIndex)
{
    // The exchange lets just one of two concurrent frees of the same index succeed, so the key is
    // deleted once.
    if (dwTlsIndex >= kMaxTls || !g_tlsInUse[dwTlsIndex].exchange(false)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pthread_key_delete(dwTlsIndex);
    return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex)
{
    if (dwTlsIndex >= kMaxTls || !g_tlsInUse[dwTlsIndex]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Null is a valid stored value, so callers tell it from a failure by the last error, which has
    // to be cleared here.
    SetLastError(ERROR_SUCCESS);
    return pthread_getspecific(dwTlsIndex);
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue)
{
    if (dwTlsIndex >= kMaxTls || !g_tlsInUse[dwTlsIndex]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return pthread_setspecific(dwTlsIndex, lpTlsValue) == 0;
}
