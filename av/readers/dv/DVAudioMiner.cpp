/*
 * Answers audio requests from the sound inside a DV stream. Serve turns the requested start into a
 * DV frame number and the sample at which that frame begins, then walks frame by frame, appending
 * samples to one output buffer until the request is full or the file ends. Decoded frames go
 * through a small cache, so a neighbour fetched for resampling is at hand when its own turn comes.
 * The position of the last frame walked is kept between requests, because sample counts vary from
 * frame to frame and a frame's start can otherwise only be estimated.
 */
#include "readers/dv/DVAudioMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/avi/AviDVType1Stream.h"
#include "readers/dv/DVAudio.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/AudioKernels.h"
#include "engine/time/Double128.h"
#include "engine/time/TimeXForm.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV {

namespace {

CMiner* CreateDVAudioMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CDVAudioMiner(owner);
}

// The comma expression runs Register during static initialisation and yields true whatever the
// call returns; the flag exists to trigger it.
const bool dvAudioMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_AUDIO, Miner_DVAudio, &CreateDVAudioMiner), true);

constexpr DWORD DVHandler = 0x64737664; // "dvsd"

LONG SampleCount(const CAudioFrame& frame)
{
    return frame.GetValidRange().GetRight() - frame.GetValidRange().GetLeft();
}

} // namespace

CDVAudioMiner::~CDVAudioMiner()
{
    // The worker has to stop before the members go, since Serve uses the cache and the resampling
    // kernel.
    StopAndWait();
    m_cache.clear();
}

// Serve calls this after stepping to the next frame, so the frame just served stays as the left
// neighbour: an index of 11 keeps 10, 11 and 12.
void CDVAudioMiner::PurgeAround(LONG index)
{
    m_cache.remove_if([index](const CachedFrame& c) { return c.index < index - 1 || c.index > index + 1; });
}

bool CDVAudioMiner::DecodeFrameAudio(LONG index, Kernel::CPtr<CAudioFrame>& frame, int rate)
{
    for (const CachedFrame& c : m_cache) {
        if (c.index == index) {
            frame = c.frame;
            return true;
        }
    }
    if (!ReadChunk(0, index))
        return false;
    DVAudio::FrameSound sound;
    if (!DVAudio::ReadFrameSound(GetChunkBuffer(), GetChunkSize(), sound) || (rate != 0 && rate != sound.rate))
        return false;
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    // ExtractFrameAudio fills MaxFrameSamples whatever the frame's count is, so the buffer has
    // that size and the valid range set below carries the real count.
    if (!buffer->Create(DVAudio::MaxFrameSamples, 2, AudioSample_Int16, AudioLayout_Interleaved, true))
        return false;
    auto* samples = reinterpret_cast<short*>(buffer->GetInterleavedData(0));
    if (!samples || !DVAudio::ExtractFrameAudio(GetChunkBuffer(), GetChunkSize(), samples, sound))
        return false;
    Kernel::CPtr<CAudioFrame> decoded(new CAudioFrame);
    decoded->SetBuffer(buffer.Get());
    decoded->SetSampleRate(sound.rate);
    decoded->SetValidRange(Kernel::CInterval<LONG>(0, sound.samples));
    m_cache.push_back({ decoded, index });
    frame = decoded;
    return true;
}

// Joins the samples before, of and after frame h in one buffer and resamples from there, so that
// the filter has real samples to read across both frame edges. A neighbour outside the file or
// without readable sound counts as zero samples.
Kernel::CPtr<CAudioFrame> CDVAudioMiner::Resampled(const CAudioFrame& frame, LONG h, LONG total, int targetRate,
                                                    LONG p)
{
    const int rate = frame.GetSampleRate();
    Kernel::CPtr<CAudioFrame> previous, next;
    if (h >= 1 && !DecodeFrameAudio(h - 1, previous, rate))
        previous.Reset();
    if (h + 1 < total && !DecodeFrameAudio(h + 1, next, rate))
        next.Reset();
    // The joined buffer holds v samples, then n, then x. With 1066, 1068 and 1067 samples the
    // middle frame starts at 1066 and the total is 3201.
    const LONG v = previous ? SampleCount(*previous) : 0;
    const LONG n = SampleCount(frame);
    const LONG x = next ? SampleCount(*next) : 0;
    Kernel::CPtr<CAudioBuffer> joined(new CAudioBuffer);
    if (!joined->Create(DWORD(v + n + x), 2, AudioSample_Int16, AudioLayout_Interleaved, true))
        return {};
    if (previous)
        AudioKernels::ConvertBuffer(*joined, *previous->GetBuffer(), 0, DWORD(v), 0, 1.0);
    AudioKernels::ConvertBuffer(*joined, *frame.GetBuffer(), DWORD(v), DWORD(n), 0, 1.0);
    if (next)
        AudioKernels::ConvertBuffer(*joined, *next->GetBuffer(), DWORD(v + n), DWORD(x), 0, 1.0);

    // The kernel's settings do not depend on the rates, so it is built on first use and kept for
    // later calls.
    if (!m_kernel) {
        m_kernel = std::make_unique<CResampleKernel_Bins>();
        m_kernel->SetFilterKernel(Raster::FilterKernelType(8), 2.0, 1e300);
        m_kernel->Init();
        m_kernel->SampleBins();
    }
    Kernel::CPtr<CAudioBuffer> out(new CAudioBuffer);
    if (!out->Create(DWORD(p), 2, AudioSample_Int16, AudioLayout_Interleaved, true))
        return {};
    // The scale is source samples per output sample, 32000 / 48000 = 0.667 for example, and the
    // offset v is where the frame's own samples begin in the joined buffer.
    const CTimeXForm transform(double(CDouble128(LONGLONG(rate)) / CDouble128(LONGLONG(targetRate))), CDouble128(LONGLONG(v)));
    AudioKernels::Resample(*out, *joined, 0, DWORD(p), transform, m_kernel.get(), -1, -1);
    Kernel::CPtr<CAudioFrame> result(new CAudioFrame);
    result->SetBuffer(out.Get());
    result->SetSampleRate(targetRate);
    result->SetValidRange(Kernel::CInterval<LONG>(0, p));
    return result;
}

void CDVAudioMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (request->GetTarget().GetType() != MINE_REQUEST_AUDIO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CAudioRequestTarget&>(request->GetTarget());
    const HRESULT opened = OpenTarget(target);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    // The DV stream is stream 0, whatever stream the sound is described as.
    const auto* stream = dynamic_cast<const CAviDVType1Stream*>(m_file.GetStream(0));
    if (!stream || stream->GetHandler() != DVHandler)
        return Deliver(request, E_FAIL, nullptr, none);

    const LONGLONG total = LONGLONG(m_file.GetTotalFrames());
    const CPCMFormat& pcm = target.GetStreamInfo().GetPCMFormat();
    const LONGLONG start = target.GetRange().GetLeft().GetSamples();
    const LONGLONG end = target.GetRange().GetRight().GetSamples();
    // Positive totals keep q above zero for the divisions below, and the length limit lets the
    // sample count fit the 32-bit types used for it.
    if (total <= 0 || target.GetStreamInfo().GetSampleCount() <= 0 || start < 0 || end < start
        || end - start > 0x7FFFFFFF || pcm.GetSampleRate() <= 0)
        return Deliver(request, E_FAIL, nullptr, none);
    // The average number of request samples per DV frame, such as 1601.6 for 48000 Hz at 29.97
    // frames per second.
    const double q = double(target.GetStreamInfo().GetSampleCount()) / double(total);

    LONGLONG h = 0, g = 0;
    const LONGLONG lastFirst = m_lastRange.GetLeft().GetSamples();
    const LONGLONG lastEnd = m_lastRange.GetRight().GetSamples();
    // A start inside the last frame walked reuses that frame; a start less than about one frame
    // past its end goes on with the next one. Both take the exact boundary that was remembered,
    // not an estimate.
    if (m_lastIndex >= 0 && start >= lastFirst && start < lastEnd) {
        h = m_lastIndex;
        g = lastFirst;
    } else if (m_lastIndex >= 0 && start >= lastEnd && start < lastEnd + LONGLONG(std::floor(q))) {
        h = m_lastIndex + 1;
        g = lastEnd;
    } else {
        if (GetOwner())
            GetOwner()->ReleaseTarget(target);
        // Anywhere else the frame is estimated from the average. With q = 1601.6 and a start of
        // 5000, h is floor(3.12) = 3, g is floor(4804.8) = 4804, and m below becomes 196.
        h = LONGLONG(std::floor(double(start) / q));
        g = LONGLONG(std::floor(double(h) * q));
    }

    const DWORD count = DWORD(end - start);
    Kernel::CPtr<CAudioFrame> out(new CAudioFrame);
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    out->SetBuffer(buffer.Get());
    const AudioSampleDataType type = pcm.GetBitsPerSample() == 16 ? AudioSample_Int16 : AudioSampleDataType(12);
    if (!buffer->Create(count, int(pcm.GetChannelCount()), type, AudioLayout_Interleaved, true))
        return Deliver(request, E_FAIL, nullptr, none);

    // The offset of the requested start within the first frame; the frames after it are taken from
    // their first sample.
    LONGLONG m = start - g;
    DWORD written = 0;
    while (h < total && written < count) {
        // floor(q + 0.5) as the two neighbouring roundings halved.
        LONG p = LONG((std::llround(std::nearbyint(q)) + std::llround(std::nearbyint(q + 1.0))) >> 1);
        Kernel::CPtr<CAudioFrame> frame;
        const bool decoded = DecodeFrameAudio(LONG(h), frame, 0);
        if (decoded && frame->GetSampleRate() == pcm.GetSampleRate()) {
            // The frame's true count replaces the average, so g follows the real boundaries, for
            // example 1600 or 1602 samples instead of 1601.6.
            p = SampleCount(*frame);
            if (m < p) {
                const DWORD take = DWORD(std::min<LONGLONG>(p - m, count - written));
                AudioKernels::ConvertBuffer(*buffer, *frame->GetBuffer(), written, take, DWORD(m), 1.0);
                written += take;
            }
        } else if (decoded && m < p) {
            const Kernel::CPtr<CAudioFrame> resampled = Resampled(*frame, LONG(h), LONG(total), pcm.GetSampleRate(), p);
            const DWORD take = DWORD(std::min<LONGLONG>(p - m, count - written));
            if (resampled)
                AudioKernels::ConvertBuffer(*buffer, *resampled->GetBuffer(), written, take, DWORD(m), 1.0);
            // The position advances even when resampling failed, which keeps the frames after it
            // in their place in the output.
            written += take;
        } else if (m < p) {
            // A frame without readable sound stays silent.
            written += DWORD(std::min<LONGLONG>(p - m, count - written));
        }
        // Remembered after each frame and not once at the end, so it describes the last frame
        // walked however the loop stops.
        m_lastRange = CTRange(CTPos(g), CTPos(g + p));
        m_lastIndex = LONG(h);
        ++h;
        g += p;
        m = 0;
        PurgeAround(LONG(h));
    }
    out->SetSampleRate(int(pcm.GetSampleRate()));
    // The range uses the samples written, so a request that runs past the last DV frame is
    // answered with a shorter frame.
    out->SetLogicalRange(CTRange(CTPos(start), CTPos(start + written)));
    out->SetValidRange(Kernel::CInterval<LONG>(0, LONG(written)));
    Deliver(request, S_OK, out.Get(), none);
}

} // namespace QuarnAV
