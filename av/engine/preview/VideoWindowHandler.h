// How the user-interface side tells a video preview where to draw. The
// handler belongs to the engine's preview; hosts never own it. Hosts holding
// an MFC device context pass its handle (the engine loads no drawing layer).
#pragma once

#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <windef.h>

class CCriticalSection;

namespace QuarnAV {

class CVideoWindowHandler
{
public:
    // Null detaches the preview from its window.
    virtual void SetDisplayWindow(HWND window) = 0;
    virtual HWND GetDisplayWindow() = 0;
    virtual void RepaintFrame(HWND window, HDC dc) = 0;
    // The part of the window that the preview paints.
    virtual CRect GetDrawRect() = 0;
    // The lock that painting of the window must hold; null when none.
    virtual CCriticalSection* GetDrawCS() { return nullptr; }
    virtual void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) = 0;
    virtual void GetViewTransform(Q2DLtGeneral& transform) = 0;

protected:
    ~CVideoWindowHandler() = default;
};

} // namespace QuarnAV
