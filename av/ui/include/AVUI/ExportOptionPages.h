// The option pages of the AVI and WAV export templates: video details (size,
// aspect, rate, interlacing, codec and its quality), audio details (export
// audio, channels, bits, frequency, codec and format) and the AVI advanced
// settings, over the export configuration's option set.
#pragma once

#include "AVUI/GraphControls.h"

#include "export/ExportConfig.h"

namespace QuarnAV::UI {

// Puts one export configuration's options before the user as property pages, with one class of
// page set per format. A set holds the configuration and hands out its option set; each page owns
// its bindings as members, and a binding asks its page for the options instead of keeping its own
// pointer. A codec or type chosen in one control can free or lock others, so the pages override
// NotifySetOption and handle change messages, and several bindings narrow Enable further.
class CExportOptionPages : public CGraphOptionPages
{
public:
    explicit CExportOptionPages(CExportConfig* config) : m_config(config) {}
    // The option set is fetched from the configuration on each call and not cached. A set built
    // over a null configuration answers null, so callers have to test the result.
    CGraphOptions* GetOptions() const override { return m_config ? m_config->GetExportOptions() : nullptr; }
    CExportConfig* GetExportConfig() const { return m_config.Get(); }

private:
    Kernel::CPtr<CExportConfig> m_config;
};

class CAviExportOptionPages : public CExportOptionPages
{
public:
    using CExportOptionPages::CExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"avi"; }
    CString GetFileDescription() const override { return L"Video for Windows"; }
    // This is a page id, not a position in the set: 2 is what CExportAviVideoFormatPage::GetPageID
    // returns. The two have to change together.
    UINT GetDefaultPageID() const override { return 2; }
};

class CWavExportOptionPages : public CExportOptionPages
{
public:
    using CExportOptionPages::CExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"wav"; }
    CString GetFileDescription() const override { return L"Waveform audio"; }
    // WAV holds sound only, so the default is 6, the id of CExportAviAudioFormatPage, and not the
    // 2 of the video pages.
    UINT GetDefaultPageID() const override { return 6; }
};

class CMpgExportOptionPages : public CExportOptionPages
{
public:
    using CExportOptionPages::CExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"mpg"; }
    CString GetFileDescription() const override { return L"MPG"; }
    // The MPEG video page also has id 2 and the MPEG audio page 6, as in the AVI set, so a page id
    // is unique only within one set.
    UINT GetDefaultPageID() const override { return 2; }
};

// The quality of the chosen video codec, free only when the codec has one.
class CUpdateGraphControlCompressionQuality : public CUpdateGraphControlSliderEditDouble
{
public:
    using CUpdateGraphControlSliderEditDouble::CUpdateGraphControlSliderEditDouble;
    // Stores the flag and leaves the controls as they are; a new codec's answer shows only once
    // Enable runs again.
    void SetSupported(bool supported) { m_supported = supported; }
    // Both conditions must hold: Enable(true) with m_supported false passes false to the base,
    // which disables the slider and the edit together.
    void Enable(bool enable) override { CUpdateGraphControlSliderEditDouble::Enable(enable && m_supported); }

private:
    // Starts false, so the quality stays locked until SetSupported(true) has been called.
    bool m_supported { false };
};

class CExportAviVideoFormatPage : public CGraphOptionPage
{
public:
    explicit CExportAviVideoFormatPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 2; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void OnActivate() override;
    void NotifySetOption(UINT controlId) override;
    bool HasCodecProperties() const { return m_hasProperties; }
    bool SupportsQuality() const { return m_supportsQuality; }

protected:
    // Has the WPARAM and LPARAM form MFC requires of a message handler, while OnCodecProperties
    // has the form of a command handler; the two need different kinds of message map entry.
    afx_msg LRESULT OnCodecChanged(WPARAM, LPARAM);
    afx_msg void OnCodecProperties();
    afx_msg void OnUpdateCodecProperties(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void QueryCodec();

    // Held by reference, so the set must outlive the page.
    CExportOptionPages& m_set;
    // Each binding keeps a reference to its page; as members they are destroyed with it and cannot
    // be left pointing at a page that is gone.
    CUpdateGraphControlFrameSize m_size;
    CUpdateGraphControlEditDouble m_aspect;
    CUpdateGraphControlFrameRate m_rate;
    CUpdateGraphControlInterlacing m_interlacing;
    CUpdateGraphControlCompression m_codec;
    CUpdateGraphControlCompressionQuality m_quality;
    // Both flags start false, so before the codec has been queried the page reports neither
    // properties nor quality support.
    bool m_hasProperties { false };
    bool m_supportsQuality { false };
};

class CExportAviAudioFormatPage : public CGraphOptionPage
{
public:
    explicit CExportAviAudioFormatPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 6; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void NotifySetOption(UINT controlId) override;

protected:
    afx_msg LRESULT OnCodecChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CExportOptionPages& m_set;
    CUpdateGraphControlCheckBox m_export;
    // Channels, bits and sampling rate are tied to the audio compressor unless built as
    // independent, so a change of m_codec has to be followed by a new enabling of these three.
    CUpdateGraphControlChannels m_channels;
    CUpdateGraphControlBitdepth m_bits;
    CUpdateGraphControlSamplingRate m_sampling;
    CUpdateGraphControlCompression m_codec;
    CUpdateGraphControlComboString m_format;
};

// Unlike the video and audio pages it keeps no reference to the set, overrides no notification and
// has no message map; its three bindings do the work.
class CExportAviAdvancedPage : public CGraphOptionPage
{
public:
    explicit CExportAviAdvancedPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 8; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlCheckBox m_version1;
    CUpdateGraphControlSliderEditLong m_interleave;
    CUpdateGraphControlType1DV m_type1;
};

// MPEG bindings: what the MPEG type and the video standard leave free.
class CUpdateGraphControlMpegType : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
};

// The standard is a restricted choice too: it overrides Enable, while the MPEG type binding above
// does not.
class CUpdateGraphControlMpegVideoStandard : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
    void Enable(bool enable) override;
};

// Only the enabling differs from the base; the range of 1 to 3000 for each side is inherited.
class CUpdateGraphControlFrameSizeMpeg : public CUpdateGraphControlFrameSize
{
public:
    using CUpdateGraphControlFrameSize::CUpdateGraphControlFrameSize;
    void Enable(bool enable) override;
};

class CUpdateGraphControlFrameRateMpeg : public CUpdateGraphControlFrameRate
{
public:
    using CUpdateGraphControlFrameRate::CUpdateGraphControlFrameRate;
    void Enable(bool enable) override;
};

// The pixel aspect ratio typed for the generic types, or chosen with the
// widescreen box for the standard ones.
class CUpdateGraphControlPixelAspectRatioMpeg : public CUpdateGraphControlEditDouble
{
public:
    // Two controls serve one option here: the base keeps controlId for the edit, and wideId names
    // the widescreen box.
    CUpdateGraphControlPixelAspectRatioMpeg(CGraphOptionPage& page, UINT controlId, UINT wideId, const GUID& option,
                                            int decimals)
        : CUpdateGraphControlEditDouble(page, controlId, option, decimals), m_wideId(wideId)
    {
    }
    // The base attaches only m_edit, so m_wide has to be attached here before its state can be
    // read or set.
    void DoDataExchange(CDataExchange* pDX) override;
    void Enable(bool enable) override;
    bool LoadValue() override;
    void UpdateGraph() override;
    // IsCommand compares with m_id alone, which is the edit, so a click on the widescreen box
    // needs its own test against m_wideId.
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsWide() const;

private:
    CButton m_wide;
    UINT m_wideId;
};

class CUpdateGraphControlBitrateType : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
};

// A bit rate in bits per second shown in kbit/s.
class CUpdateGraphControlKbps : public CUpdateGraphControlEditDouble
{
public:
    using CUpdateGraphControlEditDouble::CUpdateGraphControlEditDouble;
    // LoadValue and UpdateGraph must convert with the same factor in opposite directions. If only
    // one were changed, each round trip through the control would rescale the option.
    bool LoadValue() override;
    void UpdateGraph() override;
};

class CUpdateGraphControlMpegAudioType : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
};

class CUpdateGraphControlAudioBitrate : public CUpdateGraphControlKbps
{
public:
    using CUpdateGraphControlKbps::CUpdateGraphControlKbps;
    // The unit conversion comes from CUpdateGraphControlKbps; this class adds only its own rule
    // for when the rate is free.
    void Enable(bool enable) override;
};

class CExportMpgVideoFormatPage : public CGraphOptionPage
{
public:
    explicit CExportMpgVideoFormatPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 2; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void NotifySetOption(UINT controlId) override;
    // The type or the standard changed: the standard's frame format follows.
    void ApplyStandard();

protected:
    afx_msg LRESULT OnStandardChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // The type and the standard govern the size, aspect and rate below, whose MPEG variants
    // override Enable. A change of either therefore calls for enabling those three again;
    // m_interlacing is the common binding without such a rule.
    CUpdateGraphControlMpegType m_type;
    CUpdateGraphControlMpegVideoStandard m_standard;
    CUpdateGraphControlFrameSizeMpeg m_size;
    CUpdateGraphControlPixelAspectRatioMpeg m_aspect;
    CUpdateGraphControlFrameRateMpeg m_rate;
    CUpdateGraphControlInterlacing m_interlacing;
    CUpdateGraphControlBitrateType m_encoding;
    CUpdateGraphControlKbps m_bitrate;
};

class CExportMpgAudioFormatPage : public CGraphOptionPage
{
public:
    explicit CExportMpgAudioFormatPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 6; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void NotifySetOption(UINT controlId) override;

protected:
    afx_msg LRESULT OnAudioTypeChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CUpdateGraphControlCheckBox m_export;
    CUpdateGraphControlMpegAudioType m_type;
    // The same binding classes as on the AVI page, where by default a chosen audio compressor
    // locks them; the independent argument of their constructor lifts that tie.
    CUpdateGraphControlChannels m_channels;
    CUpdateGraphControlSamplingRate m_sampling;
    CUpdateGraphControlAudioBitrate m_bitrate;
};

} // namespace QuarnAV::UI
