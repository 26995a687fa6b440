// The base of the readers that read a stream through a private DirectShow
// graph ending in the engine's reader renderer. The graph is built once; a
// request seeks it and lets it stream (a run), and every frame or sound block
// that reaches the renderer is delivered for the target it stands for, asked
// for or not. A request a little ahead of the run only extends it; the
// renderer holds the streaming thread whenever the run has delivered enough.
// Two threads work here: the reader's own (requests, runs, graph events) and
// the graph's streaming thread (deliveries); the position values are shared
// under the position lock.
#pragma once

#include "readers/Miner.h"

#include "engine/dshow/MinerRenderer.h"

#include <atlbase.h>

#include <atomic>
#include <memory>

namespace QuarnAV {

class CDirectShowMiner : public CMiner, public IMinerRendererCallback
{
public:
    // A hung decoder cannot hold the reader's pause for longer than this.
    static constexpr LONG StateTimeout = 5000;
    // At most this many requests are taken from the queue and unanswered.
    static constexpr size_t MaxActiveRequests = 10;

    ~CDirectShowMiner() override;

    bool IsIdle() const override;
    void Go() override;

    // On the graph's streaming thread.
    HRESULT ReceiveSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop) override;

protected:
    CDirectShowMiner(CMineThread* owner, CBitmapAllocator* allocator, LONGLONG lookAhead, LONGLONG lookBack);

    void OnExit() override;
    void Serve(CMineRequest* request) override;

    // What the kinds do differently.
    virtual HRESULT ConfigureRenderer(IMinerRenderer* renderer, const CMineRequest& request) = 0;
    virtual bool AcceptMediaType(const CMediaType& type) = 0;
    // Frame or sample positions when the graph takes them, else media time.
    virtual HRESULT InitTimeFormat(const CMineRequest& request) = 0;
    // True when a seek is needed, with the seek position and the run's range;
    // false when the request joins the current run (which it may extend).
    virtual bool PlanRun(const CMineRequest& request, LONGLONG& seek, LONGLONG& runStart, LONGLONG& runEnd) = 0;
    virtual void DeliverSample(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop, bool& reachedEnd) = 0;
    virtual void ResetBlock() {}
    // Fails the run's requests that it did not answer.
    virtual void EndRun();

    // Answers the request and drops the queued entry of its target.
    void FailRequest(CMineRequest* request, HRESULT status);
    size_t CountActive();

    bool m_usesMineAllocator { false };
    bool m_mediaTime { true };
    bool m_timeFormatReady { false };
    CCriticalSection m_positionLock;
    LONGLONG m_current { 0 };
    LONGLONG m_runEnd { 0 };
    LONGLONG m_lookAhead;
    LONGLONG m_lookBack;
    // The target of the request that started or last joined the run.
    std::unique_ptr<CMineRequestTarget> m_currentTarget;
    CComPtr<IMediaSeeking> m_seeking;
    CComPtr<IMinerRenderer> m_renderer;
    CMineRequest* m_serving { nullptr };

private:
    HRESULT BuildReadingGraph(const CMineRequest& request);
    void ReleaseGraph();
    // False when the wait failed or the reader is to stop.
    bool WaitForWork(bool includeRequests);
    bool StartStreaming(const CMineRequest& request, bool seeked);

    CComPtr<IFilterGraph> m_graph;
    CComPtr<IMediaEvent> m_events;
    CComPtr<IMediaControl> m_control;
    bool m_graphBuilt { false };
    bool m_comStarted { false };
    std::atomic<bool> m_streaming { false };
    bool m_running { false };
    std::atomic<bool> m_busy { false };
    HANDLE m_wake;
};

} // namespace QuarnAV
