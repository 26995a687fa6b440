/*
 * Keeps a filter reference together with its friendly name, and fills both from a moniker, a
 * device category or a class identifier. The Create overloads empty the handle before they look
 * for the new filter, so the old filter is gone even if they fail. Neighbouring filters are
 * reached through the pins, and references handed out are the caller's to release.
 */
#include "export/dx/DXFilter.h"
#include "export/dx/DXFindSystemDevice.h"
#include "export/dx/DXPinFinders.h"
#include <afx.h>
#include <objbase.h>
#include <oleauto.h>
#include <new>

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
    // The query overwrites pGraph, so a reference left from an earlier use of the same object
    // would leak. Clearing the pointer also keeps the destructor from releasing it twice if the
    // query fails.
    if (info.pGraph) {
        info.pGraph->Release();
        info.pGraph = nullptr;
    }
    return p->QueryFilterInfo(&info);
}

HRESULT CDXFilter::Create(IMoniker *pMoniker)
{
    if (!pMoniker) return E_POINTER;
    // The bind below writes straight into p, so the old reference has to be released first or it
    // would be lost.
    Release();
    m_friendlyName.Empty();
    HRESULT hr = pMoniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&p));
    if (FAILED(hr)) return hr;
    IPropertyBag *bag = nullptr;
    // The name is optional: without a property bag or a string value it stays empty and the call
    // still returns S_OK.
    if (SUCCEEDED(pMoniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag))) && bag) {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
            SetFriendlyName(value.bstrVal);
        // Frees the string just copied, so it must come after SetFriendlyName.
        VariantClear(&value);
        bag->Release();
    }
    return S_OK;
}

HRESULT CDXFilter::GetVendorInfo(CString &vendor)
{
    vendor.Empty();
    if (!p) return E_POINTER;
    LPWSTR text = nullptr;
    if (SUCCEEDED(p->QueryVendorInfo(&text)) && text) {
        vendor = text;
        CoTaskMemFree(text);
    }
    return S_OK;
}

HRESULT CDXFilter::GetUpstreamFilter(int index, IBaseFilter **filter) const
{
    return GetConnectedFilter(true, index, filter);
}

HRESULT CDXFilter::GetDownstreamFilter(int index, IBaseFilter **filter) const
{
    return GetConnectedFilter(false, index, filter);
}

HRESULT CDXFilter::GetConnectedFilter(bool input, int index, IBaseFilter **filter) const
{
    if (!filter) return E_INVALIDARG;
    *filter = nullptr;
    CComPtr<IPin> pin;
    HRESULT hr = CDXFindPinFromIndex::StaticFind(p, index, input, &pin);
    if (FAILED(hr)) return hr;
    CComPtr<IPin> peer;
    // A failure to get the peer is treated like an unconnected pin: S_OK with a null filter.
    if (FAILED(pin->ConnectedTo(&peer)) || !peer) return S_OK;
    PIN_INFO info {};
    hr = peer->QueryPinInfo(&info);
    if (FAILED(hr)) return hr;
    *filter = info.pFilter;  // the reference the information holds
    return S_OK;
}

HRESULT CDXFilter::Create(const GUID &category, const wchar_t *name)
{
    Release();
    m_friendlyName.Empty();
    return CDXFindSystemDevice::StaticFind(category, name, *this);
}

HRESULT CDXFilter::Create(const GUID &clsid, const GUID *category, const wchar_t *name)
{
    Release();
    m_friendlyName.Empty();
    try {
        // With a category and no name, the registered device is tried first; if that search fails,
        // the class is created directly and named "Unknown". A given name skips the search.
        if (category && !name && SUCCEEDED(CDXFindSystemDeviceFromClsid::StaticFind(*category, clsid, *this)))
            return S_OK;
        const HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void **>(&p));
        if (FAILED(hr)) return hr;
        m_friendlyName = name ? name : L"Unknown";
    } catch (CMemoryException *e) {
        e->Delete();
        // The filter may already exist when storing its name throws, so it is released to leave
        // the handle empty.
        Release();
        return E_OUTOFMEMORY;
    } catch (std::bad_alloc &) {
        Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDXFilter::GetCLSID(GUID *pClsid) const
{
    if (!pClsid) return E_POINTER;
    // An empty handle gives E_FAIL here, but E_POINTER from GetInfo and GetVendorInfo.
    if (!p) return E_FAIL;
    return p->GetClassID(pClsid);
}

} // namespace QuarnAV::DX
