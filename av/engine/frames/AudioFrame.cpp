/*
 * Copies, measures and orders audio frames. Share, Clone and Fresh all start from the copy
 * constructor, which leaves both frames on one buffer. Clone and Fresh then put a new buffer in
 * its place, so that the samples can be changed without touching the source frame's.
 */
#include "engine/frames/AudioFrame.h"

#include "engine/formats/PCMFormat.h"

#include <new>

namespace QuarnAV {

CAudioFrame::CAudioFrame(const CAudioFrame& other)
    : CMediaFrame(other), m_buffer(other.m_buffer), m_validRange(other.m_validRange), m_devicePos(other.m_devicePos),
      m_sampleRate(other.m_sampleRate), m_logicalRange(other.m_logicalRange)
{
}

void CAudioFrame::SetLogicalRange(const CTRange& range)
{
    m_logicalRange.SetRange(range.GetLeft(), range.GetRight());
    m_logicalRange.SetBoundary(range.IsClosedOnLeft(), range.IsClosedOnRight());
}

bool CAudioFrame::GetPCMFormat(CPCMFormat& format) const
{
    if (!m_buffer)
        return false;
    format.SetSampleRate(m_sampleRate);
    format.SetBitsPerSample(m_buffer->GetBitsPerSample());
    format.SetChannelCount(m_buffer->GetChannelCount());
    return true;
}

LONG CAudioFrame::GetDataSize() const
{
    return m_buffer ? m_buffer->GetDataSize() : 0;
}

CAudioFrame* CAudioFrame::Share() const
{
    return new (std::nothrow) CAudioFrame(*this);
}

CAudioFrame* CAudioFrame::Clone() const
{
    auto* copy = new (std::nothrow) CAudioFrame(*this);
    if (copy && m_buffer) {
        CAudioBuffer* samples = m_buffer->Clone();
        // A frame still on the shared buffer must not be returned as a clone. Plain delete is
        // right here because the new frame's reference count is still 0.
        if (!samples) {
            delete copy;
            return nullptr;
        }
        copy->m_buffer = samples;
    }
    return copy;
}

CAudioFrame* CAudioFrame::Fresh() const
{
    auto* fresh = new (std::nothrow) CAudioFrame(*this);
    if (!fresh)
        return nullptr;
    if (m_buffer) {
        // Widened before the subtraction, so that ends far apart cannot overflow. [100, 580) asks
        // for 480 samples; a reversed range gives null.
        const LONGLONG length = LONGLONG(m_validRange.GetRight()) - m_validRange.GetLeft();
        CAudioBuffer* samples = length < 0 ? nullptr : m_buffer->Fresh(DWORD(length));
        if (!samples) {
            delete fresh;
            return nullptr;
        }
        fresh->m_buffer = samples;
    }
    fresh->m_devicePos = 0;
    return fresh;
}

// Both pointers must be non-null. Without this overload, < would compare addresses, since
// CContextPtr converts to a plain pointer. Frames whose two ends match are equivalent, whatever
// their open or closed flags.
bool operator<(const CContextPtr<CAudioFrame>& a, const CContextPtr<CAudioFrame>& b)
{
    const CTRange& ra = a->GetLogicalRange();
    const CTRange& rb = b->GetLogicalRange();
    if (ra.GetLeft().Ticks() != rb.GetLeft().Ticks())
        return ra.GetLeft().Ticks() < rb.GetLeft().Ticks();
    return ra.GetRight().Ticks() < rb.GetRight().Ticks();
}

} // namespace QuarnAV
