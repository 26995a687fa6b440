// The capture filter over a sound capture device: a live source whose
// capture pin records the device in the integer PCM format set through its
// stream configuration, in the buffers the graph suggested (else ten of
// 40 ms), stamped by the count of samples recorded. Its input pins are the
// card's inputs, never connected: each carries the input's mixer (recording
// from it, and its level).
#include "dshow/ClassRegistration.h"
#include "CaptureCategory.h"
#include <dshow/AudioCapture.h>
#include <streams.h>
#include <dshow.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vn::dshow {
namespace {

constexpr int kReadWaitMs = 20;

CMediaType PcmType(WORD channels, WORD bits, DWORD rate)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto *wave = reinterpret_cast<WAVEFORMATEX *>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    const WORD align = WORD(channels * (bits / 8));
    *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0 };
    mt.SetSampleSize(align);
    return mt;
}

// The device's own format nearest to CD quality.
CMediaType PreferredType(const AudioCaptureRange &range)
{
    const WORD channels = std::clamp<WORD>(2, range.minChannels, range.maxChannels);
    const DWORD rate = std::clamp<DWORD>(44100, range.minRate, range.maxRate);
    WORD bits = range.bits.empty() ? 16 : range.bits.front();
    for (WORD b : range.bits)
        if (b == 16) bits = b;
    return PcmType(channels, bits, rate);
}

// An input of the card: never connected, it carries the input's mixer.
class InputLinePin : public CBaseInputPin, public IAMAudioInputMixer {
public:
    InputLinePin(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, AudioCaptureDevice *device, int line,
                 const AudioCaptureLine &info)
        : CBaseInputPin(L"Input line", filter, lock, phr, info.name.c_str()), m_device(device), m_line(line),
          m_hasLevel(info.hasLevel)
    {
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseInputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseInputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IAMAudioInputMixer) return GetInterface(static_cast<IAMAudioInputMixer *>(this), ppv);
        return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT CheckMediaType(const CMediaType *) override { return S_FALSE; }

    HRESULT STDMETHODCALLTYPE put_Enable(BOOL enable) override
    {
        return m_device->SetEnabled(m_line, enable != FALSE) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_Enable(BOOL *enable) override
    {
        if (!enable) return E_POINTER;
        bool on = false;
        if (!m_device->GetEnabled(m_line, &on)) return E_FAIL;
        *enable = on ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_MixLevel(double level) override
    {
        if (!m_hasLevel) return E_NOTIMPL;
        if (!(level >= 0.0 && level <= 1.0)) return E_INVALIDARG;
        return m_device->SetLevel(m_line, level) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_MixLevel(double *level) override
    {
        if (!level) return E_POINTER;
        if (!m_hasLevel) return E_NOTIMPL;
        return m_device->GetLevel(m_line, level) ? S_OK : E_FAIL;
    }
    // What a sound card's recording controls do not have.
    HRESULT STDMETHODCALLTYPE put_Mono(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Mono(BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Pan(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Pan(double *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Loudness(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Loudness(BOOL *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Treble(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Treble(double *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TrebleRange(double *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Bass(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Bass(double *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BassRange(double *) override { return E_NOTIMPL; }

private:
    AudioCaptureDevice *m_device;
    int m_line;
    bool m_hasLevel;
};

class AudioCapturePin : public CSourceStream, public CaptureCategory, public IAMStreamConfig, public IAMBufferNegotiation {
public:
    AudioCapturePin(HRESULT *phr, CSource *filter, AudioCaptureDevice *device)
        : CSourceStream(L"Audio capture pin", phr, filter, L"Capture"), m_device(device), m_range(device->Range())
    {
        m_format = PreferredType(m_range);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(static_cast<CaptureCategory *>(this)), ppv);
        if (riid == IID_IAMStreamConfig) return GetInterface(static_cast<IAMStreamConfig *>(this), ppv);
        if (riid == IID_IAMBufferNegotiation) return GetInterface(static_cast<IAMBufferNegotiation *>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

    // IAMStreamConfig: integer PCM within the device's range.
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override
    {
        if (!pmt) return E_POINTER;
        if (IsConnected() || !m_pFilter->IsStopped()) return VFW_E_NOT_STOPPED;
        if (pmt->majortype != MEDIATYPE_Audio || pmt->formattype != FORMAT_WaveFormatEx || !pmt->pbFormat
            || pmt->cbFormat < sizeof(WAVEFORMATEX) - 2)
            return VFW_E_INVALIDMEDIATYPE;
        WAVEFORMATEX wave {};
        std::memcpy(&wave, pmt->pbFormat, sizeof(WAVEFORMATEX) - 2);
        if (wave.wFormatTag != WAVE_FORMAT_PCM || wave.nChannels < m_range.minChannels
            || wave.nChannels > m_range.maxChannels || wave.nSamplesPerSec < m_range.minRate
            || wave.nSamplesPerSec > m_range.maxRate
            || std::find(m_range.bits.begin(), m_range.bits.end(), wave.wBitsPerSample) == m_range.bits.end())
            return VFW_E_INVALIDMEDIATYPE;
        CAutoLock lock(&m_formatLock);
        m_format = PcmType(wave.nChannels, wave.wBitsPerSample, wave.nSamplesPerSec);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **ppmt) override
    {
        if (!ppmt) return E_POINTER;
        CAutoLock lock(&m_formatLock);
        *ppmt = CreateMediaType(&m_format);
        return *ppmt ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *count, int *size) override
    {
        if (!count || !size) return E_POINTER;
        *count = int(m_range.bits.size());
        *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE **ppmt, BYTE *caps) override
    {
        if (!ppmt || !caps) return E_POINTER;
        if (index < 0 || size_t(index) >= m_range.bits.size()) return S_FALSE;
        const WORD bits = m_range.bits[size_t(index)];
        const CMediaType preferred = PreferredType(m_range);
        const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(preferred.Format());
        CMediaType mt = PcmType(wave->nChannels, bits, wave->nSamplesPerSec);
        *ppmt = CreateMediaType(&mt);
        if (!*ppmt) return E_OUTOFMEMORY;
        AUDIO_STREAM_CONFIG_CAPS c { MEDIATYPE_Audio, ULONG(m_range.minChannels), ULONG(m_range.maxChannels), 1,
                                     bits, bits, 8, ULONG(m_range.minRate), ULONG(m_range.maxRate), 1 };
        std::memcpy(caps, &c, sizeof(c));
        return S_OK;
    }

    // IAMBufferNegotiation
    HRESULT STDMETHODCALLTYPE SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES *pprop) override
    {
        if (!pprop) return E_POINTER;
        if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
        m_suggested = *pprop;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorProperties(ALLOCATOR_PROPERTIES *pprop) override
    {
        if (!pprop) return E_POINTER;
        if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
        return m_pAllocator->GetProperties(pprop);
    }

    HRESULT GetMediaType(int position, CMediaType *type) override
    {
        if (position < 0) return E_INVALIDARG;
        if (position > 0) return VFW_S_NO_MORE_ITEMS;
        CAutoLock lock(&m_formatLock);
        *type = m_format;
        return S_OK;
    }
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        CAutoLock lock(&m_formatLock);
        return pmt && *pmt == m_format ? S_OK : S_FALSE;
    }
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *) override
    {
        const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(m_format.Format());
        ALLOCATOR_PROPERTIES want { 10, LONG(wave->nAvgBytesPerSec / 25), 1, 0 }, actual {};
        if (m_suggested.cBuffers > 0) want.cBuffers = m_suggested.cBuffers;
        if (m_suggested.cbBuffer > 0) want.cbBuffer = m_suggested.cbBuffer;
        want.cbBuffer -= want.cbBuffer % wave->nBlockAlign;
        if (want.cbBuffer <= 0) return E_INVALIDARG;
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    // The device records while the pin's thread runs; a device that will not
    // record fails the change out of stopped.
    HRESULT OnThreadCreate() override
    {
        CAutoLock lock(&m_formatLock);
        std::memcpy(&m_wave, m_format.Format(), sizeof(WAVEFORMATEX) - 2);
        m_wave.cbSize = 0;
        m_sample = 0;
        return m_device->Start(m_wave) ? S_OK : E_FAIL;
    }
    HRESULT OnThreadDestroy() override
    {
        m_device->Stop();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *sample) override
    {
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        const size_t frames = size_t(sample->GetSize()) / m_wave.nBlockAlign;
        size_t filled = 0;
        while (filled < frames) {
            if (StopRequested()) {
                if (filled == 0) return S_FALSE;
                break;
            }
            const long read = m_device->Read(data + filled * m_wave.nBlockAlign, frames - filled, kReadWaitMs);
            if (read < 0) {
                // The device failed or went: what was recorded is handed on,
                // and the next call reports it.
                if (filled == 0) return E_FAIL;
                break;
            }
            filled += size_t(std::min<long>(read, long(frames - filled)));
        }
        sample->SetActualDataLength(LONG(filled * m_wave.nBlockAlign));
        REFERENCE_TIME start = m_sample * 10000000 / m_wave.nSamplesPerSec;
        REFERENCE_TIME stop = (m_sample + LONGLONG(filled)) * 10000000 / m_wave.nSamplesPerSec;
        sample->SetTime(&start, &stop);
        LONGLONG mediaStart = m_sample, mediaStop = m_sample + LONGLONG(filled);
        sample->SetMediaTime(&mediaStart, &mediaStop);
        sample->SetSyncPoint(TRUE);
        m_sample += LONGLONG(filled);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

private:
    AudioCaptureDevice *m_device;
    AudioCaptureRange m_range;
    CCritSec m_formatLock;
    CMediaType m_format;
    WAVEFORMATEX m_wave {};
    ALLOCATOR_PROPERTIES m_suggested { -1, -1, -1, -1 };
    LONGLONG m_sample = 0;
};

class AudioCaptureFilter : public CSource {
public:
    AudioCaptureFilter(std::unique_ptr<AudioCaptureDevice> device, LPCWSTR name, HRESULT *phr)
        : CSource(name, nullptr, CLSID_AudioCaptureDevice, phr), m_device(std::move(device))
    {
        m_pin = new AudioCapturePin(phr, this, m_device.get());
        const std::vector<AudioCaptureLine> lines = m_device->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            m_lines.push_back(std::make_unique<InputLinePin>(this, pStateLock(), phr, m_device.get(), int(i), lines[i]));
    }
    ~AudioCaptureFilter() override
    {
        // The pin's thread stops the device before the device goes.
        delete m_pin;
        m_lines.clear();
    }
    int GetPinCount() override { return CSource::GetPinCount() + int(m_lines.size()); }
    CBasePin *GetPin(int n) override
    {
        const int outputs = CSource::GetPinCount();
        if (n < outputs) return CSource::GetPin(n);
        n -= outputs;
        return n >= 0 && n < int(m_lines.size()) ? m_lines[size_t(n)].get() : nullptr;
    }

private:
    std::unique_ptr<AudioCaptureDevice> m_device;
    AudioCapturePin *m_pin;
    std::vector<std::unique_ptr<InputLinePin>> m_lines;
};

} // namespace

HRESULT CreateAudioCaptureFilter(std::unique_ptr<AudioCaptureDevice> device, LPCWSTR name, REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!device) return E_FAIL;
    HRESULT hr = S_OK;
    auto *filter = new (std::nothrow) AudioCaptureFilter(std::move(device), name ? name : L"Audio Capture", &hr);
    if (!filter) return E_OUTOFMEMORY;
    filter->NonDelegatingAddRef();
    if (SUCCEEDED(hr)) hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

} // namespace vn::dshow
