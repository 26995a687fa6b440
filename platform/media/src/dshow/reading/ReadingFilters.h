// The reading filters over FFmpeg's libraries: the file source, the
// splitters (one class under each container splitter's identifier) and the
// decoders (one class under each decoder's identifier, the DV decoder and
// the media-object wrapper among them). They connect and describe their
// streams (types, lengths, frame and sample counts); they do not stream
// samples yet.
#pragma once
#include "dshow/reading/ReadingTypes.h"
#include <memory>
#include <vector>

namespace vn::dshow {

HRESULT CreateFileSource(REFIID riid, void **ppv);

// The length, frames and samples of one stream through IMediaSeeking.
class StreamSeeking : public IMediaSeeking {
public:
    void SetLengths(LONGLONG length, LONGLONG frames, LONGLONG samples);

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
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG *, DWORD, LONGLONG *, DWORD) override { return E_NOTIMPL; }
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
};

} // namespace vn::dshow
