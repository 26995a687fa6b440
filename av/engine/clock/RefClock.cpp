/*
 * Serves playback time to a DirectShow graph. SetGraph and SetClock record the two ends, and Apply
 * tells the graph to use this clock or none.
 */
#include "engine/clock/RefClock.h"

namespace QuarnAV::DShow {

namespace {

// Ticks (8,820,000,000 a second) per 100 ns.
constexpr LONGLONG kTicksPer100ns = 882;

} // namespace

CRefClock::CRefClock() : CBaseReferenceClock(L"", nullptr, nullptr) {}

CRefClock::~CRefClock()
{
    // The advise thread reads the playback clock through GetPrivateTime.
    StopAdvising();
    if (m_graph)
        m_graph->SetSyncSource(nullptr);
}

HRESULT CRefClock::SetGraph(IMediaFilter* graph)
{
    if (m_graph)
        m_graph->SetSyncSource(nullptr);
    m_graph = graph;
    return m_graph ? Apply() : S_OK;
}

HRESULT CRefClock::SetClock(CClock* clock)
{
    bool changed = false;
    {
        CAutoLock lock(&m_clockLock);
        // Compares only whether a clock is present: swapping one clock for another needs no word
        // to the graph, which keeps using this object.
        changed = !m_clock != !clock;
        m_clock = clock;
    }
    if (changed)
        TriggerThread();
    return changed && m_graph ? Apply() : S_OK;
}

CClock* CRefClock::GetClock() const
{
    CAutoLock lock(&m_clockLock);
    return m_clock.Get();
}

HRESULT CRefClock::Apply()
{
    if (!m_graph)
        return E_POINTER;
    return m_graph->SetSyncSource(GetClock() ? static_cast<IReferenceClock*>(this) : nullptr);
}

REFERENCE_TIME CRefClock::GetPrivateTime()
{
    // The counted copy keeps the clock alive while it is asked for the time outside the lock.
    Kernel::CPtr<CClock> clock;
    {
        CAutoLock lock(&m_clockLock);
        clock = m_clock;
    }
    // One second, 8,820,000,000 ticks, becomes 10,000,000 units.
    return clock ? clock->GetPlaybackTime().Ticks() / kTicksPer100ns : 0;
}

} // namespace QuarnAV::DShow
