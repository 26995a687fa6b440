/*
 * A DirectShow renderer filter that passes samples to a callback instead of showing or playing
 * them. One of the Configure methods decides which media types the input pin takes when it is
 * connected, and during connection the pin also settles whether the consumer's own allocator is
 * used. While streaming, Receive blocks the upstream thread until the consumer has called
 * NotifyMinerReady, then delivers the sample with its segment time. Three manual-reset events
 * steer that wait: stop, flush and ready. The pin keeps no state of its own for this; it works on
 * the filter's members.
 */
#include "engine/dshow/MinerRenderer.h"

#include <mmreg.h>
#include <synchapi.h>
#include <cmath>

namespace {

bool IsUncompressedVideo(const CMediaType &mt)
{
    if (*mt.Type() != MEDIATYPE_Video) return false;
    const GUID &sub = *mt.Subtype();
    if (sub != MEDIASUBTYPE_RGB32 && sub != MEDIASUBTYPE_ARGB32 && sub != MEDIASUBTYPE_RGB24) return false;
    if (*mt.FormatType() == FORMAT_VideoInfo) return VnVideoInfo(&mt) != nullptr;
    return *mt.FormatType() == FORMAT_VideoInfo2 && mt.Format() && mt.FormatLength() >= sizeof(VIDEOINFOHEADER2);
}

bool IsPCM(const CMediaType &mt)
{
    // The block's length is checked before the format tag is read from it. Tag 1 is plain PCM, so
    // extensible wave formats are refused.
    return *mt.Type() == MEDIATYPE_Audio && *mt.Subtype() == MEDIASUBTYPE_PCM && *mt.FormatType() == FORMAT_WaveFormatEx
           && mt.Format() && mt.FormatLength() >= sizeof(WAVEFORMATEX)
           && reinterpret_cast<const WAVEFORMATEX *>(mt.Format())->wFormatTag == 1;
}

const BITMAPINFOHEADER *PictureHeader(const CMediaType &mt)
{
    if (const VIDEOINFOHEADER *vih = VnVideoInfo(&mt)) return &vih->bmiHeader;
    if (*mt.FormatType() == FORMAT_VideoInfo2 && mt.Format() && mt.FormatLength() >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2 *>(mt.Format())->bmiHeader;
    return nullptr;
}

} // namespace

CMinerRendererInputPin::CMinerRendererInputPin(CMinerRenderer *filter, CCritSec *lock, HRESULT *phr)
    : CBaseInputPin(L"Quarn AV Renderer input pin", filter, lock, phr, L"Quarn AV Renderer input pin"), m_renderer(filter)
{
}

// Which test applies depends on the mode the filter was configured for. Only the Configured mode
// leaves the switch and compares the type with m_configured.
HRESULT CMinerRendererInputPin::CheckMediaType(const CMediaType *pmt)
{
    const CMediaType &want = m_renderer->m_configured;
    switch (m_renderer->m_accepting) {
    case CMinerRenderer::Accepting::Uncompressed:
        return IsUncompressedVideo(*pmt) || IsPCM(*pmt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    case CMinerRenderer::Accepting::ShotDetection: {
        // Every RGB picture the scene measure counts.
        const GUID &sub = *pmt->Subtype();
        // Unlike the Uncompressed mode, this one also takes 16-bit RGB.
        const bool rgb = sub == MEDIASUBTYPE_RGB24 || sub == MEDIASUBTYPE_RGB32 || sub == MEDIASUBTYPE_ARGB32
                         || sub == MEDIASUBTYPE_RGB565 || sub == MEDIASUBTYPE_RGB555;
        const bool described = *pmt->FormatType() == FORMAT_VideoInfo
                                   ? VnVideoInfo(pmt) != nullptr
                                   : *pmt->FormatType() == FORMAT_VideoInfo2 && pmt->Format()
                                         && pmt->FormatLength() >= sizeof(VIDEOINFOHEADER2);
        return *pmt->Type() == MEDIATYPE_Video && rgb && described ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Takes whatever is offered, compressed types included.
    case CMinerRenderer::Accepting::Capture:
        return S_OK;
    case CMinerRenderer::Accepting::Configured:
        break;
    }
    if (*pmt->Type() != *want.Type() || *pmt->Subtype() != *want.Subtype()) return VFW_E_TYPE_NOT_ACCEPTED;
    if (*want.Type() == MEDIATYPE_Audio) {
        if (!IsPCM(*pmt)) return VFW_E_TYPE_NOT_ACCEPTED;
        const auto *a = reinterpret_cast<const WAVEFORMATEX *>(pmt->Format());
        const auto *b = reinterpret_cast<const WAVEFORMATEX *>(want.Format());
        // Only rate, channels and sample size must agree; the block size and byte rate are not
        // compared.
        return a->nSamplesPerSec == b->nSamplesPerSec && a->nChannels == b->nChannels && a->wBitsPerSample == b->wBitsPerSample
                   ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    const BITMAPINFOHEADER *a = PictureHeader(*pmt);
    const BITMAPINFOHEADER *b = PictureHeader(want);
    if (!a || !b) return VFW_E_TYPE_NOT_ACCEPTED;
    // The sign of the height only tells the row order, so a top-down -480 matches a bottom-up 480.
    // Frame rate, interlacing and aspect are not compared.
    return a->biWidth == b->biWidth && std::abs(a->biHeight) == std::abs(b->biHeight) && a->biBitCount == b->biBitCount
                   && a->biCompression == b->biCompression
               ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMinerRendererInputPin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    // One type is offered, at position 0, and only in the Configured mode. In the other modes the
    // upstream pin has to propose its own types.
    if (iPosition < 0) return E_INVALIDARG;
    if (iPosition > 0 || m_renderer->m_accepting != CMinerRenderer::Accepting::Configured) return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_renderer->m_configured;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::GetAllocator(IMemAllocator **ppAllocator)
{
    if (!ppAllocator) return E_POINTER;
    // The consumer's allocator, once set, is offered ahead of the base class's, with a reference
    // for the caller.
    if (IMemAllocator *mine = m_renderer->m_mineAllocator) {
        mine->AddRef();
        *ppAllocator = mine;
        return S_OK;
    }
    return CBaseInputPin::GetAllocator(ppAllocator);
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly)
{
    // The upstream pin may settle on another allocator than the one offered, so the choice is
    // recognised by its pointer and kept for UsingMineAllocator.
    const bool mine = pAllocator && pAllocator == m_renderer->m_mineAllocator;
    // The consumer writes into its own buffers: they cannot be read-only.
    if (mine && bReadOnly) return E_FAIL;
    HRESULT hr = CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
    if (FAILED(hr)) return hr;
    m_renderer->m_usingMineAllocator = mine;
    CAutoLock lock(&m_renderer->m_lock);
    if (IMinerRendererCallback *callback = m_renderer->m_callback) hr = callback->OnAllocatorChanged(pAllocator);
    return hr;
}

HRESULT CMinerRendererInputPin::SetMediaType(const CMediaType *pmt)
{
    HRESULT hr = CBaseInputPin::SetMediaType(pmt);
    if (FAILED(hr)) return hr;
    CAutoLock lock(&m_renderer->m_lock);
    // The callback's result is returned as it is, so a consumer can report that it cannot handle
    // the type.
    if (IMinerRendererCallback *callback = m_renderer->m_callback) return callback->OnMediaTypeChanged(*pmt);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::Receive(IMediaSample *pSample)
{
    // The base class checks the stream's state first. Anything but S_OK, such as S_FALSE during a
    // flush, goes back upstream without reaching the callback.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK) return hr;
    // Every sample is due at once; it waits only for the reader, or for the stop.
    const HANDLE waits[3] = { m_renderer->m_stopSignal, m_renderer->m_flushSignal, m_renderer->m_readyEvent };
    // The lowest signalled index wins, so a stop or a flush goes before delivery even when the
    // reader is ready.
    const DWORD which = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (which == WAIT_OBJECT_0) return VFW_E_STATE_CHANGED;
    if (which == WAIT_OBJECT_0 + 1) return S_FALSE;
    if (which != WAIT_OBJECT_0 + 2) return E_FAIL;
    IMinerRendererCallback *callback = m_renderer->m_callback;
    if (!callback) return S_OK;
    // A sample without times is taken to be at the segment's start.
    REFERENCE_TIME start = 0, stop = 0;
    HRESULT times = pSample->GetTime(&start, &stop);
    // VFW_S_NO_STOP_TIME is a success code, so it passes this test and needs its own case: the
    // sample gets a length of zero.
    if (FAILED(times)) start = stop = 0;
    else if (times == VFW_S_NO_STOP_TIME) stop = start;
    // Sample times count from the segment's start. In a segment that starts at 50,000,000 (5 s), a
    // sample at 400,000 is reported at 50,400,000.
    return callback->ReceiveSample(pSample, start + m_renderer->m_segmentStart, stop + m_renderer->m_segmentStart);
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    m_renderer->m_segmentStart = tStart;
    return CBaseInputPin::NewSegment(tStart, tStop, dRate);
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::EndOfStream()
{
    // Receive queues nothing, so completion can be reported at once. During a flush the end
    // belongs to data being thrown away and is not reported.
    if (IsFlushing()) return S_OK;
    return m_renderer->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter *>(m_renderer)));
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::BeginFlush()
{
    // Set before the base class flushes, so a sample waiting in Receive is let go.
    SetEvent(m_renderer->m_flushSignal);
    return CBaseInputPin::BeginFlush();
}

HRESULT STDMETHODCALLTYPE CMinerRendererInputPin::EndFlush()
{
    ResetEvent(m_renderer->m_flushSignal);
    return CBaseInputPin::EndFlush();
}

HRESULT CMinerRendererInputPin::BreakConnect()
{
    // The next connection settles its allocator afresh through NotifyAllocator.
    m_renderer->m_usingMineAllocator = false;
    return CBaseInputPin::BreakConnect();
}

CMinerRenderer::CMinerRenderer(LPCTSTR name, LPUNKNOWN owner, HRESULT *phr)
    : CBaseFilter(name, owner, &m_lock, CLSID_MinerRenderer, phr), m_input(this, &m_lock, phr)
{
    // Starts signalled because the filter starts out stopped: a sample arriving before Pause or
    // Run is turned away, not left waiting for the reader.
    m_stopSignal = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_flushSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // An error already reported by the base class or the pin is kept.
    if ((!m_stopSignal || !m_readyEvent || !m_flushSignal) && phr && SUCCEEDED(*phr)) *phr = E_OUTOFMEMORY;
}

CMinerRenderer::~CMinerRenderer()
{
    if (m_mineAllocator) m_mineAllocator->Release();
    if (m_stopSignal) CloseHandle(m_stopSignal);
    if (m_readyEvent) CloseHandle(m_readyEvent);
    if (m_flushSignal) CloseHandle(m_flushSignal);
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IMinerRenderer) return GetInterface(static_cast<IMinerRenderer *>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::Stop()
{
    // Before the lock: a sample waiting in Receive must be let go first.
    SetEvent(m_stopSignal);
    return CBaseFilter::Stop();
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::Pause()
{
    // Cleared before the base class changes state, or the first samples would find the stop still
    // signalled and fail in Receive.
    ResetEvent(m_stopSignal);
    return CBaseFilter::Pause();
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::Run(REFERENCE_TIME tStart)
{
    ResetEvent(m_stopSignal);
    return CBaseFilter::Run(tStart);
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::SetCallback(IMinerRendererCallback *callback)
{
    CAutoLock lock(&m_lock);
    // Null is allowed: Receive then accepts samples and passes them to nobody.
    m_callback = callback;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::SetAllocator(IMemAllocator *allocator)
{
    CAutoLock lock(&m_lock);
    // Referenced before the old one is released, in case both are the same. The filter keeps this
    // reference until the next call or its destruction.
    if (allocator) allocator->AddRef();
    if (m_mineAllocator) m_mineAllocator->Release();
    m_mineAllocator = allocator;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::UsingMineAllocator()
{
    CAutoLock lock(&m_lock);
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    // Both answers are success codes, so callers must compare with S_OK; SUCCEEDED cannot tell
    // them apart.
    return m_usingMineAllocator ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::ConfigureForVideo(DWORD compression, WORD bitsPerPixel, LONG width, LONG height,
                                                            double pixelAspect, DWORD interlaceFlags, double frameRate)
{
    // A negative height is valid and means top-down rows.
    if (width <= 0 || height == 0) return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Video);
    const GUID subtype = compression != BI_RGB ? VnFourCCSubtype(compression)
                         : bitsPerPixel == 24 ? MEDIASUBTYPE_RGB24 : MEDIASUBTYPE_RGB32;
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo2);
    auto *vih = reinterpret_cast<VIDEOINFOHEADER2 *>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER2)));
    if (!vih) return E_OUTOFMEMORY;
    // In units of 100 ns: 25 frames a second give 400,000. A rate of zero or less leaves 0.
    vih->AvgTimePerFrame = frameRate > 0 ? REFERENCE_TIME(std::llround(10000000.0 / frameRate)) : 0;
    vih->dwInterlaceFlags = interlaceFlags;
    // The picture's aspect from the pixel's, in thousandths.
    vih->dwPictAspectRatioX = DWORD(std::llround(std::abs(double(width)) * (pixelAspect > 0 ? pixelAspect : 1.0) * 1000));
    // At 720 x 576 with a pixel aspect of 1.0667 the ratio becomes 768024 : 576000.
    vih->dwPictAspectRatioY = DWORD(std::abs(height)) * 1000;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = bitsPerPixel;
    vih->bmiHeader.biCompression = compression;
    vih->bmiHeader.biSizeImage = VnDibImageSize(vih->bmiHeader);
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    // Stored only after everything that can fail, so a failed call leaves the earlier
    // configuration in force.
    m_configured = mt;
    m_accepting = Accepting::Configured;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::ConfigureForAudio(DWORD sampleRate, WORD bitsPerSample, WORD channels)
{
    if (!sampleRate || !channels || (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32))
        return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto *wfx = reinterpret_cast<WAVEFORMATEX *>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!wfx) return E_OUTOFMEMORY;
    wfx->wFormatTag = 1;
    wfx->nChannels = channels;
    wfx->nSamplesPerSec = sampleRate;
    wfx->wBitsPerSample = bitsPerSample;
    // Stereo at 16 bits gives 4 bytes a block, and at 44,100 samples a second 176,400 bytes a
    // second.
    wfx->nBlockAlign = WORD(channels * bitsPerSample / 8);
    wfx->nAvgBytesPerSec = sampleRate * wfx->nBlockAlign;
    mt.SetSampleSize(wfx->nBlockAlign);
    m_configured = mt;
    m_accepting = Accepting::Configured;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::ConfigureForShotDetection()
{
    CAutoLock lock(&m_lock);
    // The old type is cleared, as this mode checks offers by kind and not against a stored type.
    m_configured = CMediaType();
    m_accepting = Accepting::ShotDetection;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::GetConnectedMediaType(CMediaType *type)
{
    if (!type) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    *type = m_input.CurrentMediaType();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::ConfigureForCapture()
{
    CAutoLock lock(&m_lock);
    m_configured = CMediaType();
    m_accepting = Accepting::Capture;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::GetAllocatorProps(ALLOCATOR_PROPERTIES *props)
{
    if (!props) return E_POINTER;
    CAutoLock lock(&m_lock);
    if (!m_input.IsConnected()) return VFW_E_NOT_CONNECTED;
    IMemAllocator *allocator = nullptr;
    // The qualified call goes past the pin's own override, which would hand out the consumer's
    // allocator even when the connection uses another.
    HRESULT hr = m_input.CBaseInputPin::GetAllocator(&allocator);
    if (FAILED(hr) || !allocator) return FAILED(hr) ? hr : VFW_E_NO_ALLOCATOR;
    hr = allocator->GetProperties(props);
    allocator->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE CMinerRenderer::NotifyMinerReady(bool ready)
{
    // The event stays set until false is passed, so one call lets any number of samples through.
    // Passing false holds back the next sample, not one already being delivered.
    if (ready) SetEvent(m_readyEvent);
    else ResetEvent(m_readyEvent);
    return S_OK;
}
