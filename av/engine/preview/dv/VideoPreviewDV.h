// The DV device preview: a graph of the engine's push source feeding the
// first DV device found. It shows nothing in a window; its window calls only
// store the window. When the device plays the sound, the engine clock takes
// its position from the samples sent.
#pragma once

#include "engine/clock/Clock.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/preview/BaseVideoPreview.h"

struct IFilterGraph2;
struct IMediaControl;

namespace QuarnAV {

class CAudioWarehouse;

namespace DShow {

class CDVSourceCallback;

class CVideoPreviewDV : public CBaseVideoPreview, public CClockPositionSource
{
public:
    explicit CVideoPreviewDV(IEngineServices* engine);
    ~CVideoPreviewDV() override;

    void SetVideoWarehouse(CVideoWarehouse* warehouse) override;
    void SetClock(CClock* clock) override;
    void SetAudioWarehouse(CAudioWarehouse* warehouse);
    void SetAudioFormat(const CAudioStreamInfo& format) { m_audioFormat = format; }
    void SetPreviewOptions(const CPreviewOptions& options) override;
    // Tears the graph down and builds it again; false (no graph) when there
    // is no DV device, the format is not DV or the connection fails.
    bool Reconnect();
    bool HasGraph() const { return m_built; }
    CTPos GetPlaybackTime();
    CTPos GetDevicePosition() override { return GetPlaybackTime(); }
    CDVSourceCallback* GetCallback() const { return m_callback; }

    bool WaitForFrame(DWORD) override { return true; }
    HANDLE GetFrameEvent() override { return nullptr; }
    int GetRenderedFrames() override;

    void SetDisplayWindow(HWND window) override { m_window = window; }
    HWND GetDisplayWindow() override { return m_window; }
    void RepaintFrame(HWND, HDC) override {}
    CRect GetDrawRect() override { return CRect(0, 0, 0, 0); }
    void SetViewTransform(const Q2DLtGeneral&, bool) override {}
    void GetViewTransform(Q2DLtGeneral& transform) override { transform.SetToIdentity(); }

    void StartFlush() override;
    void EndFlush() override;

protected:
    bool StopToPause() override;
    void PauseToPlay() override;
    void PlayToPause() override;
    void PauseToStop() override;

private:
    HRESULT Build();
    void TearDown();

    HWND m_window { nullptr };
    bool m_built { false };
    IFilterGraph2* m_graph { nullptr };
    IMediaControl* m_control { nullptr };
    CDVSourceCallback* m_callback { nullptr };
    LONG m_delayMs { 0 };
    Kernel::CPtr<CAudioWarehouse> m_audio;
    CAudioStreamInfo m_audioFormat;
};

} // namespace DShow
} // namespace QuarnAV
