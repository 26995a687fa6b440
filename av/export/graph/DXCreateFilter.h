// Filter creators: reference-counted objects that each make one filter, add
// it to an engine graph, answer which of its output pins serves a purpose,
// and take part in connections through hooks. The graph keeps every creator
// it was given in its list.
#pragma once

#include "export/dx/DXFilter.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxstr.h>
#include <atlbase.h>
#include <strmif.h>

namespace QuarnAV {
class CGraphOptions;
}

namespace QuarnAV::DX {

class CDXFilterGraph;

// How a filter is to be made: from a device moniker, a device's category and
// friendly name, or a class identifier.
class CDXCreateFilterHelper
{
public:
    virtual ~CDXCreateFilterHelper() = default;
    virtual HRESULT CreateFromMoniker(IMoniker* moniker);
    virtual HRESULT CreateFromName(const GUID& category, const wchar_t* name);
    virtual HRESULT CreateFromClsid(const GUID& clsid, const GUID* category, const wchar_t* name);
    virtual HRESULT Create(CDXFilter& filter);

protected:
    void NonVirtualInit();

private:
    int m_mode { 0 };
    CComPtr<IMoniker> m_moniker;
    GUID m_deviceCategory {};
    CString m_name;
    GUID m_clsid {};
    const GUID* m_searchCategory { nullptr };
};

class CDXCreateFilter : public Kernel::CRefCount
{
public:
    CDXCreateFilter() = default;
    ~CDXCreateFilter() override = default;

    virtual bool IsCreated() const { return m_filter.p != nullptr; }
    virtual bool IsInGraph() const { return m_graph != nullptr; }
    // Creates first when needed.
    virtual HRESULT GetFilter(CDXFilter& filter);
    virtual HRESULT Create();
    virtual HRESULT GetOutputPin(const wchar_t* pinId, IPin** pin);
    virtual HRESULT GetOutputPin(const GUID* category, const GUID* type, IPin** pin);
    virtual HRESULT GetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack);
    virtual HRESULT SetCustomOutputPin(const GUID* category, const GUID* type, const wchar_t* pinId);
    virtual HRESULT RemoveCustomOutputPins() { return E_NOTIMPL; }

    // The graph and the connection ends call these.
    virtual HRESULT AddToGraph(CDXFilterGraph* graph, CGraphOptions* options);
    virtual HRESULT OnUpstreamConnection();
    virtual HRESULT OnDownstreamConnection();
    virtual HRESULT OnGraphConnected();
    virtual HRESULT RemoveFromGraph();

    CDXCreateFilterHelper& Helper() { return m_helper; }

protected:
    virtual HRESULT DoCreate() { return m_helper.Create(m_filter); }
    virtual HRESULT DoGetOutputPin(const wchar_t* pinId, IPin** pin);
    virtual HRESULT DoGetOutputPin(const GUID* category, const GUID* type, IPin** pin);
    virtual HRESULT DoGetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool fallBack);
    virtual HRESULT DoSetCustomOutputPin(const GUID*, const GUID*, const wchar_t*) { return E_NOTIMPL; }
    virtual HRESULT DoAddToGraph();
    virtual HRESULT DoOnUpstreamConnection() { return S_OK; }
    virtual HRESULT DoOnDownstreamConnection() { return S_OK; }
    virtual HRESULT DoOnGraphConnected() { return S_OK; }
    virtual HRESULT DoRemoveFromGraph();
    // Pins of some filters exist only inside a graph: outside its real one,
    // the filter waits in a graph of its own ("Temp").
    virtual HRESULT CreateTempFilterGraph();

    CComPtr<IGraphBuilder> m_tempGraph;
    CDXFilter m_filter;
    CDXCreateFilterHelper m_helper;
    CDXFilterGraph* m_graph { nullptr };
    CGraphOptions* m_options { nullptr };
};

// A filter made by class identifier, searched first among the devices of a
// category.
class CDXCreateClsidFilter : public CDXCreateFilter
{
public:
    CDXCreateClsidFilter(const GUID& clsid, const GUID* category, const wchar_t* name = nullptr)
    {
        m_helper.CreateFromClsid(clsid, category, name);
    }
};

class CDXCreateColourSpaceConverterFilter : public CDXCreateClsidFilter
{
public:
    CDXCreateColourSpaceConverterFilter();
};

// An output pin already in a graph, as a creator: the filter is the pin's.
class CDXCreatePinFilter : public CDXCreateFilter
{
public:
    explicit CDXCreatePinFilter(IPin* pin);

protected:
    HRESULT DoCreate() override { return S_OK; }
    HRESULT DoGetOutputPin(const wchar_t* pinId, IPin** pin) override;
    HRESULT DoGetOutputPin(const GUID* category, const GUID* type, IPin** pin) override;
    HRESULT DoGetCustomOutputPin(const GUID* category, const GUID* type, IPin** pin, bool) override
    {
        return DoGetOutputPin(category, type, pin);
    }
    HRESULT DoAddToGraph() override;

private:
    CComPtr<IPin> m_pin;
};

// The engine's own filters, made in process.
class CDXCreateLevelsMeterFilter : public CDXCreateFilter
{
protected:
    HRESULT DoCreate() override;
};

class CDXCreateMinerRendererFilter : public CDXCreateFilter
{
protected:
    HRESULT DoCreate() override;
};

} // namespace QuarnAV::DX
