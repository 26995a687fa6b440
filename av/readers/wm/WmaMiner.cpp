/*
 * Serves a range of PCM samples by copying the overlapping part of each decoded sample into one
 * interleaved buffer. The last decoded sample stays held with its position and length, so a
 * following request can begin inside it and read on. A request that starts before it or too far
 * after it seeks instead. The copied extent is tracked separately from the requested one, because
 * the stream may end first.
 */
#include "readers/wm/WmaMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"

#include <mmreg.h>

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

CMiner* CreateWmaMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CWmaMiner(owner);
}

// The comma expression yields true after Register has run, so registration happens during static
// initialisation.
const bool wmaMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_AUDIO, Miner_WindowsMedia, &CreateWmaMiner), true);

} // namespace

void CWmaMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    const auto* target = dynamic_cast<const CAudioRequestTarget*>(&request->GetTarget());
    if (!target)
        return Deliver(request, E_FAIL, nullptr, none);
    const HRESULT opened = OpenTarget(*target, false);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    const CPCMFormat& pcm = target->GetStreamInfo().GetPCMFormat();
    const LONG rate = pcm.GetSampleRate(), channels = pcm.GetChannelCount(), bits = pcm.GetBitsPerSample();
    // Also taken after a new file was opened, since that leaves m_stream at -1. m_stream is set
    // only once output and format are both accepted, so a failed choice is tried again by the next
    // request.
    if (target->GetStream() != m_stream) {
        auto accept = [&](const WM_MEDIA_TYPE& t) {
            if (t.majortype != WMMEDIATYPE_Audio || t.subtype != WMMEDIASUBTYPE_PCM || t.formattype != WMFORMAT_WaveFormatEx
                || !t.pbFormat || t.cbFormat < sizeof(WAVEFORMATEX))
                return false;
            const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(t.pbFormat);
            return LONG(wfx->nChannels) == channels && LONG(wfx->nSamplesPerSec) == rate
                   && LONG(wfx->wBitsPerSample) == bits;
        };
        if (target->GetStream() < 0 || FAILED(SelectOutput(DWORD(target->GetStream())))
            || !ChooseFormat(DWORD(target->GetStream()), accept))
            return Deliver(request, E_FAIL, nullptr, none);
        m_stream = target->GetStream();
        m_sample.Release();
        m_samplePosition = -1;
        m_sampleLength = 0;
    }
    const LONGLONG start = target->GetRange().GetLeft().GetSamples();
    const LONGLONG end = target->GetRange().GetRight().GetSamples();
    const LONG frameBytes = channels * bits / 8;
    // Rules out a zero divisor below and a length that would not fit the LONG of the valid range.
    if (rate <= 0 || frameBytes <= 0 || start < 0 || end <= start || end - start > 0x7FFFFFFF)
        return Deliver(request, E_FAIL, nullptr, none);
    // In units of 100 ns: sample 22050 at 44100 Hz gives 5000000, half a second.
    const LONGLONG t = start * 10000000 / rate;
    if (!m_sample || start < m_samplePosition || t > m_sampleTime + m_window) {
        m_sample.Release();
        m_sampleTime = 0;
        // -1 makes the first sample after the seek take its position from its time stamp.
        m_samplePosition = -1;
        m_sampleLength = 0;
        if (GetOwner())
            GetOwner()->ReleaseTarget(*target);
        if (FAILED(m_reader->SetRange(QWORD(t), 0)))
            return Deliver(request, E_FAIL, nullptr, none);
    }
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    frame->SetBuffer(buffer.Get());
    if (!buffer->Create(DWORD(end - start), int(channels), AudioSampleDataType(bits), AudioLayout_Interleaved, true))
        return Deliver(request, E_FAIL, nullptr, none);
    // The samples decoded so far of [start, end): up to where the stream ends.
    LONGLONG decodedTo = start;
    auto copy = [&]() {
        if (!m_sample)
            return true;
        BYTE* data = nullptr;
        DWORD length = 0;
        if (FAILED(m_sample->GetBufferAndLength(&data, &length)))
            return false;
        // Clips the held sample to the request. For a request of [1000, 3000) and 1024 samples
        // held from 500, a is 1000 and z is 1524; with 4-byte frames, 524 frames are copied from
        // byte offset 2000.
        const LONGLONG a = std::max(start, m_samplePosition);
        const LONGLONG z = std::min(end, m_samplePosition + LONGLONG(std::min<DWORD>(length / DWORD(frameBytes), DWORD(m_sampleLength))));
        if (z > a) {
            std::memcpy(buffer->GetInterleavedData(DWORD(a - start)), data + (a - m_samplePosition) * frameBytes,
                        size_t((z - a) * frameBytes));
            decodedTo = std::max(decodedTo, z);
        }
        return true;
    };
    if (!copy())
        return Deliver(request, E_FAIL, nullptr, none);
    // Reads nothing when the held sample already reaches end. A failed read leaves m_sample null
    // and ends the loop; what was copied is still delivered, and the next request has to seek.
    while ((m_sample ? m_samplePosition + m_sampleLength : 0) < end) {
        const LONG previousLength = m_sampleLength;
        m_sample.Release();
        QWORD time = 0, duration = 0;
        DWORD flags = 0, output = 0;
        WORD number = 0;
        if (FAILED(m_reader->GetNextSample(m_streamNumber, &m_sample, &time, &duration, &flags, &output, &number))
            || !m_sample)
            break;
        m_sampleTime = LONGLONG(time);
        // Only the first sample after a seek is placed by time; later ones follow on by length, so
        // rounding of time stamps opens no gaps. At 44100 Hz a time of 1000000 gives 4410, and
        // after 2048 samples the next position is 6458.
        m_samplePosition = m_samplePosition < 0 ? LONGLONG(time) * rate / 10000000 : m_samplePosition + previousLength;
        DWORD length = 0;
        m_sample->GetLength(&length);
        m_sampleLength = LONG(length * 8 / DWORD(channels * bits));
        if (!copy())
            return Deliver(request, E_FAIL, nullptr, none);
    }
    // At the end of the stream the frame claims only what was decoded.
    const LONGLONG got = decodedTo - start;
    frame->SetSampleRate(int(rate));
    frame->SetLogicalRange(CTRange(CTPos(start), CTPos(start + got)));
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(got)));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
