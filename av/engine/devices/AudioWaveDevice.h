// The audio device over the wave-out service: each frame is one wave buffer;
// the device keeps no queue beyond the buffers the service holds.
#pragma once

#include "engine/devices/AudioDevice.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/ContextPtr.h"

#include <afxmt.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <list>

namespace QuarnAV {

class CAudioWaveDevice : public CAudioDevice
{
public:
    // One per buffer written, from Render until ClearBuffers reaps it.
    struct CWaveCallback {
        WAVEHDR m_header {};
        CAudioWaveDevice* m_device { nullptr };
        CContextPtr<CAudioFrame> m_frame;
        HANDLE m_event { nullptr };
    };

    CAudioWaveDevice() = default;
    ~CAudioWaveDevice() override;

    bool Open(const CPCMFormat& format) override;
    bool Close() override;
    bool IsOpen() const override { return m_waveOut != nullptr; }
    // Plays the frame's valid samples.
    bool Render(CAudioFrame* frame, HANDLE event) override;
    bool Pause() override;
    bool IsPause() const override { return m_pauseCount.load() > 0; }
    bool Resume() override;
    bool Flush() override;
    const CPCMFormat& GetFormat() const override { return m_format; }
    DWORD GetRenderedSamples() override;
    // Reaps the finished buffers, oldest first. A buffer rendered with an
    // event pauses the device here and then sets the event: the completion
    // thread may make no wave-out call, so the owner of such a buffer reaps
    // when told it is done (OnBufferDone) and is woken once output has paused.
    void ClearBuffers() override;

    LONG GetBufferCount() const { return m_bufferCount.load(); }
    // On the completion thread: files the record for reaping and tells the callback.
    void OnBufferDone(CWaveCallback* record);

private:
    static void CALLBACK WaveOutProc(HWAVEOUT waveOut, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                     DWORD_PTR param2);

    HWAVEOUT m_waveOut { nullptr };
    std::atomic<LONG> m_bufferCount { 0 };  // written and not yet reaped
    std::atomic<LONG> m_pauseCount { 0 };   // nested pauses
    CPCMFormat m_format;
    std::list<CWaveCallback*> m_doneList;   // oldest first
    CCriticalSection m_doneLock;
};

} // namespace QuarnAV
