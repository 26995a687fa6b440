/*
 * Answers IMediaSeeking calls for a stream pin from a few stored lengths, and offers the pin's
 * single media type to whatever connects to it. SetLengths and SetSeeker supply what the other
 * calls depend on: a negative length means unknown, and a null seeker means no positioning.
 * Lengths and the current position are expressed in the format chosen by SetTimeFormat, while the
 * seeker takes 100-nanosecond units, so SetPositions converts from one to the other.
 */
#include "dshow/reading/ReadingFilters.h"

namespace vn::dshow {

namespace {
constexpr DWORD kCanSeekAbsolute = 0x00000001;  // AM_SEEKING_CanSeekAbsolute
constexpr DWORD kCanGetDuration = 0x00000100;  // AM_SEEKING_CanGetDuration
}

void StreamSeeking::SetLengths(LONGLONG length, LONGLONG frames, LONGLONG samples)
{
    m_length = length;
    m_frames = frames;
    m_samples = samples;
}

// The seeker is kept as a bare pointer and called by later SetPositions calls, so it must outlive
// its use here. A rate of 0 or less makes seeking in the matching format answer E_NOTIMPL.
void StreamSeeking::SetSeeker(StreamSeeker *seeker, AVRational frameRate, int sampleRate)
{
    m_seeker = seeker;
    m_frameRate = frameRate;
    m_sampleRate = sampleRate;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *, DWORD)
{
    const DWORD how = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
    // Tested before pCurrent, so a caller that moves nothing may pass null.
    if (how == AM_SEEKING_NoPositioning) return S_OK;
    if (!pCurrent) return E_POINTER;
    if (how != AM_SEEKING_AbsolutePositioning) return E_INVALIDARG;
    if (!m_seeker) return E_NOTIMPL;
    const LONGLONG position = *pCurrent;
    if (position < 0) return E_INVALIDARG;
    REFERENCE_TIME time = position;
    if (m_format == TIME_FORMAT_FRAME) {
        if (m_frameRate.num <= 0 || m_frameRate.den <= 0) return E_NOTIMPL;
        // av_rescale keeps the intermediate product from overflowing 64 bits and rounds to
        // nearest. Frame 50 at 25/1 gives 50 * 10000000 / 25 = 20000000, which is two seconds.
        time = av_rescale(position, 10000000LL * m_frameRate.den, m_frameRate.num);
    } else if (m_format == TIME_FORMAT_SAMPLE) {
        if (m_sampleRate <= 0) return E_NOTIMPL;
        // Sample 22050 at 44100 a second gives 5000000, half a second.
        time = av_rescale(position, 10000000LL, m_sampleRate);
    }
    const HRESULT hr = m_seeker->SeekTo(time);
    // Kept in the caller's format, not as the converted time, and only once the seeker has
    // accepted the move.
    if (SUCCEEDED(hr)) m_current = position;
    return hr;
}

LONGLONG StreamSeeking::LengthIn(const GUID &format) const
{
    if (format == TIME_FORMAT_FRAME) return m_frames;
    if (format == TIME_FORMAT_SAMPLE) return m_samples;
    return m_length;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetCapabilities(DWORD *pCapabilities)
{
    if (!pCapabilities) return E_POINTER;
    *pCapabilities = (m_length >= 0 ? kCanGetDuration : 0) | (m_seeker ? kCanSeekAbsolute : 0);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::CheckCapabilities(DWORD *pCapabilities)
{
    if (!pCapabilities) return E_POINTER;
    DWORD have = 0;
    GetCapabilities(&have);
    const DWORD asked = *pCapabilities;
    *pCapabilities &= have;
    // Asking for 0x101 when only 0x100 is on offer leaves 0x100 and answers S_FALSE. Asking for 0
    // counts as fully met and answers S_OK.
    return *pCapabilities == asked ? S_OK : (*pCapabilities ? S_FALSE : E_FAIL);
}

HRESULT STDMETHODCALLTYPE StreamSeeking::IsFormatSupported(const GUID *pFormat)
{
    if (!pFormat) return E_POINTER;
    if (*pFormat == TIME_FORMAT_MEDIA_TIME) return S_OK;
    if (*pFormat == TIME_FORMAT_FRAME) return m_frames >= 0 ? S_OK : S_FALSE;
    if (*pFormat == TIME_FORMAT_SAMPLE) return m_samples >= 0 ? S_OK : S_FALSE;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::QueryPreferredFormat(GUID *pFormat)
{
    if (!pFormat) return E_POINTER;
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetTimeFormat(GUID *pFormat)
{
    if (!pFormat) return E_POINTER;
    *pFormat = m_format;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::IsUsingTimeFormat(const GUID *pFormat)
{
    if (!pFormat) return E_POINTER;
    return *pFormat == m_format ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::SetTimeFormat(const GUID *pFormat)
{
    if (!pFormat) return E_POINTER;
    // S_FALSE is a success code, so the test must be against S_OK; SUCCEEDED would let unsupported
    // formats through.
    if (IsFormatSupported(pFormat) != S_OK) return E_INVALIDARG;
    m_format = *pFormat;
    m_current = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetDuration(LONGLONG *pDuration)
{
    if (!pDuration) return E_POINTER;
    const LONGLONG length = LengthIn(m_format);
    if (length < 0) return E_NOTIMPL;
    *pDuration = length;
    return S_OK;
}

// SetPositions ignores the stop it is given, so the stop is the end of the stream, and is
// E_NOTIMPL when that length is unknown.
HRESULT STDMETHODCALLTYPE StreamSeeking::GetStopPosition(LONGLONG *pStop) { return GetDuration(pStop); }

HRESULT STDMETHODCALLTYPE StreamSeeking::GetCurrentPosition(LONGLONG *pCurrent)
{
    if (!pCurrent) return E_POINTER;
    *pCurrent = m_current;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetPositions(LONGLONG *pCurrent, LONGLONG *pStop)
{
    if (pCurrent) *pCurrent = m_current;
    return pStop ? GetDuration(pStop) : S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest)
{
    if (pEarliest) *pEarliest = 0;
    return pLatest ? GetDuration(pLatest) : S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetRate(double *pdRate)
{
    if (!pdRate) return E_POINTER;
    *pdRate = 1.0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StreamSeeking::GetPreroll(LONGLONG *pllPreroll)
{
    if (!pllPreroll) return E_POINTER;
    *pllPreroll = 0;
    return S_OK;
}

StreamOutputPin::StreamOutputPin(CBaseFilter *filter, CCritSec *lock, HRESULT *phr, LPCWSTR name, const CMediaType &type,
                                 LONG bufferBytes)
    : CBaseOutputPin(L"Stream output", filter, lock, phr, name), m_type(type), m_bufferBytes(bufferBytes)
{
}

HRESULT STDMETHODCALLTYPE StreamOutputPin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking *>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT StreamOutputPin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (iPosition < 0) return E_INVALIDARG;
    // This is a success code that ends the enumeration: the one type sits at position 0.
    if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_type;
    return S_OK;
}

HRESULT StreamOutputPin::DecideBufferSize(IMemAllocator *alloc, ALLOCATOR_PROPERTIES *)
{
    // Asks for four buffers of m_bufferBytes each, with alignment 1 and no prefix.
    ALLOCATOR_PROPERTIES want { 4, m_bufferBytes, 1, 0 }, actual {};
    return alloc->SetProperties(&want, &actual);
}

} // namespace vn::dshow
