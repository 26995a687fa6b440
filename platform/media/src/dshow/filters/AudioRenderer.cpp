// The sound renderer: PCM (and float) samples played through wave-out, so on
// whatever device the media layer's sound setting picks. Where no sound
// device opens, no renderer is made, and one whose device does not open for
// the format does not connect, so graphs without sound run their pictures.
// The device opens when the renderer pauses and holds what it is given until
// the renderer runs; about half a second is queued ahead, and a sample beyond
// that waits for the device to play some (that wait paces the stream, as a
// renderer's does). At the end of the stream the renderer reports completion
// once the device has played all it was given.
#include "dshow/ClassRegistration.h"
#include <streams.h>
#include <dshow.h>
#include <mmsystem.h>
#include <captureif.h>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace vn::dshow {
namespace {

constexpr DWORD kQueuedMs = 500;

struct Buffer {
    WAVEHDR header {};
    std::vector<BYTE> data;
};

class AudioRenderer;

class AudioRendererInput : public CBaseInputPin {
public:
    AudioRendererInput(AudioRenderer *renderer, CCritSec *lock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override
    {
        if (!pmt || *pmt->Type() != MEDIATYPE_Audio || *pmt->FormatType() != FORMAT_WaveFormatEx || !pmt->Format()
            || pmt->FormatLength() < sizeof(WAVEFORMATEX))
            return S_FALSE;
        const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(pmt->Format());
        if (sizeof(WAVEFORMATEX) + wave->cbSize > pmt->FormatLength() && wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
            return S_FALSE;
        // What wave-out plays is what the renderer takes.
        return waveOutOpen(nullptr, WAVE_MAPPER, wave, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR ? S_OK : S_FALSE;
    }
    // Without a sound device that opens for the format the renderer does not
    // connect, so a graph without sound still runs its pictures.
    HRESULT CompleteConnect(IPin *peer) override
    {
        HRESULT hr = CBaseInputPin::CompleteConnect(peer);
        if (FAILED(hr)) return hr;
        HWAVEOUT probe = nullptr;
        if (waveOutOpen(&probe, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX *>(m_mt.Format()), 0, 0, CALLBACK_NULL)
            != MMSYSERR_NOERROR)
            return VFW_E_NO_AUDIO_HARDWARE;
        waveOutClose(probe);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *sample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;
    HRESULT STDMETHODCALLTYPE BeginFlush() override;
    HRESULT STDMETHODCALLTYPE EndFlush() override;
    HRESULT Active() override;
    HRESULT Inactive() override;

private:
    AudioRenderer *m_renderer;
};

class AudioRenderer : public CBaseFilter, public IAMAudioRendererStats {
public:
    AudioRenderer(LPUNKNOWN pUnk, HRESULT *phr)
        : CBaseFilter(L"Audio Renderer", pUnk, &m_filterLock, CLSID_AudioRender, phr), m_input(this, &m_filterLock, phr)
    {
        // Without a sound device there is no renderer to make, as before one
        // was built: graphs then leave their sound unrendered.
        const WAVEFORMATEX cd { WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 };
        HWAVEOUT probe = nullptr;
        if (waveOutOpen(&probe, WAVE_MAPPER, &cd, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            if (phr) *phr = VFW_E_NO_AUDIO_HARDWARE;
            return;
        }
        waveOutClose(probe);
    }
    ~AudioRenderer() override { Close(); }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IAMAudioRendererStats) return GetInterface(static_cast<IAMAudioRendererStats *>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &m_input : nullptr; }

    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override
    {
        CAutoLock lock(&m_filterLock);
        HRESULT hr = CBaseFilter::Run(start);
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_device) waveOutRestart(m_device);
        m_changed.notify_all();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        CAutoLock lock(&m_filterLock);
        const bool wasRunning = m_State == State_Running;
        HRESULT hr = CBaseFilter::Pause();
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> guard(m_lock);
        if (wasRunning && m_device) waveOutPause(m_device);
        return hr;
    }

    // IAMAudioRendererStats: AM_AUDREND_STAT_PARAM_BUFFERFULLNESS (what is
    // queued, in percent of what may be) and the count of samples played.
    HRESULT STDMETHODCALLTYPE GetStatParam(DWORD param, DWORD *first, DWORD *second) override
    {
        if (!first || !second) return E_POINTER;
        std::lock_guard<std::mutex> guard(m_lock);
        *second = 0;
        if (param == kStatBufferFullness) {
            *first = m_limit ? DWORD(std::min<uint64_t>(100, m_queuedBytes * 100 / m_limit)) : 0;
            return S_OK;
        }
        if (param == kStatSamplesPlayed) {
            *first = m_samplesPlayed;
            return S_OK;
        }
        return E_INVALIDARG;
    }

    // The device opens for the connected format; false when it cannot.
    bool Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_device) return true;
        const CMediaType &mt = m_input.CurrentMediaType();
        const auto *wave = reinterpret_cast<const WAVEFORMATEX *>(mt.Format());
        if (!wave) return false;
        m_format.assign(mt.Format(), mt.Format() + mt.FormatLength());
        m_blockAlign = wave->nBlockAlign ? wave->nBlockAlign : 1;
        m_limit = std::max<uint64_t>(uint64_t(wave->nAvgBytesPerSec) * kQueuedMs / 1000, m_blockAlign);
        if (waveOutOpen(&m_device, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX *>(m_format.data()),
                        reinterpret_cast<DWORD_PTR>(&Done), reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
            != MMSYSERR_NOERROR) {
            m_device = nullptr;
            return false;
        }
        if (m_State != State_Running) waveOutPause(m_device);
        m_endPending = false;
        m_samplesPlayed = 0;
        m_finished = 0;
        return true;
    }
    void Close() { Reset(true); }
    HRESULT Play(IMediaSample *sample)
    {
        BYTE *data = nullptr;
        if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
        const LONG length = sample->GetActualDataLength();
        if (length <= 0) return S_OK;
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_device) return VFW_E_WRONG_STATE;
        // Room in the queue: the device plays some (or the renderer runs,
        // stops or flushes) meanwhile.
        while (m_device && !m_input.IsFlushing() && m_queuedBytes > 0 && m_queuedBytes + uint64_t(length) > m_limit) {
            Reclaim(m_device, false);
            if (m_queuedBytes + uint64_t(length) <= m_limit) break;
            m_changed.wait_for(guard, std::chrono::milliseconds(50));
        }
        if (!m_device || m_input.IsFlushing()) return S_FALSE;
        Reclaim(m_device, false);
        auto buffer = std::make_unique<Buffer>();
        // Whole frames only: a torn frame would shift every channel after it.
        const LONG whole = length - length % LONG(m_blockAlign);
        buffer->data.assign(data, data + whole);
        buffer->header.lpData = reinterpret_cast<LPSTR>(buffer->data.data());
        buffer->header.dwBufferLength = DWORD(whole);
        if (whole == 0 || waveOutPrepareHeader(m_device, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            return S_OK;
        if (waveOutWrite(m_device, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(m_device, &buffer->header, sizeof(WAVEHDR));
            return E_FAIL;
        }
        m_queuedBytes += uint64_t(whole);
        m_queue.push_back(std::move(buffer));
        return S_OK;
    }
    void EndOfStream()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_device) Reclaim(m_device, false);
        if (!m_device || m_queue.empty()) {
            guard.unlock();
            Complete();
            return;
        }
        m_endPending = true;
    }
    void Flush() { Reset(false); }

private:
    // Gives back all that was queued, played or not (a sample waiting for
    // room goes on); then closes the device, or holds it paused unless running.
    void Reset(bool close)
    {
        HWAVEOUT device;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            device = m_device;
            if (close) m_device = nullptr;
            m_endPending = false;
            m_changed.notify_all();
        }
        if (!device) return;
        waveOutReset(device);
        std::lock_guard<std::mutex> guard(m_lock);
        Reclaim(device, true);
        if (close) waveOutClose(device);
        else if (m_State != State_Running) waveOutPause(device);
    }

    void Complete() { NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter *>(this))); }

    static constexpr DWORD kStatBufferFullness = 1, kStatSamplesPlayed = 6;

    // The device's completion thread: a buffer was played (or given back).
    static void CALLBACK Done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
    {
        if (message != WOM_DONE) return;
        auto *self = reinterpret_cast<AudioRenderer *>(instance);
        bool complete = false;
        {
            std::lock_guard<std::mutex> guard(self->m_lock);
            ++self->m_finished;
            self->m_changed.notify_all();
            if (self->m_endPending && self->m_finished >= self->m_queue.size()) {
                self->m_endPending = false;
                complete = true;
            }
        }
        if (complete) self->Complete();
    }

    // Gives back the buffers the device is done with, which it finishes in
    // the order given (all of them after a reset, played or not).
    void Reclaim(HWAVEOUT device, bool all)
    {
        while (!m_queue.empty() && (all || m_finished > 0)) {
            Buffer &buffer = *m_queue.front();
            waveOutUnprepareHeader(device, &buffer.header, sizeof(WAVEHDR));
            m_queuedBytes -= buffer.header.dwBufferLength;
            if (!all) m_samplesPlayed += buffer.header.dwBufferLength / m_blockAlign;
            if (m_finished > 0) --m_finished;
            m_queue.pop_front();
        }
        if (all) m_finished = 0;
    }

    CCritSec m_filterLock;
    AudioRendererInput m_input;
    std::mutex m_lock;  // below
    std::condition_variable m_changed;
    HWAVEOUT m_device = nullptr;
    std::vector<BYTE> m_format;
    DWORD m_blockAlign = 1;
    uint64_t m_limit = 0;
    uint64_t m_queuedBytes = 0;
    DWORD m_samplesPlayed = 0;
    size_t m_finished = 0;  // buffers at the queue's front the device has finished
    bool m_endPending = false;
    std::deque<std::unique_ptr<Buffer>> m_queue;
};

AudioRendererInput::AudioRendererInput(AudioRenderer *renderer, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Audio renderer input", renderer, lock, phr, L"Audio Input pin (rendered)"), m_renderer(renderer)
{
}

HRESULT STDMETHODCALLTYPE AudioRendererInput::Receive(IMediaSample *sample)
{
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    return m_renderer->Play(sample);
}

HRESULT STDMETHODCALLTYPE AudioRendererInput::EndOfStream()
{
    if (IsFlushing()) return S_OK;
    m_renderer->EndOfStream();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AudioRendererInput::BeginFlush()
{
    HRESULT hr = CBaseInputPin::BeginFlush();
    m_renderer->Flush();
    return hr;
}

HRESULT STDMETHODCALLTYPE AudioRendererInput::EndFlush() { return CBaseInputPin::EndFlush(); }

HRESULT AudioRendererInput::Active()
{
    HRESULT hr = CBaseInputPin::Active();
    if (FAILED(hr)) return hr;
    return m_renderer->Open() ? S_OK : E_FAIL;
}

HRESULT AudioRendererInput::Inactive()
{
    HRESULT hr = CBaseInputPin::Inactive();
    m_renderer->Close();
    return hr;
}

HRESULT CreateAudioRenderer(REFIID riid, void **ppv) { return CreateUnknown<AudioRenderer>(riid, ppv); }

ClassRegistration g_audioRenderer(CLSID_AudioRender, &CreateAudioRenderer);

} // namespace
} // namespace vn::dshow
