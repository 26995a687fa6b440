/*
 * Moves audio frames from the warehouse to the device on a thread of its own, and returns them to
 * the warehouse once played. Go waits for wakes and data: data leads to DeliverOne, a wake to
 * ClearBuffers, which calls OnFrameDone for the frames reaped. The count of frames in flight
 * decides when the end of the stream is reported and when an underrun is noted. The state
 * transitions open, pause and close the devices from outside the thread, and a second device
 * sounds one frame after a seek made while paused.
 */
#include "engine/dispatch/AudioDispatchThread.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "caches/AudioLevelsCache.h"

#include "engine/state/EngineServices.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/dispatch/LevelsMeter.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"

#include <windows.h>

#include <exception>

namespace QuarnAV {

namespace {

// Levels older than a second before the block in hand are no longer shown.
constexpr LONGLONG kLevelsKept = 8820000000LL;

} // namespace

// The wake event resets itself when a wait takes it; the queued event stays set until EndFlush
// resets it.
CAudioDispatchThread::CAudioDispatchThread(IEngineServices* engine)
    : CPlayableThread(engine), m_scrubDevice(new CAudioWaveDevice),
      m_wakeEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_queuedEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr))
{
    SetPriority(THREAD_PRIORITY_TIME_CRITICAL);
}

CAudioDispatchThread::~CAudioDispatchThread()
{
    // The thread uses the device and both events, so it has to end before any of them goes.
    Abort();
    WaitUntilFinished(INFINITE);
    SetDevice(nullptr);
    ::CloseHandle(m_wakeEvent);
    ::CloseHandle(m_queuedEvent);
}

void CAudioDispatchThread::SetWarehouse(CAudioWarehouse* warehouse)
{
    m_warehouse = warehouse;
}

void CAudioDispatchThread::SetDevice(CAudioDevice* device)
{
    // The old device is detached first, so that it no longer calls into this object.
    if (m_device)
        m_device->SetCallback(nullptr);
    m_device = device;
    if (m_device)
        m_device->SetCallback(this);
}

bool CAudioDispatchThread::SetFormat(const CPCMFormat& format)
{
    if (!m_device)
        return false;
    // This open is only a trial: the format is kept if the device takes it, and StopToPause opens
    // the device again for use.
    const bool opened = m_device->Open(format);
    if (opened)
        m_format = format;
    m_device->Close();
    return opened;
}

void CAudioDispatchThread::SetLevelsMeter(CLevelsMeter* meter)
{
    // DeliverOne holds the same lock while it calls the meter, so once this returns the old meter
    // is no longer in use.
    CLockNow lock(&m_meterLock);
    m_meter = meter;
}

void CAudioDispatchThread::OnBufferDone(CAudioFrame*)
{
    // The completion thread only wakes: the reaping is this thread's.
    ::SetEvent(m_wakeEvent);
}

void CAudioDispatchThread::OnFrameDone(CAudioFrame* frame)
{
    if (CAudioWarehouse* warehouse = m_warehouse.Get())
        warehouse->Remove(frame);
    // Only the last frame out decides: it either completes a pending end of stream or, during
    // play, means that the device has run dry.
    if (--m_inFlight != 0)
        return;
    if (m_endOfStreamPending.exchange(false))
        EndOfStream();
    else if (IsPlay() && !IsFlushing())
        ++m_underruns;
}

void CAudioDispatchThread::EndOfStream()
{
    if (IEngineServices* engine = GetEngine())
        engine->NotifyEndOfStream();
}

void CAudioDispatchThread::DeliverOne()
{
    CLockNow lock(&m_threadLock);
    CAudioWarehouse* warehouse = m_warehouse.Get();
    CAudioDevice* device = m_device.Get();
    if (!warehouse || !device)
        return;
    Kernel::CPtr<CAudioFrame> frame;
    CTRange range;
    if (!warehouse->GetFrame(frame, &range))
        return;
    // A successful call without a frame marks the end of the stream. With three frames still in
    // flight the end is only noted, and the third OnFrameDone reports it.
    if (!frame) {
        warehouse->Remove(nullptr);
        if (m_inFlight.load() == 0)
            EndOfStream();
        else
            m_endOfStreamPending = true;
        return;
    }
    if (IEngineServices* engine = GetEngine())
        if (CAudioLevelsCache* levels = engine->GetAudioLevelsCache())
            levels->TidyCache(range.GetLeft() - CTDur(kLevelsKept));
    {
        CLockNow meter(&m_meterLock);
        if (m_meter)
            m_meter->OnAudioBlock();
    }
    // The main device is paused at this point, so the scrub device plays the frame once, cutting
    // off any earlier one. It has no callback, so reaping it neither removes the frame from the
    // warehouse nor changes the count in flight.
    if (m_scrubPending.exchange(false)) {
        m_scrubDevice->Flush();
        m_scrubDevice->Render(frame.Get(), nullptr);
        m_scrubDevice->ClearBuffers();
    }
    // Counted before Render, so the frame is already included when its completion comes in.
    ++m_inFlight;
    if (device->Render(frame.Get(), nullptr)) {
        ::SetEvent(m_queuedEvent);
    } else {
        // A frame the device refuses is dropped, so that production never
        // waits for room that would not come.
        --m_inFlight;
        warehouse->Remove(frame.Get());
    }
}

void CAudioDispatchThread::Go()
{
    // The devices are opened and closed by the transitions, on the thread
    // that drives the states, so that no transition meets a half-open device.
    CAudioDevice* device = m_device.Get();
    try {
        bool reap = false;
        for (;;) {
            const HANDLE ready[] = { GetAbortEvent(), m_wakeEvent, GetFlushEvent() };
            // When several events are set the lowest index wins, so an abort comes before a wake.
            // Waiting for data starts only once the flush event is set.
            const DWORD first = ::WaitForMultipleObjects(3, ready, FALSE, INFINITE);
            if (first == WAIT_OBJECT_0)
                break;
            if (first == WAIT_OBJECT_0 + 1)
                reap = true;
            else {
                CAudioWarehouse* warehouse = m_warehouse.Get();
                const HANDLE data[] = { GetAbortEvent(), m_wakeEvent,
                                        warehouse ? warehouse->GetDataEvent() : m_wakeEvent };
                const DWORD second = ::WaitForMultipleObjects(3, data, FALSE, INFINITE);
                if (second == WAIT_OBJECT_0)
                    break;
                // A wake also goes before data, so finished buffers are reaped before another
                // frame is delivered.
                if (second == WAIT_OBJECT_0 + 1)
                    reap = true;
                else
                    DeliverOne();
            }
            if (reap && device) {
                reap = false;
                device->ClearBuffers();
            }
        }
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        // The thread ends here, so the engine is told that no more sound will come.
        EndOfStream();
    }
}

bool CAudioDispatchThread::StopToPause()
{
    m_scrubPending = false;
    m_endOfStreamPending = false;
    if (m_device) {
        m_device->Open(m_format);
        // The flag records the single pause this object holds on the device, so its Pause and
        // Resume calls stay paired across transitions.
        if (!m_devicePaused) {
            // Frames queue up in the paused device until play.
            m_device->Pause();
            m_devicePaused = true;
        }
    }
    m_scrubDevice->Open(m_format);
    return Start() != FALSE;
}

void CAudioDispatchThread::PauseToPlay()
{
    m_scrubPending = false;
    // The scrub sound is cut before the main device resumes, so the two are not heard together.
    m_scrubDevice->Flush();
    m_scrubDevice->ClearBuffers();
    if (m_device && m_devicePaused) {
        m_device->Resume();
        m_devicePaused = false;
    }
    OnStateChange(PlayState_Play);
}

void CAudioDispatchThread::PlayToPause()
{
    m_scrubPending = false;
    if (m_device && !m_devicePaused) {
        m_device->Pause();
        m_devicePaused = true;
    }
    OnStateChange(PlayState_Pause);
}

void CAudioDispatchThread::PauseToStop()
{
    m_scrubPending = false;
    Abort();
    // With the thread gone, flushing and reaping can be done here without meeting a delivery.
    WaitUntilFinished(INFINITE);
    if (m_device) {
        m_device->Flush();
        m_device->ClearBuffers();
        // The device's pauses nest: the one put on for the pause is undone,
        // so that the next start plays.
        if (m_devicePaused) {
            m_device->Resume();
            m_devicePaused = false;
        }
        m_device->Close();
    }
    m_scrubDevice->Close();
}

void CAudioDispatchThread::StartFlush()
{
    // The wake that follows takes the thread out of its wait for data and back to the first wait,
    // where it depends on the flush event.
    CPlayableThread::StartFlush();
    ::SetEvent(m_wakeEvent);
}

void CAudioDispatchThread::EndFlush()
{
    {
        // DeliverOne takes the same lock, so no frame enters the device between the reset and the
        // reaping.
        CLockNow lock(&m_threadLock);
        ::ResetEvent(m_queuedEvent);
        m_scrubPending = m_seekWhilePaused.exchange(false);
        // Cleared before the reaping, or the last old frame given back would report the end of a
        // stream that has just been dropped.
        m_endOfStreamPending = false;
        if (m_device) {
            m_device->Flush();
            // What the reset gave back is reaped now, freeing the warehouse.
            m_device->ClearBuffers();
        }
    }
    CPlayableThread::EndFlush();
}

} // namespace QuarnAV
