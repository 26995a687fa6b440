// Feeds the sound device from the audio warehouse as fast as the device takes
// buffers. A frame stays in the warehouse until the device gives it back, so
// the warehouse bounds how far sound runs ahead. After a seek while paused the
// first frame is also played once on a scrub device, so the user hears the new
// position although the main device stays paused.
#pragma once

#include "engine/devices/AudioRenderCallback.h"
#include "engine/formats/PCMFormat.h"
#include "engine/state/PlayableThread.h"

#include <Kernel/Ptr.h>

#include <atomic>

namespace QuarnAV {

class CAudioDevice;
class CAudioWaveDevice;
class CAudioWarehouse;
class CLevelsMeter;

class CAudioDispatchThread : public CPlayableThread, public CAudioRenderCallback
{
public:
    explicit CAudioDispatchThread(IEngineServices* engine);
    ~CAudioDispatchThread() override;

    void SetWarehouse(CAudioWarehouse* warehouse);
    void SetDevice(CAudioDevice* device);
    CAudioDevice* GetDevice() const { return m_device.Get(); }
    // Whether the device opens with the format; kept only then.
    bool SetFormat(const CPCMFormat& format);
    const CPCMFormat& GetFormat() const { return m_format; }
    void SetLevelsMeter(CLevelsMeter* meter);
    void SetSeekWhilePaused(bool seek) { m_seekWhilePaused = seek; }
    // The device that plays the first frame after a seek while paused.
    CAudioWaveDevice* GetScrubDevice() const { return m_scrubDevice.Get(); }
    // Set each time a frame went to the device.
    HANDLE GetQueuedEvent() const { return m_queuedEvent; }
    // Frames handed to the device and not yet given back.
    LONG GetInFlight() const { return m_inFlight.load(); }
    // Times the device ran dry while playing before the stream ended.
    LONG GetUnderruns() const { return m_underruns.load(); }

    void OnBufferDone(CAudioFrame* frame) override;
    void OnFrameDone(CAudioFrame* frame) override;

    void StartFlush() override;
    void EndFlush() override;
    void Go() override;

protected:
    bool StopToPause() override;
    void PauseToPlay() override;
    void PlayToPause() override;
    void PauseToStop() override;

private:
    void DeliverOne();
    void EndOfStream();

    Kernel::CPtr<CAudioWarehouse> m_warehouse;
    Kernel::CPtr<CAudioDevice> m_device;
    Kernel::CPtr<CAudioWaveDevice> m_scrubDevice;
    CLevelsMeter* m_meter { nullptr };
    CCriticalSection m_meterLock;
    CPCMFormat m_format { 44100, 16, 2 };
    std::atomic<LONG> m_inFlight { 0 };
    std::atomic<LONG> m_underruns { 0 };
    HANDLE m_wakeEvent;
    HANDLE m_queuedEvent;
    std::atomic<bool> m_scrubPending { false };
    std::atomic<bool> m_seekWhilePaused { false };
    std::atomic<bool> m_endOfStreamPending { false };
    // The pause this thread put on the device and has not undone.
    bool m_devicePaused { false };
};

} // namespace QuarnAV
