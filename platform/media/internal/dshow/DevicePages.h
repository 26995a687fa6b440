// The property pages of the capture devices: "Source", the filter's picture
// controls (IAMVideoProcAmp), and "Format", the capture pin's stream
// configurations (IAMStreamConfig). They show windows, so the media layer's
// window library (platform_media_video) holds and registers them. Internal to
// the media layer and that library.
#pragma once
#include <objbase.h>
#include <ocidl.h>

namespace vn::dshow {

DEFINE_GUID(CLSID_VnCaptureSourcePage, 0x8F7E723F, 0x89DA, 0x4405, 0x92, 0xF7, 0x5B, 0xCE, 0x58, 0x5E, 0xF6, 0xFE);
DEFINE_GUID(CLSID_VnCaptureFormatPage, 0x8B2B18AA, 0x9857, 0x4E11, 0xAC, 0x12, 0xDA, 0x73, 0xBE, 0xB9, 0x5B, 0x25);

// ISpecifyPropertyPages::GetPages of an object with the one page: the list
// in task memory. Loads the window library, where the page is made.
HRESULT DevicePageList(const CLSID &page, CAUUID *pages);

} // namespace vn::dshow
