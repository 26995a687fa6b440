/*
 * Keeps the stream's media type, buffer size, optional allocator and callback, and uses them when
 * the base classes connect the pin and run its thread. On connection GetMediaType offers the one
 * type, and DecideAllocator tries the supplied allocator before it falls back to CSourceStream.
 * While streaming, FillBuffer hands each sample to the callback. Type, size and allocator must
 * therefore be set before the pin connects. SetCallback takes two locks, the filter's state lock
 * first; keep that order.
 */
#include "export/push/AVPushSource.h"
#include <cstring>
#include <limits>

CAVPushSourcePin::CAVPushSourcePin(HRESULT *phr, CAVPushSource *pFilter)
    : CSourceStream(L"CAVPushSourcePin", phr, pFilter, L"Out")
{
}

CAVPushSourcePin::~CAVPushSourcePin()
{
    if (m_pCallback) m_pCallback->Release();
    if (m_pSuppliedAllocator) m_pSuppliedAllocator->Release();
}

HRESULT STDMETHODCALLTYPE CAVPushSourcePin::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IKsPropertySet) return GetInterface(static_cast<IKsPropertySet *>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAVPushSourcePin::SetMediaType(const AM_MEDIA_TYPE *pmt)
{
    if (!pmt) return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    // CMediaType::Set copies the format block too, so the caller keeps and frees its own.
    return m_mediaType.Set(*pmt);
}

HRESULT CAVPushSourcePin::SetCallback(IAVPushSourceCallback *pCallback)
{
    CAutoLock filterLock(m_pFilter->pStateLock());
    CAutoLock lock(&m_pinLock);
    // The new callback is referenced before the old one is released, so setting the same pointer
    // again cannot drop its last reference. Null removes the callback.
    if (pCallback) pCallback->AddRef();
    if (m_pCallback) m_pCallback->Release();
    m_pCallback = pCallback;
    return S_OK;
}

HRESULT CAVPushSourcePin::SetBufferSize(long cbBuffer)
{
    CAutoLock lock(m_pFilter->pStateLock());
    // A negative size would reach the allocator as a huge one, and the
    // allocator's sizes are 32-bit: a larger one would be cut short there.
    if (cbBuffer < 0 || cbBuffer > std::numeric_limits<LONG>::max()) return E_INVALIDARG;
    m_cbBuffer = static_cast<LONG>(cbBuffer);
    return S_OK;
}

HRESULT CAVPushSourcePin::SetAllocator(IMemAllocator *pAllocator)
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (pAllocator) pAllocator->AddRef();
    if (m_pSuppliedAllocator) m_pSuppliedAllocator->Release();
    // Takes effect at the next DecideAllocator; null leaves the choice to CSourceStream.
    m_pSuppliedAllocator = pAllocator;
    return S_OK;
}

// Tells the outcome of the last DecideAllocator. S_FALSE is a success code, so callers must
// compare with S_OK instead of using SUCCEEDED.
HRESULT CAVPushSourcePin::IsUsingSuppliedAllocator()
{
    CAutoLock lock(m_pFilter->pStateLock());
    return m_bSuppliedAllocatorInUse ? S_OK : S_FALSE;
}

HRESULT CAVPushSourcePin::FillBuffer(IMediaSample *pSample)
{
    IAVPushSourceCallback *callback = nullptr;
    {
        CAutoLock lock(&m_pinLock);
        callback = m_pCallback;
        if (!callback) return E_FAIL;
        // Taken under the lock, this reference keeps the callback alive if SetCallback replaces it
        // during the call.
        callback->AddRef();
    }
    // The callback may wait long for its frames: no lock is held meanwhile.
    const HRESULT hr = callback->FillBuffer(pSample);
    callback->Release();
    return hr;
}

HRESULT CAVPushSourcePin::GetMediaType(int iPosition, CMediaType *pMediaType)
{
    if (!pMediaType) return E_POINTER;
    if (iPosition < 0) return E_INVALIDARG;
    CAutoLock lock(m_pFilter->pStateLock());
    // Position 0 is the one type offered, and it is missing until SetMediaType has given a valid
    // one.
    if (iPosition > 0 || !m_mediaType.IsValid()) return VFW_S_NO_MORE_ITEMS;
    return pMediaType->Set(m_mediaType);
}

HRESULT CAVPushSourcePin::DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProperties)
{
    if (!pAlloc || !pProperties) return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    // A buffer count already asked for is kept; zero becomes 2. The size is always replaced by the
    // one from SetBufferSize.
    if (pProperties->cBuffers == 0) pProperties->cBuffers = 2;
    pProperties->cbBuffer = m_cbBuffer;
    ALLOCATOR_PROPERTIES actual {};
    HRESULT hr = pAlloc->SetProperties(pProperties, &actual);
    if (FAILED(hr)) return hr;
    // SetProperties may succeed and still grant less: 2048 bytes for a requested 4096 fails here.
    return actual.cbBuffer < pProperties->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CAVPushSourcePin::DecideAllocator(IMemInputPin *pPin, IMemAllocator **ppAlloc)
{
    if (!pPin || !ppAlloc) return E_POINTER;
    IMemAllocator *supplied = nullptr;
    {
        CAutoLock lock(m_pFilter->pStateLock());
        supplied = m_pSuppliedAllocator;
        if (supplied) supplied->AddRef();
    }
    bool inUse = false;
    if (supplied) {
        // Alignment 1 and no count, so DecideBufferSize picks 2 buffers.
        ALLOCATOR_PROPERTIES props { 0, 0, 1, 0 };
        // TRUE marks the samples read-only, so the downstream filter must not change them in
        // place.
        if (SUCCEEDED(DecideBufferSize(supplied, &props)) && SUCCEEDED(pPin->NotifyAllocator(supplied, TRUE))) {
            inUse = true;
            *ppAlloc = supplied;
            // The reference now belongs to the caller through ppAlloc; nulling the local pointer
            // skips the Release below.
            supplied = nullptr;
        }
    }
    if (supplied) supplied->Release();
    IAVPushSourceCallback *callback = nullptr;
    {
        CAutoLock lock(&m_pinLock);
        m_bSuppliedAllocatorInUse = inUse;
        callback = m_pCallback;
        if (callback) callback->AddRef();
    }
    if (callback) {
        // The callback hears of either outcome, outside the lock and before the base class
        // negotiates another allocator.
        callback->SetSuppliedAllocatorInUse(inUse);
        callback->Release();
    }
    return inUse ? S_OK : CSourceStream::DecideAllocator(pPin, ppAlloc);
}

HRESULT STDMETHODCALLTYPE CAVPushSourcePin::Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CAVPushSourcePin::Get(REFGUID guidPropSet, DWORD dwPropID, LPVOID, DWORD, LPVOID pPropData,
                                                DWORD cbPropData, DWORD *pcbReturned)
{
    // The pin category is the one property answered. It reads as capture, which lets graph
    // builders treat the pin as a capture output.
    if (guidPropSet != AMPROPSETID_Pin || dwPropID != AMPROPERTY_PIN_CATEGORY) return E_NOTIMPL;
    if (!pPropData || cbPropData < sizeof(GUID)) return E_POINTER;
    std::memcpy(pPropData, &PIN_CATEGORY_CAPTURE, sizeof(GUID));
    if (pcbReturned) *pcbReturned = sizeof(GUID);
    return S_OK;
}

// Reports the category as readable only, in line with Set, which takes nothing.
HRESULT STDMETHODCALLTYPE CAVPushSourcePin::QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD *pTypeSupport)
{
    if (guidPropSet != AMPROPSETID_Pin || dwPropID != AMPROPERTY_PIN_CATEGORY) return E_NOTIMPL;
    if (pTypeSupport) *pTypeSupport = KSPROPERTY_SUPPORT_GET;
    return S_OK;
}
