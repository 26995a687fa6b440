// A thread object whose body, Go, runs on a new thread between InitInstance
// and ExitInstance and may be started again after it ended. Bodies put the
// abort event first in the handles they wait on; Abort only signals it.
//
// Written over the Win32 thread and event calls until the framework's thread
// class is there; it is meant to derive from it then, keeping this surface.
#pragma once

#include "CommonForward.h"

#include <atomic>
#include <mutex>

class QCWorkerThread
{
public:
    QCWorkerThread();
    // A derived class whose body uses its own members must end the thread in
    // its own destructor (Abort, then WaitUntilFinished); this one only makes
    // sure no thread outlives the object.
    virtual ~QCWorkerThread();
    QCWorkerThread(const QCWorkerThread&) = delete;
    QCWorkerThread& operator=(const QCWorkerThread&) = delete;

    // Runs the body on a new thread with the abort event cleared. A run that
    // was aborted and has not ended yet is waited for first; FALSE while a
    // run that was not aborted is still going, or when no thread can be made.
    BOOL Start();
    // Signals the abort event, calls OnAbort and returns at once.
    void Abort();
    // TRUE when the thread has ended (or never ran) within ms (INFINITE: no limit).
    BOOL WaitUntilFinished(DWORD ms);
    BOOL IsExecuting() const;
    BOOL IsAborted() const;
    // THREAD_PRIORITY_* values; kept for later starts and applied to a running thread.
    BOOL SetPriority(int priority);
    int GetPriority() const { return m_priority.load(); }

    // Signalled by Abort; a manual-reset event owned by this object.
    HANDLE GetAbortEvent() const { return m_hAbortEvent; }

    // The framework's start and end of a thread: FALSE from InitInstance skips
    // the body; ExitInstance's result is the thread's exit code.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual void Go() = 0;
    // Called on the thread right after Go returns.
    virtual void OnExit();
    // Called on the thread that calls Abort, after the event is signalled.
    virtual void OnAbort();

protected:
    HANDLE m_hAbortEvent;

private:
    static DWORD WINAPI ThreadEntry(LPVOID parameter);
    DWORD Run();
    // Closes the handle of an ended run.
    void Collect();

    mutable std::mutex m_mutex;  // guards m_hThread
    HANDLE m_hThread { nullptr };
    std::atomic<int> m_priority;
};
