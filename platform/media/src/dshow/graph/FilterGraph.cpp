/*
 * Keeps a set of media filters, connects their pins and moves them together between stopped,
 * paused and running. AddFilter takes a reference to each filter, and every connection is finally
 * made in ConnectDirect, so the checks on state, membership and direction sit there. Connect adds
 * helper filters when two pins do not fit, and takes them out again if that fails. State changes
 * go from the renderers back to the sources, and Pause keeps the position from which Run goes on.
 * Methods call one another with m_lock held, which relies on the lock being recursive.
 */
#include "dshow/graph/FilterGraph.h"
#include "dshow/ClassRegistration.h"
#include "dshow/ListEnumerator.h"
#include "dshow/Filters.h"
#include "dshow/reading/ReadingFilters.h"
#include <atlbase.h>
#include <algorithm>
#include <functional>
#include <map>

namespace vn::dshow {
namespace {

ClassRegistration g_graphClass(CLSID_FilterGraph, &CreateFilterGraph);

// Calls visit for every pin of a filter (with its own reference).
void ForEachPin(IBaseFilter *filter, const std::function<void(IPin *)> &visit)
{
    IEnumPins *pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return;
    IPin *pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        // The reference is dropped right after the visit, so a visitor that keeps the pin must
        // take its own, as ConnectThrough does with CComPtr.
        visit(pin);
        pin->Release();
    }
    pins->Release();
}

const REFERENCE_TIME kStartDelay = 100000;  // 10 ms for the filters to start

} // namespace

HRESULT CreateFilterGraph(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    auto *graph = new (std::nothrow) FilterGraph(nullptr, &hr);
    if (!graph) return E_OUTOFMEMORY;
    // The new graph's count is 0, so it is held during the query; the release below deletes it
    // when the query fails.
    graph->NonDelegatingAddRef();
    hr = graph->NonDelegatingQueryInterface(riid, ppv);
    graph->NonDelegatingRelease();
    return hr;
}

FilterGraph::FilterGraph(LPUNKNOWN pUnk, HRESULT *phr) : CUnknown(L"Filter graph", pUnk, phr)
{
    // A manual-reset event, not signalled at first: it stays set until it is reset, however many
    // threads wait on it.
    m_eventSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_eventSignal && phr && SUCCEEDED(*phr)) *phr = E_OUTOFMEMORY;
}

FilterGraph::~FilterGraph()
{
    // Filters must be stopped first, because pins refuse to disconnect while their filter is
    // active.
    Stop();
    // Pins still waiting to be reconnected each hold a reference taken in Reconnect.
    for (IPin *pin : m_reconnects) pin->Release();
    m_reconnects.clear();
    // Connections hold their filters: undo them all before letting go.
    for (Member &m : m_filters) DisconnectPins(m.filter);
    for (Member &m : m_filters) {
        m.filter->SetSyncSource(nullptr);
        // A filter keeps the graph's address without a reference, so it must forget it before the
        // graph is gone; another owner may keep the filter alive.
        m.filter->JoinFilterGraph(nullptr, nullptr);
        m.filter->Release();
    }
    if (m_pClock) m_pClock->Release();
    if (m_eventSignal) CloseHandle(m_eventSignal);
}

HRESULT STDMETHODCALLTYPE FilterGraph::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IFilterGraph) return GetInterface(static_cast<IFilterGraph *>(this), ppv);
    if (riid == IID_IGraphBuilder) return GetInterface(static_cast<IGraphBuilder *>(this), ppv);
    if (riid == IID_IFilterGraph2) return GetInterface(static_cast<IFilterGraph2 *>(this), ppv);
    if (riid == IID_IMediaControl) return GetInterface(static_cast<IMediaControl *>(this), ppv);
    // IMediaEventEx extends IMediaEvent, so one pointer answers for both.
    if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx)
        return GetInterface(static_cast<IMediaEventEx *>(this), ppv);
    if (riid == IID_IMediaEventSink) return GetInterface(static_cast<IMediaEventSink *>(this), ppv);
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking *>(this), ppv);
    // Several of these interfaces derive from IDispatch, so the cast has to name one;
    // IMediaControl stands for it.
    if (riid == IID_IDispatch) return GetInterface(static_cast<IMediaControl *>(this), ppv);
    if (riid == IID_IMediaFilter) return GetInterface(static_cast<IMediaFilter *>(this), ppv);
    if (riid == IID_IPersist) return GetInterface(static_cast<IPersist *>(this), ppv);
    if (riid == IID_IGraphConfig) return GetInterface(static_cast<IGraphConfig *>(this), ppv);
    if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow *>(this), ppv);
    if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// The first filter, in the order of adding, that has the interface, with a reference for the
// caller. The lock is let go on return, and that reference is what keeps the filter alive
// afterwards.
template <class I> I *FilterGraph::MemberInterface(REFIID riid)
{
    CAutoLock lock(&m_lock);
    for (Member &m : m_filters) {
        I *found = nullptr;
        if (SUCCEEDED(m.filter->QueryInterface(riid, reinterpret_cast<void **>(&found))) && found) return found;
    }
    return nullptr;
}

// Passes a window or picture call to the first filter that has the interface, or returns
// E_NOINTERFACE. The filter is called without the graph's lock. The last line has no semicolon;
// the place of use supplies it.
#define VN_GRAPH_MEMBER(I, call)                           \
    I *member = MemberInterface<I>(IID_##I);               \
    if (!member) return E_NOINTERFACE;                     \
    const HRESULT hr = member->call;                       \
    member->Release();                                     \
    return hr

HRESULT STDMETHODCALLTYPE FilterGraph::put_WindowStyle(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_WindowStyle(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_WindowStyle(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_WindowStyle(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Visible(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_Visible(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Visible(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Visible(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Left(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_Left(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Left(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Left(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Width(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_Width(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Width(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Width(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Top(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_Top(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Top(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Top(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Height(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, put_Height(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Height(LONG *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Height(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_Owner(OAHWND v) { VN_GRAPH_MEMBER(IVideoWindow, put_Owner(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_Owner(OAHWND *v) { VN_GRAPH_MEMBER(IVideoWindow, get_Owner(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::put_MessageDrain(OAHWND v) { VN_GRAPH_MEMBER(IVideoWindow, put_MessageDrain(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_MessageDrain(OAHWND *v) { VN_GRAPH_MEMBER(IVideoWindow, get_MessageDrain(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::SetWindowForeground(LONG v) { VN_GRAPH_MEMBER(IVideoWindow, SetWindowForeground(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::NotifyOwnerMessage(OAHWND w, LONG m, LONG_PTR wp, LONG_PTR lp)
{
    VN_GRAPH_MEMBER(IVideoWindow, NotifyOwnerMessage(w, m, wp, lp));
}
HRESULT STDMETHODCALLTYPE FilterGraph::get_VideoWidth(LONG *v) { VN_GRAPH_MEMBER(IBasicVideo, get_VideoWidth(v)); }
HRESULT STDMETHODCALLTYPE FilterGraph::get_VideoHeight(LONG *v) { VN_GRAPH_MEMBER(IBasicVideo, get_VideoHeight(v)); }

#undef VN_GRAPH_MEMBER

// Compares addresses, so the filter must be given by the same IBaseFilter pointer it was added
// with. Callers hold m_lock.
bool FilterGraph::Contains(IBaseFilter *filter)
{
    return std::any_of(m_filters.begin(), m_filters.end(), [&](const Member &m) { return m.filter == filter; });
}

HRESULT STDMETHODCALLTYPE FilterGraph::AddFilter(IBaseFilter *pFilter, LPCWSTR pName)
{
    if (!pFilter) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (Contains(pFilter)) return VFW_E_DUPLICATE_NAME;
    // FILTER_INFO holds 128 characters. Cutting the name to 122 leaves room for a suffix of five,
    // such as " 0001", and the closing null: 122 + 5 + 1 = 128.
    std::wstring name = pName ? std::wstring(pName).substr(0, MAX_FILTER_NAME - 6) : L"Filter";
    HRESULT result = S_OK;
    auto taken = [&](const std::wstring &n) {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const Member &m) { return m.name == n; });
    };
    // A name already in the graph gets a number, as a second copy would.
    if (taken(name)) {
        // A success code: the filter is still added, and the caller learns that its name was
        // changed.
        result = VFW_S_DUPLICATE_NAME;
        for (int i = 1; i < 10000; ++i) {
            wchar_t suffix[8];
            swprintf(suffix, 8, L" %04d", i);
            // The first free number is taken: two more filters named "AVI Splitter" become "AVI
            // Splitter 0001" and "AVI Splitter 0002".
            if (!taken(name + suffix)) {
                name += suffix;
                break;
            }
        }
    }
    // The filter joins before it is listed, so one that refuses leaves the graph unchanged.
    HRESULT hr = pFilter->JoinFilterGraph(static_cast<IFilterGraph *>(static_cast<IGraphBuilder *>(this)), name.c_str());
    if (FAILED(hr)) return hr;
    // The graph's own reference, given up in RemoveFilter or the destructor.
    pFilter->AddRef();
    m_filters.push_back({ pFilter, name });
    ++m_version;
    // SetSyncSource reached only the filters present at the time, so a later one gets the clock
    // here.
    if (m_pClock) pFilter->SetSyncSource(m_pClock);
    return result;
}

void FilterGraph::DisconnectPins(IBaseFilter *filter)
{
    ForEachPin(filter, [](IPin *pin) {
        IPin *peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            // Disconnect clears one side only, so both the peer and the pin itself are told.
            peer->Disconnect();
            peer->Release();
        }
        pin->Disconnect();
    });
}

HRESULT STDMETHODCALLTYPE FilterGraph::RemoveFilter(IBaseFilter *pFilter)
{
    CAutoLock lock(&m_lock);
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const Member &m) { return m.filter == pFilter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Connections are undone while the filter is still a member, so no neighbour is left connected
    // to a filter outside the graph.
    DisconnectPins(pFilter);
    pFilter->SetSyncSource(nullptr);
    pFilter->JoinFilterGraph(nullptr, nullptr);
    m_filters.erase(it);
    ++m_version;
    // Last, because this may be the final reference and destroy the filter.
    pFilter->Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::EnumFilters(IEnumFilters **ppEnum)
{
    if (!ppEnum) return E_POINTER;
    CAutoLock lock(&m_lock);
    // A snapshot with its own references: filters added or removed later do not disturb an
    // enumerator already handed out.
    std::vector<CComPtr<IBaseFilter>> filters;
    for (Member &m : m_filters) filters.emplace_back(m.filter);
    *ppEnum = ListEnumerator<IEnumFilters, IBaseFilter, CComPtr<IBaseFilter>>::New(
        std::move(filters), [](const CComPtr<IBaseFilter> &filter) -> IBaseFilter * {
            // The caller's reference; the list keeps its own.
            filter->AddRef();
            return filter.p;
        });
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE FilterGraph::FindFilterByName(LPCWSTR pName, IBaseFilter **ppFilter)
{
    if (!pName || !ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    CAutoLock lock(&m_lock);
    // The name must match exactly, including any number AddFilter put on it.
    for (Member &m : m_filters)
        if (m.name == pName) {
            *ppFilter = m.filter;
            m.filter->AddRef();
            return S_OK;
        }
    return VFW_E_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE FilterGraph::ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt)
{
    if (!ppinOut || !ppinIn) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Both pins must belong to filters of this graph.
    for (IPin *pin : { ppinOut, ppinIn }) {
        PIN_INFO info {};
        HRESULT hr = pin->QueryPinInfo(&info);
        if (FAILED(hr)) return hr;
        // QueryPinInfo gave a reference to the filter, so it is looked up first and released
        // after. A pin without a filter counts as foreign.
        const bool member = info.pFilter && Contains(info.pFilter);
        if (info.pFilter) info.pFilter->Release();
        if (!member) return VFW_E_NOT_IN_GRAPH;
    }
    PIN_DIRECTION dir;
    if (FAILED(ppinOut->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (FAILED(ppinIn->QueryDirection(&dir)) || dir != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    // Counts connections in progress. A pin may call Reconnect from within Connect, on this same
    // thread, and a count above 0 makes that request wait.
    ++m_connecting;
    const HRESULT hr = ppinOut->Connect(ppinIn, pmt);
    --m_connecting;
    // Only the outermost connection makes the waiting reconnections, and it does so even if it
    // failed itself.
    if (m_connecting == 0) ReconnectWaiting();
    return hr;
}

void FilterGraph::ReconnectWaiting()
{
    // One drain at a time: the reconnections' own connections end here too.
    if (m_reconnecting) return;
    m_reconnecting = true;
    // Requests added while one is being made are picked up by this same loop. The pin is taken off
    // the queue first, and the queue's reference is released once Reconnect is done; its result
    // goes unreported.
    while (!m_reconnects.empty()) {
        IPin *pin = m_reconnects.front();
        m_reconnects.pop_front();
        Reconnect(pin);
        pin->Release();
    }
    m_reconnecting = false;
}

namespace {

// The filters that take a stream of the type on towards a renderer: a raw DV
// or AVI file's parser, the DV splitter, the DV decoder.
std::vector<std::pair<CLSID, const wchar_t *>> IntermediatesFor(const AM_MEDIA_TYPE &mt)
{
    // At most one filter fits a type. A stream that needs all three in turn goes from Stream to
    // Interleaved to Video, which is just the depth of 3 that Connect allows.
    std::vector<std::pair<CLSID, const wchar_t *>> found;
    if (mt.majortype == MEDIATYPE_Stream && (mt.subtype == MEDIASUBTYPE_dvsd || mt.subtype == MEDIASUBTYPE_Avi))
        found.emplace_back(CLSID_AviSplitter, L"AVI Splitter");
    else if (mt.majortype == MEDIATYPE_Interleaved && mt.subtype == MEDIASUBTYPE_dvsd)
        found.emplace_back(CLSID_DVSplitter, L"DV Splitter");
    else if (mt.majortype == MEDIATYPE_Video && mt.subtype == MEDIASUBTYPE_dvsd)
        found.emplace_back(CLSID_DVVideoCodec, L"DV Video Decoder");
    return found;
}

// The filters for each type the pin offers, each once.
std::vector<std::pair<CLSID, const wchar_t *>> IntermediatesFor(IPin *out)
{
    std::vector<std::pair<CLSID, const wchar_t *>> found;
    IEnumMediaTypes *types = nullptr;
    if (FAILED(out->EnumMediaTypes(&types)) || !types) return found;
    AM_MEDIA_TYPE *mt = nullptr;
    while (types->Next(1, &mt, nullptr) == S_OK && mt) {
        // Kept in the order the pin offers its types, so its preferred type decides which filter
        // is tried first.
        for (const auto &candidate : IntermediatesFor(*mt))
            if (std::none_of(found.begin(), found.end(), [&](const auto &f) { return f.first == candidate.first; }))
                found.push_back(candidate);
        DeleteMediaType(mt);
        mt = nullptr;
    }
    types->Release();
    return found;
}

} // namespace

// Up to three filters may be put in between, not counting a colour space converter.
HRESULT STDMETHODCALLTYPE FilterGraph::Connect(IPin *ppinOut, IPin *ppinIn) { return ConnectThrough(ppinOut, ppinIn, 3); }

// Directly, through the colour space converter, or (up to depth filters
// deep) through the filters that parse, split or decode what the output
// offers, each tried output of theirs going on towards the input.
HRESULT FilterGraph::ConnectThrough(IPin *ppinOut, IPin *ppinIn, int depth)
{
    HRESULT hr = ConnectWithConverter(ppinOut, ppinIn);
    // These failures lie in the pins or the graph's state, and no filter in between would cure
    // them. At depth 0 the direct result stands as well.
    if (SUCCEEDED(hr) || depth <= 0 || hr == E_POINTER || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_NOT_STOPPED
        || hr == VFW_E_ALREADY_CONNECTED)
        return hr;
    for (const auto &[clsid, name] : IntermediatesFor(ppinOut)) {
        CComPtr<IBaseFilter> filter;
        // A helper that cannot be made or added is passed over, and the next candidate gets its
        // turn.
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void **>(&filter)))
            || FAILED(AddFilter(filter, name)))
            continue;
        bool connected = false;
        std::vector<CComPtr<IPin>> inputs, outputs;
        // The smart pointers take references of their own, which outlast the visit.
        ForEachPin(filter, [&](IPin *pin) {
            PIN_DIRECTION dir;
            if (SUCCEEDED(pin->QueryDirection(&dir))) (dir == PINDIR_INPUT ? inputs : outputs).emplace_back(pin);
        });
        if (!inputs.empty() && SUCCEEDED(ConnectDirect(ppinOut, inputs.front(), nullptr))) {
            // A splitter's outputs appear once its input is connected.
            outputs.clear();
            ForEachPin(filter, [&](IPin *pin) {
                PIN_DIRECTION dir;
                if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT) outputs.emplace_back(pin);
            });
            for (IPin *out : outputs)
                if (SUCCEEDED(ConnectThrough(out, ppinIn, depth - 1))) {
                    connected = true;
                    break;
                }
        }
        if (connected) return S_OK;
        // Also breaks the connection from ppinOut, which leaves that pin free for the next
        // candidate.
        RemoveFilter(filter);
    }
    // The error of the first, direct attempt, which says more about the two pins than the last
    // helper's failure.
    return hr;
}

HRESULT FilterGraph::ConnectWithConverter(IPin *ppinOut, IPin *ppinIn)
{
    // Tried first, so pins that agree get no converter. The codes tested below are those a
    // converter could not change.
    HRESULT hr = ConnectDirect(ppinOut, ppinIn, nullptr);
    if (SUCCEEDED(hr) || hr == E_POINTER || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_NOT_STOPPED
        || hr == VFW_E_ALREADY_CONNECTED)
        return hr;
    // Video that the two pins do not agree on may pass through the colour
    // space converter.
    IBaseFilter *converter = nullptr;
    if (FAILED(CreateColourConverter(IID_IBaseFilter, reinterpret_cast<void **>(&converter)))) return hr;
    HRESULT hrAdd = AddFilter(converter, L"Colour Space Converter");
    if (FAILED(hrAdd)) {
        converter->Release();
        return hr;
    }
    IPin *in = nullptr;
    IPin *out = nullptr;
    // The converter's pins are found by these identifiers, so the strings must stay the same as
    // the ones its FindPin knows.
    converter->FindPin(L"Input", &in);
    converter->FindPin(L"Output", &out);
    HRESULT hrConvert = E_FAIL;
    if (in && out) {
        hrConvert = ConnectDirect(ppinOut, in, nullptr);
        // Both halves must succeed. If the second fails, RemoveFilter below also undoes the first,
        // and ppinOut is free again.
        if (SUCCEEDED(hrConvert)) hrConvert = ConnectDirect(out, ppinIn, nullptr);
    }
    if (in) in->Release();
    if (out) out->Release();
    if (FAILED(hrConvert)) RemoveFilter(converter);
    // Drops the local reference; a converter in use lives on through the graph's.
    converter->Release();
    return SUCCEEDED(hrConvert) ? S_OK : hr;
}

// Breaks the pin's connection and makes it again, the two pins agreeing on a
// type anew. Asked from inside a connection (a filter's pin), it is made
// when that connection's call returns, holding no filter's lock, and S_OK
// only says it will be tried: as the interface says, a filter checks with
// QueryAccept first.
HRESULT STDMETHODCALLTYPE FilterGraph::Reconnect(IPin *ppin)
{
    if (!ppin) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Inside a connection the request is queued. The pin must be connected already, or there would
    // be nothing to make again.
    if (m_connecting > 0) {
        IPin *connected = nullptr;
        if (FAILED(ppin->ConnectedTo(&connected)) || !connected) return VFW_E_NOT_CONNECTED;
        connected->Release();
        // Keeps the pin alive in the queue; ReconnectWaiting releases it, or the destructor if it
        // was not reached.
        ppin->AddRef();
        m_reconnects.push_back(ppin);
        return S_OK;
    }
    IPin *peer = nullptr;
    if (FAILED(ppin->ConnectedTo(&peer)) || !peer) return VFW_E_NOT_CONNECTED;
    PIN_DIRECTION dir;
    HRESULT hr = ppin->QueryDirection(&dir);
    if (SUCCEEDED(hr)) {
        // The caller may name either end, so the two are put in order for ConnectDirect.
        IPin *out = dir == PINDIR_OUTPUT ? ppin : peer;
        IPin *in = dir == PINDIR_OUTPUT ? peer : ppin;
        out->Disconnect();
        in->Disconnect();
        // No type is given, so the pins negotiate afresh. If they fail to agree they stay
        // disconnected.
        hr = ConnectDirect(out, in, nullptr);
    }
    peer->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE FilterGraph::Disconnect(IPin *ppin)
{
    if (!ppin) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Only this pin's side is cleared; the caller disconnects the other pin with a call of its
    // own.
    return ppin->Disconnect();
}

HRESULT STDMETHODCALLTYPE FilterGraph::AddSourceFilterForMoniker(IMoniker *pMoniker, IUnknown *, LPCWSTR name,
                                                                 IBaseFilter **ppFilter)
{
    if (!pMoniker || !ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    IBaseFilter *filter = nullptr;
    HRESULT hr = pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&filter));
    if (FAILED(hr)) return hr;
    // AddFilter takes a second reference. The one from BindToObject goes to the caller, or is
    // released here on failure.
    hr = AddFilter(filter, name);
    if (FAILED(hr)) {
        filter->Release();
        return hr;
    }
    *ppFilter = filter;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                                       IBaseFilter **ppFilter)
{
    if (!lpcwstrFileName || !ppFilter) return E_POINTER;
    *ppFilter = nullptr;
    CComPtr<IBaseFilter> filter;
    HRESULT hr = CreateFileSource(IID_IBaseFilter, reinterpret_cast<void **>(&filter));
    if (FAILED(hr)) return hr;
    CComPtr<IFileSourceFilter> file;
    hr = filter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&file));
    // The file is opened before the filter is added, so a file that cannot be loaded leaves
    // nothing in the graph. The smart pointers clean up on each early return.
    if (SUCCEEDED(hr)) hr = file->Load(lpcwstrFileName, nullptr);
    // Without a name the filter is listed under the file name, which AddFilter shortens and
    // numbers if needed.
    if (SUCCEEDED(hr)) hr = AddFilter(filter, lpcwstrFilterName ? lpcwstrFilterName : lpcwstrFileName);
    if (FAILED(hr)) return hr;
    *ppFilter = filter.Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::SetDefaultSyncSource()
{
    CAutoLock lock(&m_lock);
    // A filter with a clock of its own (a device) paces the graph; else the
    // system clock.
    IReferenceClock *clock = nullptr;
    // The first filter in the order of adding wins, and the query leaves its reference in clock.
    for (Member &m : m_filters)
        if (SUCCEEDED(m.filter->QueryInterface(IID_IReferenceClock, reinterpret_cast<void **>(&clock)))) break;
    if (!clock) {
        HRESULT hr = CreateSystemClock(IID_IReferenceClock, reinterpret_cast<void **>(&clock));
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = SetSyncSource(clock);
    // SetSyncSource took its own reference, so this one is dropped whether or not it succeeded.
    clock->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE FilterGraph::SetSyncSource(IReferenceClock *pClock)
{
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // Taken before the old clock is released, so setting the same clock again cannot destroy it in
    // between.
    if (pClock) pClock->AddRef();
    if (m_pClock) m_pClock->Release();
    m_pClock = pClock;
    // Set for a null clock too: a caller that chose to have none is not given the default by Run.
    m_bClockChosen = true;
    for (Member &m : m_filters) m.filter->SetSyncSource(pClock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetSyncSource(IReferenceClock **pClock)
{
    if (!pClock) return E_POINTER;
    CAutoLock lock(&m_lock);
    *pClock = m_pClock;
    // Having no clock is not an error: the caller gets null and S_OK.
    if (m_pClock) m_pClock->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetClassID(CLSID *pClsID)
{
    if (!pClsID) return E_POINTER;
    *pClsID = CLSID_FilterGraph;
    return S_OK;
}

// The pointers returned carry no references and are good only while m_lock is held and the filters
// stay in the graph.
std::vector<IBaseFilter *> FilterGraph::DownstreamFirst()
{
    // Each filter's distance from the end of its chain: renderers are 0.
    std::map<IBaseFilter *, int> depth;
    // Finds the longest way down from a filter and remembers it. If a source feeds an audio
    // renderer directly and a video renderer through a decoder, the renderers get 0, the decoder 1
    // and the source max(1, 2) = 2.
    std::function<int(IBaseFilter *, int)> measure = [&](IBaseFilter *filter, int guard) -> int {
        auto found = depth.find(filter);
        if (found != depth.end()) return found->second;
        int d = 0;
        // Ends the recursion if the connections form a loop.
        if (guard < 64)
            ForEachPin(filter, [&](IPin *pin) {
                PIN_DIRECTION dir;
                IPin *peer = nullptr;
                if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) return;
                if (FAILED(pin->ConnectedTo(&peer)) || !peer) return;
                PIN_INFO info {};
                if (SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter) {
                    d = std::max(d, 1 + measure(info.pFilter, guard + 1));
                    info.pFilter->Release();
                }
                peer->Release();
            });
        depth[filter] = d;
        return d;
    };
    std::vector<IBaseFilter *> order;
    for (Member &m : m_filters) {
        measure(m.filter, 0);
        order.push_back(m.filter);
    }
    // Stable, so filters at the same depth keep the order in which they were added.
    std::stable_sort(order.begin(), order.end(), [&](IBaseFilter *a, IBaseFilter *b) { return depth[a] < depth[b]; });
    return order;
}

HRESULT STDMETHODCALLTYPE FilterGraph::Pause()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Paused) return S_OK;
    if (m_state == State_Running && m_pClock) {
        REFERENCE_TIME now = 0;
        m_pClock->GetTime(&now);
        // The stream time reached so far, in units of 100 ns. Run subtracts it from the new start,
        // so the stream goes on from here.
        m_tPausedAt = now - m_tStart;
    } else if (m_state == State_Stopped) {
        m_tPausedAt = 0;
        // The old completions and the count of renderers are dealt with before any filter is
        // paused, since filters may start to stream in their Pause.
        ForgetCompletions();
        m_streamingRenderers = CountRenderers();
    }
    HRESULT result = S_OK;
    // Downstream filters are made ready first, so that samples from a source find them willing to
    // take them.
    for (IBaseFilter *filter : DownstreamFirst()) {
        HRESULT hr = filter->Pause();
        if (FAILED(hr)) result = hr;
    }
    // Set even after a failure, because Stop returns at once when the state is stopped and would
    // leave the filters that did pause as they are.
    m_state = State_Paused;
    if (FAILED(result)) Stop();
    return result;
}

HRESULT STDMETHODCALLTYPE FilterGraph::Run(REFERENCE_TIME tStart)
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Running) return S_OK;
    // Has to come before Pause, as SetSyncSource is refused once the graph is no longer stopped.
    if (m_state == State_Stopped && !m_bClockChosen) {
        HRESULT hr = SetDefaultSyncSource();
        if (FAILED(hr)) return hr;
    }
    if (m_state == State_Stopped) {
        // Filters go from stopped to running by way of paused, which also resets the position to
        // 0.
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    if (tStart == 0 && m_pClock) {
        REFERENCE_TIME now = 0;
        m_pClock->GetTime(&now);
        // Zero asks for a start as soon as possible. Paused at 30,000,000 (3 s) and run at clock
        // time 60,000,000, the start becomes 30,100,000, so 10 ms later the stream time is again
        // 30,000,000. A start given by the caller is used as it is.
        tStart = now + kStartDelay - m_tPausedAt;
    }
    m_tStart = tStart;
    HRESULT result = S_OK;
    for (IBaseFilter *filter : DownstreamFirst()) {
        HRESULT hr = filter->Run(tStart);
        if (FAILED(hr)) result = hr;
    }
    // As in Pause, the state is set first so that Stop does its work after a failure.
    m_state = State_Running;
    if (FAILED(result)) Stop();
    return result;
}

HRESULT STDMETHODCALLTYPE FilterGraph::Run() { return Run(0); }

HRESULT STDMETHODCALLTYPE FilterGraph::Stop()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Stopped) return S_OK;
    // Renderers stop first so that nothing upstream waits on them.
    HRESULT result = S_OK;
    for (IBaseFilter *filter : DownstreamFirst()) {
        HRESULT hr = filter->Stop();
        // The remaining filters are stopped all the same, and the last failure is reported.
        if (FAILED(hr)) result = hr;
    }
    m_state = State_Stopped;
    // A stopped graph begins again from 0, unlike a paused one.
    m_tPausedAt = 0;
    ForgetCompletions();
    return result;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetState(LONG, OAFilterState *pfs)
{
    if (!pfs) return E_POINTER;
    *pfs = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetState(DWORD, FILTER_STATE *State)
{
    if (!State) return E_POINTER;
    *State = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FilterGraph::GetStartTime(REFERENCE_TIME *prtStart)
{
    if (!prtStart) return E_POINTER;
    CAutoLock lock(&m_lock);
    // The start time has a meaning only while running; after a pause the next Run works out a new
    // one.
    if (m_state != State_Running) return VFW_E_WRONG_STATE;
    *prtStart = m_tStart;
    return S_OK;
}

} // namespace vn::dshow
