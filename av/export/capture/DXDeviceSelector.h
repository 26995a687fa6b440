// Picks and checks the capture devices an option set names: a name that no
// device of the category has any more is replaced by the first device that
// can be opened. For video it also tells whether the device gives sound and
// whether it is a DV source.
#pragma once

#include <afxstr.h>
#include <windef.h>

namespace QuarnAV::DX {

class CDXDeviceSelector
{
public:
    // 0x80070490 when the category has no usable device.
    static HRESULT GetDefaultVideoCaptureDevice(CString& name, bool& hasAudio, bool& isDV);
    static bool IsVideoFilterValid(const wchar_t* name, bool& hasAudio, bool& isDV);
    // 0 when the name is valid; otherwise the default device replaces it.
    static HRESULT ValidateVideoCaptureDevice(CString& name, bool& hasAudio, bool& isDV);

    static HRESULT GetDefaultAudioCaptureDevice(CString& name);
    static bool IsAudioFilterValid(const wchar_t* name);
    static HRESULT ValidateAudioCaptureDevice(CString& name);

    static bool IsDVDeviceAvailable();
};

} // namespace QuarnAV::DX
