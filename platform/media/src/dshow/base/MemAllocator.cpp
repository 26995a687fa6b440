/*
 * Lends media samples from a fixed pool laid over one aligned memory block. SetProperties records
 * the sizes, Commit builds the pool through Alloc, and GetBuffer hands out a sample, waiting while
 * the free list is empty. The sample's last Release leads to ReleaseBuffer, which clears it, puts
 * it back on the list and wakes a waiter. Decommit stops the lending at once, but the memory goes
 * only when all samples are home. m_mutex guards the free list and the commit flags, and Alloc,
 * Free and FreeIfDone run with it held.
 */
#include <dshowbase/MemAllocator.h>
#include <uuids.h>
#include <cstring>
#include <limits>

CMediaSample::CMediaSample(CBaseAllocator *pAllocator, BYTE *pBuffer, LONG length)
    : m_pAllocator(pAllocator), m_pBuffer(pBuffer), m_cbBuffer(length)
{
}

CMediaSample::~CMediaSample() { ResetProperties(); }

HRESULT STDMETHODCALLTYPE CMediaSample::QueryInterface(REFIID riid, void **ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample) return GetInterface(static_cast<IMediaSample *>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG STDMETHODCALLTYPE CMediaSample::Release()
{
    const LONG left = --m_cRef;
    // The last reference hands the buffer back; the allocator owns the sample.
    if (left == 0) m_pAllocator->ReleaseBuffer(this);
    // The sample may be destroyed by now, if its return finished a decommit, so the result comes
    // from the local copy.
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CMediaSample::GetPointer(BYTE **ppBuffer)
{
    if (!ppBuffer) return E_POINTER;
    *ppBuffer = m_pBuffer;
    return S_OK;
}

// Without a stop time the end is given as one unit past the start: 500 reads back as 500 to 501,
// and VFW_S_NO_STOP_TIME tells it from a real end.
HRESULT STDMETHODCALLTYPE CMediaSample::GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd)
{
    if (!pTimeStart || !pTimeEnd) return E_POINTER;
    if (!m_bTimeValid) return VFW_E_SAMPLE_TIME_NOT_SET;
    *pTimeStart = m_Start;
    *pTimeEnd = m_bStopValid ? m_End : m_Start + 1;
    return m_bStopValid ? S_OK : VFW_S_NO_STOP_TIME;
}

// A null start clears both times. A start alone also drops an earlier stop time, so a new start is
// not paired with an old end.
HRESULT STDMETHODCALLTYPE CMediaSample::SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd)
{
    if (!pTimeStart) {
        m_bTimeValid = m_bStopValid = false;
        return S_OK;
    }
    m_Start = *pTimeStart;
    m_bTimeValid = true;
    m_bStopValid = pTimeEnd != nullptr;
    if (pTimeEnd) m_End = *pTimeEnd;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetSyncPoint(BOOL b)
{
    m_bSyncPoint = b != FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetPreroll(BOOL b)
{
    m_bPreroll = b != FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetDiscontinuity(BOOL b)
{
    m_bDiscontinuity = b != FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetActualDataLength(LONG lLen)
{
    if (lLen < 0 || lLen > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
    m_lActual = lLen;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::GetMediaType(AM_MEDIA_TYPE **ppMediaType)
{
    if (!ppMediaType) return E_POINTER;
    *ppMediaType = nullptr;
    if (!m_pMediaType) return S_FALSE;
    *ppMediaType = CreateMediaType(m_pMediaType);
    return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetMediaType(AM_MEDIA_TYPE *pMediaType)
{
    // The old type goes first, so a failed copy leaves the sample with no type.
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    if (!pMediaType) return S_OK;
    m_pMediaType = CreateMediaType(pMediaType);
    return m_pMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CMediaSample::GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd)
{
    if (!pTimeStart || !pTimeEnd) return E_POINTER;
    if (!m_bMediaTimeValid) return VFW_E_MEDIA_TIME_NOT_SET;
    *pTimeStart = m_MediaStart;
    *pTimeEnd = m_MediaEnd;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaSample::SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd)
{
    if (!pTimeStart) {
        m_bMediaTimeValid = false;
        return S_OK;
    }
    // Checked before anything is stored, so a refused call leaves the earlier times whole.
    if (!pTimeEnd) return E_POINTER;
    m_MediaStart = *pTimeStart;
    m_MediaEnd = *pTimeEnd;
    m_bMediaTimeValid = true;
    return S_OK;
}

HRESULT CMediaSample::SetPointer(BYTE *pBuffer, LONG cbBuffer)
{
    if (cbBuffer < 0) return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = pBuffer;
    m_cbBuffer = cbBuffer;
    m_lActual = 0;
    return S_OK;
}

void CMediaSample::ResetProperties()
{
    m_lActual = 0;
    m_bTimeValid = m_bStopValid = m_bMediaTimeValid = false;
    m_bSyncPoint = m_bPreroll = m_bDiscontinuity = false;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
}

CBaseAllocator::CBaseAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr) : CUnknown(pName, pUnk, phr) {}

CBaseAllocator::~CBaseAllocator() = default;

HRESULT STDMETHODCALLTYPE CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator *>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual)
{
    if (!pRequest || !pActual) return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
    // Being decommitted is not enough: samples may still be out, and the pool they belong to must
    // be complete before its sizes change.
    if (LONG(m_freeList.size()) != m_lAllocated) return VFW_E_BUFFERS_OUTSTANDING;
    const LONG align = pRequest->cbAlign == 0 ? 1 : pRequest->cbAlign;
    // A power of two has a single bit set: 16 & 15 is 0 and passes, 12 & 11 is 8 and is refused.
    if (align < 0 || (align & (align - 1)) != 0) return VFW_E_BADALIGN;
    if (pRequest->cBuffers < 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0) return E_INVALIDARG;
    // Each buffer's size with its prefix, rounded up to the alignment, times
    // the count: all of it must stay inside what one block can hold.
    const long long each = ((static_cast<long long>(pRequest->cbBuffer) + pRequest->cbPrefix + align - 1) / align) * align;
    if (each * pRequest->cBuffers > std::numeric_limits<int>::max()) return E_OUTOFMEMORY;
    m_props = *pRequest;
    m_props.cbAlign = align;
    // The padding is given to the buffer: 1001 bytes with a prefix of 8 and an alignment of 16
    // make 1009, rounded up to 1024, so cbBuffer becomes 1016.
    m_props.cbBuffer = static_cast<LONG>(each - pRequest->cbPrefix);
    *pActual = m_props;
    m_bChanged = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES *pProps)
{
    if (!pProps) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *pProps = m_props;
    return S_OK;
}

// Only decides what is needed: an error when no sizes were set, S_FALSE when the present pool
// still matches them, S_OK when one has to be built. The derived Alloc acts on this answer.
HRESULT CBaseAllocator::Alloc()
{
    if (m_props.cBuffers == 0 && !m_bChanged) return VFW_E_SIZENOTSET;
    return m_lAllocated > 0 && !m_bChanged ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::Commit()
{
    std::lock_guard lock(m_mutex);
    if (m_bCommitted) return S_OK;
    const HRESULT hr = Alloc();
    if (FAILED(hr)) return hr;
    // Committing while samples are still out cancels the pending free, so their return no longer
    // tears the pool down.
    m_bDecommitInProgress = false;
    m_bCommitted = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::Decommit()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_bCommitted) return S_OK;
        m_bCommitted = false;
        m_bDecommitInProgress = true;
        // With all samples home the pool goes now, otherwise the last ReleaseBuffer frees it.
        FreeIfDone();
    }
    // Every waiter has to wake, find m_bCommitted false and leave with VFW_E_NOT_COMMITTED.
    m_free.notify_all();
    return S_OK;
}

void CBaseAllocator::FreeIfDone()
{
    if (m_bDecommitInProgress && LONG(m_freeList.size()) == m_lAllocated) {
        Free();
        m_bDecommitInProgress = false;
    }
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *, REFERENCE_TIME *, DWORD dwFlags)
{
    if (!ppBuffer) return E_POINTER;
    *ppBuffer = nullptr;
    CMediaSample *sample = nullptr;
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Tested again after each wake, so a decommit ends the wait, while a spurious wake or
            // a sample lost to another thread just waits again.
            if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
            if (!m_freeList.empty()) break;
            if (dwFlags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
            m_free.wait(lock);
        }
        sample = m_freeList.back();
        m_freeList.pop_back();
    }
    // A sample out keeps its allocator alive.
    GetOwner()->AddRef();
    sample->AddRef();
    *ppBuffer = sample;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::ReleaseBuffer(IMediaSample *pBuffer)
{
    if (!pBuffer) return E_POINTER;
    auto *sample = static_cast<CMediaSample *>(pBuffer);
    sample->ResetProperties();
    {
        std::lock_guard lock(m_mutex);
        m_freeList.push_back(sample);
        // The sample must be on the list first, or the last one home would not complete the count.
        // It may be destroyed here and is not used afterwards.
        FreeIfDone();
    }
    m_free.notify_one();
    // Comes last, since dropping this reference can end the allocator along with its mutex and
    // condition variable.
    GetOwner()->Release();
    return S_OK;
}

CMemAllocator::CMemAllocator(LPCTSTR pName, LPUNKNOWN pUnk, HRESULT *phr) : CBaseAllocator(pName, pUnk, phr) {}

CMemAllocator::~CMemAllocator() = default;

HRESULT CMemAllocator::Alloc()
{
    HRESULT hr = CBaseAllocator::Alloc();
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE && !m_memory.empty()) return S_OK;
    if (LONG(m_freeList.size()) != m_lAllocated) return VFW_E_BUFFERS_OUTSTANDING;
    m_freeList.clear();
    m_samples.clear();
    m_lAllocated = 0;
    const size_t each = static_cast<size_t>(m_props.cbBuffer) + m_props.cbPrefix;
    try {
        // The extra cbAlign bytes leave room to move the start up: a base 8 past a 16-byte
        // boundary moves by 8.
        m_memory.assign(each * m_props.cBuffers + m_props.cbAlign, 0);
        BYTE *base = m_memory.data();
        const auto misalign = reinterpret_cast<uintptr_t>(base) % m_props.cbAlign;
        if (misalign) base += m_props.cbAlign - misalign;
        for (LONG i = 0; i < m_props.cBuffers; ++i) {
            // The prefix sits at the aligned start of each block and the data follows it. With a
            // prefix of 8 and blocks of 1024, data begins at 8, 1032 and 2056.
            m_samples.push_back(std::make_unique<CMediaSample>(this, base + i * each + m_props.cbPrefix, m_props.cbBuffer));
            m_freeList.push_back(m_samples.back().get());
        }
    } catch (const std::bad_alloc &) {
        // A half-built pool is dropped whole, which agrees with m_lAllocated, already 0.
        m_freeList.clear();
        m_samples.clear();
        m_memory.clear();
        return E_OUTOFMEMORY;
    }
    m_lAllocated = LONG(m_samples.size());
    m_bChanged = false;
    return S_OK;
}

void CMemAllocator::Free()
{
    // Samples point into m_memory, so they go before it. Clearing alone would keep the capacity,
    // hence the shrink afterwards.
    m_freeList.clear();
    m_samples.clear();
    m_memory.clear();
    m_memory.shrink_to_fit();
    m_lAllocated = 0;
}
