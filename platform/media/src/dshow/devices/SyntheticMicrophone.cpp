// The synthetic microphone: a live sound source whose recorded input (one of
// "Microphone", "LINE IN" and "CD", chosen through the inputs' mixers) is a
// sine of its own. Sample k of the stream is the sine at k / rate, so what
// was recorded can be compared sample for sample. Buffers are those the
// graph suggested through IAMBufferNegotiation (else ten of 40 ms), paced by
// the wall clock.
#include "dshow/ClassRegistration.h"
#include "CaptureCategory.h"
#include "dshow/Filters.h"
#include <streams.h>
#include <vnsysdevices.h>
#include <dshow.h>
#include <mmreg.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace vn::dshow {
namespace {

constexpr double kPi = 3.14159265358979323846;

class SyntheticMicrophone;

// An input line of the card: never connected, it carries the mixer.
class LineIn : public CBaseInputPin, public IAMAudioInputMixer {
public:
    LineIn(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, LPCWSTR name, double frequency, bool enabled)
        : CBaseInputPin(L"Line", filter, lock, phr, name), m_frequency(frequency), m_enabled(enabled)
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

    HRESULT STDMETHODCALLTYPE put_Enable(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE get_Enable(BOOL *enable) override
    {
        *enable = m_enabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Mono(BOOL mono) override
    {
        m_mono = mono != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Mono(BOOL *mono) override
    {
        *mono = m_mono;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_MixLevel(double level) override
    {
        if (level < 0.0 || level > 1.0) return E_INVALIDARG;
        m_level = level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_MixLevel(double *level) override
    {
        *level = m_level;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Pan(double pan) override
    {
        if (pan < -1.0 || pan > 1.0) return E_INVALIDARG;
        m_pan = pan;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Pan(double *pan) override
    {
        *pan = m_pan;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Loudness(BOOL loudness) override
    {
        m_loudness = loudness != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Loudness(BOOL *loudness) override
    {
        *loudness = m_loudness;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Treble(double treble) override
    {
        if (std::fabs(treble) > 12.0) return E_INVALIDARG;
        m_treble = treble;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Treble(double *treble) override
    {
        *treble = m_treble;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TrebleRange(double *range) override
    {
        *range = 12.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bass(double bass) override
    {
        if (std::fabs(bass) > 12.0) return E_INVALIDARG;
        m_bass = bass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bass(double *bass) override
    {
        *bass = m_bass;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BassRange(double *range) override
    {
        *range = 12.0;
        return S_OK;
    }

    double Frequency() const { return m_frequency; }
    double Level() const { return m_level; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    double m_frequency;
    std::atomic<bool> m_enabled;
    std::atomic<double> m_level { 1.0 };
    double m_pan { 0.0 }, m_treble { 0.0 }, m_bass { 0.0 };
    bool m_mono { false }, m_loudness { false };
};

CMediaType Pcm(WORD channels, WORD bits, DWORD rate)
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

class MicrophonePin : public CSourceStream, public CaptureCategory, public IAMStreamConfig, public IAMBufferNegotiation {
public:
    MicrophonePin(HRESULT *phr, SyntheticMicrophone *microphone);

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

    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override
    {
        if (!pmt) return E_POINTER;
        if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
        if (pmt->formattype != FORMAT_WaveFormatEx || !pmt->pbFormat || pmt->cbFormat < sizeof(WAVEFORMATEX) - 2)
            return VFW_E_INVALIDMEDIATYPE;
        WAVEFORMATEX wave {};
        std::memcpy(&wave, pmt->pbFormat, sizeof(WAVEFORMATEX) - 2);
        if (wave.nChannels < 1 || wave.nChannels > 2 || (wave.wBitsPerSample != 8 && wave.wBitsPerSample != 16)
            || wave.nSamplesPerSec < 8000 || wave.nSamplesPerSec > 48000)
            return VFW_E_INVALIDMEDIATYPE;
        CAutoLock lock(&m_formatLock);
        m_format = Pcm(wave.nChannels, wave.wBitsPerSample, wave.nSamplesPerSec);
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
        *count = 1;
        *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE **ppmt, BYTE *caps) override
    {
        if (index != 0) return S_FALSE;
        CMediaType mt = Pcm(2, 16, 44100);
        *ppmt = CreateMediaType(&mt);
        AUDIO_STREAM_CONFIG_CAPS c { MEDIATYPE_Audio, 1, 2, 1, 8, 16, 8, 8000, 48000, 1 };
        std::memcpy(caps, &c, sizeof(c));
        return *ppmt ? S_OK : E_OUTOFMEMORY;
    }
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
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (FAILED(hr)) return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadStartPlay() override
    {
        m_sample = 0;
        m_started = std::chrono::steady_clock::now();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *sample) override;
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

private:
    SyntheticMicrophone *m_microphone;
    CCritSec m_formatLock;
    CMediaType m_format;
    ALLOCATOR_PROPERTIES m_suggested { -1, -1, -1, -1 };
    LONGLONG m_sample { 0 };
    std::chrono::steady_clock::time_point m_started;
};

class SyntheticMicrophone : public CSource {
public:
    SyntheticMicrophone(LPUNKNOWN pUnk, HRESULT *phr) : CSource(L"Synthetic Microphone", pUnk, CLSID_SyntheticMicrophone, phr)
    {
        m_pin = new MicrophonePin(phr, this);
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"Microphone", 440.0, true));
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"LINE IN", 660.0, false));
        m_lines.push_back(std::make_unique<LineIn>(this, pStateLock(), phr, L"CD", 880.0, false));
    }
    int GetPinCount() override { return CSource::GetPinCount() + int(m_lines.size()); }
    CBasePin *GetPin(int n) override
    {
        const int outputs = CSource::GetPinCount();
        if (n < outputs) return CSource::GetPin(n);
        n -= outputs;
        return n >= 0 && n < int(m_lines.size()) ? m_lines[size_t(n)].get() : nullptr;
    }
    // The recorded line: its frequency and level; 0 when none is enabled.
    void Recorded(double &frequency, double &level) const
    {
        frequency = level = 0.0;
        for (const auto &line : m_lines)
            if (line->Enabled()) {
                frequency = line->Frequency();
                level = line->Level();
                return;
            }
    }
    // Enabling a line disables the others.
    void Enabled(LineIn *enabled)
    {
        for (auto &line : m_lines)
            if (line.get() != enabled) line->SetEnabled(false);
    }

private:
    MicrophonePin *m_pin;
    std::vector<std::unique_ptr<LineIn>> m_lines;
};

HRESULT STDMETHODCALLTYPE LineIn::put_Enable(BOOL enable)
{
    m_enabled = enable != FALSE;
    if (m_enabled) static_cast<SyntheticMicrophone *>(m_pFilter)->Enabled(this);
    return S_OK;
}

MicrophonePin::MicrophonePin(HRESULT *phr, SyntheticMicrophone *microphone)
    : CSourceStream(L"Synthetic microphone pin", phr, microphone, L"Capture"), m_microphone(microphone)
{
    m_format = Pcm(2, 16, 44100);
}

HRESULT MicrophonePin::FillBuffer(IMediaSample *sample)
{
    WAVEFORMATEX wave {};
    {
        CAutoLock lock(&m_formatLock);
        std::memcpy(&wave, m_format.Format(), sizeof(WAVEFORMATEX) - 2);
    }
    const LONG frames = sample->GetSize() / wave.nBlockAlign;
    for (;;) {
        const auto due = m_started + std::chrono::microseconds(m_sample * 1000000 / wave.nSamplesPerSec);
        while (std::chrono::steady_clock::now() < due) {
            if (StopRequested()) return S_FALSE;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
        }
        // Unplugged, the sound of the time passes unheard.
        if (VnIsSyntheticDevicePlugged(L"Synthetic Microphone")) break;
        m_sample += frames;
    }
    double frequency = 0.0, level = 0.0;
    m_microphone->Recorded(frequency, level);
    BYTE *data = nullptr;
    sample->GetPointer(&data);
    for (LONG f = 0; f < frames; ++f) {
        const double value = 0.5 * level * std::sin(2.0 * kPi * frequency * double(m_sample + f) / wave.nSamplesPerSec);
        for (WORD c = 0; c < wave.nChannels; ++c) {
            if (wave.wBitsPerSample == 8) {
                data[f * wave.nBlockAlign + c] = BYTE(128 + std::lround(value * 127.0));
            } else {
                const int16_t v = int16_t(std::lround(value * 32767.0));
                std::memcpy(data + f * wave.nBlockAlign + c * 2, &v, 2);
            }
        }
    }
    sample->SetActualDataLength(frames * wave.nBlockAlign);
    REFERENCE_TIME start = m_sample * 10000000 / wave.nSamplesPerSec;
    REFERENCE_TIME stop = (m_sample + frames) * 10000000 / wave.nSamplesPerSec;
    sample->SetTime(&start, &stop);
    LONGLONG mediaStart = m_sample, mediaStop = m_sample + frames;
    sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(TRUE);
    m_sample += frames;
    return S_OK;
}

} // namespace

HRESULT CreateSyntheticMicrophone(REFIID riid, void **ppv)
{
    return CreateUnknown<SyntheticMicrophone>(riid, ppv);
}

namespace {
ClassRegistration g_syntheticMicrophone(CLSID_SyntheticMicrophone, &CreateSyntheticMicrophone);
}

} // namespace vn::dshow
