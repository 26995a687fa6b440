// The option pages of the two capture kinds, AVI (video with or without
// sound, DV devices included) and WAV (sound only), over the capture
// manager's option set; and the page sets that hold the user's choices
// while no capture graph exists and prepare the capturer from them.
#pragma once

#include "AVUI/CaptureBindings.h"
#include "AVUI/CaptureSettings.h"

namespace QuarnAV {
class CCaptureManager;
class CCapturedMediaList;
} // namespace QuarnAV

namespace QuarnAV::UI {

// What the pages post to the capture tab they sit on.
constexpr UINT WM_AVUI_CONFIG_CAPTURE_DEVICE = WM_APP + 0x5E5;
constexpr UINT WM_AVUI_DEVICE_PROPERTIES = WM_APP + 0x5E6;

class CCaptureOptionPages : public CGraphOptionPages
{
public:
    explicit CCaptureOptionPages(CCaptureManager* manager);
    CGraphOptions* GetOptions() const override;
    CCaptureManager* GetCaptureManager() const { return m_manager.Get(); }
    // The common part of the set's settings.
    virtual CCaptureSettings GetCaptureSettings() const = 0;
    // Replaces the common part; what the set's own kind adds stays.
    virtual void SetCaptureSettings(const CCaptureSettings& settings) = 0;

protected:
    Kernel::CPtr<CCaptureManager> m_manager;
};

class CAviCaptureOptionPages : public CCaptureOptionPages
{
public:
    using CCaptureOptionPages::CCaptureOptionPages;
    bool BuildPages() override;
    // Resolves the devices, creates the AVI or DV capturer and builds its
    // graph; 0 without any device to capture from.
    long CreateGraph() override;
    bool DestroyGraph() override;
    CString GetFileExtension() const override { return L"avi"; }
    CString GetFileDescription() const override { return L"Video for Windows"; }
    UINT GetDefaultPageID() const override { return 0; }
    CCaptureSettings GetCaptureSettings() const override { return m_settings; }
    void SetCaptureSettings(const CCaptureSettings& settings) override;
    CAviCaptureSettings& GetAviSettings() { return m_settings; }

private:
    CAviCaptureSettings m_settings;
};

class CWavCaptureOptionPages : public CCaptureOptionPages
{
public:
    using CCaptureOptionPages::CCaptureOptionPages;
    bool BuildPages() override;
    long CreateGraph() override;
    bool DestroyGraph() override;
    CString GetFileExtension() const override { return L"wav"; }
    CString GetFileDescription() const override { return L"Wave file"; }
    UINT GetDefaultPageID() const override { return 0; }
    CCaptureSettings GetCaptureSettings() const override { return m_settings; }
    void SetCaptureSettings(const CCaptureSettings& settings) override;
    CWavCaptureSettings& GetWavSettings() { return m_settings; }

private:
    CWavCaptureSettings m_settings;
};

class CCapturePage : public CGraphOptionPage
{
public:
    CCapturePage(CCaptureOptionPages& pages, CCaptureManager* manager);
    CCaptureManager* GetCaptureManager() const { return m_manager.Get(); }
    CCaptureOptionPages& GetCapturePages() const { return m_set; }

protected:
    // Whether a capture records now (or there is no option set).
    bool IsCapturing() const;

    CCaptureOptionPages& m_set;
    Kernel::CPtr<CCaptureManager> m_manager;
};

// Source and format buttons of the device pages.
class CCaptureDevicePage : public CCapturePage
{
public:
    CCaptureDevicePage(CCaptureOptionPages& pages, CCaptureManager* manager, bool video);

protected:
    afx_msg void OnSource();
    afx_msg void OnFormat();
    afx_msg void OnUpdateSource(CCmdUI* ui);
    afx_msg void OnUpdateFormat(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

    bool m_video;
};

class CCaptureVideoPage : public CCaptureDevicePage
{
public:
    CCaptureVideoPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 1; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlCapture m_capture;
    CUpdateGraphControlCapture m_preview;
    CUpdateGraphControlCaptureFilterName m_source;
    CUpdateGraphControlComboLongFromEnum m_standard;
    CUpdateGraphControlComboLongFromEnum m_input;
};

class CCaptureAviVideoFormatPage : public CCapturePage
{
public:
    CCaptureAviVideoFormatPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 2; }
    CString GetPageName() const override;
    int GetPageLevel() const override { return 1; }
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlMediaId m_media;
    CUpdateGraphControlComboLongFromEnum m_standard;
    CUpdateGraphControlComboLongFromEnum m_fourCC;
    CUpdateGraphControlCompression m_codec;
    CUpdateGraphControlSliderEditDouble m_quality;
};

class CCaptureVideoControlPage : public CCapturePage
{
public:
    CCaptureVideoControlPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 3; }
    CString GetPageName() const override;
    int GetPageLevel() const override { return 1; }
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlSliderEditLong m_brightness;
    CUpdateGraphControlSliderEditLong m_contrast;
    CUpdateGraphControlSliderEditLong m_saturation;
};

class CCaptureAudioPage : public CCaptureDevicePage
{
public:
    CCaptureAudioPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 5; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlCapture m_capture;
    CUpdateGraphControlCapture m_preview;
    CUpdateGraphControlCaptureFilterName m_source;
    CUpdateGraphControlComboString m_input;
};

class CCaptureAviAudioFormatPage : public CCapturePage
{
public:
    CCaptureAviAudioFormatPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 6; }
    CString GetPageName() const override;
    int GetPageLevel() const override { return 1; }
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlChannels m_channels;
    CUpdateGraphControlBitdepth m_bits;
    CUpdateGraphControlSamplingRate m_sampling;
    CUpdateGraphControlCompression m_codec;
};

class CCaptureAudioControlPage : public CCapturePage
{
public:
    CCaptureAudioControlPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 7; }
    CString GetPageName() const override;
    int GetPageLevel() const override { return 1; }
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlCheckBox m_mono;
    CUpdateGraphControlCheckBox m_loudness;
    CUpdateGraphControlSliderEditDouble m_volume;
    CUpdateGraphControlSliderEditDouble m_balance;
    CUpdateGraphControlSliderEditDouble m_treble;
    CUpdateGraphControlSliderEditDouble m_bass;
};

class CCaptureWavAdvancedPage : public CCapturePage
{
public:
    using CCapturePage::CCapturePage;
    UINT GetPageID() const override { return 8; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

protected:
    afx_msg void OnConfigure();
    DECLARE_MESSAGE_MAP()
};

class CCaptureAviAdvancedPage : public CCaptureWavAdvancedPage
{
public:
    CCaptureAviAdvancedPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetDialogID() const override;

private:
    CUpdateGraphControlCheckBox m_version1;
    CUpdateGraphControlSliderEditLong m_interleave;
};

// The first page of the WAV set: the sound device, and where the files go.
class CCaptureAudioQuickStartPage : public CCapturePage
{
public:
    CCaptureAudioQuickStartPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetPageID() const override { return 0; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;

    CCapturedMediaList* GetCapturedMediaList() const { return m_media; }
    CString GetFolder() const { return m_folder; }
    // The prefix of the list's files; empty without a list.
    CString GetPrefix() const;
    // Takes a new prefix: a change other than in letter case names the next
    // capture file anew. False when the prefix is refused (a separator, "..",
    // a control character or another character no file name may hold) or
    // there is no list.
    bool SetPrefix(const CString& prefix);
    // Takes a new capture folder, as the folder button does.
    bool SetFolder(const CString& folder);
    // The name shown for the next capture file.
    CString GetNextFileText() const;
    // The graph's options came: the bound controls and the next file's name.
    void OnGraphBuilt(long hr) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateNextFile();
    void TakeNextCaptureFile();
    afx_msg void OnBrowseFolder();
    afx_msg void OnUpdateBrowseFolder(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CUpdateGraphControlCapture m_captureAudio;
    CUpdateGraphControlCaptureFilterName m_audioSource;
    CUpdateGraphControlComboString m_audioInput;
    CUpdateCapturePrefix m_prefix;
    CCapturedMediaList* m_media { nullptr };
    CString m_folder;
};

class CCaptureVideoQuickStartPage : public CCaptureAudioQuickStartPage
{
public:
    CCaptureVideoQuickStartPage(CCaptureOptionPages& pages, CCaptureManager* manager);
    UINT GetDialogID() const override;
    void OnGraphBuilt(long) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSplitByScene();
    afx_msg void OnUpdateSplitByScene(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CUpdateGraphControlCapture m_captureVideo;
    CUpdateGraphControlCaptureFilterName m_videoSource;
    CUpdateGraphControlComboLongFromEnum m_videoInput;
    int m_splitByScene { 0 };
};

} // namespace QuarnAV::UI
