/*
 * Fills push-source samples with PCM taken from the frames of an audio warehouse. SetupAudio
 * stores the rate, depth and channel count; FillSample then holds every frame to that form and
 * uses the same numbers to turn byte counts into time, so set-up has to come first. FillSample
 * pulls frames through Next, which blocks until there is data or a stop, and keeps the frame in
 * hand, its range and the bytes already used in members between calls. A null from Next sets
 * m_ended, and from then on FillSample refuses until Rewind clears it.
 */
#include "export/push/AudioSourceCallback.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "engine/time/TDur.h"
#include "readers/mine/caches/AudioBlocks.h"

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

// DirectShow's reference time counts 100 ns; the engine's ticks are 882 of those.
constexpr LONGLONG kTicksPerReference = 882;

CTDur SamplesAt(LONGLONG samples, LONG rate)
{
    CTDur duration;
    duration.SetSamplesAtRate(samples, rate);
    return duration;
}

} // namespace

CAudioSourceCallback::CAudioSourceCallback(CAudioWarehouse* warehouse, CExporter* exporter)
    : m_warehouse(warehouse)
{
    SetExporter(exporter);
}

CAudioSourceCallback::~CAudioSourceCallback() = default;

HRESULT CAudioSourceCallback::SetupAudio(IAVPushSource* source, const CAudioStreamInfo& format)
{
    if (!source)
        return E_POINTER;
    const CPCMFormat& pcm = format.GetPCMFormat();
    m_rate = pcm.GetSampleRate();
    m_bits = pcm.GetBitsPerSample();
    m_channels = pcm.GetChannelCount();
    m_ended = false;
    source->SetCallback(this);
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX* wave = reinterpret_cast<WAVEFORMATEX*>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!wave)
        return E_OUTOFMEMORY;
    wave->wFormatTag = WAVE_FORMAT_PCM;
    wave->nChannels = WORD(m_channels);
    wave->nSamplesPerSec = DWORD(m_rate);
    // Bytes for one moment across all channels: 2 channels of 16 bits give 4, and at 44100 Hz that
    // makes 176400 bytes a second.
    wave->nBlockAlign = WORD(m_channels * m_bits / 8);
    wave->wBitsPerSample = WORD(m_bits);
    wave->nAvgBytesPerSec = DWORD(wave->nBlockAlign) * DWORD(m_rate);
    wave->cbSize = 0;
    type.SetSampleSize(GetAudioBlockBytes());
    source->SetBufferSize(GetAudioBlockBytes());
    return source->SetMediaType(&type);
}

Kernel::CPtr<CAudioFrame> CAudioSourceCallback::Next(CTRange& range)
{
    // Without a warehouse the stop event fills both slots. The wait reports the lowest signalled
    // index, so it then ends only on a stop and yields null; with a warehouse, a stop likewise
    // wins over waiting data.
    const HANDLE events[] = { m_hStop, m_warehouse ? m_warehouse->GetDataEvent() : m_hStop };
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
        return nullptr;
    Kernel::CPtr<CMediaFrame> item;
    if (!m_warehouse->GetItem(item, &range))
        return nullptr;
    // A null item, or one that is not an audio frame, is removed too and comes out of the cast as
    // null, which FillSample takes for the end of the stream.
    m_warehouse->Remove(item.Get());
    return dynamic_cast<CAudioFrame*>(item.Get());
}

void CAudioSourceCallback::Rewind()
{
    // All three go together: a half-used frame left here would put audio from before the rewind
    // into the next sample.
    m_ended = false;
    m_frame = nullptr;
    m_used = 0;
    CAVPushSourceCallback::Rewind();
}

bool CAudioSourceCallback::FillSample(IMediaSample* sample)
{
    if (m_ended)
        return false;
    BYTE* out = nullptr;
    if (FAILED(sample->GetPointer(&out)))
        return Fail(E_POINTER);
    // A negative size counts as no room, as the cast to DWORD would otherwise turn it into a huge
    // one.
    const DWORD room = DWORD(std::max<LONG>(sample->GetSize(), 0));
    const LONG frameBytes = m_bits * m_channels / 8;
    DWORD filled = 0;
    CTPos start;
    while (filled < room) {
        if (!m_frame) {
            m_used = 0;
            m_frame = Next(m_range);
            if (!m_frame) {
                // What is already filled still goes out with this call; the next call returns
                // false at the top without waiting.
                m_ended = true;
                break;
            }
            ReportProgress(m_range.GetLeft());
        }
        const CAudioBuffer* buffer = m_frame->GetBuffer();
        // The output is the description's PCM: a frame in any other form
        // cannot be copied into it.
        if (!buffer || buffer->GetChannelLayout() != AudioLayout_Interleaved || buffer->GetBitsPerSample() != m_bits
            || buffer->GetChannelCount() != m_channels)
            return Fail(VFW_E_TYPE_NOT_ACCEPTED);
        // The valid range counts samples per channel, not bytes: 200 to 1000 at 4 bytes each is
        // 3200 bytes. An empty or reversed range gives 0.
        const auto valid = m_frame->GetValidRange();
        const DWORD first = DWORD(std::max<LONG>(valid.GetLeft(), 0));
        const DWORD bytes = DWORD(std::max<LONG>(valid.GetRight() - valid.GetLeft(), 0)) * DWORD(frameBytes);
        // Set again as long as nothing is copied, so a frame without valid data does not lend its
        // time to the sample. With 4096 bytes of 16-bit stereo already used, the start lies 1024
        // samples after the frame's left edge.
        if (filled == 0)
            start = m_range.GetLeft() + SamplesAt(LONGLONG(m_used) * 8 / (m_bits * m_channels), m_rate);
        // The inner minimum keeps the unsigned subtraction from wrapping below zero.
        const DWORD take = std::min(room - filled, bytes - std::min(m_used, bytes));
        if (take > 0) {
            const BYTE* from = buffer->GetInterleavedData(first);
            if (!from)
                return Fail(E_UNEXPECTED);
            std::memcpy(out + filled, from + m_used, take);
        }
        filled += take;
        m_used += take;
        // A used-up frame is dropped here and m_used restarts when the next one is fetched; a
        // frame with no valid bytes passes straight through.
        if (m_used >= bytes)
            m_frame = nullptr;
    }
    // Stopped while waiting: the stream ends at once.
    if (filled == 0 && ::WaitForSingleObject(m_hStop, 0) == WAIT_OBJECT_0)
        return false;
    sample->SetActualDataLength(LONG(filled));
    if (filled == 0) {
        REFERENCE_TIME zero[2] = { 0, 0 };
        sample->SetTime(&zero[0], &zero[1]);
        sample->SetMediaTime(&zero[0], &zero[1]);
    } else {
        // The end follows from the bytes written, not from the frames' ranges: 176400 bytes of
        // 44100 Hz 16-bit stereo are 44100 samples, one second, or 10000000 reference units.
        const CTPos stop = start + SamplesAt(LONGLONG(filled) * 8 / (m_bits * m_channels), m_rate);
        REFERENCE_TIME from = start.Ticks() / kTicksPerReference;
        REFERENCE_TIME to = stop.Ticks() / kTicksPerReference;
        sample->SetTime(&from, &to);
        sample->SetMediaTime(&from, &to);
    }
    sample->SetSyncPoint(TRUE);
    return true;
}

} // namespace QuarnAV
