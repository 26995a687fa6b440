// Each set registers the option kinds that know their legal values; the rest
// are plain kinds with the change flags their options need.
#include "export/options/ExportOptions.h"

#include "export/capture/DXCaptureOptions.h"
#include "export/options/DXGraphOptions.h"
#include "export/options/GraphOptionIds.h"

namespace QuarnAV {

namespace {

// Arguments for the factories below: S belongs in the first place (tell the observers), R in the
// second (rebuild the graph). Bool(S) notifies without a rebuild, Bool(false, R) rebuilds without
// a notice. Both are plain bools, so Bool(R) would compile and mean notify.
constexpr bool S = true;
constexpr bool R = true;

CGraphOption* Bool(bool send = false, bool rebuild = false)
{
    return new CGraphOptionBool(send, rebuild);
}
CGraphOption* Text(bool send = false, bool rebuild = false)
{
    return new CGraphOptionString(send, rebuild);
}
CGraphOption* Long(bool send = false, bool rebuild = false)
{
    return new CGraphOptionLong(send, rebuild);
}
CGraphOption* Real(bool send = false, bool rebuild = false)
{
    return new CGraphOptionDouble(send, rebuild);
}
// Takes no flags, so a change of size asks for neither a notice nor a rebuild.
CGraphOption* Size()
{
    return new CGraphOptionSize;
}

} // namespace

// Hands the option to the set, which owns it from here on. Adding an id again replaces the earlier
// option together with its value and flags, which is how a derived constructor changes what its
// base chose. A value must therefore be set after the last Add of its id.
void CExportOptions::Add(const GUID& id, CGraphOption* option)
{
    RegisterOption(id, false, &option);
}

CExportOptions::CExportOptions()
{
    Add(GO_VideoSize, Size());
    Add(GO_SpareLong, Long());
    Add(GO_SpareFlag, Bool());
    Add(GO_PixelAspectRatio, new DX::CDXGraphOptionPixelAspectRatio);
    Add(GO_Interlacing, new DX::CDXGraphOptionInterlacing);
    Add(GO_FrameResampleA, new DX::CDXGraphOptionFrameResampleType);
    Add(GO_FrameResampleB, new DX::CDXGraphOptionFrameResampleType);
    Add(GO_DeInterlaceA, new DX::CDXGraphOptionDeInterlaceMethod(1));
    Add(GO_DeInterlaceB, new DX::CDXGraphOptionDeInterlaceMethod(0));
    Add(GO_ScanlineInterpolation, new DX::CDXGraphOptionScanlineInterpolation);
    // Set answers E_NOTIMPL for an id that is not registered, so it has to follow the Add.
    Set(GO_SpareFlag, true);
    // The L picks the long overload; a plain 32 would be ambiguous between long, double and bool.
    Set(GO_SpareLong, 32L);
    Add(GO_PreviewVideo, Bool(false, R));
    Add(GO_PreviewAudio, Bool(false, R));
    Add(GO_IncludeVideo, Bool(false, R));
    Add(GO_IncludeAudio, Bool(false, R));
    Add(GO_FileName, Text());
    // Its constructor just stores the pointer to this set. The options it may read can be
    // registered later, even by a derived constructor, as long as they exist when its list is
    // asked for.
    Add(GO_VideoStandard, new DX::CDXGraphOptionVideoStandard(this));
    Add(GO_AudioBitdepth, new DX::CDXGraphOptionAudioBitdepth);
    Add(GO_AudioChannels, new DX::CDXGraphOptionAudioChannels);
    Set(GO_SpareFlag, false);
}

CAviExportOptions::CAviExportOptions()
{
    m_fileType = FileType_Avi;
    Add(GO_AudioSamplingRate, new DX::CDXGraphOptionAudioSamplingRate);
    Add(GO_FrameRate, new DX::CDXGraphOptionFrameRate);
    Add(GO_VideoCompressor, new DX::CDXGraphOptionCompressor(true));
    Add(GO_VideoQuality, new DX::CDXGraphOptionVideoCompressionQuality);
    Add(GO_AudioCompressor, new DX::CDXGraphOptionCompressor(false));
    Add(GO_AudioCompressionFormat, new DX::CDXGraphOptionAudioCompressionFormat);
    Add(GO_AudioAverageBitrate, Long());
    Add(GO_InterleaveRate, Long());
    Add(GO_Type1DV, Bool());
    // A new Bool is already false, so this leaves the change count alone.
    Set(GO_Type1DV, false);
    Add(GO_CompatibleAvi, Bool());
    // Takes the place of the plain Long added above under the same id, so that GetRange has a kind
    // that answers it.
    Add(GO_InterleaveRate, new DX::CDXGraphOptionMuxInterleaveRate);
}

CMpgExportOptions::CMpgExportOptions()
{
    m_fileType = FileType_Mpeg;
    Add(GO_AudioSamplingRate, new DX::CDXGraphOptionAudioSamplingRateMpeg(this));
    Add(GO_MpgVideoType, new DX::CDXGraphOptionMpgVideoType);
    Add(GO_MpgAudioType, new DX::CDXGraphOptionMpgAudioType);
    Add(GO_MpgAudioMode, Long());
    Add(GO_MpgMuxType, Long());
    Add(GO_FrameRate, new DX::CDXGraphOptionFrameRateMpeg);
    Add(GO_VideoBitrateType, new DX::CDXGraphOptionBitrateType(this));
    // A double here, while the QuickTime set registers the same id as a long. The overload of Get
    // or Set must match the set, or it answers DISP_E_TYPEMISMATCH.
    Add(GO_VideoBitrate, new DX::CDXGraphOptionVideoBitrate(this));
    Add(GO_AudioBitrateType, new DX::CDXGraphOptionBitrateType(this));
    Add(GO_AudioBitrate, new DX::CDXGraphOptionAudioBitrate(this));
}

CWavExportOptions::CWavExportOptions()
{
    m_fileType = FileType_Wav;
    Add(GO_AudioSamplingRate, new DX::CDXGraphOptionAudioSamplingRate);
    Add(GO_AudioCompressor, new DX::CDXGraphOptionCompressor(false));
    Add(GO_AudioCompressionFormat, new DX::CDXGraphOptionAudioCompressionFormat);
    Add(GO_AudioAverageBitrate, Long());
    // Both flags were registered by the base constructor, so they need no Add here.
    Set(GO_PreviewVideo, false);
    Set(GO_IncludeVideo, false);
}

CWmvExportOptions::CWmvExportOptions()
{
    m_fileType = FileType_WindowsMedia;
    Add(GO_AudioSamplingRate, new DX::CDXGraphOptionAudioSamplingRate);
    Add(GO_WmProfile, Text());
    Add(GO_WmUiText, Text());
    // Replaces the size option of the base set with a new one of the same kind, which starts at 0
    // by 0.
    Add(GO_VideoSize, Size());
    Add(GO_TwoPassVideo, Bool());
    Add(GO_TwoPassAudio, Bool());
}

CQuickTimeExportOptions::CQuickTimeExportOptions()
{
    m_fileType = FileType_QuickTime;
    Add(GO_AudioSamplingRate, new DX::CDXGraphOptionAudioSamplingRate);
    Add(GO_FrameRate, new DX::CDXGraphOptionFrameRate);
    // Plain text, unlike the compressor kind of the AVI set: GetList answers E_NOTIMPL for it.
    Add(GO_VideoCompressor, Text());
    Add(GO_VideoQuality, Real(S));
    Add(GO_ColourDepth, Long());
    Add(GO_VideoBitrate, Long());
    Add(GO_AudioCompressor, Text());
    Add(GO_KeyFrameInterval, Long());
    Add(GO_Streaming, Long());
}

CAviCaptureOptions::CAviCaptureOptions()
{
    Add(GO_VideoDevice, new DX::CDXCaptureOptionVideoDeviceName);
    Add(GO_AudioDevice, new DX::CDXCaptureOptionAudioDeviceName);
    Add(GO_OutputMediaId, new DX::CDXCaptureOptionVideoOutputMediaId(this));
    Add(GO_OutputStandard, new DX::CDXCaptureOptionVideoOutputStandard(this));
    Add(GO_VideoFourCC, new DX::CDXCaptureOptionVideoFourCC(this));
    // Registered by CExportOptions, where it starts at 0.0. The double literal is needed to reach
    // the double overload.
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    Add(GO_PreviewFromCapture, Bool(false, R));
    Set(GO_PreviewFromCapture, true);
    // Replaces the silent file name option of CExportOptions with one that notifies when the name
    // changes.
    Add(GO_FileName, Text(S));
    Add(GO_CompatibleAvi, Bool());
    Add(GO_InterleaveRate, new DX::CDXGraphOptionMuxInterleaveRate);
}

// Derives straight from CExportOptions, so GetFileType keeps answering the default, FileType_Avi,
// though no AVI compressor options are registered.
CDvCaptureOptions::CDvCaptureOptions()
{
    Add(GO_VideoDevice, new DX::CDXCaptureOptionVideoDeviceName);
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    Add(GO_PreviewFromCapture, Bool(false, R));
    Add(GO_FileName, Text(S));
}

CWavCaptureOptions::CWavCaptureOptions()
{
    Add(GO_AudioDevice, new DX::CDXCaptureOptionAudioDeviceName);
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    // Stays false, as in the DV set; the AVI capture set turns it on.
    Add(GO_PreviewFromCapture, Bool(false, R));
    Add(GO_FileName, Text(S));
}

} // namespace QuarnAV
