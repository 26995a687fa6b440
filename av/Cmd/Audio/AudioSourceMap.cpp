/*
 * Works out which file samples fill which block positions. Build prepares the inverse transform
 * and the filter's reach, cuts the local range into pieces that stay within one pass of the file
 * range, and hands them to AddSegment. That method maps a piece to the block, clips it, and maps
 * the clipped part back to find the file samples to request.
 */
#include "Cmd/Audio/AudioSourceMap.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Cmd::Audio {

namespace {

// The non-negative remainder.
LONGLONG Wrap(LONGLONG t, LONGLONG period)
{
    // The % operator takes the sign of the dividend, so -3 % 10 is -3 and is raised to 7.
    const LONGLONG r = t % period;
    return r < 0 ? r + period : r;
}

// The sample position a tick position stands for.
LONGLONG At(const CTPos& pos)
{
    return pos.Ticks();
}

CTRange SampleRange(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

} // namespace

void CAudioSourceMap::Build(const CTRange& localRange, const CTRange& blockRange, const CTimeXForm& localToOutput,
                            const CTRange& fileRange, bool loop, int kernelType, double kernelParameter)
{
    m_destinations.clear();
    m_requests.clear();
    m_transforms.clear();
    m_blockCovered = CTRange();
    m_kernel.reset();
    m_firstTap = m_lastTap = 0;
    m_blockRange = blockRange;
    m_fileRange = fileRange;
    m_localToOutput = localToOutput;
    m_inverse = localToOutput.GetInverse();

    // The filter and its taps must be settled before the first AddSegment call, which widens the
    // requests by them.
    if (kernelType != 0 && m_inverse.HasScale()) {
        auto kernel = std::make_unique<CResampleKernel_Bins>();
        kernel->SetSamplesPerPoint(512);
        kernel->SetScaleFactor(1.0 / std::max(std::abs(m_inverse.GetScale()), 1.0));
        kernel->SetFilterKernel(Raster::FilterKernelType(kernelType), kernelParameter, 1e300);
        if (kernel->Init()) {
            kernel->SampleBins();
            const int half = kernel->GetSamplesPerPoint() / 2;
            // With 512 phases per sample, -256 to 256 spans half a sample to either side of the
            // nearest one. The taps start at 0, so the reach found includes that sample.
            for (int phase = -half; phase <= half; ++phase) {
                const CResampleKernel_Bins::Bin& bin = kernel->GetBin(phase);
                m_firstTap = std::min(m_firstTap, bin.first);
                m_lastTap = std::max(m_lastTap, bin.last);
            }
            m_kernel = std::move(kernel);
        }
    }

    const LONGLONG period = At(fileRange.GetRight()) - At(fileRange.GetLeft());
    if (period <= 0)
        return;
    CTRange local = localRange;
    local.Normalize();
    const LONGLONG start = At(local.GetLeft()), end = At(local.GetRight());
    if (!loop) {
        const LONGLONG s = std::max<LONGLONG>(start, 0), e = std::min(end, period);
        if (s < e)
            AddSegment(s, e);
        return;
    }
    // Pieces cut at the multiples of the period.
    for (LONGLONG s = start; s < end;) {
        // With period 100, a local range [-5, 250) is cut into [-5, 0), [0, 100), [100, 200) and
        // [200, 250).
        const LONGLONG repeatEnd = s - Wrap(s, period) + period;
        const LONGLONG e = std::min(end, repeatEnd);
        AddSegment(s, e);
        s = e;
    }
}

void CAudioSourceMap::AddSegment(LONGLONG s, LONGLONG e)
{
    const LONGLONG fileStart = At(m_fileRange.GetLeft());
    const LONGLONG period = At(m_fileRange.GetRight()) - fileStart;

    CTRange d = SampleRange(s, e);
    m_localToOutput.ApplyTo(d, Round_NearestTiesUp);
    // A reversing transform swaps the ends, so the range is put in order before it is clipped.
    d.Normalize();
    d &= m_blockRange;
    if (d.IsEmpty())
        return;
    LONGLONG v = At(m_inverse.ApplyTo(d.GetLeft(), Round_NearestTiesUp));
    LONGLONG u = At(m_inverse.ApplyTo(d.GetRight(), Round_NearestTiesUp));
    if (u < v)
        std::swap(u, v);

    const LONGLONG requestStart = fileStart + Wrap(v, period);
    CTRange r = SampleRange(requestStart, requestStart + (u - v)) & m_fileRange;
    if (!r.IsEmpty()) {
        // Widening comes after the cut to the file range, so the filter may read real samples just
        // outside that range.
        LONGLONG left = At(r.GetLeft()) + m_firstTap;
        LONGLONG right = At(r.GetRight()) + m_lastTap;
        if (m_inverse.HasScale())
            ++right;
        // No file has samples before its first.
        r = SampleRange(std::max<LONGLONG>(left, 0), right);
    }
    if (r.IsEmpty())
        return;
    // The extra shift takes local position v to requestStart. With a file range [1000, 1500) and v
    // at 700, the wrapped offset is 200, requestStart is 1200 and the shift is 500.
    CTimeXForm toFile = m_inverse;
    toFile.AndTranslate(CDouble128(requestStart - v, 0.0));
    // The three lists share one index. The early returns come before the first push, which keeps
    // them in step.
    m_destinations.push_back(d);
    m_requests.push_back(r);
    m_transforms.push_back(toFile);
    m_blockCovered |= d;
}

} // namespace QuarnAV::Cmd::Audio
