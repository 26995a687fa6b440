#include "engine/devices/VideoMemoryDevice.h"

#include "engine/devices/VideoRenderCallback.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CVideoMemoryDevice::Open(const CDIBFormat& format)
{
    CLockNow lock(&m_lock);
    m_format = format;
    m_open = true;
    return true;
}

void CVideoMemoryDevice::Close()
{
    CLockNow lock(&m_lock);
    m_open = false;
}

bool CVideoMemoryDevice::IsOpen()
{
    CLockNow lock(&m_lock);
    return m_open;
}

bool CVideoMemoryDevice::Render(CVideoFrame* frame)
{
    CRect painted;
    {
        CLockNow lock(&m_lock);
        if (!m_open || !frame)
            return false;
        m_frame = frame;
        painted = CRect(0, 0, m_format.GetWidth(), m_format.GetHeight());
    }
    if (m_callback)
        m_callback->OnFrameShown(frame, &painted);
    return true;
}

CVideoFrame* CVideoMemoryDevice::GetFrame()
{
    CLockNow lock(&m_lock);
    if (m_frame)
        m_frame->AddRef();
    return m_frame.Get();
}

} // namespace QuarnAV
