// The capture sheet the host fills with capture tabs and runs, the tab that
// captures from video and sound devices (with a monitor, the transport of a
// DV device and a dropped-frames counter), a plain base for tabs of the
// host's own, and the persist object the tabs accept (which carries nothing:
// capture choices are not kept from one run to the next).
#pragma once

#include "AVUI/CaptureTab.h"
#include "AVUI/DroppedFramesGauge.h"
#include "AVUI/TransportBars.h"
#include "AVUI/VideoWnd.h"

#include <memory>

namespace QuarnAV::UI {

class CCaptureTabDialogPersist
{
public:
    CCaptureTabDialogPersist() = default;
    CCaptureTabDialogPersist(const CCaptureTabDialogPersist&) {}
    CCaptureTabDialogPersist& operator=(const CCaptureTabDialogPersist&) { return *this; }
    virtual ~CCaptureTabDialogPersist() = default;
};

class CCaptureDlg : public CPropertySheet
{
public:
    CCaptureDlg(const wchar_t* caption, UINT helpId, CWnd* parent, UINT firstPage);
    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg LRESULT OnSheetShown(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    CString m_closeText;
};

class CCaptureTabDialog : public CGraphOptionsPropPage
{
public:
    CCaptureTabDialog(CCapturedMediaList* media, UINT dialogId);
    ~CCaptureTabDialog() override { m_media = nullptr; }
    virtual CCapturedMediaList* GetCapturedMedia() const { return m_media; }

private:
    CCapturedMediaList* m_media;
};

class CCaptureVideoTabDialog : public CCaptureAVTabDialog
{
public:
    CCaptureVideoTabDialog(CCaptureTabDialogPersist* persist, CCapturedMediaList* media);
    ~CCaptureVideoTabDialog() override;

    CVideoWnd& GetMonitor() { return m_monitor; }
    CDroppedFramesGauge& GetDroppedFramesGauge() { return m_dropped; }
    CExtDeviceVideoControls& GetDeviceControls() { return *m_deviceControls; }

protected:
    void InitFileTypes() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnGraphBuilt(long hr) override;
    void OnPreDestroyGraph() override;
    void OnStartCapture() override;
    void OnStopCapture() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CVideoWnd m_monitor;
    CVideoWndRefresh m_refresh;
    CDroppedFramesGauge m_dropped;
    std::unique_ptr<CExtDeviceVideoControls> m_deviceControls;
};

} // namespace QuarnAV::UI
