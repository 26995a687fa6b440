// Critical sections: a futex lock word with recursive ownership by thread.
// They take no resources, so a zeroed CRITICAL_SECTION works and deleting
// one frees nothing.
#include "Kernel.h"

#include <cstring>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Relaxed order is enough, as callers only compare with their own id: a thread sees its own
// stores, and any other value, even an old one, means it is not the owner.
DWORD Owner(const CRITICAL_SECTION *cs)
{
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED)));
}

void SetOwner(CRITICAL_SECTION *cs, DWORD id)
{
    __atomic_store_n(&cs->OwningThread, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id)), __ATOMIC_RELAXED);
}

// On failure seen holds the value found, 1 or 2; on success it is 0.
bool TryLockWord(LONG *word, LONG &seen)
{
    seen = 0;
    return __atomic_compare_exchange_n(word, &seen, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

// The word is 0 when free, 1 when held, 2 when held with sleepers.
void LockWord(LONG *word, ULONG_PTR spin)
{
    LONG seen;
    if (TryLockWord(word, seen))
        return;
    for (ULONG_PTR i = 0; i < spin; ++i) {
        CpuRelax();
        // A plain read comes first, so that spinning threads do not keep claiming the cache line
        // with failed exchanges.
        if (__atomic_load_n(word, __ATOMIC_RELAXED) == 0 && TryLockWord(word, seen))
            return;
    }
    // Announces a sleeper by setting 2. If the old value was 0, the lock was free and is now ours;
    // leaving 2 in place costs at most one needless wake.
    if (seen != 2)
        seen = __atomic_exchange_n(word, 2, __ATOMIC_ACQUIRE);
    while (seen != 0) {
        // The kernel sleeps only if the word is still 2, so an unlock just before this call is not
        // missed. After waking, the word is taken as 2 again because others may still be asleep.
        syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        seen = __atomic_exchange_n(word, 2, __ATOMIC_ACQUIRE);
    }
}

void UnlockWord(LONG *word)
{
    // An old value of 1 means no sleepers, and the word is now 0. From 2 it drops to 1, still
    // held, and has to be cleared before one sleeper is woken.
    if (__atomic_fetch_sub(word, 1, __ATOMIC_RELEASE) != 1) {
        __atomic_store_n(word, 0, __ATOMIC_RELEASE);
        syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    std::memset(lpCriticalSection, 0, sizeof *lpCriticalSection);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount)
{
    InitializeCriticalSection(lpCriticalSection);
    // Only the low 24 bits count: 0x80000400 becomes 0x400, or 1024 spins.
    lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFF;
    return TRUE;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount)
{
    DWORD previous = static_cast<DWORD>(lpCriticalSection->SpinCount);
    lpCriticalSection->SpinCount = dwSpinCount & 0x00FFFFFF;
    return previous;
}

// RecursionCount needs no atomics, because only the thread that holds the section changes it. Each
// successful entry needs its own LeaveCriticalSection.
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    DWORD me = GetCurrentThreadId();
    if (Owner(lpCriticalSection) == me) {
        ++lpCriticalSection->RecursionCount;
        return;
    }
    LockWord(&lpCriticalSection->LockCount, lpCriticalSection->SpinCount);
    SetOwner(lpCriticalSection, me);
    lpCriticalSection->RecursionCount = 1;
}

// Makes one attempt, without spinning or sleeping. The owner always succeeds and goes one level
// deeper.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    DWORD me = GetCurrentThreadId();
    if (Owner(lpCriticalSection) == me) {
        ++lpCriticalSection->RecursionCount;
        return TRUE;
    }
    LONG seen;
    if (!TryLockWord(&lpCriticalSection->LockCount, seen))
        return FALSE;
    SetOwner(lpCriticalSection, me);
    lpCriticalSection->RecursionCount = 1;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Leaving a section this thread does not hold would release another
    // thread's lock; it is ignored instead.
    if (Owner(lpCriticalSection) != GetCurrentThreadId() || lpCriticalSection->RecursionCount <= 0)
        return;
    if (--lpCriticalSection->RecursionCount > 0)
        return;
    // The owner is cleared while the lock is still held; done after the unlock, it could wipe out
    // the id of the next thread to enter.
    SetOwner(lpCriticalSection, 0);
    UnlockWord(&lpCriticalSection->LockCount);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->DebugInfo = nullptr;
}
