// The engine's owner of one filter graph: it makes the graph manager and the
// capture graph builder, keeps the filter creators added to the graph,
// connects filters, runs, pauses and stops the graph, waits for state changes
// while the calling thread's messages go on, and hands the graph's events to
// a handler through message 0x8321 on the engine's notification window.
// Capture, DV preview and file-to-DV graphs derive from it and supply the
// graph builder that fills the graph, the option set and the window.
#pragma once

#include "engine/module/NotifyWnd.h"
#include "export/capture/LevelsSampler.h"
#include "export/graph/DXCreateFilter.h"
#include "export/options/GraphOptions.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxtempl.h>
#include <atlbase.h>
#include <dshow.h>

namespace QuarnAV {

enum QuarnGraphState : LONG {
    QuarnGraphState_Stopped = 0,
    QuarnGraphState_Paused = 1,
    QuarnGraphState_Running = 2,
};

namespace DX {

constexpr UINT kGraphEventMessage = 0x8321;

class CDXFilterGraph;
class CDXGraphBuilder;
class CDXLevelsSampler;
class CDXConnectFilter;

// Receives a graph's events as five notifications while it is registered on
// the notification window (between OnAdd and OnRemove).
class CDXFilterGraphNotifyHandler : public CNotifyWnd::CMsgHandler
{
public:
    HRESULT OnAdd() override;
    HRESULT OnRemove() override;
    // Drains the graph's event queue; always 0.
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual HRESULT SetFilterGraph(CDXFilterGraph* graph);
    virtual void NotifyRenderComplete(long /*hr*/) {}
    // 0 when the device went, 1 when it came back.
    virtual void NotifyDeviceLost(int /*available*/) {}
    virtual void NotifyErrorAbort(long /*hr*/) {}
    virtual void NotifyUserAbort() {}
    virtual void NotifyVideoLengthChanged() {}

    bool IsActive() const { return m_active; }

protected:
    CDXFilterGraph* m_graph { nullptr };
    bool m_active { false };
};

// A poll with a time-out that keeps the calling thread's messages going
// between polls. Check answers 0 (done), a failure, or 1 (keep waiting).
class CWaitForEvent
{
public:
    virtual ~CWaitForEvent() = default;
    // 0x800705B4 when the time ran out.
    virtual HRESULT Wait(DWORD msTimeout);
    virtual HRESULT Check() = 0;
};

class CWaitForGraphState : public CWaitForEvent
{
public:
    HRESULT Wait(IMediaControl* control, QuarnGraphState state, DWORD msTimeout);
    HRESULT Check() override;

private:
    using CWaitForEvent::Wait;
    CComPtr<IMediaControl> m_control;
    QuarnGraphState m_state { QuarnGraphState_Stopped };
};

class CDXFilterGraph : public Kernel::CRefCount
{
public:
    // The handler must be given; it is told of this graph at once.
    explicit CDXFilterGraph(CDXFilterGraphNotifyHandler* handler);
    ~CDXFilterGraph() override;

    virtual HRESULT Init(const wchar_t* name);
    virtual HRESULT Terminate();
    virtual HRESULT BuildGraph();
    virtual HRESULT DestroyGraph();
    virtual HRESULT GetState(QuarnGraphState& state, long msTimeout, bool* intermediate) const;
    // 1 pauses, 2 runs, anything else stops; no wait.
    virtual HRESULT SetState(QuarnGraphState state);
    virtual CGraphOptions* GetOptions() { return m_options; }
    // The sampler of the meter in front of the sound renderer, or null.
    virtual CLevelsSampler* GetLevelsSampler();
    // Puts a new meter between the pin and what it fed (a meter put in
    // before is removed); on failure the graph has no sampler.
    virtual void AddLevelsSamplerFilter(IPin* upstreamPin);
    virtual void SetLevelsSamplerFilter(IBaseFilter* filter);

    virtual HRESULT AddFilter(CDXCreateFilter* creator);
    virtual HRESULT AddCreateFilter(CDXCreateFilter* creator);
    virtual HRESULT RemoveFilter(CDXCreateFilter* creator);
    virtual HRESULT AddToGraph(CDXCreateFilter* creator);

    virtual HRESULT Connect(IPin* upstream, CDXCreateFilter* downstream);
    virtual HRESULT Connect(IBaseFilter* upstream, CDXCreateFilter* downstream, const GUID* category, const GUID* type);
    virtual HRESULT Connect(IBaseFilter* upstream, CDXCreateFilter* downstream);
    virtual HRESULT Connect(CDXCreateFilter* upstream, IBaseFilter* downstream, const wchar_t* pinId);
    virtual HRESULT Connect(CDXCreateFilter* upstream, IBaseFilter* downstream, const GUID* category, const GUID* type);
    virtual HRESULT Connect(CDXCreateFilter* upstream, IBaseFilter* downstream);
    virtual HRESULT Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream, const wchar_t* pinId);
    virtual HRESULT Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream, const GUID* category,
                            const GUID* type);
    virtual HRESULT Connect(CDXCreateFilter* upstream, CDXCreateFilter* downstream);

    virtual HRESULT FindInterface(const GUID* category, const GUID* type, IBaseFilter* filter, REFIID riid,
                                  void** object);
    // Takes every creator out of the graph; ends even when a creator does not
    // take itself out of the list.
    virtual HRESULT RemoveAllFilters();
    virtual HRESULT AddSourceFilter(const wchar_t* file, const wchar_t* filterName, IBaseFilter** filter);

    HRESULT GetIGraphBuilder(IGraphBuilder** graph);
    IGraphBuilder* GetIGraphBuilder();
    HRESULT GetICaptureGraphBuilder2(ICaptureGraphBuilder2** builder);
    HRESULT GetIVideoWindow(IVideoWindow** window);
    HRESULT GetIMediaSeeking(IMediaSeeking** seeking);
    virtual HRESULT GetIMediaEventEx(IMediaEventEx** events);
    HRESULT ConnectWithColourSpaceConverter(IPin* out, IPin* in);
    virtual CNotifyWnd* GetNotifyWnd() = 0;

    // The creators in the order added.
    const CList<Kernel::CPtr<CDXCreateFilter>, const Kernel::CPtr<CDXCreateFilter>&>& Creators() const
    {
        return m_creators;
    }

protected:
    virtual HRESULT Connect(CDXConnectFilter& upstream, CDXConnectFilter& downstream);
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                                 IBaseFilter* sink);
    virtual HRESULT ConnectDirect(IPin* out, IPin* in);
    virtual HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) = 0;
    virtual HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) = 0;
    virtual HRESULT FindCreateFilter(CDXCreateFilter* creator, POSITION* position);
    virtual HRESULT NotifyFiltersGraphConnected();
    virtual HRESULT VerifyInitialised() const;
    virtual HRESULT VerifyHasGraph() const;
    virtual HRESULT WaitForState(QuarnGraphState state, DWORD msTimeout);
    virtual void ReleaseGraphInterfaces();
    virtual HRESULT OnBuildThreadComplete(UINT, HRESULT hr);

    CGraphOptions* PassedOptions() { return m_passOptions ? m_options.Get() : nullptr; }
    void DeleteLevelsSampler();

    CDXGraphBuilder* m_builder { nullptr };
    Kernel::CPtr<CGraphOptions> m_options;
    CDXLevelsSampler* m_levelsSampler { nullptr };
    bool m_initialised { false };
    // Set by the capture and DV graphs: their creators get the option set.
    bool m_passOptions { false };
    CList<Kernel::CPtr<CDXCreateFilter>, const Kernel::CPtr<CDXCreateFilter>&> m_creators { 10 };
    CComPtr<IGraphBuilder> m_graph;
    CComPtr<IMediaControl> m_control;
    CComPtr<IMediaEventEx> m_events;
    CComPtr<IBasicVideo> m_basicVideo;
    CComPtr<IVideoWindow> m_videoWindow;
    CComPtr<ICaptureGraphBuilder2> m_captureBuilder;
    CDXFilterGraphNotifyHandler* m_handler;
};

// What fills a graph: made by the graph's CreateGraphBuilder, owned by it.
class CDXGraphBuilder
{
public:
    explicit CDXGraphBuilder(CDXFilterGraph* graph) : m_graph(graph), m_options(graph ? graph->GetOptions() : nullptr) {}
    virtual ~CDXGraphBuilder() = default;
    virtual HRESULT CreateGraph(IGraphBuilder** graph) = 0;
    virtual HRESULT BuildGraph() = 0;
    virtual HRESULT RenderOutputPins() = 0;
    virtual HRESULT EnableGraphSeek() = 0;
    virtual HRESULT DisableGraphSeek() = 0;
    virtual HRESULT DestroyGraph() = 0;

protected:
    CDXFilterGraph* m_graph; // the graph owns this builder
    Kernel::CPtr<CGraphOptions> m_options;
};

// A graph builder whose graph manager is the system's filter graph.
class CDXStandardGraphBuilder : public CDXGraphBuilder
{
public:
    using CDXGraphBuilder::CDXGraphBuilder;
    HRESULT CreateGraph(IGraphBuilder** graph) override;
};

} // namespace DX
} // namespace QuarnAV
