// The dialog in which the user chooses, for one video or sound capture
// device, which of its output pins capture and preview each kind of media
// instead of the automatic choice. The choice is stored for the device and
// used the next time a capture graph is built for it.
#pragma once

#include "export/capture/CaptureDeviceConfig.h"

#include <Kernel/Ptr.h>

#include <afxdialog.h>

namespace QuarnAV {
class CCaptureManager;
}

namespace QuarnAV::DX {
class CDXCreateCaptureFilter;
}

namespace QuarnAV::UI {

class CCaptureDeviceConfigDlg : public CDialog
{
public:
    enum MediaType { NoMedia = 0, VideoMedia = 1, AudioMedia = 2, InterleavedMedia = 3 };
    using Config = DX::CCaptureDeviceConfig;

    CCaptureDeviceConfigDlg(CCaptureManager* manager, CWnd* parent);
    ~CCaptureDeviceConfigDlg() override;

    INT_PTR DoModal() override;
    const Config& GetConfig() const { return m_config; }
    bool IsModified() const { return m_modified; }

    MediaType GetCurrentMediaType() const;
    // The roles and lists of the chosen media type.
    Config::CapturePin GetCapturePin() const;
    Config::CapturePin GetPreviewPin() const;
    Config::List GetCaptureList() const;
    Config::List GetPreviewList() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnClickedVideo();
    afx_msg void OnClickedAudio();
    afx_msg void OnAutomatic();
    afx_msg void OnSelectDevice();
    afx_msg void OnSelectMedia();
    afx_msg void OnSelectCapture();
    afx_msg void OnSelectPreview();
    DECLARE_MESSAGE_MAP()

    bool IsVideo() const;
    void PopulateDevice();
    void SelectFirstDevice();
    Kernel::CPtr<DX::CDXCreateCaptureFilter> CreateFilter() const;
    void DoSelectDevice();
    void UpdateMediaTypes();
    void PopulateMediaTypesCombo();
    int GetPinCount(Config::List list);
    void PopulatePinCombo(CComboBox& combo, Config::List list, Config::CapturePin excluded);
    void AddPinComboItem(CComboBox& combo, const DX::CCapturePinInfo& pin);
    void ResetPinCombo(CComboBox& combo);
    void SelectPinComboItem(CComboBox& combo, Config::CapturePin role);
    void SetPin(CComboBox& combo, Config::CapturePin role);
    void DoOK();
    void TidyUp();

private:
    CButton m_video;
    CButton m_audio;
    CComboBox m_device;
    CComboBox m_media;
    CButton m_automatic;
    CComboBox m_capture;
    CComboBox m_preview;
    CButton m_ok;
    Config m_config;
    bool m_modified { false };
    CCaptureManager* m_manager;
};

} // namespace QuarnAV::UI
