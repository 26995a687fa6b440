/*
 * Builds, runs and tears down an engine filter graph, and connects filters in it. BuildGraph makes
 * the graph and its interfaces, lets m_builder fill it, and ends in OnBuildThreadComplete, which
 * starts event handling or undoes the lot. A connection wraps its two ends in CDXConnectFilter
 * objects, so one Connect handles pins, filters and creators alike before RenderStream joins them.
 * Creators are kept in m_creators in the order they were added. Init must precede BuildGraph, and
 * teardown stops the graph, removes the filters and then releases the interfaces. The waits poll
 * the state while pumping the thread's messages.
 */
#include "export/graph/DXFilterGraph.h"

#include "export/graph/DXLevelsSampler.h"

#include "export/dx/DXFilterVisitor.h"
#include "export/dx/DXMediaType.h"
#include "export/dx/DXPinFinders.h"
#include "export/dx/DXPinMediaTypes.h"

#include <afx.h>
#include <windows.h>

#include <new>

namespace QuarnAV::DX {

namespace {

QuarnGraphState FromFilterState(LONG state)
{
    switch (state) {
    case State_Paused: return QuarnGraphState_Paused;
    case State_Running: return QuarnGraphState_Running;
    default: return QuarnGraphState_Stopped;
    }
}

// Milliseconds that do not wrap.
ULONGLONG Now()
{
    return GetTickCount64();
}

// Lets a wait loop neither freeze the thread nor spin: it sleeps 20 ms just when PumpOneMessage
// returns false. Handlers run from here can change the graph under the waiting code.
void PumpOrSleep()
{
    if (!PumpOneMessage())
        Sleep(20);
}

} // namespace

// --- connection ends ------------------------------------------------------------

class CDXConnectFilter
{
public:
    virtual ~CDXConnectFilter() = default;
    virtual HRESULT Create() { return S_OK; }
    virtual HRESULT AddToGraph(CDXFilterGraph*, CGraphOptions*) { return S_OK; }
    // The object to connect (a pin or a filter) and, for a filter, the pin
    // category and major type to choose its pin by.
    virtual HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) = 0;
    virtual HRESULT OnDownstreamConnection() { return S_OK; }
    virtual HRESULT OnUpstreamConnection() { return S_OK; }
};

namespace {

HRESULT Clear(const GUID** category, const GUID** type, IUnknown** point)
{
    if (!category || !type || !point)
        return E_INVALIDARG;
    *category = *type = nullptr;
    *point = nullptr;
    return S_OK;
}

// Base of the ends made from a creator: it passes creation, joining and the two notices on. A null
// creator is accepted here and shows up as E_FAIL from Create, which ends Connect before anything
// is added.
class CDXConnectFilterCreateFilter : public CDXConnectFilter
{
public:
    explicit CDXConnectFilterCreateFilter(CDXCreateFilter* creator) : m_creator(creator) {}
    HRESULT Create() override { return m_creator ? m_creator->Create() : E_FAIL; }
    HRESULT AddToGraph(CDXFilterGraph* graph, CGraphOptions* options) override
    {
        return m_creator ? m_creator->AddToGraph(graph, options) : E_FAIL;
    }
    HRESULT OnDownstreamConnection() override { return m_creator ? m_creator->OnDownstreamConnection() : E_FAIL; }
    HRESULT OnUpstreamConnection() override { return m_creator ? m_creator->OnUpstreamConnection() : E_FAIL; }

protected:
    Kernel::CPtr<CDXCreateFilter> m_creator;
};

class CDXConnectFilterCreateFilterIBaseFilter : public CDXConnectFilterCreateFilter
{
public:
    using CDXConnectFilterCreateFilter::CDXConnectFilterCreateFilter;
    HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) override
    {
        HRESULT hr = Clear(category, type, point);
        if (FAILED(hr))
            return hr;
        if (!m_creator)
            return E_FAIL;
        CDXFilter filter;
        hr = m_creator->GetFilter(filter);
        if (FAILED(hr))
            return hr;
        *point = filter.Detach();
        // Some creators, the file source for one, report being created before they hold a filter,
        // so success above does not prove there is one. Detach passes the reference to the caller.
        return *point ? S_OK : E_FAIL;
    }
};

class CDXConnectFilterCreateFilterPinType : public CDXConnectFilterCreateFilter
{
public:
    // The two GUID pointers are kept as given and must stay valid until Connect returns.
    CDXConnectFilterCreateFilterPinType(CDXCreateFilter* creator, const GUID* category, const GUID* type)
        : CDXConnectFilterCreateFilter(creator), m_category(category), m_type(type)
    {
    }
    HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) override
    {
        HRESULT hr = Clear(category, type, point);
        if (FAILED(hr))
            return hr;
        if (!m_creator)
            return E_FAIL;
        IPin* pin = nullptr;
        // A pin the creator picks itself wins; category and type then stay null because there is
        // nothing left to choose. ERROR_NOT_FOUND means it has no such pin, so the whole filter
        // goes out with category and type for RenderStream to search by. Other failures stop the
        // connection.
        hr = m_creator->GetCustomOutputPin(m_category, m_type, &pin, true);
        if (SUCCEEDED(hr) && pin) {
            *point = pin;
            return S_OK;
        }
        if (hr != HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
            return FAILED(hr) ? hr : E_FAIL;
        CDXFilter filter;
        hr = m_creator->GetFilter(filter);
        if (FAILED(hr))
            return hr;
        *point = filter.Detach();
        *category = m_category;
        *type = m_type;
        return S_OK;
    }

private:
    const GUID* m_category;
    const GUID* m_type;
};

class CDXConnectFilterCreateFilterPinId : public CDXConnectFilterCreateFilter
{
public:
    CDXConnectFilterCreateFilterPinId(CDXCreateFilter* creator, const wchar_t* pinId)
        : CDXConnectFilterCreateFilter(creator), m_pinId(pinId ? pinId : L"")
    {
    }
    HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) override
    {
        HRESULT hr = Clear(category, type, point);
        if (FAILED(hr))
            return hr;
        if (!m_creator)
            return E_FAIL;
        IPin* pin = nullptr;
        hr = m_creator->GetOutputPin(m_pinId, &pin);
        if (FAILED(hr))
            return hr;
        if (!pin)
            return E_FAIL;
        *point = pin;
        return S_OK;
    }

private:
    CString m_pinId;
};

class CDXConnectFilterIBaseFilter : public CDXConnectFilter
{
public:
    CDXConnectFilterIBaseFilter(IBaseFilter* filter, const GUID* category = nullptr, const GUID* type = nullptr)
        : m_filter(filter), m_category(category), m_type(type)
    {
    }
    HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) override
    {
        HRESULT hr = Clear(category, type, point);
        if (FAILED(hr))
            return hr;
        if (!m_filter)
            return E_FAIL;
        *point = m_filter;
        m_filter.p->AddRef();
        *category = m_category;
        *type = m_type;
        return S_OK;
    }

private:
    CComPtr<IBaseFilter> m_filter;
    const GUID* m_category;
    const GUID* m_type;
};

// Usable as the upstream end: Connect asks the downstream object for IBaseFilter, which a pin does
// not answer.
class CDXConnectFilterIPin : public CDXConnectFilter
{
public:
    explicit CDXConnectFilterIPin(IPin* pin) : m_pin(pin) {}
    HRESULT GetConnection(const GUID** category, const GUID** type, IUnknown** point) override
    {
        HRESULT hr = Clear(category, type, point);
        if (FAILED(hr))
            return hr;
        if (!m_pin)
            return E_FAIL;
        *point = m_pin;
        m_pin.p->AddRef();
        return S_OK;
    }

private:
    CComPtr<IPin> m_pin;
};

// A free pin further along the chain from a filter (or a pin's filter):
// downstream an output, upstream an input, of the category and type.
class CDXFindConnectedPin : public CDXFilterVisitor
{
public:
    HRESULT FindDownstream(ICaptureGraphBuilder2* builder, IUnknown* start, const GUID* category, const GUID* type,
                           bool unconnectedOnly, IPin** pin)
    {
        return Find(builder, start, category, type, unconnectedOnly, false, pin);
    }

protected:
    HRESULT VisitFilter(IBaseFilter* filter) override
    {
        CComPtr<IPin> pin;
        // Takes the first match. 2 and 0 both pass as success in Find, so a search that finds
        // nothing can succeed with a null pin; callers have to test the pin, not the result.
        if (SUCCEEDED(m_builder->FindPin(filter, m_upstream ? PINDIR_INPUT : PINDIR_OUTPUT, m_category, m_type,
                                         m_unconnectedOnly, 0, &pin)) &&
            pin) {
            m_found = pin;
            return 2;
        }
        return 0;
    }

private:
    HRESULT Find(ICaptureGraphBuilder2* builder, IUnknown* start, const GUID* category, const GUID* type,
                 bool unconnectedOnly, bool upstream, IPin** pin)
    {
        m_found.Release();
        if (!builder || !start || !pin)
            return E_FAIL;
        *pin = nullptr;
        m_builder = builder;
        m_category = category;
        m_type = type;
        m_unconnectedOnly = unconnectedOnly;
        m_upstream = upstream;
        CComPtr<IBaseFilter> filter;
        // The start may be a filter or a pin; a pin is traded for its filter. Attach takes over
        // the reference that QueryPinInfo returned, so it is not counted twice.
        if (FAILED(start->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter))) || !filter) {
            CComPtr<IPin> startPin;
            if (FAILED(start->QueryInterface(IID_IPin, reinterpret_cast<void**>(&startPin))) || !startPin)
                return E_FAIL;
            PIN_INFO info {};
            HRESULT hr = startPin->QueryPinInfo(&info);
            if (FAILED(hr))
                return hr;
            filter.Attach(info.pFilter);
        }
        HRESULT hr = upstream ? VisitUpstreamFilters(filter) : VisitDownstreamFilters(filter);
        if (FAILED(hr))
            return hr;
        *pin = m_found.Detach();
        return hr;
    }

    CComPtr<ICaptureGraphBuilder2> m_builder;
    const GUID* m_category { nullptr };
    const GUID* m_type { nullptr };
    bool m_unconnectedOnly { true };
    bool m_upstream { false };
    CComPtr<IPin> m_found;
};

bool IsConnected(IPin* pin)
{
    CComPtr<IPin> peer;
    return SUCCEEDED(pin->ConnectedTo(&peer)) && peer;
}

} // namespace

// --- the event handler ------------------------------------------------------------

HRESULT CDXFilterGraphNotifyHandler::SetFilterGraph(CDXFilterGraph* graph)
{
    m_graph = graph;
    return S_OK;
}

HRESULT CDXFilterGraphNotifyHandler::OnAdd()
{
    if (!m_graph)
        return E_FAIL;
    QuarnGraphState state;
    m_graph->GetState(state, 0, nullptr);
    // m_active gates the Notify calls in OnMsg: events met while it is false are taken from the
    // queue and freed, not reported.
    m_active = true;
    return S_OK;
}

HRESULT CDXFilterGraphNotifyHandler::OnRemove()
{
    if (!m_graph)
        return E_FAIL;
    QuarnGraphState state;
    HRESULT hr = m_graph->GetState(state, 0, nullptr);
    m_active = false;
    return hr;
}

LRESULT CDXFilterGraphNotifyHandler::OnMsg(UINT, WPARAM, LPARAM lParam)
{
    // BuildGraph registers the window with 0 as instance data, so a message with another value is
    // not this graph's.
    if (!m_graph || lParam != 0)
        return 0;
    CComPtr<IMediaEventEx> events;
    // This reference lets the loop finish even if a Notify call tears the graph down and releases
    // its interfaces.
    if (FAILED(m_graph->GetIMediaEventEx(&events)) || !events)
        return 0;
    long code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // Empties the queue, since one posted message may stand for several events; the 0 timeout ends
    // the loop when nothing is left instead of waiting.
    while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
        switch (code) {
        case EC_COMPLETE:
            if (param2 == 0 && m_active)
                NotifyRenderComplete(long(param1));
            break;
        case EC_USERABORT:
            if (m_active)
                NotifyUserAbort();
            break;
        case EC_ERRORABORT:
            if (m_active)
                NotifyErrorAbort(long(param1));
            break;
        case EC_LENGTH_CHANGED:
            if (m_active)
                NotifyVideoLengthChanged();
            break;
        case EC_DEVICE_LOST:
            if (m_active)
                NotifyDeviceLost(int(param2));
            break;
        default: break;
        }
        events->FreeEventParams(code, param1, param2);
    }
    return 0;
}

// --- waits --------------------------------------------------------------------------

HRESULT CWaitForEvent::Wait(DWORD msTimeout)
{
    // Check answers 0 when done, negative on failure and positive to go on. It runs at least once,
    // even with a timeout of 0. With 50 ms, an empty queue and exact 20 ms sleeps it runs at 0, 20
    // and 40 ms; at 60 the deadline has passed and the wait ends without a last look.
    const ULONGLONG deadline = Now() + msTimeout;
    for (;;) {
        HRESULT r = Check();
        if (r == 0)
            return S_OK;
        if (r < 0)
            return r;
        PumpOrSleep();
        if (Now() >= deadline)
            return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    }
}

HRESULT CWaitForGraphState::Wait(IMediaControl* control, QuarnGraphState state, DWORD msTimeout)
{
    if (!control)
        return E_INVALIDARG;
    m_control = control;
    m_state = state;
    HRESULT hr = CWaitForEvent::Wait(msTimeout);
    m_control.Release();
    return hr;
}

HRESULT CWaitForGraphState::Check()
{
    OAFilterState state = 0;
    HRESULT hr = m_control->GetState(0, &state);
    if (FAILED(hr))
        return hr;
    // An intermediate answer is a success code, so FAILED does not catch it. A graph settled in a
    // different state gives E_FAIL at once instead of running into the timeout.
    if (hr == VFW_S_STATE_INTERMEDIATE)
        return 1;
    return FromFilterState(state) == m_state ? S_OK : E_FAIL;
}

// --- the graph ----------------------------------------------------------------------

CDXFilterGraph::CDXFilterGraph(CDXFilterGraphNotifyHandler* handler) : m_handler(handler)
{
    // The handler is used straight away and again in the destructor, so it must not be null and
    // must still exist then.
    m_handler->SetFilterGraph(this);
}

// The handler loses its graph first, so a late message finds nothing to act on. Stopping the graph
// and unhooking the window are DestroyGraph's work, so Terminate belongs before destruction.
CDXFilterGraph::~CDXFilterGraph()
{
    m_handler->SetFilterGraph(nullptr);
    DeleteLevelsSampler();
    m_creators.RemoveAll();
    ReleaseGraphInterfaces();
    delete m_builder;
}

HRESULT CDXFilterGraph::VerifyInitialised() const
{
    return m_initialised ? S_OK : E_UNEXPECTED;
}

HRESULT CDXFilterGraph::VerifyHasGraph() const
{
    HRESULT hr = VerifyInitialised();
    if (FAILED(hr))
        return hr;
    return m_graph ? S_OK : E_UNEXPECTED;
}

HRESULT CDXFilterGraph::Init(const wchar_t*)
{
    Terminate();
    HRESULT hr = CreateGraphOptions(m_options);
    if (SUCCEEDED(hr))
        hr = CreateGraphBuilder(&m_builder);
    if (FAILED(hr)) {
        Terminate();
        return hr;
    }
    // Set last: as long as it is false, Terminate takes its short branch, which copes with one of
    // the two being missing.
    m_initialised = true;
    return S_OK;
}

HRESULT CDXFilterGraph::Terminate()
{
    if (!m_initialised) {
        // A failed Init may have made one of the two.
        delete m_builder;
        m_builder = nullptr;
        m_options = nullptr;
        return S_OK;
    }
    // A failure here keeps the options and builder and leaves the object initialised, so Terminate
    // can be called again; with no m_graph left DestroyGraph then answers S_OK.
    HRESULT hr = DestroyGraph();
    if (FAILED(hr))
        return hr;
    DeleteLevelsSampler();
    if (m_options)
        m_options->DeleteOptions(false);
    m_options = nullptr;
    delete m_builder;
    m_builder = nullptr;
    m_initialised = false;
    return hr;
}

HRESULT CDXFilterGraph::BuildGraph()
{
    HRESULT hr = VerifyInitialised();
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(VerifyHasGraph()))
        return E_UNEXPECTED;
    // From here a step runs while hr is still good, and OnBuildThreadComplete cleans up after
    // whichever one failed. The builder makes the graph, so a subclass can supply a different one;
    // SetFiltergraph must follow before the capture builder searches for pins.
    hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                          reinterpret_cast<void**>(&m_captureBuilder));
    if (SUCCEEDED(hr))
        hr = m_builder->CreateGraph(&m_graph);
    if (SUCCEEDED(hr))
        hr = m_captureBuilder->SetFiltergraph(m_graph);
    if (SUCCEEDED(hr)) {
        m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
        m_graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_events));
        m_graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&m_basicVideo));
        m_graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_videoWindow));
        // The graph's basic video and window are its renderer's: they answer
        // only while a video renderer is in the graph, which a graph need not
        // have.
        if (!m_control || !m_events)
            hr = E_NOINTERFACE;
    }
    if (SUCCEEDED(hr)) {
        // Seeking must be on offer, but a refused time format does not fail the build.
        // TIME_FORMAT_MEDIA_TIME counts in units of 100 ns, so one second is 10,000,000.
        CComPtr<IMediaSeeking> seeking;
        hr = m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        if (FAILED(hr) || !seeking)
            hr = E_NOINTERFACE;
        else
            seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    }
    if (SUCCEEDED(hr)) {
        // Registered before the filters are connected, while the handler itself is added after a
        // successful build. A missing window passes here as a null handle and fails the build
        // later, in OnBuildThreadComplete.
        CNotifyWnd* window = GetNotifyWnd();
        hr = m_events->SetNotifyWindow(reinterpret_cast<OAHWND>(window ? window->GetSafeHwnd() : nullptr),
                                       kGraphEventMessage, 0);
    }
    if (SUCCEEDED(hr))
        hr = m_builder->BuildGraph();
    return OnBuildThreadComplete(0, hr);
}

HRESULT CDXFilterGraph::OnBuildThreadComplete(UINT, HRESULT hr)
{
    if (SUCCEEDED(hr)) {
        hr = NotifyFiltersGraphConnected();
        if (SUCCEEDED(hr)) {
            CNotifyWnd* window = GetNotifyWnd();
            hr = window ? window->AddHandler(kGraphEventMessage, m_handler) : E_FAIL;
        }
        if (SUCCEEDED(hr))
            return hr;
    }
    // hr is left alone from here on so that the caller gets the failure that led here. Filters go
    // before the interfaces because removing them needs m_graph.
    if (m_builder) {
        m_builder->DisableGraphSeek();
        m_builder->DestroyGraph();
    }
    RemoveAllFilters();
    ReleaseGraphInterfaces();
    return hr;
}

HRESULT CDXFilterGraph::DestroyGraph()
{
    if (!m_graph)
        return S_OK;
    QuarnGraphState state = QuarnGraphState_Stopped;
    HRESULT hr = GetState(state, 0, nullptr);
    // Stopping comes first because the steps below disconnect and release filters that must not be
    // streaming. A refused stop returns with the graph intact, so DestroyGraph can be tried again.
    if (state != QuarnGraphState_Stopped) {
        hr = SetState(QuarnGraphState_Stopped);
        if (FAILED(hr))
            return hr;
        // At most ten seconds, the thread's messages going on meanwhile; a
        // graph that does not stop in time is torn down all the same.
        CWaitForGraphState wait;
        hr = wait.Wait(m_control, QuarnGraphState_Stopped, 10000);
    }
    if (m_options)
        m_options->DeleteOptions(true);
    if (m_builder) {
        m_builder->DisableGraphSeek();
        hr = m_builder->DestroyGraph();
    }
    RemoveAllFilters();
    // The window is unhooked while m_events is still held. This result replaces the earlier ones,
    // a timed-out wait's included, and is what the caller sees.
    if (m_events)
        hr = m_events->SetNotifyWindow(0, 0, 0);
    if (CNotifyWnd* window = GetNotifyWnd())
        window->RemoveMsgHandler(kGraphEventMessage);
    DeleteLevelsSampler();
    ReleaseGraphInterfaces();
    return hr;
}

void CDXFilterGraph::ReleaseGraphInterfaces()
{
    m_control.Release();
    m_events.Release();
    m_basicVideo.Release();
    m_videoWindow.Release();
    m_captureBuilder.Release();
    m_graph.Release();
}

// Without a control interface state is left untouched; otherwise it is written even when the query
// fails. A transition comes back as S_OK, and just the intermediate flag tells it from a settled
// state.
HRESULT CDXFilterGraph::GetState(QuarnGraphState& state, long msTimeout, bool* intermediate) const
{
    if (!m_control)
        return E_UNEXPECTED;
    OAFilterState filterState = 0;
    HRESULT hr = m_control->GetState(msTimeout, &filterState);
    state = FromFilterState(filterState);
    if (intermediate)
        *intermediate = hr == VFW_S_STATE_INTERMEDIATE;
    return hr == VFW_S_STATE_INTERMEDIATE ? S_OK : hr;
}

HRESULT CDXFilterGraph::SetState(QuarnGraphState state)
{
    if (!m_control)
        return E_UNEXPECTED;
    switch (state) {
    case QuarnGraphState_Paused: return m_control->Pause();
    case QuarnGraphState_Running: return m_control->Run();
    default: return m_control->Stop();
    }
}

HRESULT CDXFilterGraph::WaitForState(QuarnGraphState state, DWORD msTimeout)
{
    const ULONGLONG deadline = Now() + msTimeout;
    for (;;) {
        OAFilterState filterState = 0;
        // m_control is read afresh on each turn, since a message handled in PumpOrSleep may have
        // destroyed the graph. Unlike CWaitForEvent, a timeout here ends in E_FAIL, the same as
        // settling in the wrong state.
        HRESULT hr = m_control ? m_control->GetState(0, &filterState) : E_UNEXPECTED;
        if (FAILED(hr))
            return hr;
        if (hr != VFW_S_STATE_INTERMEDIATE)
            return FromFilterState(filterState) == state ? S_OK : E_FAIL;
        PumpOrSleep();
        if (Now() >= deadline)
            return E_FAIL;
    }
}

// --- creators -----------------------------------------------------------------------

HRESULT CDXFilterGraph::AddFilter(CDXCreateFilter* creator)
{
    HRESULT hr = VerifyHasGraph();
    if (FAILED(hr))
        return hr;
    if (!creator)
        return E_INVALIDARG;
    CDXFilter filter;
    // Makes the filter if need be. Normally reached from CDXCreateFilter::DoAddToGraph; a direct
    // call leaves the creator's own m_graph null, and its OnGraphConnected then answers E_FAIL.
    hr = creator->GetFilter(filter);
    if (FAILED(hr))
        return hr;
    CString name;
    filter.GetFriendlyName(name);
    hr = m_graph->AddFilter(filter, name);
    if (FAILED(hr))
        return hr;
    hr = AddCreateFilter(creator);
    // Graph and list must agree: a filter without its listed creator would not be found by
    // RemoveAllFilters.
    if (FAILED(hr))
        m_graph->RemoveFilter(filter);
    return hr;
}

HRESULT CDXFilterGraph::AddCreateFilter(CDXCreateFilter* creator)
{
    if (!creator)
        return E_INVALIDARG;
    try {
        // Does not look for duplicates; CDXCreateFilter::AddToGraph guards against them by
        // returning early once the creator is in a graph.
        m_creators.AddTail(Kernel::CPtr<CDXCreateFilter>(creator));
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXFilterGraph::FindCreateFilter(CDXCreateFilter* creator, POSITION* position)
{
    if (!position)
        return E_INVALIDARG;
    for (POSITION pos = m_creators.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (m_creators.GetNext(pos).Get() == creator) {
            *position = at;
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT CDXFilterGraph::RemoveFilter(CDXCreateFilter* creator)
{
    POSITION position = nullptr;
    HRESULT hr = FindCreateFilter(creator, &position);
    if (FAILED(hr))
        return hr;
    // Held while its filter leaves the graph.
    Kernel::CPtr<CDXCreateFilter> held(creator);
    m_creators.RemoveAt(position);
    CDXFilter filter;
    // IsCreated is asked first because GetFilter would otherwise make a filter just to remove it.
    if (creator->IsCreated() && m_graph && SUCCEEDED(creator->GetFilter(filter)) && filter)
        return m_graph->RemoveFilter(filter);
    return S_OK;
}

HRESULT CDXFilterGraph::RemoveAllFilters()
{
    while (!m_creators.IsEmpty()) {
        // An own reference, since leaving the graph drops the listed one while RemoveFromGraph is
        // still running. Results are ignored: each pass takes the head off the list, here or
        // below.
        Kernel::CPtr<CDXCreateFilter> head = m_creators.GetHead();
        head->RemoveFromGraph();
        // A creator that was listed without joining this graph does not
        // take itself out: it goes here, so the loop ends.
        if (!m_creators.IsEmpty() && m_creators.GetHead().Get() == head.Get())
            RemoveFilter(head);
    }
    return S_OK;
}

HRESULT CDXFilterGraph::AddToGraph(CDXCreateFilter* creator)
{
    if (!creator)
        return E_INVALIDARG;
    return creator->AddToGraph(this, PassedOptions());
}

HRESULT CDXFilterGraph::NotifyFiltersGraphConnected()
{
    for (POSITION pos = m_creators.GetHeadPosition(); pos;) {
        // pos has moved on before the creator is called. The first failure ends the round and,
        // through OnBuildThreadComplete, the build.
        HRESULT hr = m_creators.GetNext(pos)->OnGraphConnected();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// --- interfaces ---------------------------------------------------------------------

HRESULT CDXFilterGraph::GetIGraphBuilder(IGraphBuilder** graph)
{
    if (!graph)
        return E_INVALIDARG;
    if (!m_graph)
        return E_FAIL;
    return m_graph.CopyTo(graph);
}

IGraphBuilder* CDXFilterGraph::GetIGraphBuilder()
{
    // Hands out a counted pointer that the caller must release, or null when there is no graph.
    if (m_graph)
        m_graph.p->AddRef();
    return m_graph;
}

HRESULT CDXFilterGraph::GetICaptureGraphBuilder2(ICaptureGraphBuilder2** builder)
{
    if (!builder)
        return E_INVALIDARG;
    if (!m_captureBuilder)
        return E_FAIL;
    return m_captureBuilder.CopyTo(builder);
}

HRESULT CDXFilterGraph::GetIVideoWindow(IVideoWindow** window)
{
    if (!window)
        return E_INVALIDARG;
    if (!m_videoWindow)
        return E_FAIL;
    return m_videoWindow.CopyTo(window);
}

HRESULT CDXFilterGraph::GetIMediaEventEx(IMediaEventEx** events)
{
    if (!events)
        return E_INVALIDARG;
    if (!m_events)
        return E_FAIL;
    return m_events.CopyTo(events);
}

HRESULT CDXFilterGraph::GetIMediaSeeking(IMediaSeeking** seeking)
{
    if (!seeking)
        return E_INVALIDARG;
    if (!m_graph)
        return E_NOTIMPL;
    if (FAILED(m_graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking))) || !*seeking)
        return E_FAIL;
    return S_OK;
}

HRESULT CDXFilterGraph::FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid,
                                      void** object)
{
    if (!m_captureBuilder)
        return E_FAIL;
    return m_captureBuilder->FindInterface(category, type, filter, riid, object);
}

HRESULT CDXFilterGraph::AddSourceFilter(const wchar_t* file, const wchar_t* filterName, IBaseFilter** filter)
{
    HRESULT hr = VerifyHasGraph();
    if (FAILED(hr))
        return hr;
    if (!file || !filterName)
        return E_INVALIDARG;
    // Adds to the engine graph alone, not to m_creators; RemoveAllFilters reaches such a filter
    // just when its creator is listed as well.
    return m_graph->AddSourceFilter(file, filterName, filter);
}

// --- connections --------------------------------------------------------------------

HRESULT CDXFilterGraph::Connect(CDXConnectFilter& upstream, CDXConnectFilter& downstream)
{
    HRESULT hr = VerifyHasGraph();
    if (FAILED(hr))
        return hr;
    // Both ends are made before either is added, so a filter that cannot be created leaves the
    // graph unchanged. Both then join before GetConnection, because some pins exist only inside a
    // graph. Ends added here stay in when a later step fails.
    if (FAILED(hr = upstream.Create()) || FAILED(hr = downstream.Create()))
        return hr;
    CGraphOptions* options = PassedOptions();
    if (FAILED(hr = upstream.AddToGraph(this, options)) || FAILED(hr = downstream.AddToGraph(this, options)))
        return hr;
    const GUID* category = nullptr;
    const GUID* type = nullptr;
    CComPtr<IUnknown> source, sink;
    hr = upstream.GetConnection(&category, &type, &source);
    if (FAILED(hr))
        return hr;
    // Category and type matter for the source alone; the sink's are dropped, as RenderStream
    // chooses its input by the source's major type.
    const GUID* unusedCategory = nullptr;
    const GUID* unusedType = nullptr;
    hr = downstream.GetConnection(&unusedCategory, &unusedType, &sink);
    if (FAILED(hr))
        return hr;
    CComPtr<IBaseFilter> sinkFilter;
    if (!sink || FAILED(sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sinkFilter))) || !sinkFilter)
        return E_FAIL;
    hr = RenderStream(category, type, source, nullptr, sinkFilter);
    if (FAILED(hr))
        return hr;
    hr = upstream.OnDownstreamConnection();
    if (FAILED(hr))
        return hr;
    return downstream.OnUpstreamConnection();
}

HRESULT CDXFilterGraph::Connect(IPin* upstream, CDXCreateFilter* downstream)
{
    // This and the overloads below differ in how they wrap their ends. A creator given without pin
    // id, category or type goes in as a whole filter, and RenderStream picks its pin.
    CDXConnectFilterIPin up(upstream);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(IBaseFilter* upstream, CDXCreateFilter* downstream, const GUID* category,
                                const GUID* type)
{
    CDXConnectFilterIBaseFilter up(upstream, category, type);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(IBaseFilter* upstream, CDXCreateFilter* downstream)
{
    CDXConnectFilterIBaseFilter up(upstream);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, IBaseFilter* downstream, const wchar_t* pinId)
{
    // The id is resolved by the creator, and an unknown one fails the connection instead of
    // falling back to a different pin.
    CDXConnectFilterCreateFilterPinId up(upstream, pinId);
    CDXConnectFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, IBaseFilter* downstream, const GUID* category,
                                const GUID* type)
{
    CDXConnectFilterCreateFilterPinType up(upstream, category, type);
    CDXConnectFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, IBaseFilter* downstream)
{
    CDXConnectFilterCreateFilterIBaseFilter up(upstream);
    CDXConnectFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream, const wchar_t* pinId)
{
    CDXConnectFilterCreateFilterPinId up(upstream, pinId);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream, const GUID* category,
                                const GUID* type)
{
    CDXConnectFilterCreateFilterPinType up(upstream, category, type);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream)
{
    CDXConnectFilterCreateFilterIBaseFilter up(upstream);
    CDXConnectFilterCreateFilterIBaseFilter down(downstream);
    return Connect(up, down);
}

HRESULT CDXFilterGraph::RenderStream(const GUID* category, const GUID* type, IUnknown* source,
                                     IBaseFilter* intermediate, IBaseFilter* sink)
{
    HRESULT hr = VerifyHasGraph();
    if (FAILED(hr))
        return hr;
    if (!m_captureBuilder)
        return E_FAIL;
    // Tries a plain pin-to-pin connection before the capture builder's own method. An intermediate
    // filter or a missing source leads straight to that method.
    if (!intermediate && source) {
        CComPtr<IPin> sourcePin;
        CComPtr<IBaseFilter> sourceFilter;
        source->QueryInterface(IID_IPin, reinterpret_cast<void**>(&sourcePin));
        source->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&sourceFilter));
        if (sourceFilter) {
            // A source filter whose matching output is taken, say by a tee, is followed downstream
            // to a free output of the same category and type, such as the tee's second one.
            // Release comes before reuse because CComPtr's & expects an empty pointer.
            if (FAILED(m_captureBuilder->FindPin(sourceFilter, PINDIR_OUTPUT, category, type, TRUE, 0, &sourcePin)) ||
                !sourcePin) {
                sourcePin.Release();
                CDXFindConnectedPin().FindDownstream(m_captureBuilder, sourceFilter, category, type, true, &sourcePin);
            }
        }
        // A pin given by the caller may be connected already; the search then goes on past it for
        // a free output of whatever kind. If none turns up, sourcePin becomes null and the direct
        // attempt is skipped.
        if (sourcePin && IsConnected(sourcePin)) {
            CComPtr<IPin> further;
            CDXFindConnectedPin().FindDownstream(m_captureBuilder, sourcePin, nullptr, nullptr, true, &further);
            sourcePin = further;
        }
        GUID major = GUID_NULL;
        if (sourcePin && SUCCEEDED(CDXPinGetMajorType::StaticGetMajorType(sourcePin, major))) {
            CComPtr<IPin> sinkPin;
            // An input of the source's major type is preferred, then the first free input, since a
            // sink may not declare its types before it is connected.
            if (FAILED(m_captureBuilder->FindPin(sink, PINDIR_INPUT, nullptr, &major, TRUE, 0, &sinkPin)) || !sinkPin) {
                sinkPin.Release();
                m_captureBuilder->FindPin(sink, PINDIR_INPUT, nullptr, nullptr, TRUE, 0, &sinkPin);
            }
            if (sinkPin) {
                hr = ConnectDirect(sourcePin, sinkPin);
                if (FAILED(hr))
                    hr = ConnectWithColourSpaceConverter(sourcePin, sinkPin);
                // Failure of both is not final: the capture builder below may still put other
                // filters in between. It gets the caller's source, not the pin found above.
                if (SUCCEEDED(hr))
                    return hr;
            }
        }
    }
    return m_captureBuilder->RenderStream(category, type, source, intermediate, sink);
}

HRESULT CDXFilterGraph::ConnectDirect(IPin* out, IPin* in)
{
    // Null leaves the media type to the two pins. If they cannot agree, the source's first listed
    // type is offered explicitly, once; no further types are tried.
    HRESULT hr = m_graph->ConnectDirect(out, in, nullptr);
    if (SUCCEEDED(hr))
        return hr;
    CComPtr<IEnumMediaTypes> types;
    hr = out->EnumMediaTypes(&types);
    if (FAILED(hr) || !types)
        return FAILED(hr) ? hr : E_FAIL;
    hr = types->Reset();
    if (FAILED(hr))
        return hr;
    AM_MEDIA_TYPE* first = nullptr;
    ULONG fetched = 0;
    // Next returns S_FALSE, itself a success code, when the pin lists nothing, hence the
    // comparison with S_OK.
    if (types->Next(1, &first, &fetched) != S_OK || fetched != 1 || !first)
        return E_FAIL;
    hr = m_graph->ConnectDirect(out, in, first);
    DeleteMediaType(first);
    return hr;
}

HRESULT CDXFilterGraph::ConnectWithColourSpaceConverter(IPin* out, IPin* in)
{
    // Joins the graph through its creator, so on success the list in m_creators keeps it after
    // this pointer goes; it gets no options.
    Kernel::CPtr<CDXCreateFilter> converter(new CDXCreateColourSpaceConverterFilter);
    HRESULT hr = converter->Create();
    if (FAILED(hr))
        return hr;
    CDXFilter filter;
    if (FAILED(hr = converter->GetFilter(filter)) || FAILED(hr = converter->AddToGraph(this, nullptr)))
        return hr;
    CComPtr<IPin> converterIn, converterOut;
    // Input first: a transform filter has output types to offer once its input is connected. The
    // third argument picks the direction, true for input and false for output. A lookup that
    // succeeds without a pin counts as failure.
    hr = CDXFindPinFromIndex::StaticFind(filter, 0, true, &converterIn);
    if (SUCCEEDED(hr) && converterIn)
        hr = ConnectDirect(out, converterIn);
    else if (SUCCEEDED(hr))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = CDXFindPinFromIndex::StaticFind(filter, 0, false, &converterOut);
        if (SUCCEEDED(hr) && converterOut)
            hr = ConnectDirect(converterOut, in);
        else if (SUCCEEDED(hr))
            hr = E_FAIL;
    }
    if (FAILED(hr)) {
        // Removal breaks a half-made connection, which leaves out free again for RenderStream's
        // fallback.
        converter->RemoveFromGraph();
        return hr;
    }
    return S_OK;
}

HRESULT CDXStandardGraphBuilder::CreateGraph(IGraphBuilder** graph)
{
    if (!graph)
        return E_INVALIDARG;
    // The plain engine graph; the caller owns the reference. BuildGraph receives it in m_graph and
    // queries the other interfaces from it.
    return CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                            reinterpret_cast<void**>(graph));
}

} // namespace QuarnAV::DX
