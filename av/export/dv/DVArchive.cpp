/*
 * Holds one DirectShow graph at a time, either file-to-DV or DV preview, and turns its
 * notifications into messages posted to a window of its own. A Create call picks the graph,
 * Initialise builds it and ties its video window to a surface, and then Ready, Run, Pause and Stop
 * drive it until Uninitialise. SetPath stands apart from this sequence: it measures a file with a
 * temporary graph. The device's transport state is kept here and passed on to whichever controller
 * is attached.
 */
#include "export/dv/DVArchive.h"

#include "export/dv/DXDVGraph.h"
#include "export/dx/DXVideoRendererSurface.h"
#include "export/graph/DXCreateFilter.h"

#include <new>

namespace QuarnAV {

CDVArchive::CDVArchive() : m_window(new CNotifyWnd)
{
    m_window->Create();
}

CDVArchive::~CDVArchive()
{
    // The graph's threads post to the window and call back into this object:
    // the graph stops and goes first.
    m_controller = nullptr;
    if (m_surface)
        m_surface->ReleaseVideoWindow();
    m_surface = nullptr;
    ReleaseGraph();
    m_window->DestroyWindow();
    delete m_window;
}

// Terminate needs the pointer, so it is cleared afterwards; a second call finds null and does
// nothing.
void CDVArchive::ReleaseGraph()
{
    if (!m_graph)
        return;
    m_graph->Terminate();
    m_graph = nullptr;
}

// Only the duration is taken from the file: the path is not kept and m_graph is not touched. On
// failure the duration stays at its default and the result is false.
bool CDVArchive::SetPath(const CString& file)
{
    m_duration = CTPos();
    CComPtr<IGraphBuilder> graph;
    CComPtr<IBaseFilter> source;
    CComPtr<ICaptureGraphBuilder2> builder;
    CComPtr<IMediaSeeking> seeking;
    Kernel::CPtr<DX::CDXCreateMinerRendererFilter> renderer(new (std::nothrow) DX::CDXCreateMinerRendererFilter);
    DX::CDXFilter sink;
    if (!renderer || FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                             reinterpret_cast<void**>(&graph))))
        return false;
    bool measured = false;
    LONGLONG duration = 0;
    // Each step needs the one before it, and the first failure skips the rest. RenderStream
    // connects the source to the sink, adding the filters needed in between; the duration is asked
    // for only once that connection exists.
    if (SUCCEEDED(graph->AddSourceFilter(file, L"Source", &source)) && SUCCEEDED(renderer->GetFilter(sink)) &&
        SUCCEEDED(graph->AddFilter(sink, L"MinerRenderer")) &&
        SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                                   reinterpret_cast<void**>(&builder))) &&
        SUCCEEDED(builder->SetFiltergraph(graph)) &&
        SUCCEEDED(builder->RenderStream(nullptr, nullptr, source, nullptr, sink)) &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking))) && seeking &&
        SUCCEEDED(seeking->GetDuration(&duration)))
        measured = true;
    // The measuring graph is never run; its filters go with it.
    seeking.Release();
    builder.Release();
    if (graph) {
        CComPtr<IEnumFilters> filters;
        // Filters are gathered first and removed afterwards. Removing one during the enumeration
        // would put the enumerator out of step with the graph, and the loop would end with filters
        // still in it.
        std::vector<CComPtr<IBaseFilter>> members;
        if (SUCCEEDED(graph->EnumFilters(&filters)) && filters) {
            IBaseFilter* filter = nullptr;
            while (filters->Next(1, &filter, nullptr) == S_OK) {
                // The vector's smart pointer adds its own reference, so the one handed out by Next
                // is released here.
                members.emplace_back(filter);
                filter->Release();
            }
        }
        for (IBaseFilter* member : members)
            graph->RemoveFilter(member);
    }
    // Seeking reports time in units of 100 ns by default: a 10 second file gives 100,000,000.
    if (measured)
        m_duration.Set100Nanoseconds(duration);
    return measured;
}

// Callers pass the result of a non-throwing new straight in, so null means out of memory. The
// graph is stored before Init runs; if Init fails, it stays in m_graph until a later release
// terminates it.
HRESULT CDVArchive::CreateGraph(DX::CDXFilterGraph* graph)
{
    if (!graph)
        return E_OUTOFMEMORY;
    m_graph = graph;
    return m_graph->Init(nullptr);
}

HRESULT CDVArchive::CreateFileToDVGraph()
{
    // Ready reads this flag to choose its state, so it must match the kind of graph created below.
    m_fileToDV = true;
    // The old graph lets go of this handler as it goes: it goes first.
    ReleaseGraph();
    return CreateGraph(new (std::nothrow) DX::CDXFileToDVGraph(this));
}

HRESULT CDVArchive::CreateDVPreviewGraph()
{
    m_fileToDV = false;
    ReleaseGraph();
    return CreateGraph(new (std::nothrow) DX::CDXDVPreviewGraph(this));
}

CGraphOptions* CDVArchive::GetOptions()
{
    return m_graph ? m_graph->GetOptions() : nullptr;
}

HRESULT CDVArchive::Initialise()
{
    if (!m_graph)
        return E_UNEXPECTED;
    // The build comes before the video window is fetched, because the surface is to show the
    // output of the finished graph. If the build fails, m_surface is left as it was.
    HRESULT hr = m_graph->BuildGraph();
    if (FAILED(hr))
        return hr;
    auto* surface = new (std::nothrow) DX::CDXVideoRendererSurface;
    if (!surface)
        return E_OUTOFMEMORY;
    CComPtr<IVideoWindow> window;
    m_graph->GetIVideoWindow(&window);
    surface->SetVideoWindow(window);
    m_surface = surface;
    return S_OK;
}

// With terminate false the graph's contents are destroyed but the object stays in m_graph, so
// Initialise can still get past its check. With true, a new Create call is needed first. The
// controller and surface are dropped even when there is no graph and E_UNEXPECTED comes back.
HRESULT CDVArchive::Uninitialise(bool terminate)
{
    // Cleared before the transport is reset, so the controller is not told of the change to
    // unavailable; it must be attached again later.
    m_controller = nullptr;
    m_transport = QuarnExtDevice_Unavailable;
    if (m_surface)
        m_surface->ReleaseVideoWindow();
    m_surface = nullptr;
    if (!m_graph)
        return E_UNEXPECTED;
    if (!terminate)
        return m_graph->DestroyGraph();
    const HRESULT hr = m_graph->Terminate();
    m_graph = nullptr;
    return hr;
}

HRESULT CDVArchive::SetState(QuarnGraphState state)
{
    return m_graph ? m_graph->SetState(state) : E_FAIL;
}

HRESULT CDVArchive::Ready()
{
    // A file-to-DV graph waits in pause until Run is called, while a preview starts running at
    // once.
    return SetState(m_fileToDV ? QuarnGraphState_Paused : QuarnGraphState_Running);
}

HRESULT CDVArchive::Pause()
{
    return SetState(QuarnGraphState_Paused);
}

HRESULT CDVArchive::Run()
{
    return SetState(QuarnGraphState_Running);
}

HRESULT CDVArchive::Stop()
{
    return SetState(QuarnGraphState_Stopped);
}

QuarnGraphState CDVArchive::GetState()
{
    QuarnGraphState state = QuarnGraphState_Stopped;
    // With no graph or a failed query the result is -2, which keeps that case apart from a graph
    // that is really stopped.
    if (!m_graph || FAILED(m_graph->GetState(state, 0, nullptr)))
        return QuarnGraphState(-2);
    return state;
}

HRESULT CDVArchive::SeekToStart()
{
    CComPtr<IMediaSeeking> seeking;
    if (!m_graph || FAILED(m_graph->GetIMediaSeeking(&seeking)) || !seeking)
        return E_FAIL;
    LONGLONG start = 0;
    // Only the current position moves to 0; the stop position is left alone.
    return seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void CDVArchive::SetExtDeviceController(CExtDeviceController* controller)
{
    m_controller = controller;
    // A new controller is told the last known transport state at once, rather than waiting for the
    // next change. Null detaches the old one.
    if (m_controller)
        m_controller->NotifyStateChanged(m_transport);
}

void CDVArchive::OnExtDeviceStateChange(QuarnExtDeviceTransport state)
{
    // Stored even with no controller attached, so that one set later can be given it.
    m_transport = state;
    if (m_controller)
        m_controller->NotifyStateChanged(state);
}

void CDVArchive::Post(UINT message, WPARAM wParam)
{
    PostToWindow(m_window->GetSafeHwnd(), message, wParam, 0);
}

void CDVArchive::NotifyRenderComplete(long hr)
{
    // On 64-bit Windows the code is sign-extended: 0x80004005 arrives as 0xFFFFFFFF80004005, and
    // the receiver gets it back by casting to LONG.
    Post(kDVArchiveDoneMessage, WPARAM(LONG(hr)));
}

void CDVArchive::NotifyDeviceLost(int available)
{
    Post(kDVArchiveDeviceLostMessage, WPARAM(available));
}

void CDVArchive::NotifyErrorAbort(long)
{
    // Uses the same message as normal completion, so the receiver must look at the code. The
    // graph's own error value is dropped, and a user abort looks the same as an error.
    Post(kDVArchiveDoneMessage, WPARAM(LONG(E_FAIL)));
}

void CDVArchive::NotifyUserAbort()
{
    Post(kDVArchiveDoneMessage, WPARAM(LONG(E_FAIL)));
}

} // namespace QuarnAV
