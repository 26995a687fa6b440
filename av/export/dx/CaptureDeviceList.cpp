/*
 * Lists the capture devices of one category by way of the system device enumerator. Enumerate
 * starts from an empty list and runs the base class's enumeration, which works through the
 * GetEnum, Visit and Delete overrides here.
 */
#include "export/dx/CaptureDeviceList.h"

#include "export/dx/DXPropertyBag.h"

#include <objbase.h>
#include <uuids.h>

namespace QuarnAV::DX {

HRESULT CCaptureDeviceEntry::BindFilter(IBaseFilter** filter) const
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    if (!m_moniker)
        return E_FAIL;
    return m_moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter));
}

HRESULT CCaptureDeviceList::GetEnum(IEnumMoniker** devices)
{
    if (!devices)
        return E_POINTER;
    *devices = nullptr;
    CComPtr<ICreateDevEnum> system;
    const HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                        reinterpret_cast<void**>(&system));
    if (FAILED(hr))
        return hr;
    // For a category without devices this answers S_FALSE and a null enumerator, so success alone
    // does not promise something to walk.
    return system->CreateClassEnumerator(*m_category, devices, 0);
}

HRESULT CCaptureDeviceList::Visit(IMoniker* moniker)
{
    CDXPropertyBag bag;
    const HRESULT hr = CDXPropertyBag::FromMoniker(moniker, bag);
    if (FAILED(hr))
        return hr;
    CString name;
    bag.Get(L"FriendlyName", name);
    m_devices.push_back(std::make_unique<CCaptureDeviceEntry>(name, moniker));
    return 0;
}

HRESULT CCaptureDeviceList::Delete(IMoniker* moniker)
{
    // Drops the reference the enumeration held; a stored entry keeps its own.
    if (moniker)
        moniker->Release();
    return S_OK;
}

HRESULT CCaptureDeviceList::Enumerate()
{
    // Destroys the old entries, so pointers from GetEntry must not be kept across a new listing.
    m_devices.clear();
    return CComEnum<IEnumMoniker, IMoniker>::Enumerate(10);
}

void CCaptureDeviceList::GetNames(CStringList& names) const
{
    names.RemoveAll();
    for (const auto& device : m_devices)
        names.AddTail(device->GetName());
}

const CCaptureDeviceEntry* CCaptureDeviceList::GetEntry(size_t index) const
{
    return index < m_devices.size() ? m_devices[index].get() : nullptr;
}

// The base keeps the address of this GUID, which must therefore outlive the list.
CVideoCaptureDeviceList::CVideoCaptureDeviceList() : CCaptureDeviceList(CLSID_VideoInputDeviceCategory) {}

CAudioCaptureDeviceList::CAudioCaptureDeviceList() : CCaptureDeviceList(CLSID_AudioInputDeviceCategory) {}

} // namespace QuarnAV::DX
