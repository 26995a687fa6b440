// CWinThread over std::thread: worker threads run a function, user-interface
// threads InitInstance, Run and ExitInstance, each with its own queue.
#include "WndState.h"
#include "afxpriv.h"
#include <src/MessageQueue.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

// The thread itself: its start gate and its end, shared by the thread and
// the object (which may be deleted first).
struct CWinThread::ThreadRecord {
    std::mutex mutex;
    // Signals started, resumed and finished alike, so waiters test their own flag and every change
    // uses notify_all.
    std::condition_variable changed;
    bool started { false };
    bool resumed { false };
    bool finished { false };
    DWORD threadId { 0 };
};

namespace {

// AfxEndThread unwinds the thread to its start with this.
struct EndThread {
    UINT exitCode;
    BOOL bDelete;
};

std::mutex g_recordsMutex;
std::vector<std::shared_ptr<CWinThread::ThreadRecord>> &Records()
{
    // Never freed, so it stays usable during static destruction while detached threads may still
    // run. Entries are not removed either: they keep the raw m_pRecord pointers valid after a
    // thread has ended.
    static auto *records = new std::vector<std::shared_ptr<CWinThread::ThreadRecord>>;
    return *records;
}

} // namespace

struct ThreadStart {
    // Body of each new thread: announce the start, wait at the gate, do the work, clean up, then
    // report the end. It holds its own reference to the record, because the CWinThread may be
    // deleted before the last step.
    static void Run(CWinThread *pThread, std::shared_ptr<CWinThread::ThreadRecord> record)
    {
        mfcwnd::State().pThread = pThread;
        // Called before started is set, so it has completed by the time CreateThread returns.
        vn::win32::MessageQueue::Current();
        {
            std::unique_lock lock(record->mutex);
            record->threadId = vn::win32::CurrentThreadId();
            pThread->m_nThreadID = record->threadId;
            record->started = true;
            record->changed.notify_all();
            // The wait releases the mutex, which lets CreateThread and ResumeThread in. A thread
            // not created suspended finds resumed already set and goes straight on.
            record->changed.wait(lock, [&] { return record->resumed; });
        }
        // Read only after the gate, so a creator can still change m_bAutoDelete while the thread
        // is held.
        BOOL bDelete = pThread->m_bAutoDelete;
        try {
            if (pThread->m_pfnThreadProc) {
                pThread->m_pfnThreadProc(pThread->m_pThreadParams);
            } else if (pThread->InitInstance()) {
                pThread->Run();
            } else {
                // Run calls ExitInstance itself when it ends, so it is called here only if
                // InitInstance refused.
                pThread->ExitInstance();
            }
        } catch (EndThread &end) {
            // AfxEndThread can keep an object that would delete itself, but cannot force deletion
            // when m_bAutoDelete is off.
            bDelete = end.bDelete && pThread->m_bAutoDelete;
        } catch (CException *e) {
            e->Delete();
        }
        // Windows a thread leaves behind go with it.
        AfxUnlockTempMaps();
        if (bDelete)
            pThread->Delete();
        // pThread may be gone from here on; only the record may be used. Setting finished last
        // means a waiter wakes after the object's deletion, not during it.
        mfcwnd::State().pThread = nullptr;
        std::lock_guard lock(record->mutex);
        record->finished = true;
        record->changed.notify_all();
    }
};

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    // The test keeps a thread that deletes another thread's object from clearing its own entry.
    if (mfcwnd::State().pThread == this)
        mfcwnd::State().pThread = nullptr;
}

// Starts the thread and returns once it has reported its id. One object starts one thread: a
// second call after success returns FALSE. Stack size and security attributes are ignored.
BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, _SECURITY_ATTRIBUTES *)
{
    if (m_pRecord)
        return FALSE;
    auto record = std::make_shared<ThreadRecord>();
    record->resumed = !(dwCreateFlags & CREATE_SUSPENDED);
    {
        std::lock_guard lock(g_recordsMutex);
        Records().push_back(record);
    }
    m_pRecord = record.get();
    // The handle is just the record's address, not a system handle.
    m_hThread = static_cast<HANDLE>(m_pRecord);
    try {
        // Nothing joins the detached thread; WaitForExit relies on the finished flag instead.
        std::thread(&ThreadStart::Run, this, record).detach();
    } catch (const std::system_error &) {
        m_pRecord = nullptr;
        m_hThread = nullptr;
        return FALSE;
    }
    // The id is known once the thread runs, as CreateThread gives it at once.
    std::unique_lock lock(record->mutex);
    record->changed.wait(lock, [&] { return record->started; });
    m_nThreadID = record->threadId;
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_pRecord)
        return static_cast<DWORD>(-1);
    // The notify happens under the lock, so the new thread cannot pass its gate and delete this
    // object while m_pRecord is still being read.
    std::lock_guard lock(m_pRecord->mutex);
    // Returns the former suspend count: 1 if the thread was held, 0 if it was already released.
    // Calls do not nest.
    const DWORD previous = m_pRecord->resumed ? 0 : 1;
    m_pRecord->resumed = true;
    m_pRecord->changed.notify_all();
    return previous;
}

DWORD CWinThread::SuspendThread()
{
    // Linux threads cannot be stopped from outside safely; only a thread
    // that has not started its work yet can be held.
    if (!m_pRecord)
        return static_cast<DWORD>(-1);
    std::lock_guard lock(m_pRecord->mutex);
    // Changes nothing: a held thread reports 1, a released one reports failure.
    return m_pRecord->resumed ? static_cast<DWORD>(-1) : 1;
}

int CWinThread::GetThreadPriority() { return m_nPriority; }

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    // Kept for the program to read back: without privileges a Linux thread
    // can only lower its own priority, which the scheduler then never raises.
    m_nPriority = nPriority;
    return TRUE;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

// Finds the record by address and then waits on a local reference, touching no member after the
// lookup, so the object may delete itself meanwhile. Returns TRUE when no thread was started, and
// FALSE only on a timeout.
BOOL CWinThread::WaitForExit(DWORD dwMilliseconds)
{
    std::shared_ptr<ThreadRecord> record;
    {
        std::lock_guard lock(g_recordsMutex);
        for (auto &r : Records())
            if (r.get() == m_pRecord)
                record = r;
    }
    if (!record)
        return TRUE;
    std::unique_lock lock(record->mutex);
    if (dwMilliseconds == 0xFFFFFFFF) {
        record->changed.wait(lock, [&] { return record->finished; });
        return TRUE;
    }
    return record->changed.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [&] { return record->finished; });
}

// A class that does not override this gets no message loop: the thread goes straight to
// ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }

// Alternates idle work with draining the queue. OnIdle runs with a rising count while the queue is
// empty and it returns TRUE; after that PumpMessage blocks until a message arrives.
int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Only a message that counts as activity restarts the idle count at 0. Otherwise a
            // repaint caused by idle updates could trigger the next round of them.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageW returns 0 for WM_QUIT, which stays in m_msgCur for ExitInstance to read.
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG *pMsg)
{
    // A mouse that did not move and painting do not make the program idle again.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // Two WM_MOUSEMOVE messages at (40, 30) in a row: the first counts as activity, the second
        // does not.
        if (m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG *pMsg)
{
    // Walks from the most derived class's map to its bases, so a derived handler wins and stops
    // the search.
    for (const AFX_MSGMAP *pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY *lpEntry = FindMessageEntry(pMap->lpEntries, pMsg->message, 0, 0);
        // A matching entry with an ordinary window-message signature is passed over, and the
        // search goes on in the base map.
        if (!lpEntry || (lpEntry->nSig != AfxSig_thread && lpEntry->nMessage != 0xC000))
            continue;
        AFX_MSGCALL call { pMsg->message, pMsg->wParam, pMsg->lParam, 0, 0, nullptr, 0 };
        lpEntry->pfn(this, call);
        return TRUE;
    }
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG *pMsg)
{
    // Messages posted to the thread carry no window, so DispatchMessageW could not deliver them;
    // they are handled here.
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
        return TRUE;
    CWnd *pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg))
        return TRUE;
    // A message of a window outside the main window's tree still gets the
    // main window's accelerators.
    if (pMainWnd && pMsg->hwnd) {
        CWnd *pWnd = CWnd::FromHandle(pMsg->hwnd);
        // Windows under the main window were already covered by the walk above, so this test
        // avoids asking it twice.
        if (pWnd && pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

// Count 0 refreshes command states; later counts release temporary objects. The result is FALSE
// from 0 up, so Run reaches count 1 only if an override returns TRUE.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd *pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // Other frames of this thread update too.
        for (HWND hWnd = ::GetTopWindow(nullptr); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
            // The permanent lookup finds only windows that already have a lasting C++ object, so
            // no temporary ones are created for every top-level window.
            CWnd *pFrame = CWnd::FromHandlePermanent(hWnd);
            if (pFrame && pFrame != pMainWnd && pFrame->IsFrameWnd() && pFrame->IsWindowVisible()
                && ::GetWindowThreadProcessId(hWnd, nullptr) == vn::win32::CurrentThreadId()) {
                AfxCallWndProc(pFrame, hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
                pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
            }
        }
    } else {
        AfxUnlockTempMaps();
    }
    return lCount < 0;
}

int CWinThread::ExitInstance()
{
    // Relies on m_msgCur still being the WM_QUIT that ended Run; its wParam is the code given to
    // PostQuitMessage.
    const int nResult = static_cast<int>(m_msgCur.wParam);
    return nResult;
}

// Needs an object made with new. With m_bAutoDelete set, the caller must not touch it afterwards.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWnd *CWinThread::GetMainWnd()
{
    if (m_pActiveWnd)
        return m_pActiveWnd;
    return m_pMainWnd;
}

CWinThread *AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, _SECURITY_ATTRIBUTES *lpSecurityAttrs)
{
    auto *pThread = new CWinThread(pfnThreadProc, pParam);
    // Always created held, so the priority is set before any work runs and the thread cannot
    // delete pThread in between.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    // Once resumed, an auto-deleting thread may finish at any time. A caller that needs the
    // pointer should create it suspended and clear m_bAutoDelete before resuming.
    return pThread;
}

CWinThread *AFXAPI AfxBeginThread(CRuntimeClass *pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  _SECURITY_ATTRIBUTES *lpSecurityAttrs)
{
    // The class check makes the static_cast below valid.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        AfxThrowInvalidArgException();
    auto *pThread = static_cast<CWinThread *>(pThreadClass->CreateObject());
    if (!pThread)
        AfxThrowMemoryException();
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

// Must be called on a thread started by CreateThread, as ThreadStart::Run holds the matching
// catch. Destructors run on the way out, but a catch-all that does not rethrow would stop the
// exit.
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) { throw EndThread { nExitCode, bDelete }; }

CWinThread *AFXAPI AfxGetThread()
{
    if (CWinThread *pThread = mfcwnd::State().pThread)
        return pThread;
    // A thread with no CWinThread of its own gets the application object.
    return AfxGetApp();
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }
