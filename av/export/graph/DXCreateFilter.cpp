/*
 * Turns a recorded recipe (moniker, category and name, or class identifier) into a filter and
 * carries that filter into and out of a graph. The public methods check state first and then hand
 * over to Do... hooks, which subclasses override. A creator must be created before it is asked for
 * pins or added to a graph. Pin questions asked before it joins are answered inside a temporary
 * graph, which is dropped on joining. CDXFilterGraph keeps the list of creators, while m_graph
 * here records membership.
 */
#include "export/graph/DXCreateFilter.h"

#include "engine/dshow/MinerRenderer.h"
#include "export/dx/DXPinFinders.h"
#include "export/dx/DXPinMediaTypes.h"
#include "export/graph/DXFilterGraph.h"
#include "export/graph/LevelMeterFilter.h"

#include <afx.h>
#include <uuids.h>

#include <new>

namespace QuarnAV::DX {

// --- the creation record ---------------------------------------------------------

void CDXCreateFilterHelper::NonVirtualInit()
{
    // Leaves m_name and m_moniker as they are: a leftover moniker does no harm, since Create reads
    // just the fields of the current mode.
    m_mode = 0;
    m_deviceCategory = GUID_NULL;
    m_clsid = GUID_NULL;
    m_searchCategory = nullptr;
}

HRESULT CDXCreateFilterHelper::CreateFromMoniker(IMoniker* moniker)
{
    if (!moniker)
        return E_INVALIDARG;
    NonVirtualInit();
    m_moniker = moniker;
    m_mode = 1;
    return S_OK;
}

HRESULT CDXCreateFilterHelper::CreateFromName(const GUID& category, const wchar_t* name)
{
    if (!name || !*name)
        return E_INVALIDARG;
    NonVirtualInit();
    m_mode = 2;
    m_deviceCategory = category;
    try {
        m_name = name;
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXCreateFilterHelper::CreateFromClsid(const GUID& clsid, const GUID* category, const wchar_t* name)
{
    NonVirtualInit();
    m_mode = 3;
    m_clsid = clsid;
    // Keeps the pointer, not a copy: the category GUID must live as long as this record is used.
    m_searchCategory = category;
    try {
        m_name = name ? name : L"";
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXCreateFilterHelper::Create(CDXFilter& filter)
{
    switch (m_mode) {
    case 1: return filter.Create(m_moniker);
    case 2: return filter.Create(m_deviceCategory, m_name);
    case 3: return filter.Create(m_clsid, m_searchCategory, m_name.IsEmpty() ? nullptr : static_cast<const wchar_t*>(m_name));
    default: return E_FAIL;
    }
}

// --- the base creator ----------------------------------------------------------------

HRESULT CDXCreateFilter::Create()
{
    return IsCreated() ? S_OK : DoCreate();
}

HRESULT CDXCreateFilter::GetFilter(CDXFilter& filter)
{
    HRESULT hr = Create();
    if (FAILED(hr))
        return hr;
    filter = m_filter;
    return S_OK;
}

HRESULT CDXCreateFilter::CreateTempFilterGraph()
{
    // Once in a real graph its pins exist there, and a filter may belong to one graph at a time,
    // so no temporary one is made.
    if (IsInGraph() || m_tempGraph)
        return S_OK;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&m_tempGraph));
    if (FAILED(hr))
        return hr;
    return m_tempGraph->AddFilter(m_filter, L"Temp");
}

HRESULT CDXCreateFilter::GetOutputPin(const wchar_t* pinId, IPin** pin)
{
    if (!IsCreated())
        return E_FAIL;
    HRESULT hr = CreateTempFilterGraph();
    return FAILED(hr) ? hr : DoGetOutputPin(pinId, pin);
}

HRESULT CDXCreateFilter::GetOutputPin(const GUID* category, const GUID* type, IPin** pin)
{
    if (!IsCreated())
        return E_FAIL;
    HRESULT hr = CreateTempFilterGraph();
    return FAILED(hr) ? hr : DoGetOutputPin(category, type, pin);
}

HRESULT CDXCreateFilter::GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack)
{
    if (!IsCreated())
        return E_FAIL;
    HRESULT hr = CreateTempFilterGraph();
    return FAILED(hr) ? hr : DoGetCustomOutputPin(category, type, pin, fallBack);
}

HRESULT CDXCreateFilter::SetCustomOutputPin(const GUID* category, const GUID* type, const wchar_t* pinId)
{
    if (!IsCreated())
        return E_FAIL;
    // Two shapes pass: all three arguments given (store) or all three absent (clear). A category
    // and type without a pin id, for example, give E_INVALIDARG.
    const bool empty = !pinId || !*pinId;
    const bool clear = empty && !category && !type;
    const bool complete = !empty && category && type;
    if (!clear && !complete)
        return E_INVALIDARG;
    return DoSetCustomOutputPin(category, type, pinId);
}

HRESULT CDXCreateFilter::DoGetOutputPin(const wchar_t* pinId, IPin** pin)
{
    return CDXFindPinFromId::StaticFind(m_filter, pinId, false, pin);
}

HRESULT CDXCreateFilter::DoGetOutputPin(const GUID* category, const GUID* type, IPin** pin)
{
    // Goes through the public virtual method, so overrides such as the tees' get their say.
    // ERROR_NOT_FOUND alone leads on to the search by category and type; other failures are final.
    HRESULT hr = GetCustomOutputPin(category, type, pin, true);
    if (hr != HRESULT_FROM_WIN32(ERROR_NOT_FOUND))
        return hr;
    return CDXFindPinFromType::StaticFind(m_filter, category, type, false, pin);
}

HRESULT CDXCreateFilter::DoGetCustomOutputPin(const GUID*, const GUID*, IPin**, bool)
{
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HRESULT CDXCreateFilter::AddToGraph(CDXFilterGraph* graph, CGraphOptions* options)
{
    if (!IsCreated())
        return E_FAIL;
    if (IsInGraph())
        return S_OK;
    if (m_tempGraph) {
        m_tempGraph->RemoveFilter(m_filter);
        m_tempGraph.Release();
    }
    // Set before the hook runs because DoAddToGraph reaches the graph through m_graph; taken back
    // on failure so that IsInGraph stays truthful.
    m_graph = graph;
    m_options = options;
    HRESULT hr = DoAddToGraph();
    if (FAILED(hr)) {
        m_graph = nullptr;
        m_options = nullptr;
    }
    return hr;
}

HRESULT CDXCreateFilter::DoAddToGraph()
{
    return m_graph->AddFilter(this);
}

HRESULT CDXCreateFilter::OnUpstreamConnection()
{
    return IsCreated() && IsInGraph() ? DoOnUpstreamConnection() : E_FAIL;
}

HRESULT CDXCreateFilter::OnDownstreamConnection()
{
    return IsCreated() && IsInGraph() ? DoOnDownstreamConnection() : E_FAIL;
}

HRESULT CDXCreateFilter::OnGraphConnected()
{
    return IsCreated() && IsInGraph() ? DoOnGraphConnected() : E_FAIL;
}

HRESULT CDXCreateFilter::RemoveFromGraph()
{
    if (!IsInGraph())
        return S_OK;
    // The graph drops its listed reference in here and the members are written afterwards, so the
    // caller must hold a reference of its own, as RemoveAllFilters does.
    HRESULT hr = DoRemoveFromGraph();
    if (SUCCEEDED(hr)) {
        m_graph = nullptr;
        m_options = nullptr;
    }
    return hr;
}

HRESULT CDXCreateFilter::DoRemoveFromGraph()
{
    return m_graph->RemoveFilter(this);
}

// --- the kinds -----------------------------------------------------------------------

CDXCreateColourSpaceConverterFilter::CDXCreateColourSpaceConverterFilter()
    : CDXCreateClsidFilter(CLSID_Colour, nullptr, L"Colour Space Converter")
{
}

CDXCreatePinFilter::CDXCreatePinFilter(IPin* pin) : m_pin(pin)
{
    PIN_INFO info {};
    // A null pin or failed query leaves m_filter empty; IsCreated is then false and the public pin
    // methods return E_FAIL before m_pin is touched. QueryPinInfo hands over a counted filter,
    // hence the release.
    if (pin && SUCCEEDED(pin->QueryPinInfo(&info)) && info.pFilter) {
        m_filter = CDXFilter(info.pFilter, L"");
        info.pFilter->Release();
    }
}

HRESULT CDXCreatePinFilter::DoGetOutputPin(const wchar_t* pinId, IPin** pin)
{
    if (!pin)
        return E_INVALIDARG;
    LPWSTR id = nullptr;
    HRESULT hr = m_pin->QueryId(&id);
    if (FAILED(hr))
        return hr;
    // Compared without regard to case; a null pinId matches nothing. The id is freed before either
    // return because QueryId allocates it for the caller.
    const bool same = pinId && _wcsicmp(id, pinId) == 0;
    CoTaskMemFree(id);
    if (!same)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return m_pin.CopyTo(pin);
}

HRESULT CDXCreatePinFilter::DoGetOutputPin(const GUID* category, const GUID* type, IPin** pin)
{
    if (!pin)
        return E_INVALIDARG;
    // A type decides by itself and the category is then ignored; a category alone fails. E_FAIL
    // instead of ERROR_NOT_FOUND keeps CDXConnectFilterCreateFilterPinType from falling back to
    // the whole filter.
    if (type) {
        GUID major = GUID_NULL;
        if (FAILED(CDXPinGetMajorType::StaticGetMajorType(m_pin, major)) || major != *type)
            return E_FAIL;
        return m_pin.CopyTo(pin);
    }
    if (category)
        return E_FAIL;
    return m_pin.CopyTo(pin);
}

HRESULT CDXCreatePinFilter::DoAddToGraph()
{
    // The pin's filter is in a graph already, so the creator is just listed.
    return m_graph->AddCreateFilter(this);
}

namespace {

template <class Filter> HRESULT MakeOwn(CDXFilter& filter, const wchar_t* name)
{
    HRESULT hr = S_OK;
    auto* object = new (std::nothrow) Filter(nullptr, nullptr, &hr);
    if (!object)
        return E_OUTOFMEMORY;
    // A new object starts with no references. This one keeps it alive through the query, and its
    // release below destroys the object if the constructor or the query failed.
    object->NonDelegatingAddRef();
    IBaseFilter* base = nullptr;
    if (SUCCEEDED(hr))
        hr = object->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&base));
    object->NonDelegatingRelease();
    if (FAILED(hr))
        return hr;
    filter = CDXFilter(base, name);
    base->Release();
    return S_OK;
}

} // namespace

HRESULT CDXCreateLevelsMeterFilter::DoCreate()
{
    return MakeOwn<CLevelMeterFilter>(m_filter, L"Levels Meter");
}

HRESULT CDXCreateMinerRendererFilter::DoCreate()
{
    return MakeOwn<CMinerRenderer>(m_filter, L"Miner Renderer");
}

} // namespace QuarnAV::DX
