/*
 * Finds the routes by recursion: from the capture pin the walk steps to the connected crossbar's
 * output, tries each video input that can be routed to it, and goes on from that input's pin until
 * a pin leads to no further crossbar. Meanwhile the records are linked by pointers; a finished
 * chain is copied into m_routes, whose records keep their crossbar references until the
 * destructor. The constructor does this once and then looks up the active route, so the list shows
 * the graph as it was connected at that moment. Later calls address a route by its position in the
 * list.
 */
#include "export/capture/DXCrossbar.h"

#include <new>

namespace QuarnAV::DX {

namespace {

// The filter that owns a pin, with a reference.
IBaseFilter* PinFilter(IPin* pin)
{
    PIN_INFO info {};
    if (FAILED(pin->QueryPinInfo(&info)))
        return nullptr;
    // QueryPinInfo has added a reference to pFilter; it passes to the caller, who must release it.
    return info.pFilter;
}

// The crossbar interface of a pin's filter, with a reference; null when the
// filter is no crossbar.
IAMCrossbar* PinCrossbar(IPin* pin)
{
    IBaseFilter* filter = PinFilter(pin);
    if (!filter)
        return nullptr;
    IAMCrossbar* crossbar = nullptr;
    filter->QueryInterface(IID_IAMCrossbar, reinterpret_cast<void**>(&crossbar));
    filter->Release();
    return crossbar;
}

IBaseFilter* CrossbarFilter(IAMCrossbar* crossbar)
{
    IBaseFilter* filter = nullptr;
    crossbar->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return filter;
}

// The pin at a position of the filter's enumeration, with a reference; null
// when there is none. When want is given, the position of that pin instead.
HRESULT WalkPins(IBaseFilter* filter, LONG position, IPin** found, IPin* want, LONG* wantPosition)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    IPin* pin = nullptr;
    for (LONG at = 0; pins->Next(1, &pin, nullptr) == S_OK; ++at) {
        bool stop = false;
        if (want) {
            if (pin == want) {
                *wantPosition = at;
                hr = S_OK;
                stop = true;
            }
        } else if (at == position) {
            *found = pin;
            // The reference that Next gave now belongs to the caller; clearing pin keeps the
            // release below from dropping it.
            pin = nullptr;
            hr = S_OK;
            stop = true;
        }
        if (pin)
            pin->Release();
        if (stop)
            break;
    }
    pins->Release();
    return hr;
}

} // namespace

CDXCrossbar::CDXCrossbar(IPin* captureInputPin) : m_pin(captureInputPin)
{
    BuildRoutingList(m_pin, &m_discovery, 0);
    FindCurrentRoute(&m_current);
}

CDXCrossbar::~CDXCrossbar()
{
    DestroyRoutingList();
}

HRESULT CDXCrossbar::GetInputCount(LONG* count) const
{
    *count = static_cast<LONG>(m_routes.GetCount());
    return 0;
}

HRESULT CDXCrossbar::GetInputIndex(LONG* index) const
{
    *index = m_current;
    return 0;
}

const CDXCrossbar::Route* CDXCrossbar::RouteAt(LONG index) const
{
    // The route count itself, which GetInputIndex reports when no route is active, is out of range
    // here too.
    if (index < 0 || index >= m_routes.GetCount())
        return nullptr;
    POSITION pos = m_routes.FindIndex(index);
    return pos ? &m_routes.GetAt(pos) : nullptr;
}

HRESULT CDXCrossbar::GetInputType(LONG index, LONG* type) const
{
    // A route has at least one record, and the first is the crossbar that carries the connector.
    const Route* route = RouteAt(index);
    if (!route)
        return E_FAIL;
    *type = route->records[0].inputPhysicalType;
    return 0;
}

HRESULT CDXCrossbar::SetInputIndex(LONG index)
{
    const Route* route = RouteAt(index);
    if (!route)
        return E_FAIL;
    HRESULT hr = S_OK;
    for (LONG i = 0; i < route->count; ++i) {
        const CDXRouting& record = route->records[i];
        hr = record.crossbar->Route(record.outputIndex, record.inputIndex);
        // Audio follows only where both the output and the input have a related pin; its result
        // does not affect hr.
        if (record.outputRelatedIndex != -1 && record.inputRelatedIndex != -1)
            record.crossbar->Route(record.outputRelatedIndex, record.inputRelatedIndex);
    }
    m_current = index;
    return hr;
}

HRESULT CDXCrossbar::BuildRoutingList(IPin* pin, CDXRouting* record, LONG depth)
{
    // A pin that leads to no crossbar ends the chain. Below depth 0 that makes the caller's input
    // a connector, and 1 tells the caller to save the route; at depth 0 there is no crossbar at
    // all, so the build fails and the list stays empty.
    const HRESULT chainEnds = depth > 0 ? 1 : E_FAIL;
    IPin* upstream = nullptr;
    if (!pin || FAILED(pin->ConnectedTo(&upstream)) || !upstream)
        return chainEnds;
    IAMCrossbar* crossbar = PinCrossbar(upstream);
    if (!crossbar) {
        upstream->Release();
        return chainEnds;
    }
    LONG outputs = 0, inputs = 0, output = 0, outputRelated = -1, outputType = 0;
    crossbar->get_PinCounts(&outputs, &inputs);
    HRESULT hr = GetCrossbarIndexFromIPin(crossbar, &output, false, upstream);
    upstream->Release();
    if (FAILED(hr)) {
        crossbar->Release();
        return hr;
    }
    crossbar->get_CrossbarPinInfo(FALSE, output, &outputRelated, &outputType);
    for (LONG input = 0; input < inputs; ++input) {
        LONG inputRelated = -1, inputType = 0;
        crossbar->get_CrossbarPinInfo(TRUE, input, &inputRelated, &inputType);
        // The audio connector types start at PhysConn_Audio_Tuner, so this keeps video inputs
        // only. CanRoute says no with S_FALSE, a success code, hence the comparison with S_OK.
        if (inputType >= PhysConn_Audio_Tuner || crossbar->CanRoute(output, input) != S_OK)
            continue;
        // Lives for this pass of the loop only, so a route must be copied before the recursion
        // returns. The record's downstream link, set by the caller, is read before the record is
        // overwritten and so survives each input tried.
        CDXRouting next;
        *record = CDXRouting { &next,      record->downstream, input, output, inputRelated, outputRelated,
                               crossbar,   inputType,          outputType, depth };
        next.downstream = record;
        IPin* inputPin = nullptr;
        if (FAILED(GetCrossbarIPinAtIndex(crossbar, input, true, &inputPin)))
            continue;
        HRESULT deeper = BuildRoutingList(inputPin, &next, depth + 1);
        inputPin->Release();
        // Any other result saves nothing here: on 0 the deeper crossbar has already dealt with its
        // own inputs.
        if (deeper == 1) {
            record->upstream = nullptr;
            SaveRouting(record);
        }
    }
    // Saved routes took their own references, so the one from PinCrossbar can go.
    crossbar->Release();
    return 0;
}

HRESULT CDXCrossbar::SaveRouting(CDXRouting* last)
{
    // Depth counts from 0, so a chain that ends at depth 1 has two records.
    LONG count = last->depth + 1;
    Route route { count, new (std::nothrow) CDXRouting[count] };
    if (!route.records)
        return E_FAIL;
    try {
        m_routes.AddTail(route);
    } catch (const std::bad_alloc&) {
        delete[] route.records;
        return E_FAIL;
    }
    // From the connector's crossbar down to the capture filter's.
    LONG i = 0;
    // The list's copy of route shares this array, so filling it after AddTail fills the stored
    // route.
    for (CDXRouting* record = last; record && i < count; record = record->downstream, ++i) {
        route.records[i] = *record;
        route.records[i].upstream = route.records[i].downstream = nullptr;
        route.records[i].crossbar->AddRef();
    }
    return 0;
}

HRESULT CDXCrossbar::DestroyRoutingList()
{
    while (!m_routes.IsEmpty()) {
        Route route = m_routes.RemoveHead();
        for (LONG i = 0; i < route.count; ++i)
            if (route.records[i].crossbar)
                route.records[i].crossbar->Release();
        delete[] route.records;
    }
    return 0;
}

HRESULT CDXCrossbar::IsCurrentRoute(const Route& route) const
{
    // Gives 0 only when every crossbar on the way has the route's input switched to its output;
    // the first that differs gives 1.
    for (LONG i = 0; i < route.count; ++i) {
        LONG routed = -1;
        HRESULT hr = route.records[i].crossbar->get_IsRoutedTo(route.records[i].outputIndex, &routed);
        if (FAILED(hr))
            return hr;
        if (routed != route.records[i].inputIndex)
            return 1;
    }
    return 0;
}

HRESULT CDXCrossbar::FindCurrentRoute(LONG* index) const
{
    *index = 0;
    // Counts the routes passed over: with three routes and none active the index ends at 3. A
    // failed query leaves it at the route that could not be checked.
    for (POSITION pos = m_routes.GetHeadPosition(); pos;) {
        HRESULT hr = IsCurrentRoute(m_routes.GetNext(pos));
        if (FAILED(hr))
            return hr;
        if (hr == 0)
            break;
        ++*index;
    }
    return 0;
}

HRESULT CDXCrossbar::GetCrossbarIPinAtIndex(IAMCrossbar* crossbar, LONG index, bool isInput, IPin** pin)
{
    LONG outputs = 0, inputs = 0;
    if (FAILED(crossbar->get_PinCounts(&outputs, &inputs)))
        return E_FAIL;
    IBaseFilter* filter = CrossbarFilter(crossbar);
    if (!filter)
        return E_FAIL;
    // The filter's enumeration is taken to list all inputs before the outputs: with 4 inputs,
    // output 1 is the pin at position 5.
    HRESULT hr = WalkPins(filter, isInput ? index : index + inputs, pin, nullptr, nullptr);
    filter->Release();
    return hr;
}

HRESULT CDXCrossbar::GetCrossbarIndexFromIPin(IAMCrossbar* crossbar, LONG* index, bool isInput, IPin* pin)
{
    LONG outputs = 0, inputs = 0;
    if (FAILED(crossbar->get_PinCounts(&outputs, &inputs)))
        return E_FAIL;
    IBaseFilter* filter = CrossbarFilter(crossbar);
    if (!filter)
        return E_FAIL;
    // The reverse of GetCrossbarIPinAtIndex: with 4 inputs, position 5 is output 1.
    LONG position = -1;
    HRESULT hr = WalkPins(filter, 0, nullptr, pin, &position);
    filter->Release();
    if (FAILED(hr))
        return E_FAIL;
    *index = isInput ? position : position - inputs;
    return 0;
}

} // namespace QuarnAV::DX
