// Where the video preview shows frames: a window, or memory for hosts without
// one. A device keeps its own reference to the frame it shows (its current
// frame) and places frames by a view transform that the preview host sets.
#pragma once

#include "engine/formats/DIBFormat.h"

#include <Kernel/RefCount.h>
#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <windef.h>

class CCriticalSection;

namespace QuarnAV {

class CVideoFrame;
class CVideoRenderCallback;

class CVideoDevice : public Kernel::CRefCount
{
public:
    void SetCallback(CVideoRenderCallback* callback) { m_callback = callback; }
    CVideoRenderCallback* GetCallback() const { return m_callback; }

    // Opens nest: only the last Close closes.
    virtual bool Open(const CDIBFormat& format) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
    // Makes the frame current and shows it; false when the device refuses it.
    virtual bool Render(CVideoFrame* frame) = 0;
    // Drops the current frame.
    virtual bool Flush() = 0;
    // The current frame, with a reference for the caller; null when none.
    virtual CVideoFrame* GetFrame() = 0;
    bool HasCurrentFrame();
    // Set while the device can paint.
    virtual HANDLE GetRenderableEvent() { return nullptr; }
    // Frames painted; a frame rendered twice counts once.
    virtual int GetRenderedFrames() = 0;

    virtual void SetDisplayWindow(HWND window) { m_window = window; }
    virtual HWND GetDisplayWindow() { return m_window; }
    virtual void RepaintFrame(HWND, HDC) {}
    // The window rectangle the current frame covers.
    virtual CRect GetDrawRect();
    // Held by whoever paints into the display window.
    virtual CCriticalSection* GetDrawCS() { return nullptr; }
    // The callback hears of the change (OnDeviceParams) with the flag.
    virtual void SetViewTransform(const Q2DLtGeneral& transform, bool repaint);
    virtual void GetViewTransform(Q2DLtGeneral& transform);

protected:
    CVideoRenderCallback* m_callback { nullptr };  // not counted
    HWND m_window { nullptr };
    Q2DLtGeneral m_view;
};

// Makes the device of the window preview. The drawing layer's preview library
// installs a window device when it loads; without it frames go to memory.
using VideoWindowDeviceMaker = CVideoDevice* (*)();
void SetVideoWindowDeviceMaker(VideoWindowDeviceMaker maker);
CVideoDevice* NewVideoWindowDevice();
// What the engine's outputs ask of the window layer, which the engine does not
// load: the same library installs it. Without it every colour is black and
// every window has an empty client area.
struct CWindowServices
{
    DWORD (*sysColor)(int index) { nullptr };
    BOOL (*clientRect)(HWND window, RECT* rect) { nullptr };
};
void SetWindowServices(const CWindowServices& services);
DWORD GetEngineSysColor(int index);
CRect GetEngineClientRect(HWND window);

} // namespace QuarnAV
