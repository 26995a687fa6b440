#include "engine/dispatch/VideoDispatchThread.h"

#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/RenderEngine.h"
#include "engine/clock/Clock.h"
#include "engine/devices/VideoDevice.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"

#include <windows.h>

#include <exception>

namespace QuarnAV {

CVideoDispatchThread::CVideoDispatchThread(CRenderEngine* engine)
    : CPlayableThread(engine), m_format(CSize(320, 240)),
      m_adviseEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
      m_shownEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
      m_wakeEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CVideoDispatchThread::~CVideoDispatchThread()
{
    Abort();
    WaitUntilFinished(INFINITE);
    SetDevice(nullptr);
    ::CloseHandle(m_adviseEvent);
    ::CloseHandle(m_shownEvent);
    ::CloseHandle(m_wakeEvent);
}

void CVideoDispatchThread::SetWarehouse(CVideoWarehouse* warehouse)
{
    CLockNow lock(&m_dispatchLock);
    m_warehouse = warehouse;
}

void CVideoDispatchThread::SetClock(CClock* clock)
{
    CLockNow lock(&m_clockLock);
    m_clock = clock;
}

CClock* CVideoDispatchThread::GetClock()
{
    CLockNow lock(&m_clockLock);
    return m_clock.Get();
}

void CVideoDispatchThread::SetDevice(CVideoDevice* device)
{
    CLockNow lock(&m_dispatchLock);
    if (m_device)
        m_device->SetCallback(nullptr);
    m_device = device;
    if (m_device)
        m_device->SetCallback(this);
}

void CVideoDispatchThread::SetFormat(const CDIBFormat& format)
{
    CLockNow lock(&m_dispatchLock);
    m_format = format;
}

void CVideoDispatchThread::EndOfStream()
{
    if (CRenderEngine* engine = GetRenderEngine())
        engine->NotifyEndOfStream();
}

void CVideoDispatchThread::Drop(CVideoFrame* frame)
{
    if (m_warehouse)
        m_warehouse->Remove(frame);
    ++m_dropped;
}

bool CVideoDispatchThread::ShowNext()
{
    CLockNow lock(&m_dispatchLock);
    if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
        return false;
    CVideoWarehouse* warehouse = m_warehouse.Get();
    if (!warehouse)
        return true;
    Kernel::CPtr<CVideoFrame> frame;
    CTRange range;
    if (!warehouse->GetFrame(frame, &range))
        return true;
    if (!frame) {
        warehouse->Remove(nullptr);
        EndOfStream();
        return true;
    }
    Kernel::CPtr<CClock> clock;
    {
        CLockNow clockLock(&m_clockLock);
        clock = m_clock;
    }
    bool due = true;
    if (clock) {
        ULONGLONG cookie = CClock::kSignalledCookie;
        if (!clock->AdvisePlaybackTime(range.GetLeft(), m_adviseEvent, &cookie)) {
            Drop(frame.Get());
            return true;
        }
        const HANDLE wait[] = { GetAbortEvent(), m_wakeEvent, m_adviseEvent };
        const DWORD woke = ::WaitForMultipleObjects(3, wait, FALSE, INFINITE);
        if (cookie != CClock::kSignalledCookie)
            clock->Unadvise(cookie);
        if (woke == WAIT_OBJECT_0)
            return false;
        due = woke == WAIT_OBJECT_0 + 2;
    }
    if (!due)
        return true;
    if (clock) {
        CLockNow keep(&m_latenessLock);
        if (m_keepLateness)
            m_lateness.push_back((clock->GetPlaybackTime() - range.GetLeft()).Ticks());
    }
    if (m_device && m_device->Render(frame.Get()))
        ::SetEvent(m_shownEvent);
    else
        Drop(frame.Get());
    return true;
}

void CVideoDispatchThread::Go()
{
    try {
        for (;;) {
            const HANDLE ready[] = { GetAbortEvent(), GetFlushEvent() };
            if (::WaitForMultipleObjects(2, ready, FALSE, INFINITE) == WAIT_OBJECT_0)
                break;
            ::ResetEvent(m_adviseEvent);
            CVideoWarehouse* warehouse = m_warehouse.Get();
            const HANDLE data[] = { GetAbortEvent(), m_wakeEvent, warehouse ? warehouse->GetDataEvent() : m_wakeEvent };
            const DWORD woke = ::WaitForMultipleObjects(3, data, FALSE, INFINITE);
            if (woke == WAIT_OBJECT_0)
                break;
            if (woke == WAIT_OBJECT_0 + 2 && !ShowNext())
                break;
        }
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        EndOfStream();
    }
}

void CVideoDispatchThread::KeepLateness(bool keep)
{
    CLockNow lock(&m_latenessLock);
    m_keepLateness = keep;
    m_lateness.clear();
}

std::vector<LONGLONG> CVideoDispatchThread::GetLateness()
{
    CLockNow lock(&m_latenessLock);
    return m_lateness;
}

void CVideoDispatchThread::OnFrameShown(CVideoFrame* frame, const CRect* painted)
{
    // The device keeps its own reference: the warehouse item can go now.
    if (m_warehouse)
        m_warehouse->Remove(frame);
    ++m_shown;
    if (CRenderEngine* engine = GetRenderEngine())
        engine->NotifyObservers(Notify_FrameShown, LONGLONG(reinterpret_cast<LONG_PTR>(painted)));
}

void CVideoDispatchThread::OnDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh)
{
    if (CRenderEngine* engine = GetRenderEngine())
        engine->OnVideoDeviceParams(visible, transform, refresh);
}

bool CVideoDispatchThread::StopToPause()
{
    CLockNow lock(&m_dispatchLock);
    if (m_device)
        m_device->Open(m_format);
    return Start() != FALSE;
}

void CVideoDispatchThread::PauseToStop()
{
    Abort();
    ::SetEvent(m_wakeEvent);
    CLockNow lock(&m_dispatchLock);
    if (m_device)
        m_device->Close();
}

void CVideoDispatchThread::StartFlush()
{
    CPlayableThread::StartFlush();
    ::SetEvent(m_wakeEvent);
}

void CVideoDispatchThread::EndFlush()
{
    {
        CLockNow lock(&m_dispatchLock);
        ::ResetEvent(m_shownEvent);
    }
    CPlayableThread::EndFlush();
}

} // namespace QuarnAV
