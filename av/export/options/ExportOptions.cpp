// The device layer's option kinds (compressor lists, frame-rate and sample-rate
// lists bound to their set) derive from the plain kinds registered here and
// replace them under the same GUIDs when that layer registers them.
#include "export/options/ExportOptions.h"

#include "export/options/GraphOptionIds.h"

namespace QuarnAV {

namespace {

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
CGraphOption* Size()
{
    return new CGraphOptionSize;
}

} // namespace

void CExportOptions::Add(const GUID& id, CGraphOption* option)
{
    RegisterOption(id, false, &option);
}

CExportOptions::CExportOptions()
{
    Add(GO_VideoSize, Size());
    Add(GO_SpareLong, Long());
    Add(GO_SpareFlag, Bool());
    Add(GO_PixelAspectRatio, Real(S, R));
    Add(GO_Interlacing, Long(S, R));
    Add(GO_FrameResampleA, Long(S, R));
    Add(GO_FrameResampleB, Long(S, R));
    Add(GO_DeInterlaceA, Long(S, R));
    Add(GO_DeInterlaceB, Long(S, R));
    Add(GO_ScanlineInterpolation, Long(S, R));
    Set(GO_SpareFlag, true);
    Set(GO_SpareLong, 32L);
    Add(GO_PreviewVideo, Bool(false, R));
    Add(GO_PreviewAudio, Bool(false, R));
    Add(GO_IncludeVideo, Bool(false, R));
    Add(GO_IncludeAudio, Bool(false, R));
    Add(GO_FileName, Text());
    Add(GO_VideoStandard, Long(S, R));
    Add(GO_AudioBitdepth, Long(S, R));
    Add(GO_AudioChannels, Long(S, R));
    Set(GO_SpareFlag, false);
}

CAviExportOptions::CAviExportOptions()
{
    m_fileType = FileType_Avi;
    Add(GO_AudioSamplingRate, Long(S, R));
    Add(GO_FrameRate, Real(S, R));
    Add(GO_VideoCompressor, Text(S, R));
    Add(GO_VideoQuality, Real(S));
    Add(GO_AudioCompressor, Text(S, R));
    Add(GO_AudioCompressionFormat, Long(S, R));
    Add(GO_AudioAverageBitrate, Long());
    Add(GO_InterleaveRate, Long());
    Add(GO_Type1DV, Bool());
    Set(GO_Type1DV, false);
    Add(GO_CompatibleAvi, Bool());
    Add(GO_InterleaveRate, Long(S, R));
}

CMpgExportOptions::CMpgExportOptions()
{
    m_fileType = FileType_Mpeg;
    Add(GO_AudioSamplingRate, Long(S, R));
    Add(GO_MpgVideoType, Long(S, R));
    Add(GO_MpgAudioType, Long(S, R));
    Add(GO_MpgAudioMode, Long());
    Add(GO_MpgMuxType, Long());
    Add(GO_FrameRate, Real(S, R));
    Add(GO_VideoBitrateType, Long(S, R));
    Add(GO_VideoBitrate, Long(S, R));
    Add(GO_AudioBitrateType, Long(S, R));
    Add(GO_AudioBitrate, Long(S, R));
}

CWavExportOptions::CWavExportOptions()
{
    m_fileType = FileType_Wav;
    Add(GO_AudioSamplingRate, Long(S, R));
    Add(GO_AudioCompressor, Text(S, R));
    Add(GO_AudioCompressionFormat, Long(S, R));
    Add(GO_AudioAverageBitrate, Long());
    Set(GO_PreviewVideo, false);
    Set(GO_IncludeVideo, false);
}

CWmvExportOptions::CWmvExportOptions()
{
    m_fileType = FileType_WindowsMedia;
    Add(GO_AudioSamplingRate, Long(S, R));
    Add(GO_WmProfile, Text());
    Add(GO_WmUiText, Text());
    Add(GO_VideoSize, Size());
    Add(GO_TwoPassVideo, Bool());
    Add(GO_TwoPassAudio, Bool());
}

CQuickTimeExportOptions::CQuickTimeExportOptions()
{
    m_fileType = FileType_QuickTime;
    Add(GO_AudioSamplingRate, Long(S, R));
    Add(GO_FrameRate, Real(S, R));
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
    Add(GO_VideoDevice, Text(S, R));
    Add(GO_AudioDevice, Text(S, R));
    Add(GO_OutputMediaId, Long(S, R));
    Add(GO_OutputStandard, Long(S, R));
    Add(GO_VideoFourCC, Long(S, R));
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    Add(GO_PreviewFromCapture, Bool(false, R));
    Set(GO_PreviewFromCapture, true);
    Add(GO_FileName, Text(S));
    Add(GO_CompatibleAvi, Bool());
    Add(GO_InterleaveRate, Long(S, R));
}

CDvCaptureOptions::CDvCaptureOptions()
{
    Add(GO_VideoDevice, Text(S, R));
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    Add(GO_PreviewFromCapture, Bool(false, R));
    Add(GO_FileName, Text(S));
}

CWavCaptureOptions::CWavCaptureOptions()
{
    Add(GO_AudioDevice, Text(S, R));
    Set(GO_PixelAspectRatio, 1.0);
    Add(GO_Recording, Bool(S));
    Add(GO_PreviewFromCapture, Bool(false, R));
    Add(GO_FileName, Text(S));
}

} // namespace QuarnAV
