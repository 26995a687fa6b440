// Events, mutexes and semaphores, named or not, and SignalObjectAndWait.
#include "Sync.h"

#include <unordered_map>

namespace vn::kernel {

Event::Event(bool manualReset, bool initialState) : Waitable(Kind::Event), m_manual(manualReset)
{
    m_local = initialState ? 1 : 0;
}

// An event shared by name: m_state points into the segment, and the reset mode comes from the
// header, so the process that made the event decides it. m_manual has to be initialised before
// m_segment, because the latter empties the pointer it reads from.
Event::Event(std::unique_ptr<SharedSegment> segment)
    : Waitable(Kind::Event), m_manual(segment->header().manualReset != 0), m_segment(std::move(segment))
{
    m_state = &m_segment->header().state;
    m_watch = std::make_unique<SharedWatch>(*m_segment, *this);
}

// A manual-reset event stays set. An auto-reset one goes from 1 to 0 in a single exchange, so when
// several processes try at once only one gets it and the others see false.
bool Event::TryAcquire(Thread &, bool &)
{
    if (m_manual)
        return m_state->load() != 0;
    int signalled = 1;
    return m_state->compare_exchange_strong(signalled, 0);
}

// Puts back the signal an auto-reset event lost to TryAcquire. Other processes may have looked in
// between and found it unset, so they are told to look again.
void Event::Unacquire(Thread &)
{
    if (!m_manual) {
        m_state->store(1);
        NotifyOthers();
    }
}

// With WaitLock held. Serves only this process's waiters, and the first of them may consume an
// auto-reset event; the caller follows up with NotifyOthers for the rest.
void Event::SetLocked()
{
    m_state->store(1);
    WakeWaiters();
}

void Event::NotifyOthers()
{
    if (m_segment)
        m_segment->Notify();
}

Semaphore::Semaphore(LONG initial, LONG maximum) : Waitable(Kind::Semaphore), m_maximum(maximum)
{
    m_local = initial;
}

Semaphore::Semaphore(std::unique_ptr<SharedSegment> segment)
    : Waitable(Kind::Semaphore), m_maximum(segment->header().maximum), m_segment(std::move(segment))
{
    m_count = &m_segment->header().state;
    m_watch = std::make_unique<SharedWatch>(*m_segment, *this);
}

bool Semaphore::TryAcquire(Thread &, bool &)
{
    int count = m_count->load();
    // A failed exchange reloads count, so the loop ends either with one count taken or with none
    // left.
    while (count > 0) {
        if (m_count->compare_exchange_weak(count, count - 1))
            return true;
    }
    return false;
}

void Semaphore::Unacquire(Thread &)
{
    m_count->fetch_add(1);
    NotifyOthers();
}

// With WaitLock held; returns an error code and leaves setting the last error to the caller.
// Either the whole count is added or nothing is, and previous is written only on success.
DWORD Semaphore::ReleaseLocked(LONG count, LONG *previous)
{
    if (count <= 0)
        return ERROR_INVALID_PARAMETER;
    int current = m_count->load();
    do {
        // Written as a subtraction because current + count could overflow. With a maximum of 5 and
        // 3 there now, releasing 3 fails as 3 > 2, and releasing 2 is accepted.
        if (count > m_maximum - current)
            return ERROR_TOO_MANY_POSTS;
    } while (!m_count->compare_exchange_weak(current, current + count));
    if (previous)
        *previous = current;
    WakeWaiters();
    return ERROR_SUCCESS;
}

void Semaphore::NotifyOthers()
{
    if (m_segment)
        m_segment->Notify();
}

// An owner that dies drops its lock without touching seq, so a mutex has to be polled. Events and
// semaphores change only through code that notifies, and their watches do not poll.
constexpr int kMutexPollMs = 50;

Mutex::Mutex() : Waitable(Kind::Mutex) {}

Mutex::Mutex(std::unique_ptr<SharedSegment> segment) : Waitable(Kind::Mutex), m_segment(std::move(segment))
{
    m_watch = std::make_unique<SharedWatch>(*m_segment, *this, kMutexPollMs);
}

// Defined here because Kernel.h only declares SharedSegment and SharedWatch, and deleting them
// needs the full types.
Mutex::~Mutex() = default;

bool Mutex::IsSignalledFor(const Thread &t) const
{
    // An owner in this process settles the question, and that thread may enter again. The
    // segment's lock cannot answer for it, since our own lock never shows up as a conflict.
    if (m_owner)
        return m_owner == &t;
    return !m_segment || !m_segment->OwnershipHeldElsewhere();
}

bool Mutex::TryAcquire(Thread &t, bool &abandoned)
{
    if (m_owner == &t) {
        ++m_recursion;
        return true;
    }
    if (m_segment) {
        // Another process may have taken the lock since IsSignalledFor looked.
        if (!m_segment->TryLockOwnership())
            return false;
        // Still marked owned with nobody holding the lock: the owner ended
        // without releasing it.
        m_sharedStateBefore = m_segment->header().state.exchange(1);
        abandoned = m_sharedStateBefore != 0;
    } else {
        abandoned = m_abandoned;
        m_abandoned = false;
    }
    m_owner = &t;
    m_recursion = 1;
    // The owning thread keeps a reference, so the mutex outlives its last handle for as long as it
    // is owned.
    t.m_owned.push_back(std::static_pointer_cast<Mutex>(shared_from_this()));
    return true;
}

void Mutex::Unacquire(Thread &t)
{
    if (m_owner == &t && --m_recursion == 0) {
        m_owner = nullptr;
        Disown(t);
        // Restores the earlier state and not 0, so an abandonment this acquisition picked up is
        // still reported to the next owner.
        if (m_segment)
            GiveShared(m_sharedStateBefore);
    }
}

// Undoes one acquisition: a thread that took the mutex twice must release it twice before others
// can have it. At the last one the shared lock is given back before WakeWaiters, since this
// process's waiters have to take it anew.
bool Mutex::Release(Thread &t)
{
    if (m_owner != &t)
        return false;
    if (--m_recursion == 0) {
        m_owner = nullptr;
        Disown(t);
        if (m_segment)
            GiveShared(0);
        WakeWaiters();
    }
    return true;
}

// The state is stored while the lock is still held. Were it unlocked first, another process could
// take the mutex and mark it owned, and this store would then overwrite the mark. The notification
// comes last so that those it wakes find the lock free.
void Mutex::GiveShared(int state)
{
    m_segment->header().state.store(state);
    m_segment->UnlockOwnership();
    m_segment->Notify();
}

void Mutex::Disown(Thread &t)
{
    auto &owned = t.m_owned;
    for (auto it = owned.begin(); it != owned.end(); ++it) {
        if (it->get() == this) {
            owned.erase(it);  // the caller holds a reference, so this is not the last
            return;
        }
    }
}

// Ends ownership whatever the recursion count and marks the mutex so that the next owner learns of
// it. Unlike Release it leaves the thread's m_owned list alone.
void Mutex::Abandon()
{
    m_owner = nullptr;
    m_recursion = 0;
    if (m_segment)
        GiveShared(1);
    else
        m_abandoned = true;
    WakeWaiters();
}

// Strips one prefix at most: "Local\x" and "Global\x" both give "x", while "Local\Global\x" gives
// "Global\x".
std::wstring NormaliseObjectName(const wchar_t *name)
{
    std::wstring key(name);
    for (const wchar_t *prefix : { L"Local\\", L"Global\\" }) {
        size_t n = wcslen(prefix);
        if (key.compare(0, n, prefix) == 0) {
            key.erase(0, n);
            break;
        }
    }
    return key;
}

namespace {

// Holds weak references, so a name does not keep its object alive. Expired entries stay until the
// map reaches sweepAt.
struct NamedRegistry {
    std::mutex lock;
    std::unordered_map<std::wstring, std::weak_ptr<Object>> objects;
    size_t sweepAt = 64;
};

NamedRegistry &TheNames()
{
    // Never deleted, so it can still be used while static objects are being destroyed at exit.
    static auto *names = new NamedRegistry;
    return *names;
}

} // namespace

// Finds or makes the object and returns a new handle to it. A live object of that name in this
// process is reused, which leaves one segment and one watch for all its handles; otherwise make
// decides, and it sets the error when it returns null.
HANDLE NamedObject(const wchar_t *name, Kind kind, bool create, const MakeNamed &make)
{
    bool existed = false;
    std::shared_ptr<Object> object;  // outlives the registry lock
    if (!name || !*name) {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        object = make(std::wstring(), existed);
        if (!object)
            return nullptr;
    } else {
        if (wcslen(name) >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
        std::wstring key = NormaliseObjectName(name);
        NamedRegistry &names = TheNames();
        // Held across make, so two threads asking for the same new name cannot both create it.
        std::lock_guard guard(names.lock);
        auto it = names.objects.find(key);
        if (it != names.objects.end())
            object = it->second.lock();
        if (object) {
            if (object->kind() != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            object = make(key, existed);
            if (!object)
                return nullptr;
            names.objects[key] = object;
            if (names.objects.size() >= names.sweepAt) {
                std::erase_if(names.objects, [](const auto &entry) { return entry.second.expired(); });
                // If 50 entries are left the next sweep comes at 100, if 10 are left at 64, so the
                // cost of sweeping stays small for each insertion.
                names.sweepAt = std::max<size_t>(64, names.objects.size() * 2);
            }
        }
    }
    HANDLE h = InsertHandle(object);
    // Success is written too, so that a caller can tell a new object from an existing one;
    // CreateMutexW relies on that.
    if (h && create)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

} // namespace vn::kernel

using namespace vn::kernel;

namespace {

// Objects that other processes can share fall back to this process alone
// when shared memory is not available.
bool SharedMemoryUnusable(DWORD error)
{
    // These three errors are answers about the name itself. Falling back on them would give the
    // caller a private object where a shared one was refused or absent.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_INVALID_HANDLE && error != ERROR_ACCESS_DENIED;
}

// manual and initial count only for a new event: one that is already there, in this process or
// another, keeps its own mode and state.
HANDLE MakeEvent(const wchar_t *name, bool create, bool manual, bool initial)
{
    return NamedObject(name, Kind::Event, create, [&](const std::wstring &key, bool &existed) -> std::shared_ptr<Object> {
        if (key.empty())
            return std::make_shared<Event>(manual, initial);
        DWORD error = 0;
        auto segment = SharedSegment::Open(
            key, SharedKind::Event, create, 0,
            [&](SharedHeader &h) {
                h.state = initial ? 1 : 0;
                h.manualReset = manual ? 1 : 0;
            },
            existed, error);
        if (segment)
            return std::make_shared<Event>(std::move(segment));
        if (create && SharedMemoryUnusable(error))
            return std::make_shared<Event>(manual, initial);
        SetLastError(error);
        return nullptr;
    });
}

HANDLE MakeSemaphore(const wchar_t *name, bool create, LONG initial, LONG maximum)
{
    return NamedObject(name, Kind::Semaphore, create,
                       [&](const std::wstring &key, bool &existed) -> std::shared_ptr<Object> {
                           if (key.empty())
                               return std::make_shared<Semaphore>(initial, maximum);
                           DWORD error = 0;
                           auto segment = SharedSegment::Open(
                               key, SharedKind::Semaphore, create, 0,
                               [&](SharedHeader &h) {
                                   h.state = initial;
                                   h.maximum = maximum;
                               },
                               existed, error);
                           if (segment)
                               return std::make_shared<Semaphore>(std::move(segment));
                           if (create && SharedMemoryUnusable(error))
                               return std::make_shared<Semaphore>(initial, maximum);
                           SetLastError(error);
                           return nullptr;
                       });
}

HANDLE MakeMutex(const wchar_t *name, bool create)
{
    return NamedObject(name, Kind::Mutex, create, [&](const std::wstring &key, bool &existed) -> std::shared_ptr<Object> {
        if (key.empty())
            return std::make_shared<Mutex>();
        DWORD error = 0;
        // Needs no init: a zeroed header already means neither owned nor abandoned.
        auto segment = SharedSegment::Open(key, SharedKind::Mutex, create, 0, {}, existed, error);
        if (segment)
            return std::make_shared<Mutex>(std::move(segment));
        if (create && SharedMemoryUnusable(error))
            return std::make_shared<Mutex>();
        SetLastError(error);
        return nullptr;
    });
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    return MakeEvent(lpName, true, bManualReset != FALSE, bInitialState != FALSE);
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES, LPCWSTR lpName, DWORD dwFlags, DWORD)
{
    return MakeEvent(lpName, true, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0, (dwFlags & CREATE_EVENT_INITIAL_SET) != 0);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName)
{
    return MakeEvent(lpName, false, false, false);
}

BOOL SetEvent(HANDLE hEvent)
{
    auto event = ResolveAs<Event>(hEvent, Kind::Event);
    if (!event)
        return FALSE;
    {
        std::lock_guard guard(WaitLock());
        event->SetLocked();
    }
    // Comes after the local waiters were served, so an auto-reset event goes to this process
    // first.
    event->NotifyOthers();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto event = ResolveAs<Event>(hEvent, Kind::Event);
    if (!event)
        return FALSE;
    // Nobody is notified, because an event that is reset cannot satisfy a wait.
    std::lock_guard guard(WaitLock());
    event->ResetLocked();
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent)
{
    // Releases the waiters there are now and leaves the event reset. Waiters
    // in other processes are only woken if they look in time, which is no
    // weaker than Windows promises for PulseEvent.
    auto event = ResolveAs<Event>(hEvent, Kind::Event);
    if (!event)
        return FALSE;
    {
        // Both steps share one hold of the lock, so a thread of this process that starts waiting
        // later finds the event reset.
        std::lock_guard guard(WaitLock());
        event->SetLocked();
        event->ResetLocked();
    }
    event->NotifyOthers();
    return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    HANDLE h = MakeMutex(lpName, true);
    // Only the creator may own it from the start; a mutex that existed is
    // just opened.
    if (h && bInitialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
        auto mutex = ResolveAs<Mutex>(h, Kind::Mutex);
        auto self = CurrentThread();
        std::lock_guard guard(WaitLock());
        bool abandoned = false;
        if (mutex->IsSignalledFor(*self))
            mutex->TryAcquire(*self, abandoned);
        // The calls in between may have changed the last error, by which the caller recognises a
        // new mutex.
        SetLastError(ERROR_SUCCESS);
    }
    return h;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR lpName)
{
    return MakeMutex(lpName, false);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = ResolveAs<Mutex>(hMutex, Kind::Mutex);
    if (!mutex)
        return FALSE;
    auto self = CurrentThread();
    // Taken after mutex and self are resolved, so their references are dropped only once the lock
    // is released.
    std::lock_guard guard(WaitLock());
    if (!mutex->Release(*self)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName)
{
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeSemaphore(lpName, true, lInitialCount, lMaximumCount);
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR lpName)
{
    return MakeSemaphore(lpName, false, 0, 1);
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    auto semaphore = ResolveAs<Semaphore>(hSemaphore, Kind::Semaphore);
    if (!semaphore)
        return FALSE;
    DWORD error;
    {
        std::lock_guard guard(WaitLock());
        error = semaphore->ReleaseLocked(lReleaseCount, lpPreviousCount);
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    semaphore->NotifyOthers();
    return TRUE;
}

// Both handles are resolved first, so a bad one to wait on leaves the other object unsignalled.
// The signalling runs inside WaitForObjects under WaitLock, in the same hold as the first check of
// the awaited object.
DWORD SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds, BOOL bAlertable)
{
    auto signal = ResolveHandle(hObjectToSignal);
    auto wait = ResolveWaitable(hObjectToWaitOn);
    if (!signal || !wait) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    auto self = CurrentThread();
    // Uses the locked variants because SetEvent and its like would take WaitLock a second time and
    // deadlock. A false return ends the call without waiting.
    auto before = [&]() -> bool {
        switch (signal->kind()) {
        case Kind::Event:
            static_cast<Event &>(*signal).SetLocked();
            static_cast<Event &>(*signal).NotifyOthers();
            return true;
        case Kind::Semaphore:
            if (DWORD error = static_cast<Semaphore &>(*signal).ReleaseLocked(1, nullptr)) {
                SetLastError(error);
                return false;
            }
            static_cast<Semaphore &>(*signal).NotifyOthers();
            return true;
        case Kind::Mutex:
            // Needs no NotifyOthers: Release informs other processes itself when it gives a shared
            // mutex back.
            if (!static_cast<Mutex &>(*signal).Release(*self)) {
                SetLastError(ERROR_NOT_OWNER);
                return false;
            }
            return true;
        default:
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
    };
    return WaitForObjects(&wait, 1, false, dwMilliseconds, bAlertable != FALSE, before);
}
