// Fills the DV device's samples: one DV frame per device frame slot, paced by
// the device's own clock, sent a fixed delay ahead of the engine clock to make
// up for the device's latency. Frames are encoded when they are pictures, the
// last ones sent are kept to repeat while nothing new is due, and the sound
// is interleaved into each frame when the device plays it.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TRange.h"
#include "export/push/AVPushSourceCallback.h"

#include <Kernel/Ptr.h>
#include <afxmt.h>

#include <atomic>
#include <deque>
#include <vector>

struct IGraphConfig;
struct IReferenceClock;

namespace QuarnAV {

class CAudioFrame;
class CAudioWarehouse;
class CClock;
class CMediaFrame;
class CVideoFrame;
class CVideoWarehouse;

namespace DShow {

class CDVSourceCallback : public CAVPushSourceCallback
{
public:
    CDVSourceCallback(CVideoWarehouse* video, CAudioWarehouse* audio);
    ~CDVSourceCallback() override;

    bool FillSample(IMediaSample* sample) override;
    // Registers with the source and gives it the DV type of the formats;
    // E_FAIL unless the video format is standard DV.
    HRESULT SetFormat(IAVPushSource* source, const CVideoStreamInfo& video, const CAudioStreamInfo* audio);

    void SetClock(CClock* clock);
    void SetDelay(LONGLONG ticks) { m_delay = ticks; }
    void SetDevice(IReferenceClock* clock, IGraphConfig* config);
    void SetVideoWarehouse(CVideoWarehouse* warehouse);
    void SetAudioWarehouse(CAudioWarehouse* warehouse);
    void SetPlaying(bool playing) { m_playing = playing; }
    void SetNextFrame(LONG frame) { m_nextFrame = frame; }
    void StartFlush();
    void EndFlush();

    LONG GetFramesSent() const { return m_framesSent.load(); }
    // The sound heard: the samples written less the delay; 0 before any.
    CTPos GetPlaybackTime();
    // Samples placed into each frame sent, oldest first (kept for checks).
    std::vector<int> GetSamplesPerFrame();

    // Samples of DV frame n at the rate on the system.
    static int SamplesInFrame(LONG frame, LONG rate, bool is625);
    // Where sample s of channel 0 goes within one DV frame.
    static size_t SampleOffset(LONG sample, bool is625);

private:
    struct Sent
    {
        std::vector<BYTE> bytes;
        CTRange range;
    };

    LONGLONG FrameTicks() const;
    LONGLONG FramesIn(LONGLONG ticks) const;
    LONGLONG TicksOf(LONGLONG frames) const;
    bool WaitNotFlushing();
    bool Encode(CVideoFrame* frame, BYTE* out, size_t bytes);
    void Remember(const BYTE* frame, const CTRange& range);
    void Interleave(BYTE* frame, LONG frameNumber);

    Kernel::CPtr<CClock> m_clock;
    IReferenceClock* m_deviceClock { nullptr };
    IGraphConfig* m_config { nullptr };
    HANDLE m_adviseEvent;
    HANDLE m_flushEvent;
    HANDLE m_notFlushing;
    HANDLE m_encoded;
    std::atomic<LONGLONG> m_delay { 2116800000 };
    LONGLONG m_frameTicks { 264600000 };
    std::atomic<LONG> m_framesSent { 0 };
    std::atomic<LONG> m_flushNesting { 0 };
    std::atomic<LONG> m_restart { 0 };
    bool m_wide { false };
    LONG m_width { 720 };
    LONG m_height { 576 };
    bool m_is625 { true };
    std::atomic<LONG> m_nextFrame { 0 };
    LONG m_skip { 0 };
    CCriticalSection m_warehouseLock;
    Kernel::CPtr<CVideoWarehouse> m_video;
    Kernel::CPtr<CVideoFrame> m_current;
    CTRange m_currentRange;
    Kernel::CPtr<CAudioWarehouse> m_audio;
    Kernel::CPtr<CAudioFrame> m_currentAudio;
    DWORD m_audioOffset { 0 };
    LONG m_rate { 44100 };
    LONG m_bits { 16 };
    LONG m_channels { 2 };
    CCriticalSection m_audioLock;
    LONGLONG m_samplesWritten { 0 };
    std::vector<int> m_samplesPerFrame;
    std::atomic<bool> m_playing { false };
    std::deque<Sent> m_history;
    std::vector<BYTE> m_scratch;
};

} // namespace DShow
} // namespace QuarnAV
