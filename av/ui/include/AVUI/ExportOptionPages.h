// The option pages of the AVI and WAV export templates: video details (size,
// aspect, rate, interlacing, codec and its quality), audio details (export
// audio, channels, bits, frequency, codec and format) and the AVI advanced
// settings, over the export configuration's option set.
#pragma once

#include "AVUI/GraphControls.h"

#include "export/ExportConfig.h"

namespace QuarnAV::UI {

class CExportOptionPages : public CGraphOptionPages
{
public:
    explicit CExportOptionPages(CExportConfig* config) : m_config(config) {}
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
    UINT GetDefaultPageID() const override { return 2; }
};

class CWavExportOptionPages : public CExportOptionPages
{
public:
    using CExportOptionPages::CExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"wav"; }
    CString GetFileDescription() const override { return L"Waveform audio"; }
    UINT GetDefaultPageID() const override { return 6; }
};

// The quality of the chosen video codec, free only when the codec has one.
class CUpdateGraphControlCompressionQuality : public CUpdateGraphControlEditDouble
{
public:
    using CUpdateGraphControlEditDouble::CUpdateGraphControlEditDouble;
    void SetSupported(bool supported) { m_supported = supported; }
    void Enable(bool enable) override { CUpdateGraphControlEditDouble::Enable(enable && m_supported); }

private:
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
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnCodecChanged(WPARAM, LPARAM);
    afx_msg void OnCodecProperties();
    afx_msg void OnUpdateCodecProperties(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void QueryCodec();

    CExportOptionPages& m_set;
    CUpdateGraphControlFrameSize m_size;
    CUpdateGraphControlEditDouble m_aspect;
    CUpdateGraphControlFrameRate m_rate;
    CUpdateGraphControlInterlacing m_interlacing;
    CUpdateGraphControlCompression m_codec;
    CUpdateGraphControlCompressionQuality m_quality;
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
    CUpdateGraphControlChannels m_channels;
    CUpdateGraphControlBitdepth m_bits;
    CUpdateGraphControlSamplingRate m_sampling;
    CUpdateGraphControlCompression m_codec;
    CUpdateGraphControlComboString m_format;
};

class CExportAviAdvancedPage : public CGraphOptionPage
{
public:
    explicit CExportAviAdvancedPage(CExportOptionPages& pages);
    UINT GetPageID() const override { return 8; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

protected:
    BOOL OnInitDialog() override;

private:
    CUpdateGraphControlCheckBox m_version1;
    CUpdateGraphControlType1DV m_type1;
};

} // namespace QuarnAV::UI
