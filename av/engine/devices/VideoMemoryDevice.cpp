/*
 * Keeps the latest rendered frame in memory under one lock that guards the frame, format,
 * transform and counters. Opens are counted, and the last Close drops the frame.
 */
#include "engine/devices/VideoMemoryDevice.h"

#include "engine/devices/VideoRenderCallback.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CVideoMemoryDevice::Open(const CDIBFormat& format)
{
    CLockNow lock(&m_lock);
    // A nested Open keeps the first format; its own is ignored.
    if (m_openCount++ == 0)
        m_format = format;
    return true;
}

void CVideoMemoryDevice::Close()
{
    CLockNow lock(&m_lock);
    if (m_openCount > 0 && --m_openCount == 0)
        m_frame = nullptr;
}

bool CVideoMemoryDevice::IsOpen()
{
    CLockNow lock(&m_lock);
    return m_openCount > 0;
}

bool CVideoMemoryDevice::Render(CVideoFrame* frame)
{
    CRect painted;
    {
        CLockNow lock(&m_lock);
        if (m_openCount == 0 || !frame)
            return false;
        // Rendering frames A, A, B counts two, because only a change of current frame counts.
        if (m_frame.Get() != frame)
            ++m_rendered;
        m_frame = frame;
        painted = CRect(0, 0, m_format.GetWidth(), m_format.GetHeight());
    }
    // Called after the lock is released, so other threads can use the device meanwhile.
    if (m_callback)
        m_callback->OnFrameShown(frame, &painted);
    return true;
}

bool CVideoMemoryDevice::Flush()
{
    CLockNow lock(&m_lock);
    m_frame = nullptr;
    m_rendered = 0;
    return true;
}

CVideoFrame* CVideoMemoryDevice::GetFrame()
{
    CLockNow lock(&m_lock);
    // The reference is added under the lock, before another thread can replace the frame.
    if (m_frame)
        m_frame->AddRef();
    return m_frame.Get();
}

int CVideoMemoryDevice::GetRenderedFrames()
{
    CLockNow lock(&m_lock);
    return m_rendered;
}

void CVideoMemoryDevice::SetViewTransform(const Q2DLtGeneral& transform, bool)
{
    // No window, so no visible area to tell the engine of.
    CLockNow lock(&m_lock);
    m_view = transform;
}

void CVideoMemoryDevice::GetViewTransform(Q2DLtGeneral& transform)
{
    CLockNow lock(&m_lock);
    transform = m_view;
}

} // namespace QuarnAV
