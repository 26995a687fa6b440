/*
 * Turns a pin's category and major type into a registry value name, and a device's name into the
 * section that holds it.
 */
#include "export/capture/CapturePinRoles.h"

#include <dshow.h>

namespace QuarnAV::DX {

const wchar_t* CapturePinValueName(const GUID* category, const GUID* type)
{
    if (!category || !type)
        return nullptr;
    const bool capture = *category == PIN_CATEGORY_CAPTURE;
    // Past this test, a false capture flag can only mean preview.
    if (!capture && *category != PIN_CATEGORY_PREVIEW)
        return nullptr;
    if (*type == MEDIATYPE_Interleaved)
        return capture ? L"InterleavedCapture" : L"InterleavedPreview";
    if (*type == MEDIATYPE_Video)
        return capture ? L"VideoCapture" : L"VideoPreview";
    if (*type == MEDIATYPE_Audio)
        return capture ? L"AudioCapture" : L"AudioPreview";
    return nullptr;
}

CString CapturePinSection(const wchar_t* friendlyName)
{
    CString section;
    // A null name gives the prefix and backslash with nothing after them.
    section.Format(L"%s\\%s", kCapturePinSection, friendlyName ? friendlyName : L"");
    return section;
}

} // namespace QuarnAV::DX
