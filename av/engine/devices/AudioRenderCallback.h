// How the audio device tells its feeder about the buffers it plays.
#pragma once

namespace QuarnAV {

class CAudioFrame;

class CAudioRenderCallback
{
public:
    // A buffer has finished playing; called on the sound service's completion
    // thread, so it only wakes whoever reaps.
    virtual void OnBufferDone(CAudioFrame* frame) = 0;
    // The device gives the frame back; called on the reaping thread.
    virtual void OnFrameDone(CAudioFrame* frame) = 0;

protected:
    ~CAudioRenderCallback() = default;
};

} // namespace QuarnAV
