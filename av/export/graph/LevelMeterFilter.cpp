/*
 * Measures sound levels as samples pass through, and answers questions about them from other
 * callers. Transform cuts each sample into pieces of 40 ms and stores their peaks in m_history
 * under their start times; GetLevel later picks the entries around the current stream time.
 * Samples can arrive ahead of their time, so the history may hold entries that are not yet due. A
 * format change, a bypass, a stop, a flush and a new segment all empty it. The history and the
 * bypass flag have a lock each, and the two are never held together, so no order between them is
 * needed.
 */
#include "export/graph/LevelMeterFilter.h"

#include <dshow.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

LONGLONG Nearest(double value)
{
    return LONGLONG(std::llround(value));
}

} // namespace

CUnknown* CLevelMeterFilter::CreateInstance(LPUNKNOWN owner, HRESULT* phr)
{
    auto* filter = new (std::nothrow) CLevelMeterFilter(nullptr, owner, phr);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

CLevelMeterFilter::CLevelMeterFilter(LPCTSTR name, LPUNKNOWN owner, HRESULT* phr)
    : CReconIPFilter(name, owner, CLSID_LevelMeter, false)
{
    if (phr)
        *phr = S_OK;
}

CLevelMeterFilter::~CLevelMeterFilter() = default;

HRESULT STDMETHODCALLTYPE CLevelMeterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_ILevelMeter)
        return GetInterface(static_cast<ILevelMeter*>(this), ppv);
    return CReconIPFilter::NonDelegatingQueryInterface(riid, ppv);
}

// --- the format --------------------------------------------------------------

HRESULT CLevelMeterFilter::CheckInputType(const CMediaType* type)
{
    if (!type)
        return E_INVALIDARG;
    // The length is checked only up to cbSize, as a plain PCM format may end before that field, at
    // 16 bytes instead of 18.
    if (type->majortype != MEDIATYPE_Audio || (type->subtype != MEDIASUBTYPE_PCM && type->subtype != GUID_NULL) ||
        type->formattype != FORMAT_WaveFormatEx || !type->Format() ||
        type->FormatLength() < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return VFW_E_INVALIDMEDIATYPE;
    WAVEFORMATEX wave {};
    std::memcpy(&wave, type->Format(), sizeof(WAVEFORMATEX) - sizeof(WORD));
    // Other widths are refused because Transform reads a value as either one byte or two.
    if (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16)
        return VFW_E_INVALIDMEDIATYPE;
    // Without channels, rate or block alignment nothing can be measured.
    if (wave.nChannels == 0 || wave.nSamplesPerSec == 0 || wave.nBlockAlign == 0)
        return VFW_E_INVALIDMEDIATYPE;
    return S_OK;
}

HRESULT CLevelMeterFilter::OnInputTypeChanged(const CMediaType* type)
{
    // Old peaks are on the old format's scale: 128 is full scale at 8 bits but a faint sound at
    // 16.
    ClearHistory();
    CAutoLock lock(&m_formatLock);
    if (type && type->Format() && type->FormatLength() >= sizeof(WAVEFORMATEX) - sizeof(WORD))
        std::memcpy(&m_format, type->Format(), sizeof(WAVEFORMATEX) - sizeof(WORD));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLevelMeterFilter::GetBitsPerSample(WORD* bits)
{
    if (!bits)
        return E_POINTER;
    if (!m_input || !HasFormat())
        return E_FAIL;
    *bits = m_format.wBitsPerSample;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLevelMeterFilter::GetChannelCount(WORD* channels)
{
    if (!channels)
        return E_POINTER;
    if (!m_input || !HasFormat())
        return E_FAIL;
    *channels = Channels();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLevelMeterFilter::SetBypass(BOOL bypass)
{
    bool now;
    {
        CAutoLock lock(&m_formatLock);
        m_bypass = bypass != FALSE;
        now = m_bypass;
    }
    if (now)
        ClearHistory();
    return S_OK;
}

BOOL STDMETHODCALLTYPE CLevelMeterFilter::GetBypass()
{
    CAutoLock lock(&m_formatLock);
    return m_bypass;
}

// --- the history -------------------------------------------------------------

void CLevelMeterFilter::ClearHistory()
{
    CAutoLock lock(&m_historyLock);
    m_history.clear();
}

// The entries are ordered by start, so the scan stops at the first one that ends after the limit.
void CLevelMeterFilter::Trim(REFERENCE_TIME before)
{
    CAutoLock lock(&m_historyLock);
    for (auto it = m_history.begin(); it != m_history.end() && it->second.end <= before;)
        it = m_history.erase(it);
}

// CReconFilter::Stop calls this under the receive lock, so no sample is in Transform to add an
// entry behind it.
HRESULT CLevelMeterFilter::StopStreaming()
{
    ClearHistory();
    return S_OK;
}

HRESULT CLevelMeterFilter::BeginFlush()
{
    ClearHistory();
    return CReconIPFilter::BeginFlush();
}

HRESULT CLevelMeterFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    ClearHistory();
    return CReconIPFilter::NewSegment(start, stop, rate);
}

// Channels and rate divide here, which is why CheckInputType refuses a format where either is 0.
// For 16-bit stereo at 44100 Hz, 176400 bytes are 88200 values, and 88200 / 88200 is 1 second.
double CLevelMeterFilter::SecondsFor(LONGLONG bytes) const
{
    const double values = m_format.wBitsPerSample == 8 ? double(bytes) : double(bytes / 2);
    return values / (double(m_format.nChannels) * double(m_format.nSamplesPerSec));
}

// Rounded up to whole values before the step to bytes, so that a 16-bit value is not split: 0.04 s
// of 16-bit stereo at 44100 Hz is 3528 values, or 7056 bytes.
LONGLONG CLevelMeterFilter::BytesFor(double seconds) const
{
    const double values = std::ceil(seconds * (double(m_format.nSamplesPerSec) * double(m_format.nChannels)));
    return m_format.wBitsPerSample == 8 ? LONGLONG(values) : LONGLONG(values) * 2;
}

HRESULT CLevelMeterFilter::Transform(IMediaSample* sample)
{
    BYTE* data = nullptr;
    // S_OK even when nothing can be measured, so that the sound plays on; S_FALSE would make
    // Receive drop the sample.
    if (GetBypass() || !HasFormat() || FAILED(sample->GetPointer(&data)) || !data)
        return S_OK;
    const LONGLONG length = std::max<LONG>(sample->GetActualDataLength(), 0);
    const REFERENCE_TIME duration = Nearest(SecondsFor(length) * 1e7);
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT times = sample->GetTime(&start, &stop);
    if (FAILED(times))
        start = stop = 0;
    else if (times == VFW_S_NO_STOP_TIME)
        stop = start + duration;

    const bool running = m_State == State_Running;
    REFERENCE_TIME now = 0;
    if (running) {
        if (FAILED(StreamTime(now)))
            return S_OK;
        // A sample without usable times is taken to end now. Stream time is asked for only while
        // running, so in other states its times stay as they are.
        if (start == stop) {
            start = now - duration;
            stop = now;
        }
        Trim(now - m_historyLength);
        if (stop < now - m_historyLength)
            return S_OK;
    }

    // At least one byte, or the loop below would not advance.
    const LONGLONG chunk = std::max<LONGLONG>(BytesFor(double(m_entryLength) * 1e-7), 1);
    const bool eightBit = m_format.wBitsPerSample == 8;
    const int channels = m_format.nChannels;
    const int measured = Channels();
    double t = double(start) * 1e-7;
    REFERENCE_TIME boundary = start;
    for (LONGLONG offset = 0; offset < length;) {
        const LONGLONG m = std::min(chunk, length - offset);
        // Time is summed unrounded and rounded for each piece, so that rounding errors do not add
        // up over a long sample. The two roundings average to the nearest unit: for 400000.0 it is
        // (400000 + 400001) >> 1 = 400000.
        t += SecondsFor(m);
        const double scaled = t * 1e7;
        const REFERENCE_TIME end = (Nearest(scaled) + Nearest(scaled + 1)) >> 1;
        if (!(running && end < now - m_historyLength)) {
            Entry entry { boundary, end, { 0, 0 } };
            // Whole frames only; a remainder smaller than a frame is not measured.
            const LONGLONG frames = (eightBit ? m : m / 2) / channels;
            const BYTE* bytes = data + offset;
            for (LONGLONG f = 0; f < frames; ++f) {
                for (int c = 0; c < measured; ++c) {
                    unsigned magnitude;
                    if (eightBit) {
                        // 8-bit PCM is unsigned with silence at 128, so 0 gives 128 and 255 gives
                        // 127.
                        magnitude = unsigned(std::abs(int(bytes[f * channels + c]) - 128));
                    } else {
                        // Copied out, as the address need not be aligned. Widened to int before
                        // abs, -32768 becomes 32768 and does not overflow.
                        int16_t v;
                        std::memcpy(&v, bytes + (f * channels + c) * 2, 2);
                        magnitude = unsigned(std::abs(int(v)));
                    }
                    entry.peak[c] = std::max(entry.peak[c], magnitude);
                }
            }
            // Locked for each entry and not for the whole sample, so GetLevel waits for one
            // insertion at most. An entry that already has this start is kept, as emplace does not
            // replace.
            CAutoLock lock(&m_historyLock);
            m_history.emplace(entry.start, entry);
        }
        boundary = end;
        offset += m;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CLevelMeterFilter::GetLevel(WORD channel, int* level, REFERENCE_TIME* window)
{
    if (!level)
        return E_POINTER;
    if (GetBypass()) {
        *level = 0;
        return S_OK;
    }
    if (!HasFormat())
        return E_FAIL;
    if (channel >= Channels())
        return E_INVALIDARG;
    if (m_State != State_Running) {
        *level = 0;
        return S_OK;
    }
    REFERENCE_TIME now = 0;
    HRESULT hr = StreamTime(now);
    if (FAILED(hr))
        return hr;
    Trim(now - m_historyLength);
    const REFERENCE_TIME w = window ? *window : 0;
    CAutoLock lock(&m_historyLock);
    if (m_history.empty())
        return E_FAIL;
    // The latest entry that starts by now + w; E_FAIL when all of them start later.
    auto last = m_history.upper_bound(now + w);
    if (last == m_history.begin())
        return E_FAIL;
    --last;
    const REFERENCE_TIME mid = (last->second.start + last->second.end) >> 1;
    // With entries of 40 ms, now = 2000000 and w = 1000000, last starts at 2800000, its middle is
    // 3000000 and first is the entry at 2000000, so the peak is taken over the entries at 2000000,
    // 2400000 and 2800000.
    auto first = m_history.lower_bound(mid - w);
    if (first == m_history.end())
        first = last;
    unsigned peak = 0;
    // Nothing between them when the first lies after the last.
    if (first->first <= last->first) {
        for (auto it = first;; ++it) {
            peak = std::max(peak, it->second.peak[channel]);
            if (it == last)
                break;
        }
    }
    *level = int(peak);
    return S_OK;
}
