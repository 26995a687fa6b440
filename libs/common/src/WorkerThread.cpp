#include "Common/WorkerThread.h"

#include <windows.h>

QCWorkerThread::QCWorkerThread()
    : m_hAbortEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_priority(THREAD_PRIORITY_NORMAL)
{
}

QCWorkerThread::~QCWorkerThread()
{
    // Too late for the body to see a derived object; but better it ends here
    // than runs on in freed memory.
    if (IsExecuting()) {
        if (m_hAbortEvent)
            SetEvent(m_hAbortEvent);
        WaitUntilFinished(INFINITE);
    }
    Collect();
    if (m_hAbortEvent)
        CloseHandle(m_hAbortEvent);
}

BOOL QCWorkerThread::Start()
{
    if (!m_hAbortEvent)
        return FALSE;
    if (IsExecuting()) {
        if (!IsAborted() || !WaitUntilFinished(INFINITE))
            return FALSE;
    }
    std::lock_guard lock(m_mutex);
    if (m_hThread) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    ResetEvent(m_hAbortEvent);
    // Made suspended so that the priority is in place before the body runs.
    HANDLE thread = CreateThread(nullptr, 0, &QCWorkerThread::ThreadEntry, this, CREATE_SUSPENDED, nullptr);
    if (!thread)
        return FALSE;
    if (m_priority.load() != THREAD_PRIORITY_NORMAL)
        SetThreadPriority(thread, m_priority.load());
    m_hThread = thread;
    ResumeThread(thread);
    return TRUE;
}

void QCWorkerThread::Abort()
{
    if (m_hAbortEvent)
        SetEvent(m_hAbortEvent);
    OnAbort();
}

BOOL QCWorkerThread::WaitUntilFinished(DWORD ms)
{
    HANDLE thread;
    {
        std::lock_guard lock(m_mutex);
        thread = m_hThread;
    }
    if (!thread)
        return TRUE;
    // Waiting on itself could only time out or hang: the body is still running.
    if (GetThreadId(thread) == GetCurrentThreadId())
        return FALSE;
    const DWORD result = WaitForSingleObject(thread, ms);
    // An ended run's handle is let go at once, so that nothing waits on it
    // again (an object destroyed at the process's end must not: the threads'
    // own records may be gone by then).
    std::lock_guard lock(m_mutex);
    if (result == WAIT_OBJECT_0) {
        if (m_hThread == thread) {
            CloseHandle(m_hThread);
            m_hThread = nullptr;
        }
        return TRUE;
    }
    // Another waiter saw the run end and let its handle go.
    return m_hThread != thread;
}

BOOL QCWorkerThread::IsExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_hThread && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}

BOOL QCWorkerThread::IsAborted() const
{
    return m_hAbortEvent && WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

BOOL QCWorkerThread::SetPriority(int priority)
{
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        break;
    default:
        return FALSE;
    }
    m_priority.store(priority);
    std::lock_guard lock(m_mutex);
    if (m_hThread && WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT)
        return SetThreadPriority(m_hThread, priority);
    return TRUE;
}

BOOL QCWorkerThread::InitInstance()
{
    return TRUE;
}

int QCWorkerThread::ExitInstance()
{
    return 0;
}

void QCWorkerThread::OnExit() {}

void QCWorkerThread::OnAbort() {}

DWORD WINAPI QCWorkerThread::ThreadEntry(LPVOID parameter)
{
    return static_cast<QCWorkerThread*>(parameter)->Run();
}

DWORD QCWorkerThread::Run()
{
    if (InitInstance()) {
        Go();
        OnExit();
    }
    return static_cast<DWORD>(ExitInstance());
}

void QCWorkerThread::Collect()
{
    std::lock_guard lock(m_mutex);
    if (m_hThread) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}
