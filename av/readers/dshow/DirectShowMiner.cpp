/*
 * Takes requests from the reader's queue, seeks and runs a filter graph for them, and leaves the
 * answering to the samples that then arrive. Go passes requests to Serve, which builds the graph
 * on first use and asks PlanRun whether a request joins the current run or needs a new one.
 * ReceiveSample, on the streaming thread, signals m_wake when a run has reached its end;
 * WaitForWork then lets an extended run go on or closes it through EndRun. A seek waits until the
 * run before it has ended.
 */
#include "readers/dshow/DirectShowMiner.h"

#include "readers/dshow/StreamGraphBuilder.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/MineRequestVisitor.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/module/LockNow.h"

#include <objbase.h>

#include <new>
#include <vector>

namespace QuarnAV {

namespace {

// Counts the queue's requests that were taken and are not answered yet, and
// collects their targets when asked.
class CActiveRequestVisitor : public CMineRequestVisitor
{
public:
    explicit CActiveRequestVisitor(bool collect) : m_collect(collect) {}
    bool Visit(CMineRequest& entry) override
    {
        if (entry.IsTaken()) {
            ++m_count;
            if (m_collect)
                m_targets.emplace_back(entry.GetTarget().BaseClone());
        }
        return true;
    }
    size_t m_count { 0 };
    std::vector<std::unique_ptr<CMineRequestTarget>> m_targets;

private:
    bool m_collect;
};

bool SourceOf(const CMineRequestTarget& target, CString& path, LONG& stream)
{
    path = target.GetPath();
    if (target.GetType() == MINE_REQUEST_VIDEO)
        stream = static_cast<const CVideoRequestTarget&>(target).GetStream();
    else if (target.GetType() == MINE_REQUEST_AUDIO)
        stream = static_cast<const CAudioRequestTarget&>(target).GetStream();
    else
        return false;
    return true;
}

} // namespace

CDirectShowMiner::CDirectShowMiner(CMineThread* owner, CBitmapAllocator* allocator, LONGLONG lookAhead,
                                   LONGLONG lookBack)
    : CMiner(owner, allocator), m_lookAhead(lookAhead), m_lookBack(lookBack)
{
    m_wake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CDirectShowMiner::~CDirectShowMiner()
{
    // The reader's thread must have ended before the graph and the event it waits on are taken
    // away.
    StopAndWait();
    ReleaseGraph();
    if (m_wake)
        CloseHandle(m_wake);
}

bool CDirectShowMiner::IsIdle() const
{
    return CMiner::IsIdle() && !m_busy;
}

size_t CDirectShowMiner::CountActive()
{
    CActiveRequestVisitor visitor(false);
    GetQueue().Visit(visitor);
    return visitor.m_count;
}

// The queued entry and the request passed in are two objects for one target. The queued one is
// unlinked under the reader lock and deleted outside it. This comes before Deliver because the key
// is read from the request, which is not touched after that call.
void CDirectShowMiner::FailRequest(CMineRequest* request, HRESULT status)
{
    CMineRequest* queued = nullptr;
    {
        CLockNow lock(&GetReaderLock());
        queued = GetQueue().RemoveLocked(CTargetKey(request->GetTarget()));
    }
    delete queued;
    Deliver(request, status, nullptr, CTRange());
}

void CDirectShowMiner::ReleaseGraph()
{
    // The graph is stopped while its interfaces are still held, and the callback is cleared before
    // the renderer is dropped.
    if (m_control && m_running)
        m_control->Stop();
    m_running = false;
    m_streaming = false;
    if (m_renderer)
        m_renderer->SetCallback(nullptr);
    m_renderer.Release();
    m_events.Release();
    m_seeking.Release();
    m_control.Release();
    m_graph.Release();
}

void CDirectShowMiner::OnExit()
{
    if (m_graphBuilt || m_graph)
        ReleaseGraph();
    m_graphBuilt = false;
    if (m_comStarted)
        CoUninitialize();
    m_comStarted = false;
    CMiner::OnExit();
}

// Waits for one event and handles it. True tells the caller to look at its own condition again,
// not that a request is there. Serve passes false to wait for a run's end without being woken by
// new requests.
bool CDirectShowMiner::WaitForWork(bool includeRequests)
{
    HANDLE handles[4];
    DWORD count = 0;
    handles[count++] = m_wake;
    handles[count++] = GetAbortEvent();
    // DWORD(-1) marks a handle that is not waited on. The graph event sits at index 3 when
    // requests are included and at 2 when they are not.
    const DWORD requestIndex = includeRequests ? count : DWORD(-1);
    if (includeRequests)
        handles[count++] = GetRequestEvent();
    OAEVENT graphEvent = 0;
    DWORD graphIndex = DWORD(-1);
    if (m_streaming && m_events && SUCCEEDED(m_events->GetEventHandle(&graphEvent)) && graphEvent) {
        graphIndex = count;
        handles[count++] = reinterpret_cast<HANDLE>(graphEvent);
    }
    const DWORD which = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    if (which == WAIT_FAILED || which == WAIT_OBJECT_0 + 1 || IsAborting())
        return false;
    const DWORD index = which - WAIT_OBJECT_0;
    if (index == requestIndex)
        return true;
    if (index == 0) {
        // Reset before the position is read, so a sample that reaches the end after this sets the
        // event again and is not missed.
        ResetEvent(m_wake);
        bool more = false;
        {
            CLockNow lock(&m_positionLock);
            // A request may have joined and moved m_runEnd on meanwhile. With m_current at 40 and
            // m_runEnd raised from 40 to 45 the run continues; with both at 40 it is over.
            more = m_current < m_runEnd;
        }
        if (more && m_renderer) {
            m_renderer->NotifyMinerReady(true);
        } else {
            m_streaming = false;
            EndRun();
        }
        return true;
    }
    if (index == graphIndex) {
        bool ended = false;
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        while (m_events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            if ((code == EC_COMPLETE && p2 == 0) || code == EC_USERABORT || code == EC_ERRORABORT
                || code == EC_DEVICE_LOST)
                ended = true;
            m_events->FreeEventParams(code, p1, p2);
        }
        if (ended) {
            m_streaming = false;
            EndRun();
            if (m_renderer)
                m_renderer->NotifyMinerReady(false);
            if (m_control)
                m_control->Stop();
            m_running = false;
        }
    }
    return true;
}

void CDirectShowMiner::Go()
{
    for (;;) {
        if (!WaitForWork(true))
            break;
        m_busy = true;
        bool full = false;
        {
            CLockNow lock(&GetReaderLock());
            if (CountActive() >= MaxActiveRequests) {
                // At ten unanswered requests nothing more may be taken, and a request event left
                // signalled would bring the loop straight back here instead of letting it sleep.
                ResetEvent(GetRequestEvent());
                full = true;
            }
        }
        if (full)
            continue;
        // Each request stays taken in the queue until a delivery answers it.
        while (CountActive() < MaxActiveRequests) {
            CMineRequest* request = GetQueue().Next();
            if (!request)
                break;
            // The order counts: a stopping reader just frees the request, revoked requests and a
            // failed source are answered without touching the graph, and the cache is asked before
            // a seek is spent.
            if (IsAborting())
                delete request;
            else if (request->AllRevoked())
                FailRequest(request, OLE_E_NOCONNECTION);
            else if (HasSourceFailed())
                FailRequest(request, OLE_E_NOTRUNNING);
            else if (GetOwner() && GetOwner()->ServeFromCache(*request)) {
                delete GetQueue().RemoveLocked(CTargetKey(request->GetTarget()));
                delete request;
            } else {
                Serve(request);
            }
        }
        CLockNow lock(&GetReaderLock());
        if (GetQueue().IsEmpty() || CountActive() >= MaxActiveRequests) {
            // Having nothing to take is not yet being idle: requests still waiting for their
            // sample stay in the map and keep m_busy set.
            if (GetQueue().IsMapEmpty())
                m_busy = false;
            ResetEvent(GetRequestEvent());
        }
    }
    if (m_streaming && m_control)
        m_control->Stop();
    m_running = false;
    m_streaming = false;
}

HRESULT CDirectShowMiner::BuildReadingGraph(const CMineRequest& request)
{
    constexpr HRESULT NoGraph = HRESULT(0x80040002L);
    CComPtr<IGraphBuilder> builder;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&builder)))
        || !builder)
        return NoGraph;
    builder->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&m_graph));
    builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_events));
    builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_seeking));
    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control));
    CComPtr<IMediaFilter> filter;
    // Without a reference clock the graph does not wait for presentation times and runs as fast as
    // its samples are taken.
    if (SUCCEEDED(builder->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter))) && filter)
        filter->SetSyncSource(nullptr);

    HRESULT hr = S_OK;
    auto* renderer = new (std::nothrow) CMinerRenderer(nullptr, nullptr, &hr);
    if (!renderer)
        return E_OUTOFMEMORY;
    CComPtr<IBaseFilter> rendererFilter;
    renderer->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&rendererFilter));
    if (FAILED(hr) || !rendererFilter)
        return NoGraph;
    rendererFilter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&m_renderer));
    if (!m_renderer)
        return NoGraph;
    // Callback and configuration are set before any pin is connected, because the connection
    // settles the media type and the allocator, which are asked for further down.
    m_renderer->SetCallback(this);
    hr = ConfigureRenderer(m_renderer, request);
    if (FAILED(hr))
        return hr;

    CString path;
    LONG stream = -1;
    if (!SourceOf(request.GetTarget(), path, stream))
        return NoGraph;
    CComPtr<IBaseFilter> source;
    if (FAILED(builder->AddSourceFilter(path, L"Source", &source)) || !source)
        return NoGraph;
    if (FAILED(builder->AddFilter(rendererFilter, L"MinerRenderer")))
        return NoGraph;
    CStreamGraphBuilder graphBuilder(const_cast<CMineRequest*>(&request));
    if (FAILED(graphBuilder.BuildGraph(m_graph, source, rendererFilter, stream)))
        return NoGraph;
    CMediaType connected;
    if (FAILED(m_renderer->GetConnectedMediaType(&connected)) || !AcceptMediaType(connected))
        return NoGraph;
    m_usesMineAllocator = m_renderer->UsingMineAllocator() == S_OK;
    return S_OK;
}

// Lets the renderer accept samples before the graph runs. Run is skipped when the graph already
// runs and no seek was made: a request that joins such a run needs just the renderer released.
bool CDirectShowMiner::StartStreaming(const CMineRequest& request, bool seeked)
{
    m_renderer->NotifyMinerReady(true);
    if (!m_running || seeked) {
        if (FAILED(m_control->Run())) {
            m_streaming = false;
            return false;
        }
    }
    m_running = true;
    m_streaming = true;
    return true;
}

// The request ends up failed, served from the cache, or left to the run. In the last case this
// object is deleted, while the taken entry in the queue stays for a delivery or EndRun to answer.
void CDirectShowMiner::Serve(CMineRequest* request)
{
    m_serving = request;
    struct Forget {
        CMineRequest*& serving;
        ~Forget() { serving = nullptr; }
    } forget { m_serving };

    if (!m_graphBuilt) {
        if (!m_comStarted)
            m_comStarted = SUCCEEDED(CoInitialize(nullptr));
        HRESULT hr = BuildReadingGraph(*request);
        if (SUCCEEDED(hr) && request->GetTarget().HasFileChanged()) {
            hr = OLE_E_NOTRUNNING;
            SetSourceFailed();
        }
        if (FAILED(hr)) {
            // Interfaces are released before COM is closed. As m_graphBuilt stays false, the next
            // request that gets here builds afresh.
            ReleaseGraph();
            if (m_comStarted)
                CoUninitialize();
            m_comStarted = false;
            return FailRequest(request, hr);
        }
        m_graphBuilt = true;
    }
    if (!m_graph || !m_events || !m_seeking || !m_control || FAILED(InitTimeFormat(*request)))
        return FailRequest(request, E_FAIL);

    LONGLONG seek = 0, runStart = 0, runEnd = 0;
    if (!PlanRun(*request, seek, runStart, runEnd)) {
        if (!m_streaming) {
            m_currentTarget.reset(request->GetTarget().BaseClone());
            if (!StartStreaming(*request, false))
                return FailRequest(request, E_FAIL);
        }
        delete request;
        return;
    }
    if (m_streaming) {
        // A seek would discard samples that earlier requests still wait for, so the current run is
        // let out to its end. WaitForWork clears m_streaming when that comes.
        while (m_streaming) {
            if (!WaitForWork(false))
                return FailRequest(request, E_FAIL);
        }
    }
    if (m_running) {
        m_control->Pause();
        OAFilterState state = 0;
        m_control->GetState(StateTimeout, &state);
        m_running = false;
    }
    // Asked a second time, as the run just waited for may have delivered this target.
    if (GetOwner() && GetOwner()->ServeFromCache(*request)) {
        delete GetQueue().RemoveLocked(CTargetKey(request->GetTarget()));
        delete request;
        return;
    }
    m_currentTarget.reset(request->GetTarget().BaseClone());
    {
        // Set under the lock and before the seek, so the first sample of the new run is measured
        // against the new range.
        CLockNow lock(&m_positionLock);
        m_current = runStart;
        m_runEnd = runEnd;
        ResetBlock();
    }
    if (GetOwner())
        GetOwner()->ReleaseTarget(request->GetTarget());
    if (FAILED(m_seeking->SetPositions(&seek, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning)))
        return FailRequest(request, E_FAIL);
    // What the graph reported of the run before (its end, even while the seek
    // flushed it) is not this run's: the new run waits in the renderer.
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    while (m_events->GetEvent(&code, &p1, &p2, 0) == S_OK)
        m_events->FreeEventParams(code, p1, p2);
    if (!StartStreaming(*request, true))
        return FailRequest(request, E_FAIL);
    delete request;
}

HRESULT CDirectShowMiner::ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    if (IsAborting() || !m_currentTarget)
        return S_OK;
    bool reachedEnd = false;
    DeliverSample(sample, start, stop, reachedEnd);
    if (reachedEnd) {
        // The renderer is held before the wake-up is sent. The other way round, the reader thread
        // could release it for an extended run first, and this late call would then stall that
        // run.
        if (m_renderer)
            m_renderer->NotifyMinerReady(false);
        SetEvent(m_wake);
    }
    return S_OK;
}

void CDirectShowMiner::EndRun()
{
    CActiveRequestVisitor visitor(true);
    GetQueue().Visit(visitor);
    for (const auto& target : visitor.m_targets) {
        // Serve may be waiting for this very run to end. Its own request belongs to the next run
        // and must not be failed here.
        if (m_serving && *target == m_serving->GetTarget())
            continue;
        CMineRequest* queued = nullptr;
        {
            CLockNow lock(&GetReaderLock());
            queued = GetQueue().RemoveLocked(CTargetKey(*target));
        }
        if (!queued)
            continue;
        if (GetOwner() && GetOwner()->ServeFromCache(*queued))
            delete queued;
        else
            Deliver(queued, E_FAIL, nullptr, CTRange());
    }
}

} // namespace QuarnAV
