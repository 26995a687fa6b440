// The allocator the DirectShow video reader gives its renderer: an upstream
// decoder that takes it writes every picture straight into a block of the
// engine's sample memory, and the reader makes the frame's bitmap on that very
// block. Its samples carry no memory between uses: GetBuffer lends each a new
// block, ReleaseBuffer lets go of it, so a frame keeps its pixels however soon
// its sample goes back.
#pragma once

#include "engine/memory/MemAllocator.h"

#include <streams.h>

namespace QuarnAV {

class CMineSample : public CMediaSample
{
public:
    explicit CMineSample(CBaseAllocator* allocator) : CMediaSample(allocator, nullptr, 0) {}
    ~CMineSample() override = default;

    // The block the sample's pointer lies in; null between uses.
    CMemBlock* GetBlock() const { return m_block.Get(); }
    void SetBlock(CMemBlock* block) { m_block = block; }

private:
    CMemBlockPtr m_block;
};

class CMineAllocator : public CBaseAllocator
{
public:
    explicit CMineAllocator(HRESULT* phr);
    ~CMineAllocator() override;

    // A prefix is refused: the block's data is the picture.
    HRESULT STDMETHODCALLTYPE SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    // The base's free sample with a new block of the agreed size attached;
    // E_OUTOFMEMORY (the sample back on the free list) when no block is had.
    HRESULT STDMETHODCALLTYPE GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                                        DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE ReleaseBuffer(IMediaSample* pBuffer) override;

    // The block a sample of this allocator holds; null for any other sample.
    static CMemBlock* GetSampleBlock(IMediaSample* sample);

protected:
    HRESULT Alloc() override;
    // Samples stay until properties change or the allocator goes.
    void Free() override {}

private:
    void DeleteSamples();
};

} // namespace QuarnAV
