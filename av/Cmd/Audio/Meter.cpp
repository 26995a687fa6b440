/*
 * Sets the input item on the output as it is, then steps through its buffer one segment at a time
 * and adds a peak for each of at most two channels to the levels cache. A missing input item or
 * cache is a failure. Audio that cannot be measured still counts as done, because it was passed on
 * before the checks.
 */
#include "Cmd/Audio/Meter.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/Video/VideoSerial.h"
#include "Cmd/core/Pin.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CMeter, CAudioCmd, "QuarnAV::Cmd::Audio::CMeter")

void CMeter::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\Meter"), __LINE__, true);
}

void CMeter::CopyFrom(const CCmd& other)
{
    CAudioCmd::CopyFrom(other);
    if (const auto* meter = dynamic_cast<const CMeter*>(&other)) {
        m_levels = meter->m_levels;
        m_key = meter->m_key;
        m_blockRange = meter->m_blockRange;
        m_segment = meter->m_segment;
    }
}

CmdResult CMeter::Execute()
{
    CAudioData* input = GetInputData(0);
    if (!input || !m_levels)
        return CmdResult::Failed;
    GetOutput(0)->SetData(input);
    const CAudioFrame* frame = input->GetFrame();
    const CAudioBuffer* buffer = frame ? frame->GetBuffer() : nullptr;
    if (!buffer || !buffer->IsInternal())
        return CmdResult::Done;
    const double rate = frame->GetSampleRate();
    // With the default segment of a tenth of a second, 44100 Hz gives 4410 samples. A count below
    // 1 must stop here, since the loop advances by n and would never end.
    const LONGLONG n = m_segment.GetSamplesAtRate(rate);
    if (n < 1)
        return CmdResult::Done;
    // Only samples the buffer holds are measured.
    const LONGLONG start = std::max<LONGLONG>(frame->GetValidRange().GetLeft(), 0);
    const LONGLONG end = std::min<LONGLONG>(frame->GetValidRange().GetRight(), buffer->GetSampleCount());
    // Buffer index i is block position device position + i.
    const LONGLONG origin = m_blockRange.GetLeft().Ticks() + frame->GetDevicePos();
    const int channels = std::min(buffer->GetChannelCount(), 2);
    for (LONGLONG f = start; f < end; f += n) {
        // The last segment may be short: with n 4410 and 10000 samples, the segments end at 4410,
        // 8820 and 10000.
        const LONGLONG segmentEnd = std::min(f + n, end);
        CAudioLevelsCache::SegLevel level;
        CTPos left, right;
        left.SetSamplesAtRate(origin + f, rate);
        right.SetSamplesAtRate(origin + segmentEnd, rate);
        level.m_range = CTRange(left, right, true, false);
        for (int c = 0; c < channels; ++c) {
            const float* samples = buffer->GetDataFloat(c, DWORD(f));
            // The absolute value makes a swing to -0.8 count as a peak of 0.8.
            float peak = 0.0f;
            for (LONGLONG k = 0; k < segmentEnd - f; ++k)
                peak = std::max(peak, std::abs(samples[k]));
            level.m_level[c] = peak;
        }
        m_levels->AddToCache(m_key, level);
    }
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd::Audio
