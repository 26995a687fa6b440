// The user's capture choices (devices, formats, switches and the target
// file) as a value that moves between the capture dialog, the capture option
// set and the capturer. The WAV record adds the audio codec; the AVI record
// adds the video codec, its quality and the file layout. A change of file
// type passes only the common part on.
#pragma once

#include "engine/formats/StandardVideoRender.h"
#include "export/dx/FourCC.h"

#include <afxstr.h>

namespace QuarnAV {
// A forward declaration is enough here because the records only take pointers to the options; code
// that calls into them needs the full type.
class CGraphOptions;
}

namespace QuarnAV::UI {

// Copies by value. The option sets return their larger record as this type from
// GetCaptureSettings, which slices it: the caller gets the common fields, and virtual calls on
// that copy run this class's versions.
class CCaptureSettings
{
public:
    CCaptureSettings() { SetDefaults(); }
    // Declaring the copy operations leaves the class without implicit moves, so a std::move of a
    // record still copies.
    CCaptureSettings(const CCaptureSettings&) = default;
    // Not virtual: assigning through a base reference replaces the common fields only and leaves a
    // derived record's codec and layout fields as they were.
    CCaptureSettings& operator=(const CCaptureSettings& other);
    virtual ~CCaptureSettings() = default;

    // Each field whose option cannot be read keeps its default.
    virtual void GetOptions(const CGraphOptions* options);
    // Virtual, so a call through a base reference or pointer also reaches the fields that the
    // actual record adds.
    virtual void SetOptions(CGraphOptions* options) const;
    // Takes the base type, so it can reach the common fields only. Each derived record declares a
    // Swap for its own type, which hides this one.
    void Swap(CCaptureSettings& other);

    bool IsCaptureVideo() const { return m_captureVideo; }
    // Like the other setters, this only stores the value in the record. Ranges and combinations
    // are not checked here, so the caller must pass values that fit together.
    void SetCaptureVideo(bool on) { m_captureVideo = on; }
    bool IsPreviewVideo() const { return m_previewVideo; }
    void SetPreviewVideo(bool on) { m_previewVideo = on; }
    CString GetVideoCaptureFilterName() const { return m_videoFilter; }
    // The text is copied into the CString, so the caller's buffer may go away afterwards; a null
    // pointer leaves the name empty.
    void SetVideoCaptureFilterName(const wchar_t* name) { m_videoFilter = name; }
    QuarnAnalogVideoStandardOutput GetVideoStandard() const { return m_videoStandard; }
    void SetVideoStandard(QuarnAnalogVideoStandardOutput value) { m_videoStandard = value; }
    QuarnOutputMediaId GetVideoMediaId() const { return m_mediaId; }
    void SetVideoMediaId(QuarnOutputMediaId value) { m_mediaId = value; }
    QuarnFourCC GetFourCC() const { return m_fourCC; }
    void SetFourCC(QuarnFourCC value) { m_fourCC = value; }
    bool IsCaptureAudio() const { return m_captureAudio; }
    void SetCaptureAudio(bool on) { m_captureAudio = on; }
    bool IsPreviewAudio() const { return m_previewAudio; }
    void SetPreviewAudio(bool on) { m_previewAudio = on; }
    CString GetAudioCaptureFilterName() const { return m_audioFilter; }
    void SetAudioCaptureFilterName(const wchar_t* name) { m_audioFilter = name; }
    long GetAudioChannels() const { return m_channels; }
    void SetAudioChannels(long value) { m_channels = value; }
    long GetAudioBitdepth() const { return m_bitdepth; }
    void SetAudioBitdepth(long value) { m_bitdepth = value; }
    long GetAudioSamplingRate() const { return m_samplingRate; }
    void SetAudioSamplingRate(long value) { m_samplingRate = value; }
    CString GetCapturePathName() const { return m_pathName; }
    void SetCapturePathName(const wchar_t* path) { m_pathName = path; }

protected:
    void SetDefaults();

private:
    bool m_captureVideo { true };
    bool m_previewVideo { true };
    CString m_videoFilter;
    QuarnAnalogVideoStandardOutput m_videoStandard { AnalogVideoStandard_PAL };
    QuarnOutputMediaId m_mediaId { OutputMedia_VCD };
    QuarnFourCC m_fourCC { QuarnFourCC_None };
    bool m_captureAudio { true };
    bool m_previewAudio { true };
    CString m_audioFilter;
    // The three audio defaults describe stereo 16-bit sound at 44100 samples a second: 2 * 16 / 8
    // * 44100 = 176400 bytes per second uncompressed.
    long m_channels { 2 };
    long m_bitdepth { 16 };
    long m_samplingRate { 44100 };
    CString m_pathName;
};

class CWavCaptureSettings : public CCaptureSettings
{
public:
    CWavCaptureSettings();
    CWavCaptureSettings(const CWavCaptureSettings&) = default;
    CWavCaptureSettings& operator=(const CWavCaptureSettings& other);

    void GetOptions(const CGraphOptions* options) override;
    void SetOptions(CGraphOptions* options) const override;
    void Swap(CWavCaptureSettings& other);

    CString GetAudioCompressorName() const { return m_audioCompressor; }
    void SetAudioCompressorName(const wchar_t* name) { m_audioCompressor = name; }
    double GetAudioDataRate() const { return m_audioDataRate; }
    void SetAudioDataRate(double rate) { m_audioDataRate = rate; }

private:
    CString m_audioCompressor;
    double m_audioDataRate { 0.0 };
};

// Built on the WAV record, so it holds an audio codec as well. That codec still does not cross a
// change between WAV and AVI, because the exchange goes through the common base type.
class CAviCaptureSettings : public CWavCaptureSettings
{
public:
    CAviCaptureSettings();
    CAviCaptureSettings(const CAviCaptureSettings&) = default;
    CAviCaptureSettings& operator=(const CAviCaptureSettings& other);

    void GetOptions(const CGraphOptions* options) override;
    void SetOptions(CGraphOptions* options) const override;
    void Swap(CAviCaptureSettings& other);

    CString GetVideoCompressorName() const { return m_videoCompressor; }
    void SetVideoCompressorName(const wchar_t* name) { m_videoCompressor = name; }
    double GetVideoQuality() const { return m_videoQuality; }
    void SetVideoQuality(double quality) { m_videoQuality = quality; }
    bool IsVersion1Avi() const { return m_version1; }
    void SetVersion1Avi(bool on) { m_version1 = on; }
    long GetInterleaveRate() const { return m_interleave; }
    void SetInterleaveRate(long rate) { m_interleave = rate; }

private:
    // Separate from SetDefaults, which the base constructor has already run before this class's
    // own fields exist; these fields can only be set once that has finished.
    void SetAviDefaults();

    CString m_videoCompressor;
    double m_videoQuality { 0.75 };
    bool m_version1 { false };
    long m_interleave { 1000 };
};

} // namespace QuarnAV::UI
