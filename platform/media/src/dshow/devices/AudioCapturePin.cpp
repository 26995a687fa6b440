/*
 * Implements the common part of a PCM capture pin: choosing the format, sizing the buffers and
 * stamping the samples. m_format starts as the preferred type of the device's range and can be
 * replaced through SetFormat until the pin connects; it is then the single type offered and
 * accepted. When streaming starts, OnThreadCreate copies it to m_wave and starts the recording,
 * and a derived FillBuffer calls Stamp for each buffer. m_formatLock guards m_format, while m_wave
 * and m_sample serve the running stream without it.
 */
#include "AudioCapturePin.h"
#include <algorithm>
#include <cstring>

namespace vn::dshow {

namespace {

// The range's format nearest to CD quality.
CMediaType PreferredType(const AudioCaptureRange &range)
{
    // Clamping moves to the nearest end of the range: a device limited to mono gives 1 channel,
    // one that stops at 22050 Hz gives 22050.
    const WORD channels = std::clamp<WORD>(2, range.minChannels, range.maxChannels);
    const DWORD rate = std::clamp<DWORD>(44100, range.minRate, range.maxRate);
    // The first listed depth stands unless 16 is also on the list.
    WORD bits = range.bits.empty() ? 16 : range.bits.front();
    for (WORD b : range.bits)
        if (b == 16) bits = b;
    return AudioCapturePin::Pcm(channels, bits, rate);
}

} // namespace

CMediaType AudioCapturePin::Pcm(WORD channels, WORD bits, DWORD rate)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto *wave = reinterpret_cast<WAVEFORMATEX *>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    // Bytes in one sample frame: 2 channels at 16 bits make 4, and at 44100 Hz that is 176400
    // bytes a second.
    const WORD align = WORD(channels * (bits / 8));
    *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0 };
    mt.SetSampleSize(align);
    return mt;
}

AudioCapturePin::AudioCapturePin(LPCTSTR objectName, HRESULT *phr, CSource *filter, const AudioCaptureRange &range)
    : CSourceStream(objectName, phr, filter, L"Capture"), m_range(range), m_format(PreferredType(range))
{
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(static_cast<CaptureCategory *>(this)), ppv);
    if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig *>(this), ppv);
    if (riid == IID_IAMBufferNegotiation) return GetInterface(static_cast<IAMBufferNegotiation *>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::SetFormat(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    // A connected pin has already agreed on its type with the other side, so the format is fixed
    // until it is disconnected and the filter stopped.
    if (IsConnected() || !m_pFilter->IsStopped()) return VFW_E_NOT_STOPPED;
    if (pmt->majortype != MEDIATYPE_Audio || pmt->formattype != FORMAT_WaveFormatEx || !pmt->pbFormat
        || pmt->cbFormat < sizeof(WAVEFORMATEX) - 2)
        return VFW_E_INVALIDMEDIATYPE;
    WAVEFORMATEX wave {};
    // The last two bytes, cbSize, are left out because a plain PCM format block may end before
    // them.
    std::memcpy(&wave, pmt->pbFormat, sizeof(WAVEFORMATEX) - 2);
    if (wave.wFormatTag != WAVE_FORMAT_PCM || wave.nChannels < m_range.minChannels || wave.nChannels > m_range.maxChannels
        || wave.nSamplesPerSec < m_range.minRate || wave.nSamplesPerSec > m_range.maxRate
        || std::find(m_range.bits.begin(), m_range.bits.end(), wave.wBitsPerSample) == m_range.bits.end())
        return VFW_E_INVALIDMEDIATYPE;
    CAutoLock lock(&m_formatLock);
    // The block is rebuilt from three checked values, so the caller's own block alignment and byte
    // rate are not relied on.
    m_format = Pcm(wave.nChannels, wave.wBitsPerSample, wave.nSamplesPerSec);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::GetFormat(AM_MEDIA_TYPE **ppmt)
{
    if (!ppmt) return E_POINTER;
    CAutoLock lock(&m_formatLock);
    *ppmt = CreateMediaType(&m_format);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::GetNumberOfCapabilities(int *count, int *size)
{
    if (!count || !size) return E_POINTER;
    *count = int(m_range.bits.size());
    *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE **ppmt, BYTE *caps)
{
    if (!ppmt || !caps) return E_POINTER;
    // There is one capability for each bit depth, and S_FALSE marks the end of the list.
    if (index < 0 || size_t(index) >= m_range.bits.size()) return S_FALSE;
    const WORD bits = m_range.bits[size_t(index)];
    const CMediaType preferred = PreferredType(m_range);
    const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(preferred.Format());
    CMediaType mt = Pcm(wave->nChannels, bits, wave->nSamplesPerSec);
    *ppmt = CreateMediaType(&mt);
    if (!*ppmt) return E_OUTOFMEMORY;
    const AUDIO_STREAM_CONFIG_CAPS c { MEDIATYPE_Audio, ULONG(m_range.minChannels), ULONG(m_range.maxChannels), 1,
                                       bits, bits, 8, ULONG(m_range.minRate), ULONG(m_range.maxRate), 1 };
    std::memcpy(caps, &c, sizeof(c));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES *pprop)
{
    if (!pprop) return E_POINTER;
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    // Only kept here. DecideBufferSize applies it at connection, taking just the positive count
    // and size.
    m_suggested = *pprop;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AudioCapturePin::GetAllocatorProperties(ALLOCATOR_PROPERTIES *pprop)
{
    if (!pprop) return E_POINTER;
    if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetProperties(pprop);
}

HRESULT AudioCapturePin::GetMediaType(int position, CMediaType *type)
{
    if (position < 0) return E_INVALIDARG;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    CAutoLock lock(&m_formatLock);
    *type = m_format;
    return S_OK;
}

HRESULT AudioCapturePin::CheckMediaType(const CMediaType *pmt)
{
    CAutoLock lock(&m_formatLock);
    return pmt && *pmt == m_format ? S_OK : S_FALSE;
}

HRESULT AudioCapturePin::DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *)
{
    WORD align = 1;
    ALLOCATOR_PROPERTIES want { 10, 0, 1, 0 }, actual {};
    {
        CAutoLock lock(&m_formatLock);
        const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(m_format.Format());
        align = std::max<WORD>(wave->nBlockAlign, 1);
        // A 25th of a second is 40 ms: 176400 bytes a second give 7056 bytes.
        want.cbBuffer = LONG(wave->nAvgBytesPerSec / 25);
    }
    if (m_suggested.cBuffers > 0) want.cBuffers = m_suggested.cBuffers;
    if (m_suggested.cbBuffer > 0) want.cbBuffer = m_suggested.cbBuffer;
    // Whole sample frames only, so no frame is split between buffers: a suggested 1001 bytes
    // becomes 1000 when a frame takes 4.
    want.cbBuffer -= want.cbBuffer % align;
    // A buffer smaller than one sample frame would hold no sound at all.
    if (want.cbBuffer <= 0) return E_INVALIDARG;
    HRESULT hr = allocator->SetProperties(&want, &actual);
    if (FAILED(hr)) return hr;
    // The allocator may grant more than was asked, but a smaller buffer fails the connection.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT AudioCapturePin::OnThreadCreate()
{
    {
        CAutoLock lock(&m_formatLock);
        // The stream works from this copy, so FillBuffer and Stamp need no lock.
        std::memcpy(&m_wave, m_format.Format(), sizeof(WAVEFORMATEX) - 2);
    }
    m_wave.cbSize = 0;
    // Sample counting starts again with each run, so the first buffer is stamped 0.
    m_sample = 0;
    return StartRecording(m_wave) ? S_OK : E_FAIL;
}

void AudioCapturePin::Stamp(IMediaSample *sample, LONGLONG frames)
{
    const DWORD rate = std::max<DWORD>(m_wave.nSamplesPerSec, 1);
    sample->SetActualDataLength(LONG(frames * m_wave.nBlockAlign));
    // Times are in 100 ns units and come from the running total, not from adding up durations, so
    // rounding does not build up. At 44100 Hz, 441 frames after the first 441 run from 100000 to
    // 200000. The stop uses the same formula as the next start, so buffers meet without a gap.
    REFERENCE_TIME start = m_sample * 10000000 / rate;
    REFERENCE_TIME stop = (m_sample + frames) * 10000000 / rate;
    sample->SetTime(&start, &stop);
    LONGLONG mediaStart = m_sample, mediaStop = m_sample + frames;
    sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(TRUE);
    // Moved on last, since both the stream times and the media times above need the count from
    // before this buffer.
    m_sample += frames;
}

} // namespace vn::dshow
