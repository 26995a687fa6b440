// Where the output pin chosen for each role of a capture device is kept: the
// application registry's section "DXFilters\<friendly name>", one text value
// per role naming the pin's identifier.
#pragma once

#include <afxstr.h>
#include <windef.h>

namespace QuarnAV::DX {

inline const wchar_t* const kCapturePinSection = L"DXFilters";

// The value name of the role of a category (capture or preview) and major
// type (video, audio or interleaved); null for any other.
const wchar_t* CapturePinValueName(const GUID* category, const GUID* type);
// "DXFilters\<name>".
CString CapturePinSection(const wchar_t* friendlyName);

} // namespace QuarnAV::DX
