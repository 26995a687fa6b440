/*
 * Judges a device by looking it up by name in its category and checking that a filter comes back.
 * The Validate methods keep a name that passes and otherwise fall back to the GetDefault methods,
 * which run the same check over the category's list through FirstValid and take the first name
 * accepted. The class keeps no state; results travel through the reference parameters.
 */
#include "export/capture/DXDeviceSelector.h"

#include "export/dx/DXFilter.h"
#include "export/dx/DXFindDVDevice.h"
#include "export/dx/DXFindSystemDevice.h"
#include "export/dx/DXGetSystemDeviceList.h"
#include "export/dx/DXPinFinders.h"

#include <afx.h>
#include <uuids.h>

#include <functional>

namespace QuarnAV::DX {

namespace {

// The first listed device of the category that valid accepts.
HRESULT FirstValid(const GUID& category, CString& name, const std::function<bool(const wchar_t*)>& valid)
{
    // Emptied first, so a search that finds nothing leaves no stale name behind.
    name.Empty();
    try {
        CStringList names;
        HRESULT hr = CDXGetSystemDeviceList::StaticGetList(category, names, 0);
        if (FAILED(hr))
            return hr;
        for (POSITION pos = names.GetHeadPosition(); pos;) {
            CString candidate = names.GetNext(pos);
            if (valid(candidate)) {
                name = candidate;
                return 0;
            }
        }
    } catch (CMemoryException* e) {
        // MFC throws pointers, which the handler must delete. This handler stands before the one
        // for the base class CException; any other MFC exception ends as not found.
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (CException* e) {
        e->Delete();
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

} // namespace

bool CDXDeviceSelector::IsVideoFilterValid(const wchar_t* name, bool& hasAudio, bool& isDV)
{
    hasAudio = isDV = false;
    try {
        CDXFilter filter;
        if (CDXFindSystemDevice::StaticFind(CLSID_VideoInputDeviceCategory, name, filter) != S_OK || !filter)
            return false;
        // Only S_OK counts as yes; another success code such as S_FALSE reads as no.
        hasAudio = FilterSupportsAudio(filter) == S_OK;
        isDV = FilterIsDVSource(filter) == S_OK;
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

HRESULT CDXDeviceSelector::GetDefaultVideoCaptureDevice(CString& name, bool& hasAudio, bool& isDV)
{
    // Each try resets both flags, so on success they describe the accepted device and not one
    // rejected before it.
    return FirstValid(CLSID_VideoInputDeviceCategory, name,
                      [&](const wchar_t* candidate) { return IsVideoFilterValid(candidate, hasAudio, isDV); });
}

HRESULT CDXDeviceSelector::ValidateVideoCaptureDevice(CString& name, bool& hasAudio, bool& isDV)
{
    if (IsVideoFilterValid(name, hasAudio, isDV))
        return 0;
    return GetDefaultVideoCaptureDevice(name, hasAudio, isDV);
}

bool CDXDeviceSelector::IsAudioFilterValid(const wchar_t* name)
{
    try {
        CDXFilter filter;
        return CDXFindSystemDevice::StaticFind(CLSID_AudioInputDeviceCategory, name, filter) == S_OK && filter;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

HRESULT CDXDeviceSelector::GetDefaultAudioCaptureDevice(CString& name)
{
    return FirstValid(CLSID_AudioInputDeviceCategory, name, [](const wchar_t* candidate) {
        return IsAudioFilterValid(candidate);
    });
}

HRESULT CDXDeviceSelector::ValidateAudioCaptureDevice(CString& name)
{
    if (IsAudioFilterValid(name))
        return 0;
    return GetDefaultAudioCaptureDevice(name);
}

bool CDXDeviceSelector::IsDVDeviceAvailable()
{
    CDXFilter filter;
    // A success code alone is not enough: the search must also have filled in the filter.
    return SUCCEEDED(CDXFindDVDevice::StaticFind(filter)) && filter;
}

} // namespace QuarnAV::DX
