// The reading filters over FFmpeg's libraries: the file source, the
// splitters (one class under each container splitter's identifier) and the
// decoders (one class under each decoder's identifier, the DV decoder and
// the media-object wrapper among them). They connect and describe their
// streams (types, lengths, frame and sample counts). Once paused, a splitter
// delivers its streams' packets on a streaming thread of its own, each
// decoder decodes on that thread and delivers pictures or sound downstream,
// and the end of the file goes down as end of stream. A stream's seeking
// moves the splitter: the streaming stops, what is downstream is flushed,
// and a new segment starts at the position; what comes before it (the
// decoding from the preceding key frame, the head of a packet of PCM) is
// not delivered.
#pragma once
#include "dshow/reading/ReadingTypes.h"
#include <memory>
#include <new>
#include <vector>

namespace vn::dshow {

HRESULT CreateFileSource(REFIID riid, void **ppv);

// What a stream's seeking moves: the filter that reads its container.
struct StreamSeeker {
    // The new segment starts at position (100 ns from the stream's start).
    virtual HRESULT SeekTo(REFERENCE_TIME position) = 0;

protected:
    ~StreamSeeker() = default;
};

// The length, frames and samples of one stream through IMediaSeeking, and
// seeking to an absolute position in the time format chosen.
class StreamSeeking : public IMediaSeeking {
public:
    void SetLengths(LONGLONG length, LONGLONG frames, LONGLONG samples);
    // Frame and sample positions convert at these rates; without a seeker
    // the stream does not seek.
    void SetSeeker(StreamSeeker *seeker, AVRational frameRate, int sampleRate);

    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD *pCapabilities) override;
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD *pCapabilities) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG *pDuration) override;
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG *pStop) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG *pCurrent) override;
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG *, const GUID *, LONGLONG, const GUID *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG *pCurrent, LONGLONG *pStop) override;
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest) override;
    HRESULT STDMETHODCALLTYPE SetRate(double dRate) override { return dRate == 1.0 ? S_OK : E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRate(double *pdRate) override;
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG *pllPreroll) override;

private:
    LONGLONG LengthIn(const GUID &format) const;
    GUID m_format { TIME_FORMAT_MEDIA_TIME };
    LONGLONG m_length { -1 };
    LONGLONG m_frames { -1 };
    LONGLONG m_samples { -1 };
    StreamSeeker *m_seeker { nullptr };
    AVRational m_frameRate { 0, 1 };
    int m_sampleRate { 0 };
    LONGLONG m_current { 0 };  // in the time format chosen
};

// An output of one fixed type with its stream's lengths (the splitters').
class StreamOutputPin : public CBaseOutputPin, public StreamSeeking {
public:
    StreamOutputPin(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, LPCWSTR name, const CMediaType &type,
                    LONG bufferBytes);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_pFilter->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_pFilter->Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT CheckMediaType(const CMediaType *pmt) override { return *pmt == m_type ? S_OK : S_FALSE; }
    HRESULT DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *) override;

    // The container's stream this pin delivers.
    int GetStreamIndex() const { return m_stream; }
    void SetStreamIndex(int stream) { m_stream = stream; }
    LONG GetBufferBytes() const { return m_bufferBytes; }
    const CMediaType &GetType() const { return m_type; }

private:
    CMediaType m_type;
    LONG m_bufferBytes;
    int m_stream { -1 };
};

// A new filter of class T made with its class identifier, handed out as riid.
template <class T> HRESULT CreateFilterOfClass(const CLSID &clsid, REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    HRESULT hr = S_OK;
    auto *filter = new (std::nothrow) T(clsid, &hr);
    if (!filter) return E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete filter;
        return hr;
    }
    filter->NonDelegatingAddRef();
    hr = filter->NonDelegatingQueryInterface(riid, ppv);
    filter->NonDelegatingRelease();
    return hr;
}

} // namespace vn::dshow
