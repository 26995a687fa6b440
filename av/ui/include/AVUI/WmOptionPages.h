// The option pages of the Windows Media export templates. Their settings
// live in the export configuration's live profile, not in options: each page
// starts the configuration when shown, reads the profile's streams into its
// controls, and rebuilds the streams (ReconfigStream) when hidden or
// finalised; only the two-pass switches go into the option set. The mode,
// codec and format lists come from the profile manager's codec information.
#pragma once

#include "AVUI/ExportOptionPages.h"
#include "AVUI/SliderEdit.h"
#include "AVUI/ValueCombos.h"

#include <wmsdkidl.h>

namespace QuarnAV::UI {

class CWmExportOptionPages : public CExportOptionPages
{
public:
    using CExportOptionPages::CExportOptionPages;
    IWMProfile* GetWmProfile() const;
    IWMProfileManager* GetWmProfileManager() const;
    bool Start();
    void Stop();
};

class CWmaExportOptionPages : public CWmExportOptionPages
{
public:
    using CWmExportOptionPages::CWmExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"wma"; }
    CString GetFileDescription() const override { return L"Windows Media Audio"; }
    UINT GetDefaultPageID() const override { return 6; }
};

class CWmvExportOptionPages : public CWmExportOptionPages
{
public:
    using CWmExportOptionPages::CWmExportOptionPages;
    bool BuildPages() override;
    CString GetFileExtension() const override { return L"wmv"; }
    CString GetFileDescription() const override { return L"Windows Media Video"; }
    UINT GetDefaultPageID() const override { return 2; }
};

// Encoding modes with the two-pass flag: constant bit rate (in one or two
// passes), quality-based, and variable bit rate with or without a peak.
class CWmEncodingModeCombo : public CComboBox
{
public:
    void Populate();
    void SelectMode(long mode, bool twoPass);
    long GetMode(bool& twoPass) const;
};

// The codecs of a major type that offer formats under a mode's settings.
class CWmCodecCombo : public CComboBox
{
public:
    explicit CWmCodecCombo(bool audio) : m_audio(audio) {}
    void Populate(long mode);
    bool SelectSubtype(REFGUID subtype);
    bool GetSelectedSubtype(GUID& subtype);

private:
    bool m_audio;
    long m_mode { 0 };
};

class CWmAudioCodecCombo : public CWmCodecCombo
{
public:
    CWmAudioCodecCombo() : CWmCodecCombo(true) {}
};

class CWmVideoCodecCombo : public CWmCodecCombo
{
public:
    CWmVideoCodecCombo() : CWmCodecCombo(false) {}
};

// The formats of one codec under a mode's settings.
class CWmCodecFormatCombo : public CComboBox
{
public:
    explicit CWmCodecFormatCombo(bool audio) : m_audio(audio) {}
    virtual ~CWmCodecFormatCombo() = default;
    void Populate(REFGUID subtype, long mode);
    bool SelectStream(IWMStreamConfig* stream);
    // A new stream configuration of the selected format; the caller
    // releases it.
    bool GetSelectedFormat(IWMStreamConfig** stream);
    virtual bool AcceptFormat(const CString&) { return true; }

protected:
    long m_mode { 0 };

private:
    bool m_audio;
    DWORD m_codec { 0 };
};

// At a constant bit rate, the formats for files with pictures ("(A/V)")
// with video, the others without.
class CWmAudioCodecFormatCombo : public CWmCodecFormatCombo
{
public:
    CWmAudioCodecFormatCombo() : CWmCodecFormatCombo(true) {}
    void SetWithVideo(bool withVideo) { m_withVideo = withVideo; }
    bool AcceptFormat(const CString& description) override;

private:
    bool m_withVideo { true };
};

// A buffer window given in milliseconds, shown in seconds.
class CBufferWindowEdit : public CEdit
{
public:
    long GetMilliseconds() const;
    void SetMilliseconds(long milliseconds);
};

class CExportWmvBasePage : public CGraphOptionPage
{
public:
    using CGraphOptionPage::CGraphOptionPage;
    void OnActivate() override;
    void OnDeactivate() override;
    void Finalise() override;
    virtual void LoadFromOptions() {}
    virtual void SaveToOptions() {}
    bool IsLoaded() const { return m_loaded; }
    CWmExportOptionPages* GetWmPages() const;
    HRESULT GetStream(REFGUID majorType, IWMStreamConfig** stream) const;
    // A failed call's message: "Invalid stream", or the code.
    void ReportError(HRESULT hr);
    static CString ErrorText(HRESULT hr);

private:
    void Unload();
    bool m_loaded { false };
};

class CExportWmvAVPage : public CExportWmvBasePage
{
public:
    using CExportWmvBasePage::CExportWmvBasePage;
    void LoadFromOptions() override;
    void SaveToOptions() override;
    virtual void OnModeChanged(long) {}
    virtual void ApplyStream() {}
    long GetCurrentMode() const { return m_mode; }
    bool IsTwoPass() const { return m_twoPass; }
    CWmEncodingModeCombo& GetModeCombo() { return m_modeCombo; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Writes the two-pass option when it differs from the flag.
    void StoreTwoPass(const GUID& option);

    CWmEncodingModeCombo m_modeCombo;
    long m_mode { 0 };
    bool m_twoPass { false };
};

class CExportWmvVideoPage : public CExportWmvAVPage
{
public:
    using CExportWmvAVPage::CExportWmvAVPage;
    UINT GetPageID() const override { return 2; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void LoadFromOptions() override;
    void OnModeChanged(long mode) override;
    void ApplyStream() override;
    CWmVideoCodecCombo& GetCodecCombo() { return m_codec; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    HRESULT ReadStream();
    void ShowModeControls(long mode, bool show);
    void Defaults();
    long BitRateOf(UINT id) const;
    void ShowBitRate(UINT id, long rate);

    CWmVideoCodecCombo m_codec;
    CFrameRateCombo m_rate;
    CBufferWindowEdit m_buffer;
    CBufferWindowEdit m_peakBuffer;
    CSliderEdit m_quality;
    CSliderEdit m_smoothness;
    int m_width { 640 };
    int m_height { 480 };
    int m_keySeconds { 3 };
    bool m_loadingMode { false };
};

class CExportWmvAudioPage : public CExportWmvAVPage
{
public:
    CExportWmvAudioPage(CGraphOptionPages& pages, bool withVideo) : CExportWmvAVPage(pages), m_withVideo(withVideo) {}
    UINT GetPageID() const override { return 6; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void LoadFromOptions() override;
    void OnModeChanged(long mode) override;
    void ApplyStream() override;
    virtual HRESULT ReadStream();
    CWmAudioCodecCombo& GetCodecCombo() { return m_codec; }
    CWmAudioCodecFormatCombo& GetFormatCombo() { return m_format; }
    bool IsExportingAudio() const { return m_export; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableAfterBox(bool enable);
    void ShowPeak(bool show);

    CWmAudioCodecCombo m_codec;
    CWmAudioCodecFormatCombo m_format;
    CBufferWindowEdit m_peakBuffer;
    bool m_withVideo;
    bool m_export { true };
};

class CExportWmvBitratePage : public CExportWmvBasePage
{
public:
    using CExportWmvBasePage::CExportWmvBasePage;
    UINT GetPageID() const override { return 9; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void LoadFromOptions() override;
    void SaveToOptions() override;
    bool IsQualityBased() const { return m_qualityBased; }

private:
    bool m_qualityBased { false };
};

} // namespace QuarnAV::UI
