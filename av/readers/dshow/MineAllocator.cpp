/*
 * Keeps a fixed set of sample objects on the base allocator's free list and gives them memory just
 * while they are lent out. Alloc fills the list when the allocator is committed, GetBuffer pairs a
 * sample with a block of the global allocator, and ReleaseBuffer parts them again before the
 * sample returns to the list.
 */
#include "readers/dshow/MineAllocator.h"

#include "engine/memory/GlobalAllocator.h"

#include <new>

namespace QuarnAV {

CMineAllocator::CMineAllocator(HRESULT* phr) : CBaseAllocator(L"MineAllocator", nullptr, phr) {}

CMineAllocator::~CMineAllocator()
{
    Decommit();
    std::lock_guard lock(m_mutex);
    DeleteSamples();
}

void CMineAllocator::DeleteSamples()
{
    for (CMediaSample* sample : m_freeList)
        delete static_cast<CMineSample*>(sample);
    m_freeList.clear();
    m_lAllocated = 0;
}

HRESULT STDMETHODCALLTYPE CMineAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual)
{
    const HRESULT hr = CBaseAllocator::SetProperties(pRequest, pActual);
    if (FAILED(hr))
        return hr;
    if (pRequest->cbPrefix != 0)
        return E_FAIL;
    *pActual = *pRequest;
    pActual->cbPrefix = 0;
    return S_OK;
}

HRESULT CMineAllocator::Alloc()
{
    HRESULT hr = CBaseAllocator::Alloc();
    if (FAILED(hr))
        return hr;
    if (hr == S_FALSE)
        return S_OK;
    // A sample missing from the free list is still in use: with 4 allocated and 3 listed the
    // change is refused, since DeleteSamples would forget the fourth.
    if (LONG(m_freeList.size()) != m_lAllocated)
        return VFW_E_BUFFERS_OUTSTANDING;
    DeleteSamples();
    for (LONG i = 0; i < m_props.cBuffers; ++i) {
        auto* sample = new (std::nothrow) CMineSample(this);
        if (!sample)
            return E_OUTOFMEMORY;
        m_freeList.push_back(sample);
        // Counted one by one, so a failure halfway leaves the count equal to the list and the next
        // Alloc can start over.
        ++m_lAllocated;
    }
    m_bChanged = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMineAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                                                    REFERENCE_TIME* pEndTime, DWORD dwFlags)
{
    const HRESULT hr = CBaseAllocator::GetBuffer(ppBuffer, pStartTime, pEndTime, dwFlags);
    if (FAILED(hr))
        return hr;
    auto* sample = static_cast<CMineSample*>(*ppBuffer);
    const DWORD size = DWORD(m_props.cbBuffer);
    CMemBlockPtr block;
    if (!GetGlobalAllocator()->AllocBlock(block, size, false)) {
        // Handing out a sample without memory would only fail its writer later.
        *ppBuffer = nullptr;
        sample->Release();
        return E_OUTOFMEMORY;
    }
    sample->SetPointer(block->GetData(), LONG(size));
    sample->SetBlock(block.Get());
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMineAllocator::ReleaseBuffer(IMediaSample* pBuffer)
{
    if (!pBuffer)
        return E_POINTER;
    auto* sample = static_cast<CMineSample*>(pBuffer);
    // The block is detached first, because the base call puts the sample on the free list, where
    // another thread may take it at once.
    sample->SetBlock(nullptr);
    sample->SetPointer(nullptr, 0);
    return CBaseAllocator::ReleaseBuffer(pBuffer);
}

CMemBlock* CMineAllocator::GetSampleBlock(IMediaSample* sample)
{
    auto* media = dynamic_cast<CMediaSample*>(sample);
    auto* mine = dynamic_cast<CMineSample*>(media);
    return mine ? mine->GetBlock() : nullptr;
}

} // namespace QuarnAV
