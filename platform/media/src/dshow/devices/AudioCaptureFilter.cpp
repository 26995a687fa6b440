// The capture filter over a sound capture device: a live source whose
// capture pin records the device in the integer PCM format set through its
// stream configuration, in the buffers the graph suggested (else ten of
// 40 ms), stamped by the count of samples recorded. Its input pins are the
// card's inputs, never connected: each carries the input's mixer (recording
// from it, and its level).
#include "dshow/ClassRegistration.h"
#include "AudioCapturePin.h"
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

// An input of the card: never connected, it carries the input's mixer.
class InputLinePin : public AudioLinePin {
public:
    InputLinePin(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, AudioCaptureDevice *device, int line,
                 const AudioCaptureLine &info)
        : AudioLinePin(L"Input line", filter, lock, phr, info.name.c_str()), m_device(device), m_line(line),
          m_hasLevel(info.hasLevel)
    {
    }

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

class DeviceCapturePin : public AudioCapturePin {
public:
    DeviceCapturePin(HRESULT *phr, CSource *filter, AudioCaptureDevice *device)
        : AudioCapturePin(L"Audio capture pin", phr, filter, device->Range()), m_device(device)
    {
    }
    // The device records while the pin's thread runs.
    bool StartRecording(const WAVEFORMATEX &wave) override { return m_device->Start(wave); }
    HRESULT OnThreadDestroy() override
    {
        m_device->Stop();
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample *sample) override
    {
        const WAVEFORMATEX &wave = Wave();
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        const size_t frames = size_t(sample->GetSize()) / wave.nBlockAlign;
        size_t filled = 0;
        while (filled < frames) {
            if (StopRequested()) {
                if (filled == 0) return S_FALSE;
                break;
            }
            const long read = m_device->Read(data + filled * wave.nBlockAlign, frames - filled, kReadWaitMs);
            if (read < 0) {
                // The device failed or went: what was recorded is handed on,
                // and the next call reports it.
                if (filled == 0) return E_FAIL;
                break;
            }
            filled += size_t(std::min<long>(read, long(frames - filled)));
        }
        Stamp(sample, LONGLONG(filled));
        return S_OK;
    }

private:
    AudioCaptureDevice *m_device;
};

class AudioCaptureFilter : public AudioLineSource<InputLinePin> {
public:
    AudioCaptureFilter(std::unique_ptr<AudioCaptureDevice> device, LPCWSTR name, HRESULT *phr)
        : AudioLineSource(name, nullptr, CLSID_AudioCaptureDevice, phr), m_device(std::move(device))
    {
        m_pin = new DeviceCapturePin(phr, this, m_device.get());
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

private:
    std::unique_ptr<AudioCaptureDevice> m_device;
    DeviceCapturePin *m_pin;
};

} // namespace

HRESULT CreateAudioCaptureFilter(std::unique_ptr<AudioCaptureDevice> device, LPCWSTR name, REFIID riid, void **ppv)
{
    return CreateDeviceFilter<AudioCaptureFilter>(std::move(device), name ? name : L"Audio Capture", riid, ppv);
}

} // namespace vn::dshow
