/*
 * Wraps a counted IPropertyBag pointer and reads its values as text or, by parsing that text, as a
 * GUID.
 */
#include "export/dx/DXPropertyBag.h"

#include <objbase.h>
#include <oleauto.h>

namespace QuarnAV::DX {

CDXPropertyBag& CDXPropertyBag::operator=(const CDXPropertyBag& other)
{
    // Adding the new reference before releasing the old one keeps the bag alive when an object is
    // assigned to itself.
    if (other.m_bag)
        other.m_bag->AddRef();
    if (m_bag)
        m_bag->Release();
    m_bag = other.m_bag;
    return *this;
}

CDXPropertyBag::~CDXPropertyBag()
{
    if (m_bag)
        m_bag->Release();
}

HRESULT CDXPropertyBag::Get(LPCWSTR name, CString& value) const
{
    value.Empty();
    if (!m_bag)
        return E_FAIL;
    VARIANT read;
    VariantInit(&read);
    HRESULT hr = m_bag->Read(name, &read, nullptr);
    // Converts in place, so a VT_I4 of 5 becomes the string "5"; VariantClear then frees whatever
    // the variant holds, on failure too.
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&read, &read, 0, VT_BSTR);
    if (SUCCEEDED(hr))
        value = read.bstrVal ? read.bstrVal : L"";
    VariantClear(&read);
    return hr;
}

HRESULT CDXPropertyBag::Get(LPCWSTR name, GUID* value) const
{
    if (!value)
        return E_POINTER;
    CString text;
    const HRESULT hr = Get(name, text);
    return FAILED(hr) ? hr : CLSIDFromString(text.GetString(), value);
}

HRESULT CDXPropertyBag::FromMoniker(IMoniker* moniker, CDXPropertyBag& bag)
{
    if (!moniker)
        return E_POINTER;
    IPropertyBag* raw = nullptr;
    const HRESULT hr = moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&raw));
    if (FAILED(hr))
        return hr;
    // The temporary and bag each take a reference of their own, so the one from BindToStorage must
    // be released here. After a failed bind, bag keeps its former content.
    bag = CDXPropertyBag(raw);
    raw->Release();
    return S_OK;
}

} // namespace QuarnAV::DX
