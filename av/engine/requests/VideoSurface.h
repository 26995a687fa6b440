// A surface video is shown on, as the capture and output services hand it to
// the user interface: a window placed in an owner's client area, shown or
// hidden, told the owner's messages, and asked for the size of the pictures
// it shows. Counted: a copy starts unreferenced, with a count of its own.
// Operations answer HRESULT codes.
#pragma once

#include <Kernel/RefCount.h>

#include <windef.h>

namespace QuarnAV {

class CVideoSurface : public Kernel::CRefCount
{
public:
    virtual HRESULT GetOwner(HWND* owner) = 0;
    virtual HRESULT SetOwner(HWND owner) = 0;
    virtual HRESULT GetNotifyWnd(HWND* window) = 0;
    virtual HRESULT SetNotifyWnd(HWND window) = 0;
    // In the owner's client coordinates.
    virtual HRESULT GetSurfaceRect(RECT* rect) = 0;
    virtual HRESULT SetSurfaceRect(LONG left, LONG top, LONG right, LONG bottom) = 0;
    virtual HRESULT SetSurfaceRect(const RECT* rect) = 0;
    virtual HRESULT SetSurfaceSize(LONG width, LONG height) = 0;
    virtual HRESULT IsVisible(bool* visible) = 0;
    virtual HRESULT SetVisible(bool visible) = 0;
    // A message of the owner's window passed on to the surface.
    virtual HRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HRESULT GetVideoSize(SIZE* size) = 0;
    virtual void ReleaseVideoWindow() = 0;
};

} // namespace QuarnAV
