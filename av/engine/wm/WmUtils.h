// The encoding mode, bit rates and codecs of Windows Media streams, read and
// set through their stream configurations and property vaults.
#pragma once

#include <afxstr.h>
#include <wmsdkidl.h>

namespace QuarnAV {

enum WmEncodingMode : LONG {
    WmEncoding_CBR = 0,
    WmEncoding_QualityVBR = 1,
    WmEncoding_UnconstrainedVBR = 2,
    WmEncoding_ConstrainedVBR = 3, // with peak bit rate and peak buffer window
};

namespace WmUtils {

// The container's overhead on a stream of that bit rate (bits a second), and
// a total less its overhead: removing undoes adding. A total below its
// overhead leaves 0.
DWORD GetBitrateOverhead(DWORD bitrate);
DWORD GetBitrateMinusOverhead(DWORD total);

// The stream's bit rate with its overhead; 0 for null or an unreadable rate.
DWORD GetStreamBitrate(IWMStreamConfig* config);
// The profile's first stream of that type, with a reference; E_FAIL (out
// untouched) when there is none or a stream cannot be read.
HRESULT GetStream(IWMProfile* profile, REFGUID streamType, IWMStreamConfig** config);
DWORD GetStreamBitrate(IWMProfile* profile, REFGUID streamType);

WmEncodingMode GetVideoMode(IWMStreamConfig* config, DWORD& quality, DWORD& peakBitrate, DWORD& peakBufferWindow);
// Quality-based when a codec of the manager offers the stream's format among
// its quality-based formats.
WmEncodingMode GetAudioMode(IWMProfileManager* manager, IWMStreamConfig* config, DWORD& peakBitrate,
                            DWORD& peakBufferWindow);

// Each needs a configuration with a property vault (E_NOINTERFACE without).
HRESULT SetCBR(IWMStreamConfig* config);
// A quality of 0xFFFFFFFF keeps the quality already set.
HRESULT SetQualityVBR(IWMStreamConfig* config, DWORD quality);
HRESULT SetConstrainedVBR(IWMStreamConfig* config, DWORD peakBitrate, DWORD peakBufferWindow);
HRESULT SetUnconstrainedVBR(IWMStreamConfig* config);

// Same bit rate, buffer window and media type (for wave formats the fields
// that shape the sound).
bool EqualStreams(IWMStreamConfig* a, IWMStreamConfig* b);

// The name of the manager's first codec of that major type whose first
// format has that subtype; E_FAIL (name empty) when none has.
HRESULT GetCodecName(IWMProfileManager* manager, REFGUID majorType, REFGUID subtype, CString& name);

} // namespace WmUtils
} // namespace QuarnAV
