/*
 * Walks a filter graph by mutual recursion: a pin visitor finds the filter at the other end of
 * each connection, and DoVisitFilter visits it and starts a pin visitor on its own pins. A
 * non-zero result travels back up through the levels and ends the walk. The CLSID locators use
 * this, with 2 meaning found.
 */
#include "export/dx/DXFilterVisitor.h"

#include <winerror.h>

namespace QuarnAV::DX {

HRESULT CDXFilterVisitor::VisitDownstreamFilters(IBaseFilter* start)
{
    if (!start)
        return E_FAIL;
    CDXPinDirVisitorForFilterVisitor pins;
    return pins.Visit(this, start, false);
}

HRESULT CDXFilterVisitor::VisitUpstreamFilters(IBaseFilter* start)
{
    if (!start)
        return E_FAIL;
    CDXPinDirVisitorForFilterVisitor pins;
    return pins.Visit(this, start, true);
}

HRESULT CDXFilterVisitor::DoVisitFilter(IBaseFilter* filter, bool upstream)
{
    const HRESULT hr = VisitFilter(filter);
    if (hr != 0)
        return hr;
    // Each level needs its own pin visitor: Visit clears m_visitor when it ends, which would break
    // an outer walk sharing the object.
    CDXPinDirVisitorForFilterVisitor pins;
    return pins.Visit(this, filter, upstream);
}

HRESULT CDXPinDirVisitorForFilterVisitor::Visit(CDXFilterVisitor* visitor, IBaseFilter* filter, bool upstream)
{
    if (!visitor || !filter)
        return E_FAIL;
    m_visitor = visitor;
    m_upstream = upstream;
    const HRESULT hr = VisitPins(filter);
    m_visitor = nullptr;
    return hr;
}

HRESULT CDXPinDirVisitorForFilterVisitor::VisitConnectedFilter(IPin* pin)
{
    CComPtr<IPin> peer;
    HRESULT hr = pin->ConnectedTo(&peer);
    if (hr == VFW_E_NOT_CONNECTED || (SUCCEEDED(hr) && !peer))
        return 0;
    if (FAILED(hr))
        return hr;
    PIN_INFO info {};
    hr = peer->QueryPinInfo(&info);
    if (FAILED(hr))
        return hr;
    if (!info.pFilter)
        return E_FAIL;
    CComPtr<IBaseFilter> next;
    // Attach takes over the reference QueryPinInfo added; a plain assignment would add a second
    // and leak one.
    next.Attach(info.pFilter);
    return m_visitor->DoVisitFilter(next, m_upstream);
}

HRESULT CLocateFilterByCLSID::VisitFilter(IBaseFilter* filter)
{
    GUID clsid {};
    // A filter that will not tell its class is passed over, and the walk continues beyond it.
    if (FAILED(filter->GetClassID(&clsid)))
        return 0;
    for (const GUID& wanted : m_clsids)
        if (IsEqualGUID(wanted, clsid))
            return OnFound(clsid, filter);
    return 0;
}

HRESULT CLocateFirstFilterByCLSID::OnFound(const GUID& clsid, IBaseFilter* filter)
{
    m_found = filter;
    m_clsid = clsid;
    return 2;
}

HRESULT CLocateFirstFilterByCLSID::Find(IBaseFilter* start, bool upstream, IBaseFilter** found, GUID* clsid)
{
    m_found.Release();
    m_clsid = GUID_NULL;
    const HRESULT hr = upstream ? VisitUpstreamFilters(start) : VisitDownstreamFilters(start);
    // Detaching a temporary copy gives the caller a reference of its own while m_found keeps
    // another.
    if (found)
        *found = m_found ? CComPtr<IBaseFilter>(m_found).Detach() : nullptr;
    if (clsid)
        *clsid = m_clsid;
    // A walk that ends without a match and one that fails both come out as E_FAIL.
    return hr == 2 && m_found ? S_OK : E_FAIL;
}

} // namespace QuarnAV::DX
