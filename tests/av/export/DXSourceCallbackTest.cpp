// The capture-sample source callback: a sample goes out with its data, times
// and sync point; the engine's own samples trade their blocks instead of
// copying; data longer than the output's buffer fails the stream untouched;
// an abort ends a waiting fill.
#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "export/push/DXSourceCallback.h"
#include "readers/dshow/MineAllocator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

// An allocator of one buffer of that size, committed; plain or the engine's.
struct DXSamples
{
    CBaseAllocator* base = nullptr;
    // One buffer means a second Get waits until the first sample is released, so a test that takes
    // another sample from the same object must release the first.
    DXSamples(LONG size, bool mine)
    {
        HRESULT hr = S_OK;
        if (mine)
            base = new CMineAllocator(&hr);
        else
            base = new ::CMemAllocator(L"test", nullptr, &hr);
        // The base-class allocators start with a count of zero, so this first reference is what
        // the destructor's Release gives back.
        base->AddRef();
        ALLOCATOR_PROPERTIES want { 1, size, 1, 0 }, got {};
        EXPECT_EQ(base->SetProperties(&want, &got), S_OK);
        // GetBuffer fails on an allocator that has not been committed, and the size can only be
        // set before that.
        EXPECT_EQ(base->Commit(), S_OK);
    }
    ~DXSamples()
    {
        base->Decommit();
        base->Release();
    }
    IMediaSample* Get()
    {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(base->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        return sample;
    }
};

struct DXFixture
{
    Kernel::CPtr<CDXWarehouse> warehouse = new CDXWarehouse;
    CDXSourceCallback* callback = nullptr;

    // The callback is kept as a raw pointer, so the fixture takes a reference of its own here. The
    // destructor gives it back before it stops the warehouse the callback reads from.
    DXFixture()
    {
        warehouse->Pause();
        callback = new CDXSourceCallback(warehouse.Get());
        callback->NonDelegatingAddRef();
    }
    ~DXFixture()
    {
        callback->NonDelegatingRelease();
        warehouse->Stop();
    }
    // Hands the warehouse a sample carrying count bytes counting up from first.
    void Push(IMediaSample* sample, LONG count, BYTE first, REFERENCE_TIME start, REFERENCE_TIME stop)
    {
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        for (LONG i = 0; i < count; ++i)
            p[i] = BYTE(first + i);
        sample->SetActualDataLength(count);
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        // The sample's reference from Get is used up here. It is released only after the frame has
        // the sample, and the caller must not touch the sample afterwards.
        Kernel::CPtr<CDXMediaFrame> frame = new CDXMediaFrame;
        frame->SetIMediaSample(sample);
        sample->Release();
        // Sample times are in units of 100 ns and warehouse positions are 882 times finer: 400000
        // becomes 352,800,000. A failed ASSERT leaves only this helper, not the test that called
        // it.
        ASSERT_TRUE(warehouse->Push(frame.Get(), CTRange(CTPos(start * 882), CTPos(stop * 882))));
    }
};

TEST(DXSourceCallback, SamplesPassWithTheirDataTimesAndSyncPoint)
{
    struct Case
    {
        const char* name;
        bool mineIn, mineOut;
    };
    for (const Case c : { Case { "copied", false, false }, Case { "copied from the engine's", true, false },
                          Case { "traded", true, true } }) {
        SCOPED_TRACE(c.name);
        DXFixture f;
        DXSamples in(4096, c.mineIn), out(4096, c.mineOut);
        // 3000 bytes in a buffer of 4096, so the length checked below must come from the data and
        // not from the buffer size. The values wrap: byte 249 is 7 + 249 = 256, stored as 0.
        f.Push(in.Get(), 3000, 7, 400000, 800000);
        IMediaSample* sample = out.Get();
        CMemBlock* before = CMineAllocator::GetSampleBlock(sample);
        ASSERT_EQ(f.callback->FillBuffer(sample), S_OK);
        ASSERT_EQ(sample->GetActualDataLength(), 3000);
        // The pointer is fetched after the fill because a trade gives the sample another block.
        // One fetched earlier would show the old memory.
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        for (LONG i = 0; i < 3000; ++i)
            ASSERT_EQ(p[i], BYTE(7 + i)) << i;
        REFERENCE_TIME start = 0, stop = 0;
        EXPECT_EQ(sample->GetTime(&start, &stop), S_OK);
        EXPECT_EQ(start, 400000);
        EXPECT_EQ(stop, 800000);
        EXPECT_EQ(sample->IsSyncPoint(), S_OK);
        // Only the traded case must end with a different block. The data checks above are the same
        // for all three.
        if (c.mineOut) {
            EXPECT_NE(CMineAllocator::GetSampleBlock(sample), before);
        }
        sample->Release();
    }
}

TEST(DXSourceCallback, DataLongerThanTheOutputBufferFailsTheStream)
{
    DXFixture f;
    // The data is one byte longer than the output buffer, 1001 against 1000, which is the smallest
    // length that must fail.
    DXSamples in(4096, false), out(1000, false);
    f.Push(in.Get(), 1001, 0, 0, 400000);
    IMediaSample* sample = out.Get();
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    // The new buffer's contents are unknown, so a copy taken before the fill is what it is
    // compared with.
    std::vector<BYTE> untouched(p, p + 1000);
    EXPECT_EQ(f.callback->FillBuffer(sample), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(std::vector<BYTE>(p, p + 1000), untouched);
    sample->Release();
}

TEST(DXSourceCallback, AnAbortOrTheEndEndsTheStream)
{
    DXSamples out(1000, false);
    {
        DXFixture f;
        // Nothing has been pushed, so the fill has to wait. The 50 ms give it time to get there
        // before the abort comes from the other thread.
        std::thread stopper([&] {
            ::Sleep(50);
            f.callback->Abort();
        });
        IMediaSample* sample = out.Get();
        EXPECT_EQ(f.callback->FillBuffer(sample), S_FALSE);
        sample->Release();
        // The thread uses the fixture by reference, so it must end before the fixture goes out of
        // scope.
        stopper.join();
    }
    {
        DXFixture f;
        // A null frame with an empty range marks the end of the stream, and the fill answers it
        // with the same S_FALSE as an abort.
        ASSERT_TRUE(f.warehouse->Push(nullptr, CTRange()));
        IMediaSample* sample = out.Get();
        EXPECT_EQ(f.callback->FillBuffer(sample), S_FALSE);
        sample->Release();
    }
}

} // namespace
