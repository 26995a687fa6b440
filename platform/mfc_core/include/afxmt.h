// MFC synchronisation classes over the kernel objects of the Windows layer.
// When an object cannot be created its handle stays NULL and Lock fails.
#pragma once
#include <windows.h>

#if __has_include(<afx.h>)
#include <afx.h>
// The base clause is a macro so the same classes build with or without afx.h; it is undefined
// again at the end.
#define VN_AFXMT_BASE : public CObject
#else
#define VN_AFXMT_BASE
#endif

// Wraps waitable objects in classes that share one Lock and Unlock interface, plus two guards that
// remember what they hold and release it when destroyed. The derived constructors create the
// kernel object and store it in m_hObject, which the base waits on and closes; the critical
// section overrides Lock and leaves that handle NULL. CSingleLock goes through the virtual Lock,
// while CMultiLock waits on the handles directly and uses the objects only to unlock. Both guards
// keep plain pointers, so the objects must outlive them.
class CSyncObject VN_AFXMT_BASE {
public:
    explicit CSyncObject(LPCTSTR pstrName) { (void)pstrName; }
    virtual ~CSyncObject()
    {
        if (m_hObject)
            ::CloseHandle(m_hObject);
    }
    // A copy would close the same handle a second time.
    CSyncObject(const CSyncObject &) = delete;
    CSyncObject &operator=(const CSyncObject &) = delete;

    operator HANDLE() const { return m_hObject; }

    // An abandoned mutex is still acquired, so that counts as locked.
    virtual BOOL Lock(DWORD dwTimeout = INFINITE)
    {
        // A time-out and a failed wait both come back as FALSE.
        DWORD result = ::WaitForSingleObject(m_hObject, dwTimeout);
        return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    }
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = NULL)
    {
        (void)lCount;
        (void)lpPrevCount;
        return TRUE;
    }

    HANDLE m_hObject = NULL;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection() : CSyncObject(NULL) { ::InitializeCriticalSection(&m_sect); }
    // The base destructor runs after this and finds a NULL handle, so it closes nothing.
    ~CCriticalSection() override { ::DeleteCriticalSection(&m_sect); }

    operator CRITICAL_SECTION *() { return &m_sect; }

    // Hides the base Lock for direct calls; a call through CSyncObject reaches the override below
    // with INFINITE.
    BOOL Lock()
    {
        ::EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // A critical section has no time-out: it waits as long as it takes.
    BOOL Lock(DWORD dwTimeout) override
    {
        (void)dwTimeout;
        return Lock();
    }
    BOOL Unlock() override
    {
        ::LeaveCriticalSection(&m_sect);
        return TRUE;
    }
    using CSyncObject::Unlock;

    CRITICAL_SECTION m_sect;
};

class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = NULL, LPSECURITY_ATTRIBUTES lpsaAttribute = NULL)
        : CSyncObject(lpszName)
    {
        m_hObject = ::CreateMutex(lpsaAttribute, bInitiallyOwn, lpszName);
    }
    // Fails when the calling thread does not own the mutex.
    BOOL Unlock() override { return ::ReleaseMutex(m_hObject); }
    using CSyncObject::Unlock;
};

class CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = NULL,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = NULL)
        : CSyncObject(lpszName)
    {
        // CreateEvent takes the reset mode before the initial state, the reverse of this
        // constructor's order; bInitiallyOwn means that the event starts signalled.
        m_hObject = ::CreateEvent(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
    }
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    // An event has no owner to release; TRUE lets a guard clear its held flag.
    BOOL Unlock() override { return TRUE; }
    using CSyncObject::Unlock;
};

class CSemaphore : public CSyncObject {
public:
    explicit CSemaphore(LONG lInitialCount = 1, LONG lMaxCount = 1, LPCTSTR pstrName = NULL,
                        LPSECURITY_ATTRIBUTES lpsaAttributes = NULL)
        : CSyncObject(pstrName)
    {
        m_hObject = ::CreateSemaphore(lpsaAttributes, lInitialCount, lMaxCount, pstrName);
    }
    // Gives back one count, matching the one that a successful wait takes.
    BOOL Unlock() override { return Unlock(1, NULL); }
    BOOL Unlock(LONG lCount, LPLONG lprevCount = NULL) override
    {
        return ::ReleaseSemaphore(m_hObject, lCount, lprevCount);
    }
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject *pObject, BOOL bInitialLock = FALSE)
        : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : NULL)
    {
        if (bInitialLock)
            Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock &) = delete;
    CSingleLock &operator=(const CSingleLock &) = delete;

    BOOL Lock(DWORD dwTimeOut = INFINITE)
    {
        // A lock already held is not taken again, so nested calls need just one Unlock. Without an
        // object this returns FALSE.
        if (!m_pObject || m_bAcquired)
            return m_bAcquired;
        m_bAcquired = m_pObject->Lock(dwTimeOut);
        return m_bAcquired;
    }
    BOOL Unlock()
    {
        // The flag clears only if the release succeeds, so a failed one stays held and can be
        // retried. With nothing held the result is TRUE.
        if (m_bAcquired)
            m_bAcquired = !m_pObject->Unlock();
        return !m_bAcquired;
    }
    BOOL Unlock(LONG lCount, LPLONG lPrevCount = NULL)
    {
        if (m_bAcquired)
            m_bAcquired = !m_pObject->Unlock(lCount, lPrevCount);
        return !m_bAcquired;
    }
    BOOL IsLocked() { return m_bAcquired; }

protected:
    CSyncObject *m_pObject;
    HANDLE m_hObject;
    BOOL m_bAcquired = FALSE;
};

class CMultiLock {
public:
    // A count above MAXIMUM_WAIT_OBJECTS (64) becomes 0, which keeps the fixed arrays in bounds
    // and makes Lock return WAIT_FAILED. The caller's pointer array is not copied, so it must stay
    // valid until the guard is gone.
    CMultiLock(CSyncObject *ppObjects[], DWORD dwCount, BOOL bInitialLock = FALSE)
        : m_ppObjectArray(ppObjects), m_dwCount(dwCount > MAXIMUM_WAIT_OBJECTS ? 0 : dwCount)
    {
        for (DWORD i = 0; i < m_dwCount; ++i) {
            m_hObjectArray[i] = ppObjects[i] ? ppObjects[i]->m_hObject : NULL;
            m_bLockedArray[i] = FALSE;
        }
        if (bInitialLock)
            Lock();
    }
    ~CMultiLock() { Unlock(); }
    CMultiLock(const CMultiLock &) = delete;
    CMultiLock &operator=(const CMultiLock &) = delete;

    // Returns what WaitForMultipleObjects returned. The window layer's
    // message wake mask is not waited on here.
    DWORD Lock(DWORD dwTimeOut = INFINITE, BOOL bWaitForAll = TRUE, DWORD dwWakeMask = 0)
    {
        (void)dwWakeMask;
        if (m_dwCount == 0)
            return WAIT_FAILED;
        DWORD result = ::WaitForMultipleObjects(m_dwCount, m_hObjectArray, bWaitForAll, dwTimeOut);
        DWORD index;
        // Success is either WAIT_OBJECT_0 + i or WAIT_ABANDONED_0 + i. With three objects, 1 and
        // 0x81 both give index 1; a time-out (0x102) or WAIT_FAILED returns with the flags
        // untouched.
        if (result < WAIT_OBJECT_0 + m_dwCount)
            index = result - WAIT_OBJECT_0;
        else if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + m_dwCount)
            index = result - WAIT_ABANDONED_0;
        else
            return result;
        // Waiting for all acquires every object, whichever index came back; otherwise only the
        // indexed one was taken.
        if (bWaitForAll) {
            for (DWORD i = 0; i < m_dwCount; ++i)
                m_bLockedArray[i] = TRUE;
        } else {
            m_bLockedArray[index] = TRUE;
        }
        return result;
    }
    BOOL Unlock()
    {
        for (DWORD i = 0; i < m_dwCount; ++i) {
            // An object whose release fails keeps its flag, which IsLocked shows, since the result
            // here is TRUE regardless.
            if (m_bLockedArray[i])
                m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
        }
        return TRUE;
    }
    BOOL Unlock(LONG lCount, LPLONG lPrevCount = NULL)
    {
        BOOL ok = TRUE;
        for (DWORD i = 0; i < m_dwCount; ++i) {
            if (m_bLockedArray[i]) {
                BOOL released = m_ppObjectArray[i]->Unlock(lCount, lPrevCount);
                m_bLockedArray[i] = !released;
                // One failure makes the result FALSE, but the loop still releases the rest.
                ok = ok && released;
            }
        }
        return ok;
    }
    BOOL IsLocked(DWORD dwItem) { return dwItem < m_dwCount && m_bLockedArray[dwItem]; }

protected:
    CSyncObject **m_ppObjectArray;
    HANDLE m_hObjectArray[MAXIMUM_WAIT_OBJECTS] = {};
    BOOL m_bLockedArray[MAXIMUM_WAIT_OBJECTS] = {};
    DWORD m_dwCount;
};

#undef VN_AFXMT_BASE
