/*
 * Attaches a video or audio renderer to a capture source in a filter graph. A builder's
 * BuildStream reads the option flags, then picks a route: the video port, the preview pin or, as
 * the fall-back, the capture pin. The capture route is the involved one, as that pin may already
 * feed something; it then shares a Smart Tee that is there, or notes the connections downstream,
 * breaks one, puts a tee in and makes them again, going back to the direct connection on failure.
 * The helper at the end works apart from the builders, with a new renderer for each call and a
 * fixed list of category and type pairs.
 */
#include "export/graph/DXPreviewBuilders.h"

#include "export/dx/DXPinFinders.h"
#include "export/options/GraphOptionIds.h"

#include <algorithm>
#include <new>
#include <vector>
#include <uuids.h>

namespace QuarnAV::DX {

namespace {

// The filter's output pin of the category and type, or null.
CComPtr<IPin> OutputPin(IBaseFilter* filter, const GUID* category, const GUID* type)
{
    CComPtr<IPin> pin;
    // Only the result 2 counts as a find; with another one the pointer is let go, so that callers
    // can test the returned pin alone.
    if (CDXFindPinFromType::StaticFind(filter, category, type, false, &pin) != 2)
        pin.Release();
    return pin;
}

// Null for a null pin or a failed query. QueryPinInfo hands back the filter with a reference
// already added, so Attach takes it over; a plain assignment would add a second one and leak the
// filter.
CComPtr<IBaseFilter> OwnerOf(IPin* pin)
{
    CComPtr<IBaseFilter> filter;
    PIN_INFO info {};
    if (pin && SUCCEEDED(pin->QueryPinInfo(&info)))
        filter.Attach(info.pFilter);
    return filter;
}

// A connection downstream of a pin, kept by the output's filter and the
// output's id (a parser makes its outputs again when its input reconnects).
struct Link
{
    // The references keep the filter and the peer alive while the graph is taken apart.
    CComPtr<IBaseFilter> filter;
    CString id;
    CComPtr<IPin> peer;
    CMediaType type;
};

// Every connection downstream of the filter that owns input, nearest first.
void CollectLinks(IPin* input, std::vector<Link>& links)
{
    // The list is both the queue and the record of filters seen, which gives the nearest-first
    // order: for A feeding B and C, and B feeding D, the links come out as A-B, A-C, B-D.
    std::vector<CComPtr<IBaseFilter>> filters { OwnerOf(input) };
    // Indexed, not iterated, because filters grows inside the loop and its storage can move. The
    // limit is tested between filters, so the filter that crosses 1024 links is still finished.
    for (size_t i = 0; i < filters.size() && links.size() < 1024; ++i) {
        if (!filters[i])
            continue;
        CComPtr<IEnumPins> pins;
        if (FAILED(filters[i]->EnumPins(&pins)) || !pins)
            continue;
        // The pin is released on each turn, also after continue, since CComPtr's address operator
        // expects an empty pointer.
        for (CComPtr<IPin> pin; pins->Next(1, &pin, nullptr) == S_OK; pin.Release()) {
            PIN_DIRECTION direction = PINDIR_INPUT;
            CComPtr<IPin> peer;
            if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT ||
                FAILED(pin->ConnectedTo(&peer)) || !peer)
                continue;
            Link link { filters[i], CString(), peer, CMediaType() };
            LPWSTR id = nullptr;
            if (FAILED(pin->QueryId(&id)) || !id)
                continue;
            link.id = id;
            // QueryId allocates the string for its caller; link.id has its own copy by now.
            CoTaskMemFree(id);
            if (FAILED(pin->ConnectionMediaType(&link.type)))
                continue;
            CComPtr<IBaseFilter> next = OwnerOf(peer);
            // A filter reached by two paths, or by a loop in the graph, is queued once; the
            // connection to it is still recorded below.
            if (std::find(filters.begin(), filters.end(), next) == filters.end())
                filters.push_back(next);
            links.push_back(std::move(link));
        }
    }
}

// Connects again, nearest first, what reconnecting their input took from the
// filters downstream; the first failure.
HRESULT RestoreLinks(IGraphBuilder* graph, const std::vector<Link>& links)
{
    // The order matters: an output further down may not exist until its filter's input is
    // connected, so FindPin may fail until the nearer links are back.
    for (const Link& link : links) {
        CComPtr<IPin> out, connected;
        if (FAILED(link.filter->FindPin(link.id, &out)) || !out)
            return VFW_E_NOT_FOUND;
        // A connection that survived, or that was made again on the way, is left alone; connecting
        // a connected pin would fail.
        if (SUCCEEDED(out->ConnectedTo(&connected)) && connected.p == link.peer.p)
            continue;
        const HRESULT hr = graph->ConnectDirect(out, link.peer, &link.type);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

bool IsSmartTee(IBaseFilter* filter)
{
    CLSID clsid {};
    return filter && SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_SmartTee;
}

} // namespace

// A missing option set, an option that cannot be read and a false value all read as off.
bool CDXStreamBuilder::Flag(const GUID& id) const
{
    bool value = false;
    return m_options && SUCCEEDED(m_options->Get(id, value)) && value;
}

// --- preview builders ---------------------------------------------------------------

HRESULT CDXPreviewBuilder::ConnectViaPreview(CDXCreateFilter* source)
{
    HRESULT hr = CreateRenderer();
    if (FAILED(hr))
        return hr;
    return m_graph->Connect(source, m_renderer.Get(), &PIN_CATEGORY_PREVIEW, &GetType());
}

HRESULT CDXPreviewBuilder::ConnectViaVideoPort(CDXCreateFilter* source)
{
    HRESULT hr = CreateRenderer();
    if (FAILED(hr))
        return hr;
    return m_graph->Connect(source, m_renderer.Get());
}

HRESULT CDXPreviewBuilder::ConnectViaCapture(CDXCreateFilter* source)
{
    if (!source)
        return E_INVALIDARG;
    CDXFilter filter;
    HRESULT hr = source->GetFilter(filter);
    if (FAILED(hr))
        return hr;
    const GUID* const type = &GetType();
    // Interleaved goes before the builder's own type, and for each the capture category goes
    // before any category. The pair that matches is kept and handed to Connect later, so that
    // Connect searches by the same terms as the test here.
    const std::pair<const GUID*, const GUID*> attempts[] = { { &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved },
                                                             { nullptr, &MEDIATYPE_Interleaved },
                                                             { &PIN_CATEGORY_CAPTURE, type },
                                                             { nullptr, type } };
    CComPtr<IPin> capture;
    const GUID* category = nullptr;
    const GUID* matched = nullptr;
    for (const auto& [c, t] : attempts)
        if ((capture = OutputPin(filter, c, t))) {
            category = c;
            matched = t;
            break;
        }
    if (!capture)
        return E_FAIL;

    CComPtr<IPin> downstream;
    hr = capture->ConnectedTo(&downstream);
    if (hr == VFW_E_NOT_CONNECTED || !downstream) {
        if (FAILED(hr = CreateRenderer()))
            return hr;
        return m_graph->Connect(source, m_renderer.Get(), category, matched);
    }
    CComPtr<IBaseFilter> next = OwnerOf(downstream);
    if (IsSmartTee(next)) {
        // The tee already there serves the preview too.
        if (FAILED(hr = CreateRenderer()))
            return hr;
        // The graph's own choice of a tee output is tried first. When that fails, an output that
        // is still unconnected and offers the matched type is looked up and connected explicitly.
        hr = m_graph->Connect(next.p, m_renderer.Get());
        if (SUCCEEDED(hr))
            return hr;
        CComPtr<ICaptureGraphBuilder2> builder;
        CComPtr<IPin> free;
        if (FAILED(hr = m_graph->GetICaptureGraphBuilder2(&builder)) ||
            FAILED(hr = builder->FindPin(next, PINDIR_OUTPUT, nullptr, matched, TRUE, 0, &free)) || !free)
            return FAILED(hr) ? hr : E_FAIL;
        return m_graph->Connect(free.p, m_renderer.Get());
    }

    // Anything else: a new Smart Tee between the capture pin and what it fed,
    // whose capture output feeds that again. The renderer and the tee are
    // made before the working connection is broken, and a preview that
    // cannot be put in leaves the pin feeding what it fed. What was
    // connected further down is connected again after either, as a parser
    // there gives up its outputs when its input goes.
    CComPtr<IGraphBuilder> graph;
    graph.Attach(m_graph->GetIGraphBuilder());
    if (!graph)
        return E_UNEXPECTED;
    Kernel::CPtr<CDXCreateSmartTeeFilter> tee(new (std::nothrow) CDXCreateSmartTeeFilter);
    if (!tee)
        return E_OUTOFMEMORY;
    // The last point at which a failure costs nothing: no connection has been touched yet.
    if (FAILED(hr = CreateRenderer()) || FAILED(hr = m_renderer->Create()) || FAILED(hr = tee->Create()))
        return hr;
    std::vector<Link> links;
    // Recorded before the break, since a connection's peer and type can be read only while it
    // exists.
    CollectLinks(downstream, links);
    // Disconnect works on one pin, so each end needs its own call.
    if (FAILED(hr = graph->Disconnect(capture)) || FAILED(hr = graph->Disconnect(downstream)))
        return hr;
    CComPtr<IPin> teeCapture;
    // Each step runs only if the one before it succeeded, and hr keeps the first failure. A
    // successful lookup without a pin becomes E_FAIL, or a null pin would reach ConnectDirect.
    if (SUCCEEDED(hr = m_graph->Connect(source, tee.Get(), category, matched)) &&
        SUCCEEDED(hr = m_graph->Connect(tee.Get(), m_renderer.Get(), &PIN_CATEGORY_PREVIEW, matched)) &&
        SUCCEEDED(hr = tee->GetCustomOutputPin(&PIN_CATEGORY_CAPTURE, matched, &teeCapture, false)) && !teeCapture)
        hr = E_FAIL;
    // No type is given, so the two pins agree on one between themselves.
    if (SUCCEEDED(hr))
        hr = graph->ConnectDirect(teeCapture, downstream, nullptr);
    if (SUCCEEDED(hr))
        hr = RestoreLinks(graph, links);
    // The tee goes first, then both ends are disconnected in case either is still held, and the
    // direct connection and what lay behind it are made again. How that goes is not reported; the
    // caller gets the error that led here.
    if (FAILED(hr)) {
        if (tee->IsInGraph())
            tee->RemoveFromGraph();
        graph->Disconnect(capture);
        graph->Disconnect(downstream);
        if (SUCCEEDED(graph->ConnectDirect(capture, downstream, nullptr)))
            RestoreLinks(graph, links);
    }
    return hr;
}

// A renderer made by an earlier attempt is kept, so falling back from the preview pin to the
// capture pin works with the same one.
HRESULT CDXVideoPreviewBuilder::CreateRenderer()
{
    if (m_renderer)
        return S_OK;
    m_renderer = new (std::nothrow) CDXCreateVideoRendererFilter;
    return m_renderer ? S_OK : E_OUTOFMEMORY;
}

bool CDXVideoPreviewBuilder::HasVideoPort(CDXCreateFilter* source)
{
    CDXFilter filter;
    return source && SUCCEEDED(source->GetFilter(filter)) && OutputPin(filter, &PIN_CATEGORY_VIDEOPORT, nullptr);
}

HRESULT CDXVideoPreviewBuilder::BuildStream(CDXCreateFilter* source)
{
    if (!Flag(GO_PreviewVideo))
        return S_OK;
    const bool videoPort = HasVideoPort(source);
    const bool fromCapture = Flag(GO_PreviewFromCapture);
    // The result is final here: no other pin is tried when the port fails, and
    // GO_PreviewFromCapture makes no difference.
    if (videoPort)
        return ConnectViaVideoPort(source);
    if (!fromCapture) {
        // A failure is not reported; the capture pin gets its turn below.
        const HRESULT hr = ConnectViaPreview(source);
        if (SUCCEEDED(hr))
            return hr;
    }
    return ConnectViaCapture(source);
}

HRESULT CDXAudioPreviewBuilder::CreateRenderer()
{
    if (m_renderer)
        return S_OK;
    m_renderer = new (std::nothrow) CDXCreateAudioRendererFilter;
    return m_renderer ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDXAudioPreviewBuilder::BuildStream(CDXCreateFilter* source)
{
    if (!Flag(GO_PreviewAudio))
        return S_OK;
    if (!Flag(GO_PreviewFromCapture)) {
        // Made here so that a missing renderer ends the build; only a failed connection goes on to
        // the capture pin.
        HRESULT hr = CreateRenderer();
        if (FAILED(hr))
            return hr;
        hr = m_graph->Connect(source, m_renderer.Get(), &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Audio);
        if (SUCCEEDED(hr))
            return hr;
    }
    return ConnectViaCapture(source);
}

// --- the preview helper -------------------------------------------------------------

namespace {

// The caller receives one reference and must release it, as RenderPreview does with made.
template <class Renderer> HRESULT NewRenderer(CDXFilterGraph* graph, Renderer** renderer)
{
    if (!graph)
        return E_UNEXPECTED;
    if (!renderer)
        return E_INVALIDARG;
    *renderer = new (std::nothrow) Renderer;
    if (!*renderer)
        return E_OUTOFMEMORY;
    (*renderer)->AddRef();
    return S_OK;
}

} // namespace

HRESULT CDXPreviewGraphHelper::CreateVideoRenderer(CDXCreateVideoRendererFilter** renderer)
{
    return NewRenderer(m_graph, renderer);
}

HRESULT CDXPreviewGraphHelper::CreateAudioRenderer(CDXCreateAudioRendererFilter** renderer)
{
    return NewRenderer(m_graph, renderer);
}

template <class Renderer>
HRESULT CDXPreviewGraphHelper::RenderPreview(CDXCreateFilter* source, HRESULT (CDXPreviewGraphHelper::*create)(Renderer**),
                                             std::initializer_list<std::pair<const GUID*, const GUID*>> attempts,
                                             HRESULT& connected)
{
    // Preset, so that a return before the first attempt does not read as connected.
    connected = E_FAIL;
    if (!m_graph)
        return E_UNEXPECTED;
    if (!source)
        return E_INVALIDARG;
    Renderer* made = nullptr;
    const HRESULT hr = (this->*create)(&made);
    if (FAILED(hr))
        return hr;
    // The smart pointer takes its own reference, so the one that came from create is given back at
    // once.
    Kernel::CPtr<CDXCreateFilter> renderer(made);
    made->Release();
    // Stops at the first pair that connects. When none does, connected holds the error of the last
    // pair and S_OK is still returned, which leaves the two results for the callers to weigh.
    for (const auto& [category, type] : attempts)
        if (SUCCEEDED(connected = m_graph->Connect(source, renderer, category, type)))
            break;
    return S_OK;
}

HRESULT CDXPreviewGraphHelper::RenderVideoPreview(CDXCreateFilter* source)
{
    HRESULT connected = E_FAIL;
    const HRESULT hr = RenderPreview(source, &CDXPreviewGraphHelper::CreateVideoRenderer,
                                     { { &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Interleaved },
                                       { nullptr, &MEDIATYPE_Interleaved },
                                       { &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video },
                                       { nullptr, &MEDIATYPE_Video } },
                                     connected);
    return FAILED(hr) ? hr : connected;
}

HRESULT CDXPreviewGraphHelper::RenderAudioPreview(CDXCreateFilter* source)
{
    HRESULT connected = E_FAIL;
    return RenderPreview(source, &CDXPreviewGraphHelper::CreateAudioRenderer,
                         { { &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Audio }, { nullptr, &MEDIATYPE_Audio } }, connected);
}

} // namespace QuarnAV::DX
