// The capture pin of a sound capture filter: integer PCM within the device's
// range, set through IAMStreamConfig (one capability per sample size) before
// the pin connects; buffers suggested through IAMBufferNegotiation, else ten
// of 40 ms, whole sample frames and never empty; samples stamped by the count
// of sample frames recorded since the pin's thread started. What fills the
// buffers is the deriving pin's. Beside it, the base of the card's input
// line pins and the source that lists them after its outputs.
#pragma once

#include "CaptureCategory.h"
#include <dshow/AudioCapture.h>
#include <streams.h>
#include <dshow.h>
#include <memory>
#include <vector>

namespace vn::dshow {

class AudioCapturePin : public CSourceStream, public CaptureCategory, public IAMStreamConfig, public IAMBufferNegotiation {
public:
    // The pin starts in the range's format nearest to CD quality.
    AudioCapturePin(LPCTSTR objectName, HRESULT *phr, CSource *filter, const AudioCaptureRange &range);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return CSourceStream::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CSourceStream::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // IAMStreamConfig
    HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **ppmt) override;
    HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *count, int *size) override;
    HRESULT STDMETHODCALLTYPE GetStreamCaps(int index, AM_MEDIA_TYPE **ppmt, BYTE *caps) override;

    // IAMBufferNegotiation
    HRESULT STDMETHODCALLTYPE SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES *pprop) override;
    HRESULT STDMETHODCALLTYPE GetAllocatorProperties(ALLOCATOR_PROPERTIES *pprop) override;

    HRESULT GetMediaType(int position, CMediaType *type) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT DecideBufferSize(IMemAllocator *allocator, ALLOCATOR_PROPERTIES *) override;
    // Takes the format the thread records in and starts the count; then
    // StartRecording, whose failure fails the change out of stopped.
    HRESULT OnThreadCreate() override;
    HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *, Quality) override { return E_FAIL; }

    // Integer PCM of the format given.
    static CMediaType Pcm(WORD channels, WORD bits, DWORD rate);

protected:
    virtual bool StartRecording(const WAVEFORMATEX &) { return true; }
    // The format the pin's thread records in.
    const WAVEFORMATEX &Wave() const { return m_wave; }
    // Sample frames since the thread started.
    LONGLONG Position() const { return m_sample; }
    // Frames of time that passed unrecorded: the next sample starts later.
    void Skip(LONGLONG frames) { m_sample += frames; }
    // The sample holds the next `frames` sample frames: its length, its
    // times from the count, a sync point; the count moves on.
    void Stamp(IMediaSample *sample, LONGLONG frames);

private:
    const AudioCaptureRange m_range;
    CCritSec m_formatLock;
    CMediaType m_format;
    WAVEFORMATEX m_wave {};
    ALLOCATOR_PROPERTIES m_suggested { -1, -1, -1, -1 };
    LONGLONG m_sample = 0;
};

// An input line of a sound card: a pin that is never connected (it takes no
// type) and carries the line's mixer, which the deriving pin answers.
class AudioLinePin : public CBaseInputPin, public IAMAudioInputMixer {
public:
    AudioLinePin(LPCTSTR objectName, CBaseFilter *filter, CCritSec *lock, HRESULT *phr, LPCWSTR name)
        : CBaseInputPin(objectName, filter, lock, phr, name)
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
};

// A sound capture source's pins: its outputs, then its input lines.
template <class Line> class AudioLineSource : public CSource {
public:
    using CSource::CSource;
    int GetPinCount() override { return CSource::GetPinCount() + int(m_lines.size()); }
    CBasePin *GetPin(int n) override
    {
        const int outputs = CSource::GetPinCount();
        if (n < outputs) return CSource::GetPin(n);
        n -= outputs;
        return n >= 0 && n < int(m_lines.size()) ? m_lines[size_t(n)].get() : nullptr;
    }

protected:
    std::vector<std::unique_ptr<Line>> m_lines;
};

} // namespace vn::dshow
