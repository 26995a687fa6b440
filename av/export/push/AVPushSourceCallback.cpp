#include "export/push/AVPushSourceCallback.h"

namespace QuarnAV {

CAVPushSourceCallback::CAVPushSourceCallback()
    : CUnknown(L"CAVPushSourceCallback", nullptr), m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CAVPushSourceCallback::~CAVPushSourceCallback()
{
    if (m_hStop) CloseHandle(m_hStop);
}

HRESULT STDMETHODCALLTYPE CAVPushSourceCallback::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IAVPushSourceCallback) return GetInterface(static_cast<IAVPushSourceCallback *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CAVPushSourceCallback::FillBuffer(IMediaSample *pSample)
{
    if (!pSample) return E_POINTER;
    return FillSample(pSample) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CAVPushSourceCallback::SetSuppliedAllocatorInUse(bool bInUse)
{
    m_bSuppliedAllocatorInUse = bInUse;
    return S_OK;
}

void CAVPushSourceCallback::Abort()
{
    if (m_hStop) SetEvent(m_hStop);
}

void CAVPushSourceCallback::ResetStop()
{
    if (m_hStop) ResetEvent(m_hStop);
}

} // namespace QuarnAV
