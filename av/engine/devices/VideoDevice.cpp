/*
 * Supplies the parts of a video device that do not depend on where it paints, and holds the
 * functions the window layer installs at run time. The engine calls those through wrappers that
 * fall back to black, an empty rectangle or a memory device.
 */
#include "engine/devices/VideoDevice.h"

#include "engine/devices/VideoMemoryDevice.h"
#include "engine/frames/VideoFrame.h"

#include <atomic>

namespace QuarnAV {

namespace {

std::atomic<VideoWindowDeviceMaker> g_windowDeviceMaker { nullptr };
std::atomic<decltype(CWindowServices::sysColor)> g_sysColor { nullptr };
std::atomic<decltype(CWindowServices::clientRect)> g_clientRect { nullptr };

} // namespace

bool CVideoDevice::HasCurrentFrame()
{
    Kernel::CPtr<CVideoFrame> frame;
    // GetFrame has already added a reference; Attach takes it over, so it is released on return.
    frame.Attach(GetFrame());
    return bool(frame);
}

CRect CVideoDevice::GetDrawRect()
{
    Kernel::CPtr<CVideoFrame> frame;
    frame.Attach(GetFrame());
    if (!frame)
        return CRect(0, 0, 0, 0);
    // Read through the virtual call, so that a device which locks its transform is respected.
    Q2DLtGeneral view;
    GetViewTransform(view);
    CRect rect = frame->GetHighResRect();
    view.ApplyToMaxRect(rect);
    return rect;
}

void CVideoDevice::SetViewTransform(const Q2DLtGeneral& transform, bool)
{
    m_view = transform;
}

void CVideoDevice::GetViewTransform(Q2DLtGeneral& transform)
{
    transform = m_view;
}

void SetVideoWindowDeviceMaker(VideoWindowDeviceMaker maker)
{
    g_windowDeviceMaker = maker;
}

void SetWindowServices(const CWindowServices& services)
{
    g_sysColor = services.sysColor;
    g_clientRect = services.clientRect;
}

DWORD GetEngineSysColor(int index)
{
    // Loaded once, so the pointer tested is the pointer called.
    auto sysColor = g_sysColor.load();
    return sysColor ? sysColor(index) : 0;
}

CRect GetEngineClientRect(HWND window)
{
    RECT rect {};
    auto clientRect = g_clientRect.load();
    if (!window || !clientRect || !clientRect(window, &rect))
        return CRect(0, 0, 0, 0);
    return CRect(rect);
}

CVideoDevice* NewVideoWindowDevice()
{
    if (VideoWindowDeviceMaker maker = g_windowDeviceMaker.load())
        if (CVideoDevice* device = maker())
            return device;
    return new CVideoMemoryDevice;
}

} // namespace QuarnAV
