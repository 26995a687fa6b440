/*
 * Collects the friendly names of one device category into a list the caller owns. GetList lends
 * that list to Visit through m_names for the length of one enumeration, and Visit adds a name for
 * each device it doesn't leave out.
 */
#include "export/dx/DXGetSystemDeviceList.h"

#include "engine/module/MediaSwitches.h"
#include "export/dx/DXPropertyBag.h"

#include <afx.h>
#include <objbase.h>
#include <uuids.h>

#include <new>

namespace QuarnAV::DX {

namespace {

// The system's MP3 encoder: the audio compressor of wave format tag 85.
bool IsMP3Encoder(IMoniker* moniker)
{
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &name)) || !name)
        return false;
    const CString display(name);
    CoTaskMemFree(name);
    const int slash = display.Find(L'\\');
    // For a display name of that prefix, a backslash and 85, the text before the first backslash
    // is compared without regard to case and the rest must be exactly 85.
    return slash >= 0 && display.Left(slash).CompareNoCase(L"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}") == 0
        && display.Mid(slash + 1) == L"85";
}

} // namespace

HRESULT CDXGetSystemDeviceList::GetList(const GUID& category, CStringList& names, DWORD flags)
{
    names.RemoveAll();
    m_category = category;
    m_names = &names;
    HRESULT hr = S_OK;
    try {
        hr = Enumerate(category, flags);
    } catch (CMemoryException* e) {
        // MFC throws this exception by pointer, so the handler has to delete it. Names gathered so
        // far are dropped here, whereas an ordinary failure code from Enumerate leaves them in the
        // list.
        e->Delete();
        names.RemoveAll();
        hr = E_OUTOFMEMORY;
    } catch (std::bad_alloc&) {
        names.RemoveAll();
        hr = E_OUTOFMEMORY;
    }
    m_names = nullptr;
    return hr;
}

HRESULT CDXGetSystemDeviceList::StaticGetList(const GUID& category, CStringList& names, DWORD flags)
{
    CDXGetSystemDeviceList list;
    return list.GetList(category, names, flags);
}

HRESULT CDXGetSystemDeviceList::Visit(IMoniker* moniker)
{
    // The display name is asked for last, only when the category and the switch make it matter.
    if (IsEqualGUID(m_category, CLSID_AudioCompressorCategory) && !IsMP3EncodeEnabled() && IsMP3Encoder(moniker))
        return 0;
    CDXPropertyBag bag;
    const HRESULT hr = CDXPropertyBag::FromMoniker(moniker, bag);
    if (FAILED(hr))
        return hr;
    CString name;
    bag.Get(L"FriendlyName", name);
    if (!name.IsEmpty() && m_names)
        m_names->AddTail(name);
    return 0;
}

} // namespace QuarnAV::DX
