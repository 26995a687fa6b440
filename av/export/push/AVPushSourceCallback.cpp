/*
 * Answers the push source's request for each sample. FillBuffer has the derived class's FillSample
 * write it, then waits for its turn in the sync group, if there is one, and reports the sample
 * there. When FillSample answers false, the callback leaves the group and the stream ends.
 * Progress takes a separate path to the exporter, whose pointer has its own lock.
 */
#include "export/push/AVPushSourceCallback.h"

#include "engine/module/LockNow.h"
#include "export/Exporter.h"
#include "export/push/PushSourceCallbackSync.h"

namespace QuarnAV {

// The event starts unset and, being manual reset, stays set after Abort until ResetStop, so later
// waits end at once too.
CAVPushSourceCallback::CAVPushSourceCallback()
    : CUnknown(L"CAVPushSourceCallback", nullptr), m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CAVPushSourceCallback::~CAVPushSourceCallback()
{
    if (m_sync)
        m_sync->Unregister(this);
    m_exporter = nullptr;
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
    if (FillSample(pSample)) {
        if (m_sync) {
            m_sync->WaitTurn(this, m_hStop);
            m_sync->Report(this, pSample);
        }
        return S_OK;
    }
    if (m_sync)
        m_sync->Unregister(this);
    // CSourceStream takes S_FALSE as a normal end of stream; a failure code makes it signal an
    // error abort as well.
    const HRESULT failure = m_failure.load();
    return FAILED(failure) ? failure : S_FALSE;
}

// Returning false lets a FillSample end with "return Fail(hr)".
bool CAVPushSourceCallback::Fail(HRESULT hr)
{
    m_failure = hr;
    return false;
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

void CAVPushSourceCallback::SetExporter(CExporter* exporter)
{
    // Declared before the lock and so destroyed after it: the old exporter's reference is dropped
    // outside the lock.
    Kernel::CPtr<CExporter> old;
    CLockNow lock(&m_exporterLock);
    old = m_exporter;
    m_exporter = exporter;
}

void CAVPushSourceCallback::SetSync(CPushSourceCallbackSync* sync)
{
    if (m_sync)
        m_sync->Unregister(this);
    m_sync = sync;
    if (sync)
        sync->Register(this);
}

void CAVPushSourceCallback::Rewind()
{
    if (m_sync) {
        m_sync->Unregister(this);
        m_sync->Register(this);
    }
}

void CAVPushSourceCallback::ReportProgress(const CTPos& position)
{
    // The local reference keeps the exporter alive during the call, which runs without the lock.
    Kernel::CPtr<CExporter> exporter;
    {
        CLockNow lock(&m_exporterLock);
        exporter = m_exporter;
    }
    if (exporter)
        exporter->ReportProgress(position);
}

} // namespace QuarnAV
