// Shows each video frame of the warehouse when the playback clock reaches its
// start, so that pictures follow the sound heard. A frame the clock or the
// device refuses is taken out and counted as dropped, so the producer never
// waits for room that would not come.
#pragma once

#include "engine/devices/VideoRenderCallback.h"
#include "engine/formats/DIBFormat.h"
#include "engine/state/PlayableThread.h"

#include <Kernel/Ptr.h>
#include <Q2DDblRect.h>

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
    explicit CVideoDispatchThread(IEngineServices* engine);
    ~CVideoDispatchThread() override;

    void SetWarehouse(CVideoWarehouse* warehouse);
    CVideoWarehouse* GetWarehouse() const { return m_warehouse.Get(); }
    void SetClock(CClock* clock);
    CClock* GetClock();
    void SetDevice(CVideoDevice* device);
    CVideoDevice* GetDevice() const { return m_device.Get(); }
    void SetFormat(const CDIBFormat& format);
    // Borders in relative coordinates (0 to 1) of the output area, drawn in
    // the colour (0xAARRGGBB); an empty rectangle shows frames unchanged.
    void SetBorders(const Q2DDblRect& rect, DWORD colour);
    void GetBorders(Q2DDblRect& rect, DWORD& colour);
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
    // What to show for a warehouse item: DV data decoded, borders drawn.
    Kernel::CPtr<CVideoFrame> Decoded(CVideoFrame* item);
    Kernel::CPtr<CVideoFrame> Bordered(CVideoFrame* frame);
    // The warehouse item a shown frame was made from.
    CVideoFrame* SourceOf(CVideoFrame* shown);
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
    CCriticalSection m_borderLock;
    Q2DDblRect m_border;
    DWORD m_borderColour { 0x80FF0000 };
    // The last decoded DV frame and the item it came from; the last bordered
    // frame and the frame it was drawn from.
    Kernel::CPtr<CVideoFrame> m_decoded;
    Kernel::CPtr<CVideoFrame> m_decodedFrom;
    Kernel::CPtr<CVideoFrame> m_bordered;
    Kernel::CPtr<CVideoFrame> m_borderedFrom;
    CCriticalSection m_latenessLock;
    bool m_keepLateness { false };
    std::vector<LONGLONG> m_lateness;
};

} // namespace QuarnAV
