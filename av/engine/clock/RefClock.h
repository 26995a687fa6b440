// The playback clock as a DirectShow reference clock, so that a graph the
// engine runs (a renderer preview, a device output) keeps time with what the
// sound card has played. It tells the graph it serves to use it, and to stop
// using it when the graph or the clock goes.
#pragma once

#include "engine/clock/Clock.h"

#include <Kernel/Ptr.h>
#include <atlbase.h>
#include <streams.h>

namespace QuarnAV::DShow {

class CRefClock : public CBaseReferenceClock
{
public:
    CRefClock();
    ~CRefClock() override;

    // The previous graph is told to use no clock; the new one this clock, or
    // none while no playback clock is set. The graph's answer, or S_OK.
    HRESULT SetGraph(IMediaFilter* graph);
    IMediaFilter* GetGraph() const { return m_graph; }
    // A change between no clock and a clock is passed on to the graph.
    HRESULT SetClock(CClock* clock);
    CClock* GetClock() const;

    // Playback ticks in 100-ns units.
    REFERENCE_TIME GetPrivateTime() override;

private:
    // Tells the graph its sync source again; E_POINTER without a graph.
    HRESULT Apply();

    mutable CCritSec m_clockLock;
    Kernel::CPtr<CClock> m_clock;
    CComPtr<IMediaFilter> m_graph;
};

} // namespace QuarnAV::DShow
