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
    bool Render(CVideoFrame* frame) override;
    CVideoFrame* GetFrame() override;
    bool IsOpen();

private:
    CCriticalSection m_lock;
    Kernel::CPtr<CVideoFrame> m_frame;
    CDIBFormat m_format;
    bool m_open { false };
};

} // namespace QuarnAV
