/*
 * Builds the push source filter around its one output pin and passes the IAVPushSource calls on to
 * it. The pin keeps the settings and does the locking. Without a pin each of these calls answers
 * E_UNEXPECTED.
 */
#include "export/push/AVPushSource.h"

CAVPushSource::CAVPushSource(LPUNKNOWN pUnk, HRESULT *phr) : CSource(L"Quarn AV Push Source", pUnk, CLSID_AVPushSource, phr)
{
    HRESULT hr = S_OK;
    m_pPin = new (std::nothrow) CAVPushSourcePin(&hr, this);
    // A null pin means that the allocation failed; otherwise the result is the one the pin's
    // constructor left in hr.
    if (phr) *phr = m_pPin ? hr : E_OUTOFMEMORY;
}

// The pin must not be deleted here: CSource's destructor deletes the pins in its list.
CAVPushSource::~CAVPushSource() = default;

HRESULT STDMETHODCALLTYPE CAVPushSource::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IAVPushSource) return GetInterface(static_cast<IAVPushSource *>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CAVPushSource::SetMediaType(const AM_MEDIA_TYPE *pmt)
{
    return m_pPin ? m_pPin->SetMediaType(pmt) : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CAVPushSource::SetCallback(IAVPushSourceCallback *pCallback)
{
    return m_pPin ? m_pPin->SetCallback(pCallback) : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CAVPushSource::SetBufferSize(long cbBuffer)
{
    return m_pPin ? m_pPin->SetBufferSize(cbBuffer) : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CAVPushSource::SetAllocator(IMemAllocator *pAllocator)
{
    return m_pPin ? m_pPin->SetAllocator(pAllocator) : E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CAVPushSource::IsUsingSuppliedAllocator()
{
    return m_pPin ? m_pPin->IsUsingSuppliedAllocator() : E_UNEXPECTED;
}
