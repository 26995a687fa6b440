/*
 * Drives one processing graph from request to answer. Start sends the commands' media requests,
 * each answer lowers the pending count and raises a signal, and Poll pulls the composite only when
 * a signal has come in. Start has to precede the first Poll, because ConsumeSignal spends the
 * initial signal even when no event is set. Finish detaches the event, revokes the requests and
 * lets the graph go.
 */
#include "pipeline/Pipeline.h"

#include "Cmd/core/AVCmd.h"
#include "Cmd/core/AllIterator.h"
#include "Cmd/core/Composite.h"

#include "engine/state/EngineServices.h"
#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CPipeline::CPipeline(IEngineServices* engine, Cmd::CDataCache* cache) : m_cache(cache), m_engine(engine) {}

CPipeline::~CPipeline()
{
    Finish();
}

void CPipeline::SetComposite(Cmd::CComposite* composite)
{
    // Taking the new reference first keeps the composite alive when the same one is set again.
    if (composite)
        composite->AddRef();
    if (m_composite)
        m_composite->Release();
    m_composite = composite;
}

void CPipeline::Build(bool, bool)
{
    if (!m_composite)
        return;
    m_composite->DissolveNested();
    SetMine();
}

bool CPipeline::DumpGraph(LPCTSTR title)
{
    return m_composite && m_composite->DumpGraph(title);
}

void CPipeline::SetMine()
{
    if (!m_composite || !m_engine)
        return;
    for (Cmd::CAllIterator it(m_composite); !it.IsDone(); it.Next())
        if (auto* command = dynamic_cast<Cmd::CAVCmd*>(it.Current()))
            command->SetMine(m_engine->GetMine());
}

void CPipeline::Start(HANDLE event, bool realTime, int kind, int extra)
{
    {
        // The event is in place before any request goes out, since an answer may arrive while the
        // loop below still runs.
        CLockNow lock(&m_lock);
        m_event = event;
    }
    if (!m_composite)
        return;
    Cmd::CRequestContext context;
    context.m_urgent = realTime ? 1 : 0;
    context.m_priority = BYTE(kind);
    context.m_callback = &CPipeline::RequestCallback;
    context.m_user = this;
    context.m_readerKey = ULONG(extra);
    for (Cmd::CAllIterator it(m_composite); !it.IsDone(); it.Next())
        if (auto* command = dynamic_cast<Cmd::CAVCmd*>(it.Current()))
            command->IssueRequests(context, m_pending);
}

void CPipeline::RequestCallback(LONG, const CMineRequestTarget&, LONG result, ULONG_PTR user)
{
    auto* pipeline = reinterpret_cast<CPipeline*>(user);
    if (!pipeline)
        return;
    pipeline->OnRequestDone(result);
    pipeline->Release();
}

// The count drops before the signal is raised, so the poll that follows reads the lowered value.
void CPipeline::OnRequestDone(LONG result)
{
    // A failure stays: a later answer that succeeds does not make the item whole.
    if (result < 0)
        m_error.store(true);
    ::InterlockedDecrement(&m_pending);
    Signal();
}

void CPipeline::Signal()
{
    CLockNow lock(&m_lock);
    // The event is set only on the step from 0 to 1. Further signals just add to the count, and
    // the next poll takes them all at once.
    if (++m_signalCount == 1 && m_event)
        ::SetEvent(m_event);
}

bool CPipeline::ConsumeSignal()
{
    CLockNow lock(&m_lock);
    m_lastPollTime.store(::GetTickCount());
    const int signals = m_signalCount.exchange(0);
    if (signals > 0 && m_event) {
        ::ResetEvent(m_event);
        return true;
    }
    return false;
}

int CPipeline::Poll()
{
    if (!ConsumeSignal())
        return m_readiness;
    if (m_error.load())
        m_readiness = 0;
    if (m_readiness == 0 || m_readiness == 2)
        return m_readiness;
    if (!m_composite) {
        m_readiness = 0;
        return m_readiness;
    }
    // Counted before the pull: a request that completes during the pull has
    // stored its data and signalled, so the next poll sees it. Only a pull that
    // already had every answer and still waits would wait for ever.
    const LONG pending = ::InterlockedCompareExchange(&m_pending, 0, 0);
    const int answer = int(m_composite->Pull());
    // Answer 1 means data is still awaited: with 2 requests pending it stands, with 0 pending it
    // turns into the failure 0.
    m_readiness = answer == 1 && pending < 1 ? 0 : answer;
    return m_readiness;
}

void CPipeline::Finish()
{
    {
        // Answers arriving after this still count but no longer set an event that the owner may be
        // using for its next item.
        CLockNow lock(&m_lock);
        m_event = nullptr;
    }
    if (!m_composite)
        return;
    for (Cmd::CAllIterator it(m_composite); !it.IsDone(); it.Next())
        if (auto* command = dynamic_cast<Cmd::CAVCmd*>(it.Current()))
            command->RevokeRequests();
    SetComposite(nullptr);
}

} // namespace QuarnAV
