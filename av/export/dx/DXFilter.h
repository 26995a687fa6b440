// The toolkit's handle on one filter: the filter reference and the friendly
// name under which it is known. Copies share the filter.
#pragma once
#include "export/dx/DXFilterInfo.h"
#include <atlbase.h>

namespace QuarnAV::DX {

class CDXFilter : public CComPtr<IBaseFilter> {
public:
    CDXFilter() = default;
    CDXFilter(IBaseFilter *pFilter, const wchar_t *name);
    CDXFilter(const CDXFilter &other);
    CDXFilter &operator=(const CDXFilter &other);
    virtual ~CDXFilter() = default;

    virtual HRESULT GetFriendlyName(CString &name) const;
    virtual HRESULT SetFriendlyName(const wchar_t *name);
    virtual HRESULT GetInfo(CDXFilterInfo &info) const;
    // The filter's vendor text, empty when it has none (S_OK either way).
    virtual HRESULT GetVendorInfo(CString &vendor);
    // The filter connected to the index-th input (upstream) or output
    // (downstream) pin; S_OK with null when that pin is not connected.
    virtual HRESULT GetUpstreamFilter(int index, IBaseFilter **filter) const;
    virtual HRESULT GetDownstreamFilter(int index, IBaseFilter **filter) const;
    // By class identifier: with a category and no name, the device of that
    // class registered in the category, under its registered name; else a new
    // filter of the class named name ("Unknown" without one).
    virtual HRESULT Create(const GUID &clsid, const GUID *category, const wchar_t *name);
    // The device of the category with that friendly name.
    virtual HRESULT Create(const GUID &category, const wchar_t *name);
    // Binds the device's filter and takes its "FriendlyName" when the
    // device has one.
    virtual HRESULT Create(IMoniker *pMoniker);
    HRESULT GetCLSID(GUID *pClsid) const;

protected:
    HRESULT GetConnectedFilter(bool input, int index, IBaseFilter **filter) const;

private:
    CString m_friendlyName;
};

} // namespace QuarnAV::DX
