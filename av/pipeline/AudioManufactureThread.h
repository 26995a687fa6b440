// The manufacture thread of sound: one block of 8192 samples per item at the
// output's sample rate, above normal priority. It never skips; at a play speed
// above 5 it delivers silence, and so it does when a block's graph fails or
// stays silent for the data wait.
#pragma once

#include "pipeline/AVQuality.h"
#include "pipeline/ManufactureThread.h"

#include "engine/formats/AudioStreamInfo.h"

namespace QuarnAV {

class CAudioFrame;

class CAudioManufactureThread : public CManufactureThread
{
public:
    static constexpr LONGLONG BlockSamples = 8192;
    static constexpr double MaxSpeed = 5.0;

    explicit CAudioManufactureThread(IEngineServices* engine);
    // Ends the thread while this object is still whole.
    ~CAudioManufactureThread() override;

    bool DoSampleAt(CMediaFrame** frame, const CTRange& periods, const CTimeXForm& toTimeline) override;
    double GetSampleRate() override;

    void SetAudioFormat(const CAudioStreamInfo& format);
    CAudioStreamInfo GetAudioFormat();
    void SetAudioQuality(const CAudioQuality& quality);
    CAudioQuality GetAudioQuality();

    // Silence of count samples in the format.
    static Kernel::CPtr<CAudioFrame> MakeSilence(LONGLONG count, const CAudioStreamInfo& format);

private:
    CCriticalSection m_audioLock;
    CAudioStreamInfo m_format { CPCMFormat(44100, 16, 2) };
    CAudioQuality m_quality;
};

} // namespace QuarnAV
