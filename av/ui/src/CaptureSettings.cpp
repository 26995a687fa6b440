#include "AVUI/CaptureSettings.h"

#include "export/options/GraphOptionIds.h"
#include "export/options/GraphOptions.h"

#include <utility>

namespace QuarnAV::UI {

namespace {

// Reading leaves the field as it was when the option cannot be read.
template <class T>
void Read(CGraphOptions* options, const GUID& id, T& field)
{
    T value = field;
    if (options->Get(id, value) >= 0)
        field = value;
}

template <class E>
void ReadEnum(CGraphOptions* options, const GUID& id, E& field)
{
    long value = field;
    if (options->Get(id, value) >= 0)
        field = static_cast<E>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// CCaptureSettings

CCaptureSettings& CCaptureSettings::operator=(const CCaptureSettings& other)
{
    CCaptureSettings copy(other);
    Swap(copy);
    return *this;
}

void CCaptureSettings::SetDefaults()
{
    m_captureVideo = true;
    m_previewVideo = true;
    m_videoFilter.Empty();
    m_videoStandard = AnalogVideoStandard_PAL;
    m_mediaId = OutputMedia_VCD;
    m_fourCC = QuarnFourCC_None;
    m_captureAudio = true;
    m_previewAudio = true;
    m_audioFilter.Empty();
    m_channels = 2;
    m_bitdepth = 16;
    m_samplingRate = 44100;
    m_pathName.Empty();
}

void CCaptureSettings::Swap(CCaptureSettings& other)
{
    std::swap(m_captureVideo, other.m_captureVideo);
    std::swap(m_previewVideo, other.m_previewVideo);
    std::swap(m_videoFilter, other.m_videoFilter);
    std::swap(m_videoStandard, other.m_videoStandard);
    std::swap(m_mediaId, other.m_mediaId);
    std::swap(m_fourCC, other.m_fourCC);
    std::swap(m_captureAudio, other.m_captureAudio);
    std::swap(m_previewAudio, other.m_previewAudio);
    std::swap(m_audioFilter, other.m_audioFilter);
    std::swap(m_channels, other.m_channels);
    std::swap(m_bitdepth, other.m_bitdepth);
    std::swap(m_samplingRate, other.m_samplingRate);
    std::swap(m_pathName, other.m_pathName);
}

void CCaptureSettings::GetOptions(const CGraphOptions* constOptions)
{
    if (!constOptions)
        return;
    auto* options = const_cast<CGraphOptions*>(constOptions);
    SetDefaults();
    Read(options, GO_IncludeVideo, m_captureVideo);
    Read(options, GO_PreviewVideo, m_previewVideo);
    Read(options, GO_VideoDevice, m_videoFilter);
    ReadEnum(options, GO_OutputStandard, m_videoStandard);
    ReadEnum(options, GO_OutputMediaId, m_mediaId);
    ReadEnum(options, GO_VideoFourCC, m_fourCC);
    Read(options, GO_IncludeAudio, m_captureAudio);
    Read(options, GO_PreviewAudio, m_previewAudio);
    Read(options, GO_AudioDevice, m_audioFilter);
    Read(options, GO_AudioChannels, m_channels);
    Read(options, GO_AudioBitdepth, m_bitdepth);
    Read(options, GO_AudioSamplingRate, m_samplingRate);
    Read(options, GO_FileName, m_pathName);
}

void CCaptureSettings::SetOptions(CGraphOptions* options) const
{
    if (!options)
        return;
    options->Set(GO_IncludeVideo, m_captureVideo);
    options->Set(GO_PreviewVideo, m_previewVideo);
    options->Set(GO_VideoDevice, m_videoFilter.GetString());
    options->Set(GO_OutputStandard, static_cast<long>(m_videoStandard));
    options->Set(GO_OutputMediaId, static_cast<long>(m_mediaId));
    options->Set(GO_VideoFourCC, static_cast<long>(m_fourCC));
    options->Set(GO_IncludeAudio, m_captureAudio);
    options->Set(GO_PreviewAudio, m_previewAudio);
    options->Set(GO_AudioDevice, m_audioFilter.GetString());
    options->Set(GO_AudioChannels, m_channels);
    options->Set(GO_AudioBitdepth, m_bitdepth);
    options->Set(GO_AudioSamplingRate, m_samplingRate);
    options->Set(GO_FileName, m_pathName.GetString());
}

// ---------------------------------------------------------------------------
// CWavCaptureSettings

CWavCaptureSettings::CWavCaptureSettings()
{
    SetCaptureVideo(false);
    SetPreviewVideo(false);
}

CWavCaptureSettings& CWavCaptureSettings::operator=(const CWavCaptureSettings& other)
{
    CWavCaptureSettings copy(other);
    Swap(copy);
    return *this;
}

void CWavCaptureSettings::Swap(CWavCaptureSettings& other)
{
    CCaptureSettings::Swap(other);
    std::swap(m_audioCompressor, other.m_audioCompressor);
    std::swap(m_audioDataRate, other.m_audioDataRate);
}

void CWavCaptureSettings::GetOptions(const CGraphOptions* constOptions)
{
    if (!constOptions)
        return;
    auto* options = const_cast<CGraphOptions*>(constOptions);
    m_audioCompressor.Empty();
    m_audioDataRate = 0.0;
    SetCaptureVideo(false);
    SetPreviewVideo(false);
    Read(options, GO_AudioCompressor, m_audioCompressor);
    Read(options, GO_AudioAverageBitrate, m_audioDataRate);
    CCaptureSettings::GetOptions(options);
}

void CWavCaptureSettings::SetOptions(CGraphOptions* options) const
{
    if (!options)
        return;
    CCaptureSettings::SetOptions(options);
    options->Set(GO_AudioCompressor, m_audioCompressor.GetString());
    options->Set(GO_AudioAverageBitrate, m_audioDataRate);
    options->Set(GO_IncludeVideo, false);
}

// ---------------------------------------------------------------------------
// CAviCaptureSettings

CAviCaptureSettings::CAviCaptureSettings()
{
    SetCaptureVideo(true);
    SetPreviewVideo(true);
}

CAviCaptureSettings& CAviCaptureSettings::operator=(const CAviCaptureSettings& other)
{
    CAviCaptureSettings copy(other);
    Swap(copy);
    return *this;
}

void CAviCaptureSettings::Swap(CAviCaptureSettings& other)
{
    CWavCaptureSettings::Swap(other);
    std::swap(m_videoCompressor, other.m_videoCompressor);
    std::swap(m_videoQuality, other.m_videoQuality);
    std::swap(m_version1, other.m_version1);
    std::swap(m_interleave, other.m_interleave);
}

void CAviCaptureSettings::SetAviDefaults()
{
    m_videoCompressor.Empty();
    m_videoQuality = 0.75;
    m_version1 = false;
    m_interleave = 1000;
}

void CAviCaptureSettings::GetOptions(const CGraphOptions* constOptions)
{
    if (!constOptions)
        return;
    auto* options = const_cast<CGraphOptions*>(constOptions);
    SetAviDefaults();
    SetCaptureVideo(true);
    SetPreviewVideo(true);
    Read(options, GO_VideoCompressor, m_videoCompressor);
    Read(options, GO_VideoQuality, m_videoQuality);
    Read(options, GO_CompatibleAvi, m_version1);
    Read(options, GO_InterleaveRate, m_interleave);
    CWavCaptureSettings::GetOptions(options);
}

void CAviCaptureSettings::SetOptions(CGraphOptions* options) const
{
    if (!options)
        return;
    CWavCaptureSettings::SetOptions(options);
    options->Set(GO_IncludeVideo, IsCaptureVideo());
    options->Set(GO_VideoCompressor, m_videoCompressor.GetString());
    options->Set(GO_VideoQuality, m_videoQuality);
    options->Set(GO_CompatibleAvi, m_version1);
    options->Set(GO_InterleaveRate, m_interleave);
}

} // namespace QuarnAV::UI
