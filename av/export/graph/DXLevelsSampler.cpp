/*
 * Measures the level of the sound a graph plays, through a meter filter placed in front of the
 * sound renderer. The sampler holds that filter with its ILevelMeter interface and turns raw
 * readings into decibels. A graph visitor walks filters and pins to find a connected audio
 * renderer, then hands the pin feeding it to the graph, which splices the meter in. The meter
 * starts in bypass, so Enable must be called before it measures, and readings stay at minus
 * infinity while the filter is outside a graph.
 */
#include "export/graph/DXLevelsSampler.h"

#include "export/dx/DXPinFinders.h"
#include "export/graph/DXFilterGraph.h"

#include <Common/FPExcept.h>
#include <dshow.h>

#include <cmath>
#include <new>

namespace QuarnAV::DX {

namespace {

double MinusInfinity()
{
    return QCFPExcept::GetInfinityDouble(true);
}

// Ticks of engine time in one unit of reference time (100 ns).
constexpr LONGLONG kTicksPerReferenceUnit = 882;

} // namespace

// --- the sampler ------------------------------------------------------------------

bool CDXLevelsSampler::CreateMeterFilter()
{
    HRESULT hr = S_OK;
    auto* meter = new (std::nothrow) CLevelMeterFilter(L"Level meter", nullptr, &hr);
    if (!meter)
        return false;
    // A new base-class filter starts with a count of zero. This temporary reference lets the
    // release below delete the meter when the query failed, while on success the reference in
    // filter keeps it alive.
    meter->NonDelegatingAddRef();
    CComPtr<IBaseFilter> filter;
    if (SUCCEEDED(hr))
        hr = meter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    meter->NonDelegatingRelease();
    if (FAILED(hr) || !filter)
        return false;
    SetFilter(filter);
    return true;
}

void CDXLevelsSampler::SetFilter(IBaseFilter* filter)
{
    m_filter = filter;
    // Released first, so a filter without ILevelMeter leaves m_meter null instead of still
    // pointing into the previous filter.
    m_meter.Release();
    if (m_filter)
        m_filter->QueryInterface(IID_ILevelMeter, reinterpret_cast<void**>(&m_meter));
    Enable(false);
}

void CDXLevelsSampler::Release()
{
    m_meter.Release();
    m_filter.Release();
}

// Returns a borrowed pointer: the local reference is dropped on return, so the caller must not
// release it.
IPin* CDXLevelsSampler::GetInputPin() const
{
    CComPtr<IPin> pin;
    if (!m_filter || CDXFindPinFromType::StaticFind(m_filter, nullptr, nullptr, true, &pin) != 2)
        return nullptr;
    return pin; // the filter keeps it
}

IPin* CDXLevelsSampler::GetOutputPin() const
{
    CComPtr<IPin> pin;
    if (!m_filter || CDXFindPinFromType::StaticFind(m_filter, nullptr, nullptr, false, &pin) != 2)
        return nullptr;
    return pin;
}

bool CDXLevelsSampler::InGraph() const
{
    FILTER_INFO info {};
    if (!m_filter || FAILED(m_filter->QueryFilterInfo(&info)))
        return false;
    const bool inGraph = info.pGraph != nullptr;
    // QueryFilterInfo adds a reference to the graph it reports, which would leak if it were not
    // released here.
    if (info.pGraph)
        info.pGraph->Release();
    return inGraph;
}

unsigned short CDXLevelsSampler::GetChannelCount(unsigned long) const
{
    WORD channels = 0;
    if (!m_filter || !m_meter || !InGraph() || FAILED(m_meter->GetChannelCount(&channels)))
        return 0;
    return channels;
}

double CDXLevelsSampler::GetLevel(unsigned long, unsigned short channel, CTPos* time) const
{
    if (!m_filter || !m_meter || !InGraph())
        return MinusInfinity();
    REFERENCE_TIME window = 0;
    // Converts engine ticks to 100 ns units: 8820 ticks / 882 gives 10, which is 1 microsecond.
    if (time)
        window = time->Ticks() / kTicksPerReferenceUnit;
    int raw = 0;
    if (FAILED(m_meter->GetLevel(channel, &raw, time ? &window : nullptr)) || raw == 0)
        return MinusInfinity();
    WORD bits = 0;
    double scale = 0.0;
    // Full scale is 128 for 8-bit and 32768 for 16-bit samples. A raw 16384 at 16 bits gives 0.5,
    // about -6 dB. Other depths, or a failed query, leave the scale at 0 and so end in minus
    // infinity, which also keeps log10 away from zero.
    if (SUCCEEDED(m_meter->GetBitsPerSample(&bits)))
        scale = bits == 8 ? 1.0 / 128.0 : bits == 16 ? 1.0 / 32768.0 : 0.0;
    const double level = double(unsigned(raw)) * scale;
    return level > 0.0 ? 20.0 * std::log10(level) : MinusInfinity();
}

void CDXLevelsSampler::Enable(bool on)
{
    if (m_meter)
        m_meter->SetBypass(!on);
}

bool CDXLevelsSampler::IsEnabled() const
{
    return !m_meter || !m_meter->GetBypass();
}

// --- the graph visitor ------------------------------------------------------------

namespace {

// Fetches the next item, reading again from the start once when the
// enumerator fell out of step with a changed graph.
template <class Enum, class Item> HRESULT NextItem(Enum* items, Item** item, bool& resetOnce)
{
    HRESULT hr = items->Next(1, item, nullptr);
    if (hr == VFW_E_ENUM_OUT_OF_SYNC && !resetOnce) {
        // The flag lasts for the caller's whole enumeration, so a second loss of step ends the
        // walk. After the reset, items already visited can come round again.
        resetOnce = true;
        items->Reset();
        hr = items->Next(1, item, nullptr);
    }
    return hr;
}

} // namespace

Visit_Result CDXGraphVisitor::Traverse(IGraphBuilder* graph)
{
    if (!graph)
        return Visit_Continue;
    m_graph = graph;
    if (VisitGraph(graph) == Visit_Stop)
        return Visit_Stop;
    CComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(&filters)) || !filters)
        return Visit_Continue;
    bool reset = false;
    IBaseFilter* filter = nullptr;
    while (NextItem(filters.p, &filter, reset) == S_OK) {
        Visit_Result result = TraverseFilter(filter);
        filter->Release();
        // TraverseFilter has already turned Visit_SkipChildren into Visit_Continue, so only a real
        // stop gets here.
        if (result != Visit_Continue)
            return Visit_Stop;
    }
    return Visit_Continue;
}

Visit_Result CDXGraphVisitor::TraverseFilter(IBaseFilter* filter)
{
    m_filter = filter;
    Visit_Result result = VisitFilter(filter);
    if (result == Visit_SkipChildren)
        return Visit_Continue;
    if (result == Visit_Stop)
        return Visit_Stop;
    CComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return Visit_Continue;
    bool reset = false;
    IPin* pin = nullptr;
    while (NextItem(pins.p, &pin, reset) == S_OK) {
        Visit_Result answer = TraversePin(pin);
        pin->Release();
        if (answer != Visit_Continue)
            return Visit_Stop;
    }
    return Visit_Continue;
}

Visit_Result CDXGraphVisitor::TraversePin(IPin* pin)
{
    m_pin = pin;
    try {
        Visit_Result result = VisitPin(pin);
        m_pin = nullptr;
        return result;
    } catch (...) {
        // Cleared on the exception path too, so m_pin is set only while VisitPin runs.
        m_pin = nullptr;
        throw;
    }
}

CDXAddLevelsMeterBeforeAudioRenderer::CDXAddLevelsMeterBeforeAudioRenderer(CDXFilterGraph* graph) : m_target(graph) {}

Visit_Result CDXAddLevelsMeterBeforeAudioRenderer::VisitFilter(IBaseFilter* filter)
{
    // Support for IAMAudioRendererStats is what marks a filter as a sound renderer; others are
    // passed over without looking at their pins.
    CComPtr<IAMAudioRendererStats> stats;
    if (FAILED(filter->QueryInterface(IID_IAMAudioRendererStats, reinterpret_cast<void**>(&stats))) || !stats)
        return Visit_SkipChildren;
    CComPtr<IPin> input;
    if (CDXFindPinFromType::StaticFind(filter, nullptr, &MEDIATYPE_Audio, true, &input) != 2 || !input)
        return Visit_SkipChildren;
    CComPtr<IPin> upstream;
    if (FAILED(input->ConnectedTo(&upstream)) || !upstream)
        return Visit_SkipChildren;
    m_target->AddLevelsSamplerFilter(upstream);
    // Stops even if the insertion failed. Inserting changes the graph being enumerated, and going
    // on to a second renderer would replace the meter just placed.
    return Visit_Stop;
}

// --- the graph's operations -------------------------------------------------------

void CDXFilterGraph::DeleteLevelsSampler()
{
    if (!m_levelsSampler)
        return;
    m_levelsSampler->Release();
    delete m_levelsSampler;
    m_levelsSampler = nullptr;
}

void CDXFilterGraph::AddLevelsSamplerFilter(IPin* upstreamPin)
{
    // A meter inserted again replaces the earlier one.
    if (m_levelsSampler) {
        // Taken out of the graph before the sampler is deleted, because the graph holds its own
        // reference and the sampler has the pointer needed to remove it.
        if (m_graph && m_levelsSampler->GetFilter())
            m_graph->RemoveFilter(m_levelsSampler->GetFilter());
        DeleteLevelsSampler();
    }
    m_levelsSampler = new (std::nothrow) CDXLevelsSampler;
    if (!m_levelsSampler)
        return;
    bool ok = m_graph && m_levelsSampler->CreateMeterFilter() &&
              SUCCEEDED(m_graph->AddFilter(m_levelsSampler->GetFilter(), nullptr));
    if (ok && upstreamPin) {
        CComPtr<IPin> peer;
        // The peer must be read before disconnecting, which forgets it. Disconnect breaks only the
        // given pin's side, so both ends are disconnected. An unconnected upstream pin leaves peer
        // null, and then only the meter's input is joined.
        upstreamPin->ConnectedTo(&peer);
        m_graph->Disconnect(upstreamPin);
        if (peer)
            m_graph->Disconnect(peer);
        IPin* meterIn = m_levelsSampler->GetInputPin();
        // The graph manager's Connect may add converting filters between the two pins when their
        // formats differ.
        ok = meterIn && SUCCEEDED(m_graph->Connect(upstreamPin, meterIn));
        if (ok && peer) {
            IPin* meterOut = m_levelsSampler->GetOutputPin();
            ok = meterOut && SUCCEEDED(m_graph->Connect(meterOut, peer));
        }
    }
    if (!ok) {
        if (m_graph && m_levelsSampler->GetFilter())
            m_graph->RemoveFilter(m_levelsSampler->GetFilter());
        DeleteLevelsSampler();
    }
}

void CDXFilterGraph::SetLevelsSamplerFilter(IBaseFilter* filter)
{
    // Null creates no sampler, but empties an existing one. The filter is not added to the graph
    // here.
    if (!m_levelsSampler && filter)
        m_levelsSampler = new (std::nothrow) CDXLevelsSampler;
    if (m_levelsSampler)
        m_levelsSampler->SetFilter(filter);
}

CLevelsSampler* CDXFilterGraph::GetLevelsSampler()
{
    // Still owned by the graph; a later AddLevelsSamplerFilter deletes it, so callers should not
    // keep the pointer.
    return m_levelsSampler;
}

} // namespace QuarnAV::DX
