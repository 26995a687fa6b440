// Turns a timeline into one output item: builds the item's processing graph, lets
// its commands put their media requests, and polls the graph until the answer is
// done or failed. Callbacks of the requests arrive on other threads and only count
// and signal; the graph itself belongs to the owning thread.
#pragma once

#include "Cmd/core/CmdForward.h"

#include <Kernel/RefCount.h>
#include <afxmt.h>

#include <atomic>

namespace QuarnAV {

class IEngineServices;
class CMineRequestTarget;

class CPipeline : public Kernel::CRefCount
{
public:
    static constexpr int NotPolled = 3;

    CPipeline(IEngineServices* engine, Cmd::CDataCache* cache);
    ~CPipeline() override;

    virtual void Build(bool optimise, bool dump);
    virtual bool DumpGraph(LPCTSTR title);
    // kind: 1 video thread, 2 audio thread, 0 poster; extra is passed through.
    virtual void Start(HANDLE event, bool realTime, int kind, int extra);
    virtual bool HasSignal() const { return m_signalCount.load() > 0; }
    virtual int Poll();
    virtual void Finish();
    virtual DWORD GetLastPollTime() const { return m_lastPollTime.load(); }

    // The mine's callback; user is the pipeline, which each request holds.
    static void RequestCallback(LONG id, const CMineRequestTarget& target, LONG result, ULONG_PTR user);
    void OnRequestDone(LONG result);
    void Signal();
    bool ConsumeSignal();

    Cmd::CComposite* GetComposite() const { return m_composite; }
    IEngineServices* GetEngine() const { return m_engine; }
    int GetReadiness() const { return m_readiness; }
    LONG GetPendingCount() const { return m_pending; }

protected:
    void SetComposite(Cmd::CComposite* composite);
    void SetMine();

    Cmd::CDataCache* m_cache;
    IEngineServices* m_engine;

private:
    Cmd::CComposite* m_composite { nullptr };
    CCriticalSection m_lock;
    std::atomic<DWORD> m_lastPollTime { 0 };
    std::atomic<bool> m_error { false };
    int m_readiness { NotPolled };
    std::atomic<int> m_signalCount { 1 };
    LONG m_pending { 0 };
    HANDLE m_event { nullptr };
};

} // namespace QuarnAV
