/*
 * Searches one device category for a friendly name or for a class identifier read from the
 * device's property bag. In both finders Find stores the criterion and clears m_found before
 * enumerating, Visit compares one moniker and binds a match into m_found, and HandOut moves the
 * result to the caller.
 */
#include "export/dx/DXFindSystemDevice.h"

#include "export/dx/DXPropertyBag.h"

#include <winerror.h>

namespace QuarnAV::DX {

namespace {

HRESULT HandOut(CDXFilter& found, CDXFilter& filter)
{
    // With no match the caller's filter keeps its former value.
    if (!found)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    filter = found;
    found = CDXFilter();
    return S_OK;
}

} // namespace

HRESULT CDXFindSystemDevice::Find(const GUID& category, LPCWSTR name, CDXFilter& filter)
{
    m_name = name ? name : L"";
    m_found = CDXFilter();
    const HRESULT hr = Enumerate(category, 0);
    if (FAILED(hr))
        return hr;
    return HandOut(m_found, filter);
}

HRESULT CDXFindSystemDevice::StaticFind(const GUID& category, LPCWSTR name, CDXFilter& filter)
{
    CDXFindSystemDevice finder;
    return finder.Find(category, name, filter);
}

HRESULT CDXFindSystemDevice::Visit(IMoniker* moniker)
{
    CDXPropertyBag bag;
    HRESULT hr = CDXPropertyBag::FromMoniker(moniker, bag);
    if (FAILED(hr))
        return hr;
    CString name;
    bag.Get(L"FriendlyName", name);
    if (name.CompareNoCase(m_name) != 0)
        return 0;
    // A later namesake replaces this one.
    hr = m_found.Create(moniker);
    // Answering 0 even after a match keeps the enumeration going, which is what lets a later
    // namesake win.
    return FAILED(hr) ? hr : 0;
}

HRESULT CDXFindSystemDeviceFromClsid::Find(const GUID& category, const GUID& clsid, CDXFilter& filter)
{
    m_clsid = clsid;
    m_found = CDXFilter();
    const HRESULT hr = Enumerate(category, 0);
    if (FAILED(hr))
        return hr;
    return HandOut(m_found, filter);
}

HRESULT CDXFindSystemDeviceFromClsid::StaticFind(const GUID& category, const GUID& clsid, CDXFilter& filter)
{
    CDXFindSystemDeviceFromClsid finder;
    return finder.Find(category, clsid, filter);
}

HRESULT CDXFindSystemDeviceFromClsid::Visit(IMoniker* moniker)
{
    CDXPropertyBag bag;
    HRESULT hr = CDXPropertyBag::FromMoniker(moniker, bag);
    if (FAILED(hr))
        return hr;
    GUID clsid {};
    // A device whose identifier can't be read is passed over and does not end the search with an
    // error.
    if (FAILED(bag.Get(L"CLSID", &clsid)) || !IsEqualGUID(clsid, m_clsid))
        return 0;
    hr = m_found.Create(moniker);
    // The 2 ends the enumeration, so the first match stands.
    return FAILED(hr) ? hr : 2;
}

} // namespace QuarnAV::DX
