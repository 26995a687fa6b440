// The window preview: a video dispatch thread shows each frame on a window
// device when the clock reaches it. The window handler's calls go to the
// device; play states and flushes go to the thread.
#pragma once

#include "engine/preview/BaseVideoPreview.h"

namespace QuarnAV {

class CVideoDevice;
class CVideoDispatchThread;

class CVideoPreviewDC : public CBaseVideoPreview
{
public:
    explicit CVideoPreviewDC(IEngineServices* engine);
    ~CVideoPreviewDC() override;

    // Replaces the window device (hosts that show frames themselves).
    void SetVideoDevice(CVideoDevice* device);
    CVideoDevice* GetVideoDevice() const { return m_device.Get(); }
    CVideoDispatchThread* GetDispatchThread() const { return m_thread.Get(); }

    void SetVideoWarehouse(CVideoWarehouse* warehouse) override;
    void SetClock(CClock* clock) override;
    bool WaitForFrame(DWORD ms) override;
    HANDLE GetFrameEvent() override;
    int GetRenderedFrames() override;
    void GetCurrentFrame(CVideoFrame** frame) override;
    void SetVideoFormat(const CVideoStreamInfo& format) override;
    void SetPreviewBorders(const Q2DDblRect& rect, DWORD colour) override;
    void GetPreviewBorders(Q2DDblRect& rect, DWORD& colour) override;

    void SetDisplayWindow(HWND window) override;
    HWND GetDisplayWindow() override;
    void RepaintFrame(HWND window, HDC dc) override;
    CRect GetDrawRect() override;
    CCriticalSection* GetDrawCS() override;
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override;
    void GetViewTransform(Q2DLtGeneral& transform) override;

    void StartFlush() override;
    void EndFlush() override;
    bool IsFlushing() const override;
    int GetChildObjectCount() override { return 1; }
    CPlayable* GetChildObject(int index) override;

private:
    Kernel::CPtr<CVideoDispatchThread> m_thread;
    Kernel::CPtr<CVideoDevice> m_device;
};

} // namespace QuarnAV
