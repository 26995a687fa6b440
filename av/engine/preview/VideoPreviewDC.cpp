/*
 * Shows frames in a window by joining two objects: a dispatch thread, which gets the warehouse,
 * clock, format, borders and flushes, and a video device, which gets the window, view and repaint
 * calls. The constructor and SetVideoDevice hand the same device to the thread and to m_device,
 * and the two must change together. Without a device the window calls do nothing or return null,
 * zero or an empty rectangle.
 */
#include "engine/preview/VideoPreviewDC.h"

#include "engine/clock/Clock.h"
#include "engine/devices/VideoDevice.h"
#include "engine/dispatch/VideoDispatchThread.h"
#include "engine/frames/VideoFrame.h"

#include <windows.h>

namespace QuarnAV {

CVideoPreviewDC::CVideoPreviewDC(IEngineServices* engine)
    : CBaseVideoPreview(engine), m_thread(new CVideoDispatchThread(engine))
{
    // A new device is unreferenced: this holder takes its first reference.
    m_device = NewVideoWindowDevice();
    m_thread->SetDevice(m_device.Get());
}

CVideoPreviewDC::~CVideoPreviewDC()
{
    // Observation ends while the thread still exists. The device is then taken from the thread,
    // since m_device is declared after m_thread and so is destroyed first.
    UnobserveChildren();
    m_thread->SetDevice(nullptr);
}

void CVideoPreviewDC::SetVideoDevice(CVideoDevice* device)
{
    // The new device keeps the window and the view of the old one.
    if (device && m_device && device != m_device.Get()) {
        Q2DLtGeneral view;
        m_device->GetViewTransform(view);
        device->SetDisplayWindow(m_device->GetDisplayWindow());
        device->SetViewTransform(view, false);
    }
    // Null is accepted: the thread loses its device too.
    m_device = device;
    m_thread->SetDevice(device);
}

void CVideoPreviewDC::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    CBaseVideoPreview::SetVideoWarehouse(warehouse);
    m_thread->SetWarehouse(warehouse);
}

void CVideoPreviewDC::SetClock(CClock* clock)
{
    CBaseVideoPreview::SetClock(clock);
    m_thread->SetClock(clock);
}

bool CVideoPreviewDC::WaitForFrame(DWORD ms)
{
    // Zero ms only polls: the result is true just when the event is already set.
    return ::WaitForSingleObject(m_thread->GetShownEvent(), ms) == WAIT_OBJECT_0;
}

HANDLE CVideoPreviewDC::GetFrameEvent()
{
    return m_thread->GetShownEvent();
}

int CVideoPreviewDC::GetRenderedFrames()
{
    return m_device ? m_device->GetRenderedFrames() : 0;
}

void CVideoPreviewDC::GetCurrentFrame(CVideoFrame** frame)
{
    // With no device the caller's pointer keeps its old value, so it should be set to null before
    // the call.
    if (m_device)
        *frame = m_device->GetFrame();
}

void CVideoPreviewDC::SetVideoFormat(const CVideoStreamInfo& format)
{
    CBaseVideoPreview::SetVideoFormat(format);
    // The base class gets the whole stream format, the thread just its DIB part.
    m_thread->SetFormat(format.GetDIBFormat());
}

void CVideoPreviewDC::SetPreviewBorders(const Q2DDblRect& rect, DWORD colour)
{
    m_thread->SetBorders(rect, colour);
}

void CVideoPreviewDC::GetPreviewBorders(Q2DDblRect& rect, DWORD& colour)
{
    m_thread->GetBorders(rect, colour);
}

void CVideoPreviewDC::SetDisplayWindow(HWND window)
{
    if (m_device)
        m_device->SetDisplayWindow(window);
}

HWND CVideoPreviewDC::GetDisplayWindow()
{
    return m_device ? m_device->GetDisplayWindow() : nullptr;
}

void CVideoPreviewDC::RepaintFrame(HWND window, HDC dc)
{
    if (m_device)
        m_device->RepaintFrame(window, dc);
}

CRect CVideoPreviewDC::GetDrawRect()
{
    return m_device ? m_device->GetDrawRect() : CRect(0, 0, 0, 0);
}

CCriticalSection* CVideoPreviewDC::GetDrawCS()
{
    return m_device ? m_device->GetDrawCS() : nullptr;
}

void CVideoPreviewDC::SetViewTransform(const Q2DLtGeneral& transform, bool repaint)
{
    if (m_device)
        m_device->SetViewTransform(transform, repaint);
}

void CVideoPreviewDC::GetViewTransform(Q2DLtGeneral& transform)
{
    if (m_device)
        m_device->GetViewTransform(transform);
}

void CVideoPreviewDC::StartFlush()
{
    m_thread->StartFlush();
}

void CVideoPreviewDC::EndFlush()
{
    m_thread->EndFlush();
}

bool CVideoPreviewDC::IsFlushing() const
{
    return m_thread->IsFlushing();
}

CPlayable* CVideoPreviewDC::GetChildObject(int)
{
    // The index is ignored because GetChildObjectCount reports one child.
    return m_thread.Get();
}

} // namespace QuarnAV
