// The one object through which the user interface captures into files: it
// lists the capture devices, holds the current capturer and drives it through
// four states (idle, ready, recording, stopping), and turns the capturer's
// events into messages posted to its own hidden window:
//   0x8322 capture finished (wParam: the result, lParam: 1 when recording
//          goes on into a further file)
//   0x8323 internal: the file writer ended (wParam: its result)
//   0x8324 a capture device was removed (wParam 0; lParam: 1 when nothing
//          records, so that the user interface builds the graph again; a
//          recording goes on until it is stopped)
//   0x8325 the capture graph aborted (lParam: 1 when idle or stopping)
//   0x8326 the set of capture devices may have changed
// Everything runs on the window's thread; the writer's thread only posts.
#pragma once

#include "engine/module/NotifyWnd.h"
#include "export/capture/CapturePreviewFrames.h"
#include "export/capture/ExtDeviceObserver.h"
#include "export/capture/LevelsSampler.h"
#include "export/dx/CaptureDeviceList.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxcoll.h>

namespace QuarnAV {

class CCapturePreviewFrames;
class CCapturer;
class CExportOptions;
class CVideoSurface;

constexpr UINT kCaptureDoneMessage = 0x8322;
constexpr UINT kWriterDoneMessage = 0x8323;
constexpr UINT kDeviceLostMessage = 0x8324;
constexpr UINT kPreviewAbortMessage = 0x8325;
constexpr UINT kDevicesChangedMessage = 0x8326;

class CCaptureManager : public Kernel::CRefCount,
                        public CNotifyWnd::CMsgHandler,
                        public CExtDeviceObserver,
                        public CLevelsSampler
{
public:
    enum State : LONG { Idle = 0, Ready = 1, Recording = 2, Stopping = 3 };

    CCaptureManager();
    ~CCaptureManager() override;
    CCaptureManager(const CCaptureManager&) = delete;
    CCaptureManager& operator=(const CCaptureManager&) = delete;

    void CreateAviCapturer();
    void CreateDVCapturer();
    void CreateWavCapturer();
    void ReleaseCapturer();
    HRESULT InitialiseCapturer();
    HRESULT UninitialiseCapturer();
    HRESULT StartPreview();
    HRESULT StopPreview();
    bool IsPreviewing() const { return m_previewing; }
    bool IsEnumDevicePending() const { return m_enumPending; }

    void GetReady();
    void Record();
    void Stop(bool flush);
    State GetState() const { return m_state; }

    const CExportOptions* GetCaptureOptions() const;
    CExportOptions* GetCaptureOptions();
    void ShowDeviceProperties(bool video, bool pin, HWND owner);
    bool CanShowDeviceProperties(bool video, bool pin);
    void SetSplitByShot(bool on);
    bool GetSplitByShot();
    CCapturer* GetCapturer() const { return m_capturer; }
    bool IsCapturingDV() const;

    // This object's sampler face while the capture graph has a sampler.
    CLevelsSampler* GetLevelsSampler();
    unsigned short GetChannelCount(unsigned long stream) const override;
    double GetLevel(unsigned long stream, unsigned short channel, CTPos* time) const override;
    void Enable(bool on) override;
    bool IsEnabled() const override;

    CVideoSurface* GetVideoSurface() const { return m_videoSurface; }
    void SetVideoSurface(CVideoSurface* surface);
    // Where the capture graph's picture preview goes.
    CCapturePreviewFrames* GetPreviewFrames() const { return m_previewFrames; }

    void EnumerateCaptureDevices();
    void GetVideoCaptureDevices(CStringList& names) const;
    void GetAudioCaptureDevices(CStringList& names) const;
    // CExtDeviceObserver: a DV deck's transport, passed on to the controller.
    void SetExtDeviceController(CExtDeviceController* controller) override;
    CNotifyWnd* GetNotifyWnd() override { return &m_window; }
    void OnExtDeviceStateChange(QuarnExtDeviceTransport state) override;

    // From the capturers.
    void NotifyDoneExport(long hr);
    void NotifyPreviewAbort(long hr);
    void NotifyDeviceLost(int available);

    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    CLevelsSampler* CapturerSampler() const;

    State m_state { Idle };
    bool m_previewing { false };
    Kernel::CPtr<CCapturer> m_capturer;
    CNotifyWnd m_window;
    CExtDeviceController* m_controller { nullptr };
    QuarnExtDeviceTransport m_transport { QuarnExtDevice_Unavailable };
    Kernel::CPtr<CVideoSurface> m_videoSurface;
    Kernel::CPtr<CCapturePreviewFrames> m_previewFrames;
    DX::CVideoCaptureDeviceList m_videoDevices;
    DX::CAudioCaptureDeviceList m_audioDevices;
    bool m_enumPending { false };
    void* m_deviceNotification { nullptr };
};

} // namespace QuarnAV
