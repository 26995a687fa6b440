// The video device of the window preview: paints each frame into the display
// window through GDI when it renders it, keeps it as its current frame and
// repaints it whenever the window asks. Frames are placed by the view
// transform the preview host sets.
#pragma once

#include "engine/devices/VideoDevice.h"
#include "engine/frames/ContextPtr.h"

#include <AVPreview/VideoWnd.h>

#include <afxmt.h>
#include <atomic>
#include <wingdi.h>

namespace QuarnAV {

class CVideoWindowDevice : public CVideoDevice
{
public:
    enum DrawMode
    {
        // Painting is the same in both modes: every frame goes through GDI;
        // the plain mode also sets the stretch mode that drops pixels.
        DrawMode_DrawDib = 0,
        DrawMode_GDI = 1,
    };

    CVideoWindowDevice();
    ~CVideoWindowDevice() override;

    bool Open(const CDIBFormat& format) override;
    void Close() override;
    bool IsOpen() override { return m_openCount > 0; }
    bool Render(CVideoFrame* frame) override;
    bool Flush() override;
    CVideoFrame* GetFrame() override;
    HANDLE GetRenderableEvent() override { return m_renderable; }
    int GetRenderedFrames() override { return m_rendered; }

    void SetDisplayWindow(HWND window) override;
    HWND GetDisplayWindow() override { return m_window; }
    void RepaintFrame(HWND window, HDC dc) override;
    CRect GetDrawRect() override;
    CCriticalSection* GetDrawCS() override { return &m_drawLock; }
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override;
    void GetViewTransform(Q2DLtGeneral& transform) override;

    // A window of the device's own, for hosts without one: once created (by
    // its Create), the device's last Close destroys it and lets go of the
    // display window.
    CVideoWnd& GetOwnWindow() { return m_ownWindow; }

    void SetDrawMode(DrawMode mode) { m_drawMode = mode; }
    DrawMode GetDrawMode() const { return m_drawMode; }

protected:
    virtual bool OpenSurface();
    virtual void CloseSurface();

private:
    // Paints the current frame; the caller holds the frame lock.
    CRect PaintFrame(HDC dc);

    HDC m_dc { nullptr };
    CVideoWnd m_ownWindow;
    // Opened and closed by the dispatch thread, read by the window's thread.
    std::atomic<int> m_openCount { 0 };
    DrawMode m_drawMode { DrawMode_GDI };
    HANDLE m_renderable;
    BITMAPINFOHEADER m_header {};
    CContextPtr<CVideoFrame> m_frame;
    CCriticalSection m_frameLock;
    int m_rendered { 0 };
    CCriticalSection m_transformLock;
    CCriticalSection m_drawLock;
};

// Makes the engine's window previews paint through this device.
void InstallVideoWindowDevice();

} // namespace QuarnAV
