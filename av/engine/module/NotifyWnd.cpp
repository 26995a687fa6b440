/*
 * Routes the messages of hidden windows to handler objects and runs their timers, through a table
 * of window functions installed at run time. StaticWindowProc searches the shared list for the
 * object that owns the window, and that object's WindowProc picks a handler from its two maps, by
 * message number or timer id. The table has its own mutex, m_csList covers the list, and m_lock is
 * held while an object's window is made or destroyed and while handlers are added or removed.
 * Create has to succeed before a timer handler can be added.
 */
#include "engine/module/NotifyWnd.h"

#include "engine/module/LockNow.h"

#include <afx.h>
#include <winerror.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace QuarnAV {

namespace {

std::mutex g_servicesLock;
CNotifyWindowServices g_services;

// Returns a copy, so callers run the functions after the mutex is released. A pumped message may
// therefore lead back into this code on the same thread without locking the mutex twice.
CNotifyWindowServices Services()
{
    std::lock_guard<std::mutex> lock(g_servicesLock);
    return g_services;
}

// The maps take pointers as keys, so the number itself is stored as one: message 0x0113 becomes
// the pointer value 0x113. It is never dereferenced.
void* Key(UINT value)
{
    return reinterpret_cast<void*>(static_cast<UINT_PTR>(value));
}

} // namespace

void SetNotifyWindowServices(const CNotifyWindowServices& services)
{
    std::lock_guard<std::mutex> lock(g_servicesLock);
    g_services = services;
}

bool PumpOneMessage()
{
    const CNotifyWindowServices services = GetNotifyWindowServices();
    return services.pumpMessage && services.pumpMessage();
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const CNotifyWindowServices services = Services();
    return services.postMessage && services.postMessage(window, message, wParam, lParam);
}

bool SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT ms)
{
    const CNotifyWindowServices services = Services();
    return services.sendMessageTimeout && services.sendMessageTimeout(window, message, wParam, lParam, ms);
}

CNotifyWindowServices GetNotifyWindowServices()
{
    return Services();
}

CCriticalSection CNotifyWnd::m_csList;
std::list<CNotifyWnd*> CNotifyWnd::m_NotifyWndList;

CNotifyWnd::CNotifyWnd()
{
    CLockNow lock(&m_csList);
    m_NotifyWndList.push_back(this);
}

// The object leaves the list first, so messages sent while its window is destroyed go to the
// default procedure and not to a half-destroyed object. DestroyWindow runs this class's version
// here, even if a derived class overrides it.
CNotifyWnd::~CNotifyWnd()
{
    {
        CLockNow lock(&m_csList);
        m_NotifyWndList.remove(this);
    }
    DestroyWindow();
}

// Only the address is compared, so the pointer may belong to an object that is already gone.
bool CNotifyWnd::IsListed(const CNotifyWnd* window)
{
    CLockNow lock(&m_csList);
    return std::find(m_NotifyWndList.begin(), m_NotifyWndList.end(), window) != m_NotifyWndList.end();
}

size_t CNotifyWnd::GetListedCount()
{
    CLockNow lock(&m_csList);
    return m_NotifyWndList.size();
}

// A second call keeps the existing window and returns S_OK. m_window is still null while
// services.create runs, so messages sent during creation match no object.
HRESULT CNotifyWnd::Create()
{
    CLockNow lock(&m_lock);
    if (!m_window) {
        const CNotifyWindowServices services = Services();
        if (services.create)
            m_window = services.create(&CNotifyWnd::StaticWindowProc);
    }
    return m_window ? S_OK : E_FAIL;
}

void CNotifyWnd::DestroyWindow()
{
    CLockNow lock(&m_lock);
    if (!m_window)
        return;
    const CNotifyWindowServices services = Services();
    if (services.destroy)
        services.destroy(m_window);
    // Cleared only after the destroy call, so an object still in the list keeps receiving messages
    // sent during destruction. The handler maps are left as they are.
    m_window = nullptr;
}

LRESULT CALLBACK CNotifyWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CNotifyWnd* target = nullptr;
    // Objects without a window have a null m_window, so a null window must not be searched for: it
    // would match one of them.
    if (window) {
        CLockNow lock(&m_csList);
        for (CNotifyWnd* candidate : m_NotifyWndList)
            if (candidate->m_window == window) {
                target = candidate;
                break;
            }
    }
    // Messages sent while the window is being made have no object yet.
    if (target)
        return target->WindowProc(message, wParam, lParam);
    const CNotifyWindowServices services = Services();
    return services.defWindowProc ? services.defWindowProc(window, message, wParam, lParam) : 0;
}

LRESULT CNotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tested before the message map, so a handler added for WM_TIMER through the message overload
    // is not reached from here.
    if (message == WM_TIMER) {
        OnTimer(UINT(wParam));
        return 1;
    }
    CMsgHandler* handler = GetMsgHandler(message);
    return handler ? handler->OnMsg(message, wParam, lParam) : 0;
}

// A key that is already taken gives E_FAIL and keeps its first handler. The entry is made before
// OnAdd runs, so OnAdd can already find its handler in the map. The map stores the bare pointer
// and never deletes it; the handler's owner must remove it before it dies.
HRESULT CNotifyWnd::AddHandler(UINT key, CHandler* handler, CMapPtrToPtr& map)
{
    try {
        void* existing = nullptr;
        if (map.Lookup(Key(key), existing))
            return E_FAIL;
        map.SetAt(Key(key), handler);
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return handler ? handler->OnAdd() : S_OK;
}

HRESULT CNotifyWnd::RemoveHandler(UINT key, CMapPtrToPtr& map)
{
    return map.RemoveKey(Key(key)) ? S_OK : E_FAIL;
}

HRESULT CNotifyWnd::AddHandler(UINT id, CTimerHandler* handler)
{
    CLockNow lock(&m_lock);
    HRESULT hr = AddHandler(id, handler, m_timerHandlers);
    if (FAILED(hr))
        return hr;
    // The handler is in the map before its timer starts, because OnTimer finds it there. If the
    // timer cannot start, for example without a window, the entry is taken out again.
    if (FAILED(RestartTimer(id, handler))) {
        RemoveTimerHandler(id);
        return E_FAIL;
    }
    return hr;
}

HRESULT CNotifyWnd::AddHandler(UINT message, CMsgHandler* handler)
{
    CLockNow lock(&m_lock);
    return AddHandler(message, handler, m_msgHandlers);
}

HRESULT CNotifyWnd::RemoveMsgHandler(UINT message)
{
    CLockNow lock(&m_lock);
    CMsgHandler* handler = GetMsgHandler(message);
    if (!handler)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // OnRemove can refuse: a failure code leaves the handler registered.
    const HRESULT hr = handler->OnRemove();
    if (FAILED(hr))
        return hr;
    return RemoveHandler(message, m_msgHandlers);
}

HRESULT CNotifyWnd::RemoveTimerHandler(UINT id)
{
    CLockNow lock(&m_lock);
    CTimerHandler* handler = GetTimerHandler(id);
    if (!handler)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    // A refusal here also leaves the timer running, since it is stopped only after OnRemove has
    // agreed. A tick that arrives after the removal finds no handler and is ignored by OnTimer.
    const HRESULT hr = handler->OnRemove();
    if (FAILED(hr))
        return hr;
    if (handler->GetTimerId() != 0) {
        const CNotifyWindowServices services = Services();
        if (services.killTimer && m_window)
            services.killTimer(m_window, handler->GetTimerId());
        handler->SetTimerId(0);
    }
    return RemoveHandler(id, m_timerHandlers);
}

CNotifyWnd::CMsgHandler* CNotifyWnd::GetMsgHandler(UINT message)
{
    void* handler = nullptr;
    return m_msgHandlers.Lookup(Key(message), handler) ? static_cast<CMsgHandler*>(handler) : nullptr;
}

CNotifyWnd::CTimerHandler* CNotifyWnd::GetTimerHandler(UINT id)
{
    void* handler = nullptr;
    return m_timerHandlers.Lookup(Key(id), handler) ? static_cast<CTimerHandler*>(handler) : nullptr;
}

// Stops the running timer and starts it with the current interval, which is how a changed interval
// takes effect. The full interval counts from this call: with 1000 ms and a handler that runs for
// 300 ms, ticks come about 1300 ms apart.
HRESULT CNotifyWnd::RestartTimer(UINT id, CTimerHandler* handler)
{
    if (!handler)
        return E_POINTER;
    const CNotifyWindowServices services = Services();
    if (handler->GetTimerId() != 0) {
        if (services.killTimer && m_window)
            services.killTimer(m_window, handler->GetTimerId());
        handler->SetTimerId(0);
    }
    // A missing service or window gives 0, which is reported as failure with the timer id left at
    // 0.
    const UINT_PTR started = services.setTimer && m_window ? services.setTimer(m_window, id, handler->GetInterval()) : 0;
    if (started == 0)
        return E_FAIL;
    handler->SetTimerId(UINT(started));
    return S_OK;
}

// After the callback the old pointer is only compared, not read, until the map confirms it. If
// another handler took over the id meanwhile, AddHandler has already started its timer, so nothing
// is restarted here.
void CNotifyWnd::OnTimer(UINT id)
{
    CTimerHandler* handler = GetTimerHandler(id);
    if (!handler)
        return;
    handler->OnTimer(id);
    // The handler may have removed (or destroyed) itself meanwhile.
    if (GetTimerHandler(id) == handler)
        RestartTimer(id, handler);
}

} // namespace QuarnAV
