/*
 * Makes and breaks connections between pins, and moves samples and stream events over them.
 * Connect goes through AgreeMediaType and TryMediaTypes to AttemptConnection, which has the other
 * pin's ReceiveConnection accept a type and then completes its own side. For an output pin,
 * completing means settling on an allocator with the input pin, which both keep until
 * BreakConnect. After that the output pin takes buffers from the allocator and passes them to the
 * input pin's Receive, where state, flushing and earlier errors decide whether a sample is taken.
 */
#include <dshowbase/BasePin.h>
#include <dshowbase/MemAllocator.h>
#include "dshow/base/Enumerators.h"
#include <cstring>
#include <cwchar>

CBasePin::CBasePin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName,
                   PIN_DIRECTION dir)
    : CUnknown(pObjectName, nullptr, phr), m_dir(dir), m_pLock(pLock), m_pFilter(pFilter)
{
    if (pName) std::wcsncpy(m_pName, pName, MAX_PIN_NAME - 1);
}

CBasePin::~CBasePin()
{
    if (m_Connected) m_Connected->Release();
}

HRESULT STDMETHODCALLTYPE CBasePin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    // IUnknown is answered here and through IPin, so that every query for it gives the same
    // pointer, as COM identity demands.
    if (riid == IID_IUnknown || riid == IID_IPin) return GetInterface(static_cast<IPin *>(this), ppv);
    if (riid == IID_IQualityControl) return GetInterface(static_cast<IQualityControl *>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A pin offers no types unless it overrides this. VFW_S_NO_MORE_ITEMS is a success code, so
// callers that list types must compare with S_OK, as the enumerator does.
HRESULT CBasePin::GetMediaType(int iPosition, CMediaType *) { return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS; }

HRESULT CBasePin::SetMediaType(const CMediaType *pmt) { return m_mt.Set(*pmt); }

HRESULT CBasePin::CheckConnect(IPin *pPin)
{
    PIN_DIRECTION pd;
    HRESULT hr = pPin->QueryDirection(&pd);
    if (FAILED(hr)) return hr;
    // Two pins of the same direction cannot be joined: one has to send and the other receive.
    return pd == m_dir ? VFW_E_INVALID_DIRECTION : NOERROR;
}

// Lock order of connections: the connecting pin holds its filter's lock
// while it tries a media type, through the other pin's ReceiveConnection, so
// a filter's lock is taken before the lock of the filter downstream of it
// (and a receiving pin that asks the pin upstream, as a parser asks its
// source, finds that lock already its thread's). It does not hold it while
// the media types are listed: a transform's output offers what the filter
// upstream offers, whose lock must not come after this one's. The graph
// makes connections one at a time, with the filters stopped.
HRESULT CBasePin::AttemptConnection(IPin *pReceivePin, const CMediaType *pmt)
{
    CAutoLock lock(m_pLock);
    // Connect made this check too, but let go of the lock before the types were listed, so it is
    // made again for each attempt.
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = CheckConnect(pReceivePin);
    if (FAILED(hr)) {
        // Undoes what an override of CheckConnect may have taken already, such as the output pin's
        // IMemInputPin.
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(pmt);
    // Only an exact S_OK accepts the type. S_FALSE, though a success code, goes to the branch
    // below and counts as a refusal.
    if (hr == NOERROR) {
        // Set before the other pin is called, so that this pin already answers ConnectedTo while
        // the other completes its side.
        m_Connected = pReceivePin;
        m_Connected->AddRef();
        hr = SetMediaType(pmt);
        if (SUCCEEDED(hr)) {
            // The receiving side connects first. Only then can CompleteConnect settle the
            // allocator with it, and that may still fail.
            hr = pReceivePin->ReceiveConnection(static_cast<IPin *>(this), pmt);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(pReceivePin);
                if (SUCCEEDED(hr)) return hr;
                // The other pin already believes it is connected, so it has to be told; the
                // cleanup below covers only this side.
                pReceivePin->Disconnect();
            }
        }
    } else if (SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG) {
        // Vague failures become one code that TryMediaTypes passes over. More telling errors are
        // kept and reach the caller.
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (m_Connected) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    BreakConnect();
    return hr;
}

HRESULT CBasePin::TryMediaTypes(IPin *pReceivePin, const CMediaType *pmt, IEnumMediaTypes *pEnum)
{
    HRESULT hr = pEnum->Reset();
    if (FAILED(hr)) return hr;
    // Reported when no type was tried, or when each one tried was merely refused. A more specific
    // failure replaces it, the latest one winning.
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE *pMediaType = nullptr;
        ULONG fetched = 0;
        if (pEnum->Next(1, &pMediaType, &fetched) != S_OK || fetched != 1) return hrFailure;
        // The candidate is a deep copy, so the enumerator's block can be freed at once, before the
        // attempt and whatever its outcome.
        CMediaType candidate(*pMediaType);
        DeleteMediaType(pMediaType);
        // A partial type acts as a filter on the list: what it leaves open is filled in by the
        // candidate.
        if (pmt && !candidate.MatchesPartial(pmt)) continue;
        hr = AttemptConnection(pReceivePin, &candidate);
        if (SUCCEEDED(hr)) return hr;
        if (hr != E_FAIL && hr != E_INVALIDARG && hr != VFW_E_TYPE_NOT_ACCEPTED) hrFailure = hr;
    }
}

HRESULT CBasePin::AgreeMediaType(IPin *pReceivePin, const CMediaType *pmt)
{
    // A type with both its major type and format type given is tried as it is, with no listing and
    // no second choice.
    if (pmt && !pmt->IsPartiallySpecified()) return AttemptConnection(pReceivePin, pmt);
    // The receiving pin's types first, then this pin's own.
    HRESULT hrFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int i = 0; i < 2; ++i) {
        IEnumMediaTypes *pEnum = nullptr;
        HRESULT hr = i == 0 ? pReceivePin->EnumMediaTypes(&pEnum) : EnumMediaTypes(&pEnum);
        if (SUCCEEDED(hr) && pEnum) {
            hr = TryMediaTypes(pReceivePin, pmt, pEnum);
            pEnum->Release();
            if (SUCCEEDED(hr)) return hr;
            // The plain "nothing acceptable" does not overwrite a specific failure from the first
            // list. If the receiving pin's list ends in VFW_E_NO_TRANSPORT and this pin's own list
            // is empty, the caller gets VFW_E_NO_TRANSPORT.
            if (hr != VFW_E_NO_ACCEPTABLE_TYPES) hrFailure = hr;
        }
    }
    return hrFailure;
}

HRESULT STDMETHODCALLTYPE CBasePin::Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt)
{
    if (!pReceivePin) return E_POINTER;
    {
        CAutoLock lock(m_pLock);
        if (m_Connected) return VFW_E_ALREADY_CONNECTED;
        if (!IsStopped()) return VFW_E_NOT_STOPPED;
    }
    // The types are listed unlocked; each is tried under the lock (see
    // AttemptConnection).
    if (pmt) {
        CMediaType wanted(*pmt);
        return AgreeMediaType(pReceivePin, &wanted);
    }
    return AgreeMediaType(pReceivePin, nullptr);
}

HRESULT STDMETHODCALLTYPE CBasePin::ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt)
{
    if (!pConnector || !pmt) return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected) return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(pConnector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    CMediaType mt(*pmt);
    hr = CheckMediaType(&mt);
    if (hr != NOERROR) {
        BreakConnect();
        // The same mapping as in AttemptConnection, so the connecting pin sees a refused type as
        // one to pass over and goes on to the next.
        return SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG ? VFW_E_TYPE_NOT_ACCEPTED : hr;
    }
    m_Connected = pConnector;
    m_Connected->AddRef();
    hr = SetMediaType(&mt);
    if (SUCCEEDED(hr)) hr = CompleteConnect(pConnector);
    // Leaves this pin as it was before the call; the connecting pin then undoes its own side.
    if (FAILED(hr)) {
        m_Connected->Release();
        m_Connected = nullptr;
        BreakConnect();
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (!IsStopped()) return VFW_E_NOT_STOPPED;
    if (!m_Connected) return S_FALSE;
    // If BreakConnect fails, the connection and its reference stay. This ends one side only: the
    // other pin needs its own Disconnect.
    HRESULT hr = BreakConnect();
    if (FAILED(hr)) return hr;
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::ConnectedTo(IPin **pPin)
{
    if (!pPin) return E_POINTER;
    // Written out before the check, so that an unconnected pin gives a null pointer along with its
    // error.
    IPin *p = m_Connected;
    *pPin = p;
    if (!p) return VFW_E_NOT_CONNECTED;
    p->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::ConnectionMediaType(AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        // Zeroed so that a caller who frees the type regardless of the result finds nothing to
        // free.
        std::memset(pmt, 0, sizeof(*pmt));
        return VFW_E_NOT_CONNECTED;
    }
    // A deep copy with its own format block, which the caller releases with FreeMediaType.
    return CopyMediaType(pmt, &m_mt);
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryPinInfo(PIN_INFO *pInfo)
{
    if (!pInfo) return E_POINTER;
    pInfo->pFilter = m_pFilter;
    // The pin itself holds its filter without a reference; this one belongs to the caller.
    m_pFilter->AddRef();
    std::wmemcpy(pInfo->achName, m_pName, MAX_PIN_NAME);
    pInfo->dir = m_dir;
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryDirection(PIN_DIRECTION *pPinDir)
{
    if (!pPinDir) return E_POINTER;
    *pPinDir = m_dir;
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryId(LPWSTR *Id)
{
    if (!Id) return E_POINTER;
    // Counts the terminator: a name of 3 characters needs 4, or 8 bytes where WCHAR has two. The
    // caller frees the block with CoTaskMemFree.
    const size_t bytes = (std::wcslen(m_pName) + 1) * sizeof(WCHAR);
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*Id) return E_OUTOFMEMORY;
    std::memcpy(*Id, m_pName, bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryAccept(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    CMediaType mt(*pmt);
    return CheckMediaType(&mt) == S_OK ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CBasePin::EnumMediaTypes(IEnumMediaTypes **ppEnum)
{
    return vn::dshow::NewMediaTypeEnumerator(this, ppEnum);
}

HRESULT STDMETHODCALLTYPE CBasePin::QueryInternalConnections(IPin **, ULONG *) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CBasePin::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    m_tStart = tStart;
    m_tStop = tStop;
    m_dRate = dRate;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBasePin::Notify(IBaseFilter *, Quality) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE CBasePin::SetSink(IQualityControl *) { return S_OK; }

// --- output pins -----------------------------------------------------------------

CBaseOutputPin::CBaseOutputPin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    if (m_pAllocator) m_pAllocator->Release();
    if (m_pInputPin) m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin *pPin)
{
    HRESULT hr = CBasePin::CheckConnect(pPin);
    if (FAILED(hr)) return hr;
    // The interface is kept for the length of the connection, as Deliver sends samples through it.
    // BreakConnect drops the reference, also when the attempt fails later on.
    hr = pPin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void **>(&m_pInputPin));
    return FAILED(hr) ? VFW_E_NO_TRANSPORT : NOERROR;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator) {
        // Decommitted before the release because others may still hold the allocator; a GetBuffer
        // waiting on it then returns with an error.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return NOERROR;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin *) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator **ppAlloc)
{
    HRESULT hr = S_OK;
    auto *allocator = new (std::nothrow) CMemAllocator(L"Memory allocator", nullptr, &hr);
    if (!allocator) return E_OUTOFMEMORY;
    // The query takes the reference that the caller will own.
    return allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void **>(ppAlloc));
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin *pPin, IMemAllocator **ppAlloc)
{
    if (!pPin || !ppAlloc) return E_POINTER;
    *ppAlloc = nullptr;
    ALLOCATOR_PROPERTIES prop {};
    // The result is left unchecked because stating requirements is optional: a pin that has none
    // leaves the zeros.
    pPin->GetAllocatorRequirements(&prop);
    // An alignment of 0 has no meaning as a divisor or a step, so it becomes 1, which puts no
    // demand on addresses.
    if (prop.cbAlign == 0) prop.cbAlign = 1;
    // The input pin's own allocator is tried first. It must pass both DecideBufferSize and
    // NotifyAllocator, or it is dropped for a new one made by this pin.
    HRESULT hr = pPin->GetAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*ppAlloc, &prop);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr)) return NOERROR;
        }
    }
    // The first allocator must be let go here, since InitAllocator writes over the pointer.
    if (*ppAlloc) {
        (*ppAlloc)->Release();
        *ppAlloc = nullptr;
    }
    hr = InitAllocator(ppAlloc);
    if (SUCCEEDED(hr)) {
        hr = DecideBufferSize(*ppAlloc, &prop);
        if (SUCCEEDED(hr)) {
            hr = pPin->NotifyAllocator(*ppAlloc, FALSE);
            if (SUCCEEDED(hr)) return NOERROR;
        }
    }
    if (*ppAlloc) {
        (*ppAlloc)->Release();
        *ppAlloc = nullptr;
    }
    // The error is that of the second attempt, and the caller's pointer is null, so BreakConnect
    // has no allocator to release.
    return hr;
}

HRESULT CBaseOutputPin::Active()
{
    if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
    // GetBuffer hands out samples only from a committed allocator, so this has to come before the
    // first GetDeliveryBuffer.
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive()
{
    if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
    // Also wakes a streaming thread that waits in GetBuffer, which could otherwise hold up the
    // stop.
    return m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample **ppSample, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                          DWORD dwFlags)
{
    if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(ppSample, pStartTime, pEndTime, dwFlags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample *pSample)
{
    if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
    // Samples travel through IMemInputPin. End of stream, flushes and segments go through the
    // connected IPin instead.
    return m_pInputPin->Receive(pSample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    if (!m_Connected) return VFW_E_NOT_CONNECTED;
    return m_Connected->NewSegment(tStart, tStop, dRate);
}

// --- input pins ------------------------------------------------------------------

CBaseInputPin::CBaseInputPin(LPCTSTR pObjectName, CBaseFilter *pFilter, CCritSec *pLock, HRESULT *phr, LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT)
{
}

CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator) m_pAllocator->Release();
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin *>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::GetAllocator(IMemAllocator **ppAllocator)
{
    if (!ppAllocator) return E_POINTER;
    CAutoLock lock(m_pLock);
    // Made on the first request and kept, so repeated calls give the same allocator until
    // NotifyAllocator replaces it or BreakConnect drops it.
    if (!m_pAllocator) {
        HRESULT hr = S_OK;
        auto *allocator = new (std::nothrow) CMemAllocator(L"Memory allocator", nullptr, &hr);
        if (!allocator) return E_OUTOFMEMORY;
        hr = allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void **>(&m_pAllocator));
        if (FAILED(hr)) return hr;
    }
    *ppAllocator = m_pAllocator;
    m_pAllocator->AddRef();
    return NOERROR;
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly)
{
    if (!pAllocator) return E_POINTER;
    CAutoLock lock(m_pLock);
    // Taken before the old one is released, since both may be the same: DecideAllocator offers
    // this pin's own allocator back first.
    pAllocator->AddRef();
    if (m_pAllocator) m_pAllocator->Release();
    m_pAllocator = pAllocator;
    m_bReadOnly = bReadOnly != FALSE;
    return NOERROR;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    // An error from one connection must not refuse samples on the next.
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    m_bRunTimeError = false;
    // Cleared on stop, so that a flush that was begun and never ended does not refuse samples
    // after the next start.
    m_bFlushing = false;
    return S_OK;
}

HRESULT CBaseInputPin::CheckStreaming()
{
    // The order decides the answer: stopped comes before flushing, and flushing before an earlier
    // error. S_FALSE is a success code that tells the sender to stop sending.
    if (IsStopped()) return VFW_E_WRONG_STATE;
    if (m_bFlushing) return S_FALSE;
    if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::Receive(IMediaSample *pSample)
{
    if (!pSample) return E_POINTER;
    HRESULT hr = CheckStreaming();
    // S_FALSE passes through too, so an override that calls this must go on only when it gets
    // S_OK, not on any success code.
    if (hr != S_OK) return hr;
    // A sample that claims more data than its buffer holds is refused.
    const LONG length = pSample->GetActualDataLength();
    // The length may equal the size: with a buffer of 4096 bytes, 4096 passes and 4097 is refused.
    if (length < 0 || length > pSample->GetSize()) return VFW_E_BUFFER_OVERFLOW;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed)
{
    if (!pSamples || !nSamplesProcessed) return E_POINTER;
    HRESULT hr = S_OK;
    *nSamplesProcessed = 0;
    while (nSamples-- > 0) {
        // The count of samples taken doubles as the index of the next. If the second of three is
        // refused, the count stays at 1 and that sample's result is returned.
        hr = Receive(pSamples[*nSamplesProcessed]);
        if (hr != S_OK) break;
        ++*nSamplesProcessed;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::BeginFlush()
{
    m_bFlushing = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseInputPin::EndFlush()
{
    m_bFlushing = false;
    // A flush starts the stream afresh, so an error from before it no longer counts.
    m_bRunTimeError = false;
    return S_OK;
}
