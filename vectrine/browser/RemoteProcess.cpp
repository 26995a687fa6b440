/*
 * Starts a program, follows it until it ends and talks to its window. The user-interface thread
 * makes all the calls, while one watcher thread per started program waits for its end. When that
 * comes, the watcher only moves the process handle to m_hFinished under the lock; the next Start,
 * GetWindow or Close collects it through TakeOverEnd and drops the window wrapper. Stopping the
 * watcher has its own event, so that Close can give up a program that still runs.
 */
#include "browser/RemoteProcess.h"

#include <afxwin.h>
#include <afxthread.h>
#include <vnprocess.h>

CRemoteProcess::~CRemoteProcess()
{
    // Destroying the object also sends WM_CLOSE to the window of a program that still runs.
    Close();
}

bool CRemoteProcess::IsRunning() const
{
    std::lock_guard lock(m_lock);
    return m_hProcess != nullptr;
}

DWORD CRemoteProcess::GetProcessId() const
{
    std::lock_guard lock(m_lock);
    return m_processId;
}

bool CRemoteProcess::Start(LPCWSTR applicationPath, LPCWSTR commandLine)
{
    // An end already noticed is collected first, so that the old program's window wrapper is not
    // kept for the new one.
    TakeOverEnd();
    if (IsRunning())
        return true;
    StopWatcher();

    STARTUPINFOW startup {};
    startup.cb = 68;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info {};
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = commandLine ? commandLine : L"";
    if (!::CreateProcessW(applicationPath, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                          CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &info))
        return false;
    if (info.hThread != nullptr)
        ::CloseHandle(info.hThread);
    {
        // The handle is stored before the watcher starts, because the watcher reads it once on
        // entry and returns at once when it is null.
        std::lock_guard lock(m_lock);
        m_hProcess = info.hProcess;
        m_processId = info.dwProcessId;
    }
    m_hStop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Created suspended, so that m_bAutoDelete is cleared before the thread can end; otherwise MFC
    // could delete the object that StopWatcher still waits on and deletes.
    m_pWatcher = AfxBeginThread(&CRemoteProcess::WatchProcess, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pWatcher != nullptr) {
        m_pWatcher->m_bAutoDelete = FALSE;
        m_pWatcher->ResumeThread();
    }
    ::WaitForInputIdle(info.hProcess, m_startWaitMs);
    return true;
}

UINT CRemoteProcess::WatchProcess(LPVOID param)
{
    auto* self = static_cast<CRemoteProcess*>(param);
    HANDLE process = nullptr;
    {
        std::lock_guard lock(self->m_lock);
        process = self->m_hProcess;
    }
    if (process == nullptr)
        return 0;
    HANDLE handles[2] = { process, self->m_hStop };
    // Index 0 is the process, index 1 the stop event: a stop gives WAIT_OBJECT_0 + 1 and leaves
    // the fields alone.
    if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0) {
        std::lock_guard lock(self->m_lock);
        if (self->m_hProcess == process) {
            // The handle is closed on the user-interface thread, which may
            // still be waiting on it.
            self->m_hFinished = process;
            self->m_hProcess = nullptr;
            self->m_processId = 0;
        }
    }
    return 0;
}

void CRemoteProcess::TakeOverEnd()
{
    HANDLE finished = nullptr;
    {
        // The lock covers only the swap, so the handle is taken by one caller and closed outside
        // the lock.
        std::lock_guard lock(m_lock);
        finished = m_hFinished;
        m_hFinished = nullptr;
    }
    if (finished != nullptr) {
        ::CloseHandle(finished);
        ForgetWindow();
    }
}

void CRemoteProcess::StopWatcher()
{
    if (m_hStop != nullptr) {
        ::SetEvent(m_hStop);
    }
    if (m_pWatcher != nullptr) {
        // The watcher ends at once when told; should it not, it is left
        // running rather than freed under it.
        if (::WaitForSingleObject(m_pWatcher->m_hThread, WatcherWaitMs) == WAIT_OBJECT_0)
            delete m_pWatcher;
        m_pWatcher = nullptr;
    }
    if (m_hStop != nullptr) {
        ::CloseHandle(m_hStop);
        m_hStop = nullptr;
    }
}

void CRemoteProcess::ForgetWindow()
{
    if (m_pWindow != nullptr) {
        // The window belongs to the other program; without Detach, the CWnd destructor would try
        // to destroy it.
        m_pWindow->Detach();
        delete m_pWindow;
        m_pWindow = nullptr;
    }
}

CWnd* CRemoteProcess::GetWindow()
{
    TakeOverEnd();
    const DWORD processId = GetProcessId();
    if (processId == 0)
        return nullptr;
    if (m_pWindow == nullptr) {
        struct Search {
            DWORD processId;
            HWND found;
        } search { processId, nullptr };
        ::EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                ::GetWindowThreadProcessId(hwnd, &owner);
                if (owner != s->processId)
                    return TRUE;
                s->found = hwnd;
                // FALSE ends the enumeration at the first top-level window of the process, visible
                // or not.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            m_pWindow = new CWnd;
            m_pWindow->Attach(search.found);
        }
        return m_pWindow;
    }
    if (!::IsWindow(m_pWindow->GetSafeHwnd())) {
        // The wrapper goes before Close, which calls GetWindow again while the process is still
        // tracked; with the dead window kept, that call would come back here.
        ForgetWindow();
        Close();
        return nullptr;
    }
    return m_pWindow;
}

void CRemoteProcess::SendData(DWORD kind, const void* data, DWORD bytes)
{
    CWnd* window = GetWindow();
    if (window == nullptr)
        return;
    COPYDATASTRUCT copy {};
    copy.dwData = kind;
    copy.cbData = bytes;
    copy.lpData = const_cast<void*>(data);
    CWnd* main = AfxGetMainWnd();
    ::SendMessageW(window->GetSafeHwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(main ? main->GetSafeHwnd() : nullptr),
                   reinterpret_cast<LPARAM>(&copy));
}

bool CRemoteProcess::Close()
{
    // The watcher is stopped first, so that the process fields no longer change under the steps
    // below; an end it had already seen is then collected before the running test.
    StopWatcher();
    TakeOverEnd();
    if (IsRunning())
        if (CWnd* window = GetWindow())
            ::SendMessageW(window->GetSafeHwnd(), WM_CLOSE, 0, 0);
    ForgetWindow();
    HANDLE process = nullptr;
    {
        std::lock_guard lock(m_lock);
        process = m_hProcess;
        m_hProcess = nullptr;
        m_processId = 0;
    }
    if (process != nullptr)
        ::CloseHandle(process);
    return true;
}
