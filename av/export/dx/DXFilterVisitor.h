// Walks a built graph from one filter along its connections, downstream
// through output pins or upstream through input pins, depth first, visiting
// each filter reached (once per path) until a visit answers non-zero.
#pragma once

#include "export/dx/DXPinVisitor.h"

#include <atlbase.h>

#include <list>

namespace QuarnAV::DX {

class CDXFilterVisitor
{
public:
    virtual ~CDXFilterVisitor() = default;
    // E_FAIL for no filter; the start filter itself is not visited.
    virtual HRESULT VisitDownstreamFilters(IBaseFilter* start);
    virtual HRESULT VisitUpstreamFilters(IBaseFilter* start);

protected:
    virtual HRESULT VisitFilter(IBaseFilter*) { return 0; }

private:
    friend class CDXPinDirVisitorForFilterVisitor;
    HRESULT DoVisitFilter(IBaseFilter* filter, bool upstream);
};

class CDXPinDirVisitorForFilterVisitor : public CDXVisitPinDir
{
public:
    HRESULT Visit(CDXFilterVisitor* visitor, IBaseFilter* filter, bool upstream);
    using CDXVisitPinDir::Visit;
    HRESULT VisitInput(IPin* pin) override { return m_upstream ? VisitConnectedFilter(pin) : 0; }
    HRESULT VisitOutput(IPin* pin) override { return m_upstream ? 0 : VisitConnectedFilter(pin); }

protected:
    virtual HRESULT VisitConnectedFilter(IPin* pin);

private:
    CDXFilterVisitor* m_visitor { nullptr };
    bool m_upstream { false };
};

// Stops at filters of the wanted classes.
class CLocateFilterByCLSID : public CDXFilterVisitor
{
public:
    void AddCLSID(const GUID& clsid) { m_clsids.push_back(clsid); }

protected:
    HRESULT VisitFilter(IBaseFilter* filter) override;
    virtual HRESULT OnFound(const GUID&, IBaseFilter*) { return 0; }

private:
    std::list<GUID> m_clsids;
};

class CLocateFirstFilterByCLSID : public CLocateFilterByCLSID
{
public:
    // S_OK with the first filter of a wanted class; E_FAIL when none.
    HRESULT Find(IBaseFilter* start, bool upstream, IBaseFilter** found, GUID* clsid);

protected:
    HRESULT OnFound(const GUID& clsid, IBaseFilter* filter) override;

private:
    CComPtr<IBaseFilter> m_found;
    GUID m_clsid {};
};

} // namespace QuarnAV::DX
