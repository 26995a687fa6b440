/*
 * Moves captured media samples from a warehouse into the samples of a push source. SetupDirectShow
 * hands the source an allocator of the engine's own samples, which lets FillSample exchange memory
 * blocks where the input is of the same kind; otherwise it copies. FillSample waits for an item,
 * takes it out of the warehouse, transfers the data, and only then carries over times, sync point
 * and media type before it releases the input.
 */
#include "export/push/DXSourceCallback.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "readers/dshow/MineAllocator.h"

#include <cstring>

namespace QuarnAV {

namespace {

// A sample of another class gives null at one of the two casts, which sends FillSample down the
// copying path.
CMineSample* AsMineSample(IMediaSample* sample)
{
    return dynamic_cast<CMineSample*>(dynamic_cast<CMediaSample*>(sample));
}

} // namespace

CDXSourceCallback::CDXSourceCallback(CDXWarehouse* warehouse) : m_warehouse(warehouse) {}

CDXSourceCallback::~CDXSourceCallback()
{
    // Gives back the reference taken with AddRef in SetupDirectShow; the member is a plain
    // pointer.
    if (m_allocator)
        m_allocator->Release();
}

HRESULT CDXSourceCallback::SetupDirectShow(IAVPushSource* source, const AM_MEDIA_TYPE* type, long bufferSize)
{
    if (!source || !type)
        return E_POINTER;
    HRESULT hr = source->SetCallback(this);
    if (FAILED(hr))
        return hr;
    if (!m_allocator) {
        hr = S_OK;
        // The constructor reports failure through hr, so the object exists even then and has to be
        // released. The member is set only on success, and a second set-up uses the same allocator
        // again.
        auto* allocator = new CMineAllocator(&hr);
        allocator->AddRef();
        if (FAILED(hr)) {
            allocator->Release();
            return hr;
        }
        m_allocator = allocator;
    }
    hr = source->SetAllocator(m_allocator);
    if (SUCCEEDED(hr))
        hr = source->SetBufferSize(bufferSize);
    if (SUCCEEDED(hr))
        hr = source->SetMediaType(type);
    return hr;
}

bool CDXSourceCallback::FillSample(IMediaSample* sample)
{
    if (!m_warehouse)
        return false;
    const HANDLE events[] = { m_hStop, m_warehouse->GetDataEvent() };
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
        return false;
    Kernel::CPtr<CMediaFrame> item;
    CTRange range;
    if (!m_warehouse->GetItem(item, &range))
        return false;
    // The local pointer keeps the item after it leaves the warehouse, and the input sample is
    // released on both ways out below.
    m_warehouse->Remove(item.Get());
    auto* frame = dynamic_cast<CDXMediaFrame*>(item.Get());
    IMediaSample* input = nullptr;
    if (frame)
        frame->GetIMediaSample(&input);
    // A null item marks the end of the stream; one that holds no media sample ends it as well.
    if (!input)
        return false;

    HRESULT hr = S_OK;
    const LONG length = input->GetActualDataLength();
    CMineSample* mineIn = AsMineSample(input);
    CMineSample* mineOut = AsMineSample(sample);
    if (mineIn && mineOut && mineIn->GetBlock() && mineOut->GetBlock()) {
        // The blocks change hands; each sample then spans the other's memory.
        BYTE* inData = nullptr;
        BYTE* outData = nullptr;
        // Pointers and sizes are all read before anything is changed, because SetPointer replaces
        // what GetPointer and GetSize return.
        input->GetPointer(&inData);
        sample->GetPointer(&outData);
        const LONG inSize = input->GetSize();
        const LONG outSize = sample->GetSize();
        // Both blocks are held in locals, since the output's block is replaced before the input
        // takes it over.
        CMemBlockPtr inBlock = mineIn->GetBlock();
        CMemBlockPtr outBlock = mineOut->GetBlock();
        mineOut->SetBlock(inBlock.Get());
        mineOut->SetPointer(inData, inSize);
        mineIn->SetBlock(outBlock.Get());
        mineIn->SetPointer(outData, outSize);
        // Set after the exchange, so that the length is measured against the new memory and not
        // the old.
        hr = sample->SetActualDataLength(length);
    } else {
        BYTE* from = nullptr;
        BYTE* to = nullptr;
        // Data longer than the output's buffer is never written past its end.
        if (length < 0 || FAILED(input->GetPointer(&from)) || FAILED(sample->GetPointer(&to))
            || (length > 0 && (!from || !to)))
            hr = E_POINTER;
        else if (length > sample->GetSize())
            hr = VFW_E_BUFFER_OVERFLOW;
        if (SUCCEEDED(hr)) {
            // An empty sample is valid and may have null pointers, so the copy is left out but the
            // length is still set to 0.
            if (length > 0)
                std::memcpy(to, from, size_t(length));
            hr = sample->SetActualDataLength(length);
        }
    }
    if (FAILED(hr)) {
        input->Release();
        return Fail(hr);
    }

    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const HRESULT timed = input->GetTime(&start, &stop);
    // Samples are reused, so missing times are cleared explicitly; otherwise those of an earlier
    // fill would stay. A missing stop time comes as a success code, which a plain check for
    // failure would not catch.
    if (timed == VFW_E_SAMPLE_TIME_NOT_SET)
        sample->SetTime(nullptr, nullptr);
    else if (timed == VFW_S_NO_STOP_TIME)
        sample->SetTime(&start, nullptr);
    else
        sample->SetTime(&start, &stop);
    // S_FALSE means no sync point and is a success code too, hence the comparison with S_OK.
    sample->SetSyncPoint(input->IsSyncPoint() == S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    // S_OK comes only with a changed type; the structure is then the caller's to free.
    if (input->GetMediaType(&type) == S_OK && type) {
        sample->SetMediaType(type);
        DeleteMediaType(type);
    }
    input->Release();
    return true;
}

} // namespace QuarnAV
