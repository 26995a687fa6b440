// CRemoteProcess: another program started and kept track of while it runs;
// its top-level window is found and sent WM_COPYDATA messages. The program
// is started with the arguments its command line splits into, never through
// a shell. A watcher thread notices when the program ends; what it changes
// is taken under a lock, and the window it leaves behind is let go on the
// user-interface thread.
#pragma once

#include <windows.h>

#include <mutex>

class CWnd;
class CWinThread;

class CRemoteProcess
{
public:
    CRemoteProcess() = default;
    virtual ~CRemoteProcess();
    CRemoteProcess(const CRemoteProcess&) = delete;
    CRemoteProcess& operator=(const CRemoteProcess&) = delete;

    // Starts the program unless one runs already (true then, nothing
    // started); waits a while (ten seconds) for its first window.
    bool Start(LPCWSTR applicationPath, LPCWSTR commandLine);
    // The program's top-level window, found on first use; null when no
    // program runs or it has no window yet.
    CWnd* GetWindow();
    // Sends WM_COPYDATA {kind, bytes} with the main window as sender, and
    // returns once the program has handled it; nothing without a window.
    void SendData(DWORD kind, const void* data, DWORD bytes);
    // Asks the program's window to close (WM_CLOSE) and stops keeping track;
    // the program is not waited for. True.
    bool Close();

    bool IsRunning() const;
    DWORD GetProcessId() const;

    // How long StopWatcher waits for the watcher to end.
    static constexpr DWORD WatcherWaitMs = 5000;

protected:
    void StopWatcher();
    // How long Start waits for the program's first window.
    DWORD m_startWaitMs { 10000 };
    void ForgetWindow();

private:
    static UINT WatchProcess(LPVOID param);
    // Lets the window go if the watcher saw the program end (lock not held).
    void TakeOverEnd();

    mutable std::mutex m_lock;      // the process, its id and the ended program's handle
    HANDLE m_hProcess { nullptr };
    DWORD m_processId { 0 };
    HANDLE m_hFinished { nullptr }; // set by the watcher when the program ended; closed here
    HANDLE m_hStop { nullptr };
    CWinThread* m_pWatcher { nullptr };
    CWnd* m_pWindow { nullptr };    // user-interface thread only
};
