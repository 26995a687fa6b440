/*
 * Runs a push source: each stream pin owns a thread that gets an empty sample, has FillBuffer fill
 * it and delivers it downstream. Active starts that thread once the base pin is active, and
 * Inactive stops and joins it. A pin adds itself to its CSource on construction and takes itself
 * off on destruction, so the filter's list follows the pins' lifetimes.
 */
#include <dshowbase/Source.h>
#include <algorithm>

CSourceStream::CSourceStream(LPCTSTR pObjectName, HRESULT *phr, CSource *pms, LPCWSTR pName)
    : CBaseOutputPin(pObjectName, pms, pms->pStateLock(), phr, pName), m_pFilter(pms)
{
    HRESULT hr = pms->AddPin(this);
    if (phr && FAILED(hr)) *phr = hr;
}

CSourceStream::~CSourceStream()
{
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType *pMediaType)
{
    CMediaType mt;
    // Only the type at position 0 is accepted; a pin offering several has to override this.
    if (GetMediaType(0, &mt) != S_OK) return E_FAIL;
    return mt == *pMediaType ? NOERROR : E_FAIL;
}

HRESULT CSourceStream::Active()
{
    if (!IsConnected()) return NOERROR;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) return hr;
    if (m_thread.joinable()) return NOERROR;
    m_bStop = false;
    // Runs on the caller's thread before the new one exists, so a failure can still be returned
    // from Active.
    hr = OnThreadCreate();
    if (FAILED(hr)) return hr;
    m_thread = std::thread([this] {
        OnThreadStartPlay();
        DoBufferProcessingLoop();
        OnThreadDestroy();
    });
    return NOERROR;
}

HRESULT CSourceStream::Inactive()
{
    if (!IsConnected()) return NOERROR;
    m_bStop = true;
    // Decommitting wakes a thread waiting for a buffer.
    HRESULT hr = CBaseOutputPin::Inactive();
    // The join must follow the decommit: a thread blocked in GetDeliveryBuffer would not see
    // m_bStop and the join would hang.
    if (m_thread.joinable()) m_thread.join();
    return hr;
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    while (!m_bStop) {
        IMediaSample *pSample = nullptr;
        HRESULT hr = GetDeliveryBuffer(&pSample, nullptr, nullptr, 0);
        if (FAILED(hr)) return S_OK;  // decommitted: stopping
        hr = FillBuffer(pSample);
        // S_OK delivers the sample and S_FALSE ends the stream normally. Anything else, other
        // success codes included, is reported as an error. Each branch releases the sample exactly
        // once.
        if (hr == S_OK) {
            hr = Deliver(pSample);
            pSample->Release();
            // Downstream refused it (stopping, or an error of its own).
            if (hr != S_OK) return S_OK;
        } else if (hr == S_FALSE) {
            pSample->Release();
            DeliverEndOfStream();
            return S_OK;
        } else {
            pSample->Release();
            // The graph's owner learns of the failure before the end of the
            // stream can complete the graph.
            m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
            DeliverEndOfStream();
            return hr;
        }
    }
    return S_OK;
}

CSource::CSource(LPCTSTR pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT *phr)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid, phr)
{
}

CSource::~CSource()
{
    // Pins delete themselves from the list as they go.
    while (!m_paStreams.empty()) delete m_paStreams.back();
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return static_cast<int>(m_paStreams.size());
}

CBasePin *CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    return n >= 0 && n < static_cast<int>(m_paStreams.size()) ? m_paStreams[n] : nullptr;
}

HRESULT CSource::AddPin(CSourceStream *pStream)
{
    CAutoLock lock(&m_cStateLock);
    try {
        m_paStreams.push_back(pStream);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream *pStream)
{
    CAutoLock lock(&m_cStateLock);
    auto it = std::find(m_paStreams.begin(), m_paStreams.end(), pStream);
    // S_FALSE covers a pin that never got onto the list, as when AddPin ran out of memory.
    if (it == m_paStreams.end()) return S_FALSE;
    m_paStreams.erase(it);
    IncrementPinVersion();
    return S_OK;
}
