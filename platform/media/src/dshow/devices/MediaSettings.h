// The media layer's settings: each read from the environment first, then
// from HKEY_CURRENT_USER\Software\Quarn\Media.
#pragma once
#include <string>

namespace vn::dshow {

// "DVDevice" (VN_MEDIA_DV_DEVICE): "synthetic" adds the synthetic DV device
// to the video input devices; anything else leaves only real devices.
bool SyntheticDVDeviceEnabled();
// "DVDeviceFile" (VN_MEDIA_DV_FILE): the .dv file the synthetic device
// writes; the temporary folder's "synthetic-dv-device.dv" when unset.
std::wstring SyntheticDVDeviceFile();

} // namespace vn::dshow
