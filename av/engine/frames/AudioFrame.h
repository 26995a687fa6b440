// Samples with where they belong: the valid part of the buffer, the sample rate,
// a position on the playback device that the frame's users keep with it, and the
// stretch of timeline time the samples stand for.
#pragma once

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/ContextPtr.h"
#include "engine/frames/MediaFrame.h"
#include "engine/time/TRange.h"

#include <Kernel/Interval.h>
#include <Kernel/Ptr.h>

namespace QuarnAV {

class CPCMFormat;

class CAudioFrame : public CMediaFrame
{
public:
    CAudioFrame() = default;
    // Every member, the buffer by a further reference; both counts start at 0.
    CAudioFrame(const CAudioFrame& other);
    ~CAudioFrame() override = default;

    const CAudioBuffer* GetBuffer() const { return m_buffer; }
    CAudioBuffer* GetBuffer() { return m_buffer; }
    void SetBuffer(CAudioBuffer* buffer) { m_buffer = buffer; }
    Kernel::CInterval<LONG> GetValidRange() const { return m_validRange; }
    void SetValidRange(Kernel::CInterval<LONG> range) { m_validRange = range; }
    LONG GetDevicePos() const { return m_devicePos; }
    void SetDevicePos(LONG pos) { m_devicePos = pos; }
    int GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(int rate) { m_sampleRate = rate; }
    const CTRange& GetLogicalRange() const { return m_logicalRange; }
    void SetLogicalRange(const CTRange& range);

    // The rate from the frame, depth and channels from the buffer; false without
    // a buffer.
    bool GetPCMFormat(CPCMFormat& format) const;
    LONG GetDataSize() const override;

    // Each new frame has reference count 0; null when memory cannot be had.
    // Share: the same buffer. Clone: a copy of the samples. Fresh: new memory
    // for the valid range's length, device position 0.
    CAudioFrame* Share() const;
    CAudioFrame* Clone() const override;
    CAudioFrame* Fresh() const;

private:
    Kernel::CPtr<CAudioBuffer> m_buffer;
    Kernel::CInterval<LONG> m_validRange;
    LONG m_devicePos { 0 };
    int m_sampleRate { 0 };
    CTRange m_logicalRange;
};

// Frames in timeline order: by the start of the logical range, then its end.
bool operator<(const CContextPtr<CAudioFrame>& a, const CContextPtr<CAudioFrame>& b);

} // namespace QuarnAV
