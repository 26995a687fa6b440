// The video surface over a video renderer's window: the capture preview's
// window is placed, owned, shown and told its owner's messages through the
// renderer's IVideoWindow, and its picture size comes from the renderer's
// IBasicVideo. Without a window every operation answers VFW_E_NOT_CONNECTED.
#pragma once

#include "engine/requests/VideoSurface.h"

#include <atlbase.h>
#include <strmif.h>

namespace QuarnAV::DX {

class CDXVideoRendererSurface : public CVideoSurface
{
public:
    CDXVideoRendererSurface() = default;
    // A copy holds the same window, with a count of its own.
    CDXVideoRendererSurface(const CDXVideoRendererSurface&) = default;
    CDXVideoRendererSurface& operator=(const CDXVideoRendererSurface&) = default;

    // Holds the window (none for null) and makes it a child window.
    void SetVideoWindow(IVideoWindow* window);

    HRESULT GetOwner(HWND* owner) override;
    HRESULT SetOwner(HWND owner) override;
    HRESULT GetNotifyWnd(HWND* window) override;
    HRESULT SetNotifyWnd(HWND window) override;
    // The window's place in its owner's client area; the OR of the reads.
    HRESULT GetSurfaceRect(RECT* rect) override;
    HRESULT SetSurfaceRect(LONG left, LONG top, LONG right, LONG bottom) override;
    HRESULT SetSurfaceRect(const RECT* rect) override;
    // E_INVALIDARG for a negative side.
    HRESULT SetSurfaceSize(LONG width, LONG height) override;
    HRESULT IsVisible(bool* visible) override;
    // Showing also brings the window to the front.
    HRESULT SetVisible(bool visible) override;
    // Always 0; the message goes on to the window when there is one.
    HRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT GetVideoSize(SIZE* size) override;
    void ReleaseVideoWindow() override;

private:
    CComPtr<IVideoWindow> m_window;
};

} // namespace QuarnAV::DX
