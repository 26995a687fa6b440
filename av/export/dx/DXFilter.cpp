#include "export/dx/DXFilter.h"
#include <oleauto.h>

namespace QuarnAV::DX {

CDXFilter::CDXFilter(IBaseFilter *pFilter, const wchar_t *name) : CComPtr<IBaseFilter>(pFilter), m_friendlyName(name ? name : L"") {}

CDXFilter::CDXFilter(const CDXFilter &other) : CComPtr<IBaseFilter>(other.p), m_friendlyName(other.m_friendlyName) {}

CDXFilter &CDXFilter::operator=(const CDXFilter &other)
{
    CComPtr<IBaseFilter>::operator=(other.p);
    m_friendlyName = other.m_friendlyName;
    return *this;
}

HRESULT CDXFilter::GetFriendlyName(CString &name) const
{
    try {
        name.Empty();
        name = m_friendlyName;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXFilter::SetFriendlyName(const wchar_t *name)
{
    try {
        m_friendlyName = name ? name : L"";
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXFilter::GetInfo(CDXFilterInfo &info) const
{
    if (!p) return E_POINTER;
    if (info.pGraph) {
        info.pGraph->Release();
        info.pGraph = nullptr;
    }
    return p->QueryFilterInfo(&info);
}

HRESULT CDXFilter::Create(IMoniker *pMoniker)
{
    if (!pMoniker) return E_POINTER;
    Release();
    m_friendlyName.Empty();
    HRESULT hr = pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&p));
    if (FAILED(hr)) return hr;
    IPropertyBag *bag = nullptr;
    if (SUCCEEDED(pMoniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag))) && bag) {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
            SetFriendlyName(value.bstrVal);
        VariantClear(&value);
        bag->Release();
    }
    return S_OK;
}

HRESULT CDXFilter::GetCLSID(GUID *pClsid) const
{
    if (!pClsid) return E_POINTER;
    if (!p) return E_FAIL;
    return p->GetClassID(pClsid);
}

} // namespace QuarnAV::DX
