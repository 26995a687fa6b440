// A hidden window that turns window messages and timers into calls on handler
// objects: graph events are posted to it, capture and device objects run
// timers on it. Its messages are handled on the thread that created it.
//
// The engine loads no window layer: the window itself comes from the
// notification-window services that the engine's window library installs
// when it loads. Without them Create fails.
//
// Every object keeps itself in one process-wide list, entered and left under
// its lock, so that a message arriving for one can tell whether it still
// exists.
#pragma once

#include <afxcoll.h>
#include <afxmt.h>
#include <windows.h>

#include <list>

namespace QuarnAV {

class CNotifyWnd
{
public:
    class CHandler
    {
    public:
        virtual ~CHandler() = default;
        virtual HRESULT OnAdd() { return S_OK; }
        virtual HRESULT OnRemove() { return S_OK; }
    };

    class CMsgHandler : public CHandler
    {
    public:
        virtual LRESULT OnMsg(UINT, WPARAM, LPARAM) { return 0; }
    };

    class CTimerHandler : public CHandler
    {
    public:
        UINT GetTimerId() const { return m_timerId; }
        void SetTimerId(UINT id) { m_timerId = id; }
        UINT GetInterval() const { return m_interval; }
        // Takes effect from the next tick.
        void SetInterval(UINT milliseconds) { m_interval = milliseconds; }
        virtual void OnTimer(UINT) {}

    private:
        UINT m_timerId { 0 };
        UINT m_interval { 1000 };
    };

    CNotifyWnd();
    virtual ~CNotifyWnd();
    CNotifyWnd(const CNotifyWnd&) = delete;
    CNotifyWnd& operator=(const CNotifyWnd&) = delete;

    virtual HRESULT Create();
    virtual void DestroyWindow();
    // A timer starts at once and ticks every interval after its handler returned.
    virtual HRESULT AddHandler(UINT id, CTimerHandler* handler);
    virtual HRESULT AddHandler(UINT message, CMsgHandler* handler);
    virtual HRESULT RemoveMsgHandler(UINT message);
    virtual HRESULT RemoveTimerHandler(UINT id);
    virtual CMsgHandler* GetMsgHandler(UINT message);
    virtual CTimerHandler* GetTimerHandler(UINT id);
    virtual HRESULT RestartTimer(UINT id, CTimerHandler* handler);
    // A handler that removes itself (or is destroyed) in its OnTimer is not
    // restarted or touched afterwards.
    virtual void OnTimer(UINT id);

    HWND GetSafeHwnd() const { return m_window; }
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Whether the window is still alive, read under the list's lock.
    static bool IsListed(const CNotifyWnd* window);
    static size_t GetListedCount();

    static CCriticalSection m_csList;
    static std::list<CNotifyWnd*> m_NotifyWndList;

protected:
    // WM_TIMER goes to OnTimer (answer 1); other messages to their handler
    // (answer 0 without one).
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual HRESULT AddHandler(UINT key, CHandler* handler, CMapPtrToPtr& map);
    virtual HRESULT RemoveHandler(UINT key, CMapPtrToPtr& map);

private:
    HWND m_window { nullptr };
    CMapPtrToPtr m_msgHandlers { 10 };
    CMapPtrToPtr m_timerHandlers { 10 };
    CCriticalSection m_lock;
};

// What the notification windows ask of the window layer, installed by the
// engine's window library when it loads.
struct CNotifyWindowServices
{
    // A hidden window whose messages go to proc, on the calling thread.
    HWND (*create)(WNDPROC proc) { nullptr };
    void (*destroy)(HWND window) { nullptr };
    UINT_PTR (*setTimer)(HWND window, UINT_PTR id, UINT milliseconds) { nullptr };
    BOOL (*killTimer)(HWND window, UINT_PTR id) { nullptr };
    LRESULT (*defWindowProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { nullptr };
    // Posts a message to any window of the process, from any thread.
    BOOL (*postMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { nullptr };
    // Sends one and waits for its answer, at most the milliseconds given;
    // false when the window did not take it in time.
    BOOL (*sendMessageTimeout)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT ms) { nullptr };
    // A screen point in a window's client coordinates, for the video surfaces.
    BOOL (*screenToClient)(HWND window, POINT* point) { nullptr };
    // Takes one message waiting for the calling thread and dispatches it;
    // false when none was waiting.
    BOOL (*pumpMessage)() { nullptr };
};
// The services installed now (members null when none are).
CNotifyWindowServices GetNotifyWindowServices();
void SetNotifyWindowServices(const CNotifyWindowServices& services);

// Posts a message to a client's window through the installed services; false
// without them or when the window takes no message.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message to a client's window and waits for it to be handled, at
// most the milliseconds given.
bool SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT ms);
// Dispatches one message waiting for the calling thread through the installed
// services; false without them or when none was waiting.
bool PumpOneMessage();

} // namespace QuarnAV
