// A video device without a window: it keeps the frame shown, for hosts that
// read the picture themselves (tests, a client that draws the frame).
#pragma once

#include "engine/devices/VideoDevice.h"

#include <Kernel/Ptr.h>
#include <afxmt.h>

namespace QuarnAV {

class CVideoMemoryDevice : public CVideoDevice
{
public:
    bool Open(const CDIBFormat& format) override;
    void Close() override;
    bool IsOpen() override;
    bool Render(CVideoFrame* frame) override;
    bool Flush() override;
    CVideoFrame* GetFrame() override;
    int GetRenderedFrames() override;
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override;
    void GetViewTransform(Q2DLtGeneral& transform) override;

private:
    CCriticalSection m_lock;
    Kernel::CPtr<CVideoFrame> m_frame;
    CDIBFormat m_format;
    int m_openCount { 0 };
    int m_rendered { 0 };
};

} // namespace QuarnAV
