// CWinThread over the kernel layer's threads: worker threads run a function,
// user-interface threads InitInstance, Run and ExitInstance, each with its
// own queue. m_hThread is a real thread handle that can be waited on.
#include "windows/WndState.h"
#include "afxpriv.h"
#include <win32/MessageQueue.h>

// Runs threads through CWinThread objects and pumps their messages. AfxBeginThread makes the
// object and CreateThread starts the system thread at ThreadStart::Run, which records the object
// in mfcwnd::State() for AfxGetThread and then calls either the thread function or InitInstance
// and Run. Run alternates between OnIdle and PumpMessage until WM_QUIT, and its result becomes the
// exit code. AfxEndThread leaves early by throwing to ThreadStart::Run, where an auto-deleting
// object is also freed.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

// AfxEndThread unwinds the thread to its start with this.
struct EndThread {
    UINT exitCode;
    // Can hold back deletion but not force it: the object's m_bAutoDelete must be set too.
    BOOL bDelete;
};

} // namespace

struct ThreadStart {
    static DWORD WINAPI Run(LPVOID param)
    {
        auto *pThread = static_cast<CWinThread *>(param);
        // Set before any user code runs, because AfxGetThread would otherwise return the
        // application object on this thread.
        mfcwnd::State().pThread = pThread;
        // The queue exists before the thread's work starts, so that messages
        // posted to it right after creation are not lost.
        vn::win32::MessageQueue::Current();
        // Read at the start, and Delete() tests the member again at the end. Clearing
        // m_bAutoDelete while the thread runs therefore keeps the object, but setting it then does
        // not free it.
        BOOL bDelete = pThread->m_bAutoDelete;
        UINT exitCode = 0;
        try {
            if (pThread->m_pfnThreadProc) {
                exitCode = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
            } else if (pThread->InitInstance()) {
                // Run calls ExitInstance itself when its loop ends, so it is called directly only
                // when InitInstance returns FALSE.
                exitCode = static_cast<UINT>(pThread->Run());
            } else {
                exitCode = static_cast<UINT>(pThread->ExitInstance());
            }
        } catch (EndThread &end) {
            // This path skips ExitInstance; the code given to AfxEndThread is used as it is.
            bDelete = end.bDelete && pThread->m_bAutoDelete;
            exitCode = end.exitCode;
        } catch (CException *e) {
            // An MFC exception that nobody caught ends the thread with exit code 0, and the
            // exception object is released here.
            e->Delete();
        }
        // Windows a thread leaves behind go with it.
        AfxUnlockTempMaps();
        // pThread may dangle after this, so the remaining lines use just the local exit code and
        // the thread's state.
        if (bDelete)
            pThread->Delete();
        mfcwnd::State().pThread = nullptr;
        return exitCode;
    }
};

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    // Closing the handle does not stop the thread, so an auto-deleting object can do this from its
    // own running thread.
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (mfcwnd::State().pThread == this)
        mfcwnd::State().pThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, _SECURITY_ATTRIBUTES *lpSecurityAttrs)
{
    // One object starts one thread. The handle is kept until the destructor, so a second call
    // fails even after the thread has ended.
    if (m_hThread)
        return FALSE;
    DWORD threadId = 0;
    // Started held, so that the handle and id are stored before the thread
    // can run (and, auto-deleting, end and free this object).
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &ThreadStart::Run, this,
                               dwCreateFlags | CREATE_SUSPENDED, &threadId);
    if (!m_hThread)
        return FALSE;
    m_nThreadID = threadId;
    // A caller who asked for a suspended thread has to call ResumeThread later.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return m_hThread ? ::ResumeThread(m_hThread) : static_cast<DWORD>(-1); }

DWORD CWinThread::SuspendThread() { return m_hThread ? ::SuspendThread(m_hThread) : static_cast<DWORD>(-1); }

int CWinThread::GetThreadPriority() { return m_hThread ? ::GetThreadPriority(m_hThread) : THREAD_PRIORITY_ERROR_RETURN; }

BOOL CWinThread::SetThreadPriority(int nPriority) { return m_hThread && ::SetThreadPriority(m_hThread, nPriority); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::WaitForExit(DWORD dwMilliseconds)
{
    // Without a thread there is nothing to wait for, which counts as done; a timeout gives FALSE.
    return !m_hThread || ::WaitForSingleObject(m_hThread, dwMilliseconds) == WAIT_OBJECT_0;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // While the queue is empty, OnIdle is called with 0, 1, 2 and so on until it returns
        // FALSE. After that PumpMessage blocks in GetMessage, so a waiting thread uses no
        // processor time.
        while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // PumpMessage left the message in m_msgCur. One that counts as activity restarts the
            // idle calls from 0 once the queue is empty.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    // GetMessage returns 0 for WM_QUIT and leaves it in m_msgCur, where ExitInstance finds the
    // exit code.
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
        // Two WM_MOUSEMOVE messages at (10, 20) in a row: the first is stored and returns TRUE,
        // the second matches and returns FALSE. A WM_NCMOUSEMOVE at the same point counts as new,
        // since the message differs.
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
    // Goes from the most derived class's map to its bases, so a derived handler wins. An entry
    // that is not for thread messages moves the search on to the next map.
    for (const AFX_MSGMAP *pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY *lpEntry = FindMessageEntry(pMap->lpEntries, pMsg->message, 0, 0);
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
    // Messages posted to the thread have no window and DispatchMessage would not deliver them, so
    // they are handled here through the message map.
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg))
        return TRUE;
    CWnd *pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->GetSafeHwnd() : nullptr, pMsg))
        return TRUE;
    // A message of a window outside the main window's tree still gets the
    // main window's accelerators.
    if (pMainWnd && pMsg->hwnd) {
        CWnd *pWnd = CWnd::FromHandle(pMsg->hwnd);
        if (pWnd && pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    // The first idle call refreshes command states; later ones free temporary objects. Since this
    // returns FALSE for 0 and above, an override must return TRUE to get calls with 1 and up.
    if (lCount <= 0) {
        CWnd *pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        // Other frames of this thread update too.
        for (HWND hWnd = ::GetTopWindow(nullptr); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
            // Looks up existing objects only, as making temporary ones for every top-level window
            // on the desktop would be wasteful. The main window was updated above and is passed
            // over.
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
    // After PostQuitMessage(3), WM_QUIT carries 3 in wParam, and this returns 3.
    const int nResult = static_cast<int>(m_msgCur.wParam);
    return nResult;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWnd *CWinThread::GetMainWnd()
{
    // The active window, when set, takes precedence over m_pMainWnd.
    if (m_pActiveWnd)
        return m_pActiveWnd;
    return m_pMainWnd;
}

CWinThread *AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, _SECURITY_ATTRIBUTES *lpSecurityAttrs)
{
    auto *pThread = new CWinThread(pfnThreadProc, pParam);
    // Held even if the caller wants it running, so that the priority is set before its first
    // instruction.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        pThread->Delete();
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    // A running auto-deleting thread may already have freed this object. Callers who need it later
    // should pass CREATE_SUSPENDED and clear m_bAutoDelete before resuming.
    return pThread;
}

CWinThread *AFXAPI AfxBeginThread(CRuntimeClass *pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  _SECURITY_ATTRIBUTES *lpSecurityAttrs)
{
    // The check makes the static_cast below valid, as CreateObject returns a plain CObject
    // pointer.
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

// Thrown rather than ending the thread at once, so destructors on the stack run. A catch (...) on
// the way that does not rethrow would keep the thread going.
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) { throw EndThread { nExitCode, bDelete }; }

CWinThread *AFXAPI AfxGetThread()
{
    // Threads that have no CWinThread recorded get the application object.
    if (CWinThread *pThread = mfcwnd::State().pThread)
        return pThread;
    return AfxGetApp();
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }
