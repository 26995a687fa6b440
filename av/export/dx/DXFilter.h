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
    // Binds the device's filter and takes its "FriendlyName" when the
    // device has one.
    virtual HRESULT Create(IMoniker *pMoniker);
    HRESULT GetCLSID(GUID *pClsid) const;

private:
    CString m_friendlyName;
};

} // namespace QuarnAV::DX
