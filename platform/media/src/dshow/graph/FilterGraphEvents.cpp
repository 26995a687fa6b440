// The graph's events and its seeking. Events wait in a queue whose handle is
// set while it holds any; a renderer's EC_COMPLETE is counted, and the graph
// reports its own once every renderer has completed. Seeking is that of the
// stream the first renderer reads, asked of the pin that feeds it.
#include "dshow/graph/FilterGraph.h"
#include "dshow/WindowPost.h"
#include <algorithm>
#include <functional>

namespace vn::dshow {
namespace {

// Carries events from the filters to the application and passes the graph's seeking calls on to
// the stream. Notify gathers completions, QueueEvent stores an event and announces it, GetEvent
// takes events out again, and WaitForCompletion loops over GetEvent. Two locks share the work:
// m_eventLock guards the queue, the notify settings and the completed filters, while m_lock guards
// the list of filters. The pin helpers lend a pin to a callback for the length of the call only,
// so a callback that keeps one must add its own reference.
void ForEachPinOf(IBaseFilter *filter, const std::function<void(IPin *)> &visit)
{
    IEnumPins *pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return;
    IPin *pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        visit(pin);
        pin->Release();
    }
    pins->Release();
}

// Where a stream ends: a filter with a connected input and no connected
// output (a renderer, or a device written to whose outputs are unused); its
// first input's peer.
IPin *RendererUpstream(IBaseFilter *filter)
{
    bool outputs = false;
    IPin *peer = nullptr;
    ForEachPinOf(filter, [&](IPin *pin) {
        PIN_DIRECTION dir;
        if (FAILED(pin->QueryDirection(&dir))) return;
        if (dir == PINDIR_OUTPUT) {
            IPin *next = nullptr;
            if (SUCCEEDED(pin->ConnectedTo(&next)) && next) {
                outputs = true;
                next->Release();
            }
            return;
        }
        // An unconnected input leaves peer null, so the search goes on to the next input. The
        // reference gained here passes to the caller.
        if (!peer) pin->ConnectedTo(&peer);
    });
    // One connected output puts the filter in mid-stream, so the input's peer is given back.
    if (outputs && peer) {
        peer->Release();
        return nullptr;
    }
    return peer;
}

// Judges by the pins' directions alone, connected or not. A filter with an unused output is
// therefore no renderer here, though RendererUpstream may still find a stream ending at it.
bool IsRenderer(IBaseFilter *filter)
{
    bool inputs = false, outputs = false;
    ForEachPinOf(filter, [&](IPin *pin) {
        PIN_DIRECTION dir;
        if (SUCCEEDED(pin->QueryDirection(&dir))) (dir == PINDIR_OUTPUT ? outputs : inputs) = true;
    });
    return inputs && !outputs;
}

} // namespace

void FilterGraph::QueueEvent(const Event &event)
{
    // Held over both the push and SetEvent. GetEvent resets the handle under the same lock, so the
    // handle and the queue cannot disagree.
    CAutoLock lock(&m_eventLock);
    m_events.push_back(event);
    SetEvent(m_eventSignal);
    // The message carries no event, only the caller's own parameter; the window has to fetch the
    // event with GetEvent.
    if (m_notifyWindow && !(m_notifyFlags & AM_MEDIAEVENT_NONOTIFY))
        PostToWindow(reinterpret_cast<HWND>(m_notifyWindow), UINT(m_notifyMessage), 0, m_notifyParam);
}

HRESULT STDMETHODCALLTYPE FilterGraph::SetNotifyWindow(OAHWND hwnd, long lMsg, LONG_PTR lInstanceData)
{
    // Held over the change and the loop below, so an event arriving meanwhile is announced either
    // by the loop or by QueueEvent, not by both.
    CAutoLock lock(&m_eventLock);
    m_notifyWindow = hwnd;
    m_notifyMessage = lMsg;
    m_notifyParam = lInstanceData;
    // Events already waiting are announced, so that none is left unseen.
    if (m_notifyWindow && !(m_notifyFlags & AM_MEDIAEVENT_NONOTIFY))
        for (size_t i = 0; i < m_events.size(); ++i)
            PostToWindow(reinterpret_cast<HWND>(m_notifyWindow), UINT(m_notifyMessage), 0, m_notifyParam);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::SetNotifyFlags(long lNoNotifyFlags)
{
    // The one flag allowed silences the window messages; events still queue and still set the
    // handle.
    if (lNoNotifyFlags & ~long(AM_MEDIAEVENT_NONOTIFY)) return E_INVALIDARG;
    CAutoLock lock(&m_eventLock);
    m_notifyFlags = lNoNotifyFlags;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetNotifyFlags(long *lplNoNotifyFlags)
{
    if (!lplNoNotifyFlags) return E_POINTER;
    CAutoLock lock(&m_eventLock);
    *lplNoNotifyFlags = m_notifyFlags;
    return S_OK;
}

// Drops a partly gathered set of completions, so that a renderer which finished before a seek does
// not count towards the next completion.
void FilterGraph::ForgetCompletions()
{
    CAutoLock lock(&m_eventLock);
    m_completed.clear();
}

// Asks the filters for their pins anew at each call. It takes m_lock, so Notify must not call it
// and reads m_streamingRenderers instead.
size_t FilterGraph::CountRenderers()
{
    CAutoLock lock(&m_lock);
    size_t count = 0;
    for (Member &m : m_filters)
        if (IsRenderer(m.filter)) ++count;
    return count;
}

HRESULT STDMETHODCALLTYPE FilterGraph::Notify(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    if (EventCode == EC_COMPLETE && m_defaultComplete) {
        // The renderers were counted when streaming began: a state change
        // holds the graph's lock while it waits for the streaming thread that
        // reports this, so taking that lock here would stop both.
        auto *filter = reinterpret_cast<IBaseFilter *>(EventParam2);
        const size_t renderers = m_streamingRenderers.load();
        {
            CAutoLock lock(&m_eventLock);
            if (filter && std::find(m_completed.begin(), m_completed.end(), filter) == m_completed.end())
                m_completed.push_back(filter);
            // With 2 renderers, the first report leaves 1 filter in the list and returns here; the
            // second makes it 2 and goes on. A repeated report adds nothing. A count of 0 is
            // raised to 1, so an empty list never completes the graph.
            if (m_completed.size() < std::max<size_t>(renderers, 1)) return S_OK;
            m_completed.clear();
        }
        // The whole graph's completion, announced like any other event.
        QueueEvent({ EC_COMPLETE, EventParam1, 0 });
        return S_OK;
    }
    // Other events, and EC_COMPLETE once its default handling is cancelled, are queued with their
    // parameters unchanged.
    QueueEvent({ EventCode, EventParam1, EventParam2 });
    return S_OK;
}

// Gives out the graph's own handle, not a duplicate, so the caller must not close it.
HRESULT STDMETHODCALLTYPE FilterGraph::GetEventHandle(OAEVENT *hEvent)
{
    if (!hEvent) return E_POINTER;
    *hEvent = reinterpret_cast<OAEVENT>(m_eventSignal);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetEvent(long *lEventCode, LONG_PTR *lParam1, LONG_PTR *lParam2, long msTimeout)
{
    if (!lEventCode || !lParam1 || !lParam2) return E_POINTER;
    // A negative timeout waits without limit. The wait comes before the lock, because QueueEvent
    // needs that lock to set the handle.
    if (WaitForSingleObject(m_eventSignal, msTimeout < 0 ? INFINITE : DWORD(msTimeout)) != WAIT_OBJECT_0) return E_ABORT;
    CAutoLock lock(&m_eventLock);
    // Another thread may have taken the last event between the wait and the lock; the call then
    // ends as if it had timed out.
    if (m_events.empty()) {
        ResetEvent(m_eventSignal);
        return E_ABORT;
    }
    const Event e = m_events.front();
    m_events.pop_front();
    if (m_events.empty()) ResetEvent(m_eventSignal);
    *lEventCode = e.code;
    *lParam1 = e.param1;
    *lParam2 = e.param2;
    return S_OK;
}

// Events that do not end playback are taken out of the queue and discarded on the way, so a later
// GetEvent will not see them.
HRESULT STDMETHODCALLTYPE FilterGraph::WaitForCompletion(long msTimeout, long *pEvCode)
{
    if (!pEvCode) return E_POINTER;
    *pEvCode = 0;
    const DWORD start = GetTickCount();
    for (;;) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        long left = msTimeout;
        if (msTimeout >= 0) {
            // The timeout covers the whole call, not each event: with 1000 ms allowed and 300
            // spent, GetEvent is given 700. The unsigned subtraction stays right when the tick
            // count wraps.
            const long spent = long(GetTickCount() - start);
            if (spent >= msTimeout) return E_ABORT;
            left = msTimeout - spent;
        }
        if (FAILED(GetEvent(&code, &p1, &p2, left))) return E_ABORT;
        if (code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT) {
            *pEvCode = code;
            return S_OK;
        }
    }
}

// Afterwards each renderer's EC_COMPLETE reaches the application with its filter as second
// parameter, and the counting is left to the application.
HRESULT STDMETHODCALLTYPE FilterGraph::CancelDefaultHandling(long lEvCode)
{
    if (lEvCode != EC_COMPLETE) return E_INVALIDARG;
    m_defaultComplete = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::RestoreDefaultHandling(long lEvCode)
{
    if (lEvCode != EC_COMPLETE) return E_INVALIDARG;
    m_defaultComplete = true;
    return S_OK;
}

// Takes the first stream end, in the order of m_filters, whose upstream pin offers seeking; others
// are passed over. The caller owns the reference returned.
IMediaSeeking *FilterGraph::RendererSeeking()
{
    CAutoLock lock(&m_lock);
    for (Member &m : m_filters) {
        IPin *upstream = RendererUpstream(m.filter);
        if (!upstream) continue;
        IMediaSeeking *seeking = nullptr;
        upstream->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void **>(&seeking));
        upstream->Release();
        if (seeking) return seeking;
    }
    return nullptr;
}

// Forms the whole body of a seeking method. The interface is looked up at each call and released
// after it, so no pointer outlives a change to the graph.
#define VN_GRAPH_SEEKING(call)                  \
    IMediaSeeking *seeking = RendererSeeking(); \
    if (!seeking) return E_NOTIMPL;             \
    const HRESULT hr = seeking->call;           \
    seeking->Release();                         \
    return hr

HRESULT STDMETHODCALLTYPE FilterGraph::GetCapabilities(DWORD *p) { VN_GRAPH_SEEKING(GetCapabilities(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::CheckCapabilities(DWORD *p) { VN_GRAPH_SEEKING(CheckCapabilities(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::IsFormatSupported(const GUID *p) { VN_GRAPH_SEEKING(IsFormatSupported(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::QueryPreferredFormat(GUID *p) { VN_GRAPH_SEEKING(QueryPreferredFormat(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetTimeFormat(GUID *p) { VN_GRAPH_SEEKING(GetTimeFormat(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::IsUsingTimeFormat(const GUID *p) { VN_GRAPH_SEEKING(IsUsingTimeFormat(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::SetTimeFormat(const GUID *p) { VN_GRAPH_SEEKING(SetTimeFormat(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetDuration(LONGLONG *p) { VN_GRAPH_SEEKING(GetDuration(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetStopPosition(LONGLONG *p) { VN_GRAPH_SEEKING(GetStopPosition(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetCurrentPosition(LONGLONG *p) { VN_GRAPH_SEEKING(GetCurrentPosition(p)); }
HRESULT STDMETHODCALLTYPE FilterGraph::ConvertTimeFormat(LONGLONG *t, const GUID *tf, LONGLONG s, const GUID *sf)
{
    VN_GRAPH_SEEKING(ConvertTimeFormat(t, tf, s, sf));
}
HRESULT STDMETHODCALLTYPE FilterGraph::SetPositions(LONGLONG *c, DWORD cf, LONGLONG *s, DWORD sf)
{
    // The renderers complete anew from the new position.
    ForgetCompletions();
    VN_GRAPH_SEEKING(SetPositions(c, cf, s, sf));
}
HRESULT STDMETHODCALLTYPE FilterGraph::GetPositions(LONGLONG *c, LONGLONG *s) { VN_GRAPH_SEEKING(GetPositions(c, s)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetAvailable(LONGLONG *e, LONGLONG *l) { VN_GRAPH_SEEKING(GetAvailable(e, l)); }
HRESULT STDMETHODCALLTYPE FilterGraph::SetRate(double r) { VN_GRAPH_SEEKING(SetRate(r)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetRate(double *r) { VN_GRAPH_SEEKING(GetRate(r)); }
HRESULT STDMETHODCALLTYPE FilterGraph::GetPreroll(LONGLONG *p) { VN_GRAPH_SEEKING(GetPreroll(p)); }

#undef VN_GRAPH_SEEKING

} // namespace vn::dshow
