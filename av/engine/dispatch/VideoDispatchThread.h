// Shows each video frame of the warehouse when the playback clock reaches its
// start, so that pictures follow the sound heard. A frame the clock or the
// device refuses is taken out and counted as dropped, so the producer never
// waits for room that would not come.
#pragma once

#include "engine/devices/VideoRenderCallback.h"
#include "engine/formats/DIBFormat.h"
#include "engine/state/PlayableThread.h"

#include <Kernel/Ptr.h>

#include <atomic>
#include <vector>

namespace QuarnAV {

class CClock;
class CVideoDevice;
class CVideoFrame;
class CVideoWarehouse;

class CVideoDispatchThread : public CPlayableThread, public CVideoRenderCallback
{
public:
    explicit CVideoDispatchThread(CRenderEngine* engine);
    ~CVideoDispatchThread() override;

    void SetWarehouse(CVideoWarehouse* warehouse);
    CVideoWarehouse* GetWarehouse() const { return m_warehouse.Get(); }
    void SetClock(CClock* clock);
    CClock* GetClock();
    void SetDevice(CVideoDevice* device);
    CVideoDevice* GetDevice() const { return m_device.Get(); }
    void SetFormat(const CDIBFormat& format);
    // Set each time the device accepted a frame.
    HANDLE GetShownEvent() const { return m_shownEvent; }
    LONG GetShownCount() const { return m_shown.load(); }
    LONG GetDroppedCount() const { return m_dropped.load(); }
    // How late each frame shown was against the clock, in ticks, while kept.
    void KeepLateness(bool keep);
    std::vector<LONGLONG> GetLateness();

    void OnFrameShown(CVideoFrame* frame, const CRect* painted) override;
    void OnDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh) override;

    void StartFlush() override;
    void EndFlush() override;
    void Go() override;

protected:
    bool StopToPause() override;
    void PauseToStop() override;

private:
    // Times and shows one frame; false when the thread must end.
    bool ShowNext();
    void Drop(CVideoFrame* frame);
    void EndOfStream();

    Kernel::CPtr<CVideoWarehouse> m_warehouse;
    Kernel::CPtr<CVideoDevice> m_device;
    Kernel::CPtr<CClock> m_clock;
    CCriticalSection m_clockLock;
    CDIBFormat m_format;
    HANDLE m_adviseEvent;
    HANDLE m_shownEvent;
    HANDLE m_wakeEvent;
    CCriticalSection m_dispatchLock;
    std::atomic<LONG> m_shown { 0 };
    std::atomic<LONG> m_dropped { 0 };
    CCriticalSection m_latenessLock;
    bool m_keepLateness { false };
    std::vector<LONGLONG> m_lateness;
};

} // namespace QuarnAV
