// The engine's sound output: plays audio frames, one buffer each, and counts
// the samples heard, which the playback clock reads as its time base.
#pragma once

#include "engine/formats/PCMFormat.h"

#include <Kernel/RefCount.h>

#include <windef.h>

namespace QuarnAV {

class CAudioFrame;
class CAudioRenderCallback;

class CAudioDevice : public Kernel::CRefCount
{
public:
    // Returned by GetRenderedSamples when no count is available.
    static constexpr DWORD kNoSampleCount = 0xFFFFFFFF;

    ~CAudioDevice() override = default;

    virtual void SetCallback(CAudioRenderCallback* callback) { m_callback = callback; }
    virtual bool Open(const CPCMFormat& format) = 0;
    virtual bool Close() { return true; }
    virtual bool IsOpen() const = 0;
    // With an event, the device stops after this buffer and sets the event
    // once it has.
    virtual bool Render(CAudioFrame* frame, HANDLE event) = 0;
    virtual bool Pause() = 0;
    virtual bool IsPause() const = 0;
    virtual bool Resume() = 0;
    virtual bool Flush() = 0;
    virtual const CPCMFormat& GetFormat() const = 0;
    virtual DWORD GetRenderedSamples() { return kNoSampleCount; }
    // Takes back the buffers that finished playing.
    virtual void ClearBuffers() {}

protected:
    CAudioRenderCallback* m_callback { nullptr };  // not counted
};

} // namespace QuarnAV
