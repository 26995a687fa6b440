// A frame over a media sample holds the sample while it lives, tells its
// data length and has no clone.
#include "engine/dshow/DXMediaFrame.h"
#include <streams.h>
#include <gtest/gtest.h>

using QuarnAV::CDXMediaFrame;

namespace {

TEST(DXMediaFrameTest, FrameHoldsItsSampleAndHasNoClone)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMemAllocator *allocator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               reinterpret_cast<void **>(&allocator)),
              S_OK);
    ALLOCATOR_PROPERTIES want { 1, 64, 1, 0 }, actual {};
    ASSERT_EQ(allocator->SetProperties(&want, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample *sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    sample->SetActualDataLength(40);

    auto *frame = new CDXMediaFrame;
    frame->AddRef();
    EXPECT_EQ(frame->GetDataSize(), 0);
    frame->SetIMediaSample(sample);
    sample->Release();
    EXPECT_EQ(frame->GetDataSize(), 40);
    // The frame's reference keeps the one buffer out.
    IMediaSample *other = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&other, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    IMediaSample *held = nullptr;
    frame->GetIMediaSample(&held);
    EXPECT_EQ(held, sample);
    held->Release();
    EXPECT_EQ(frame->Clone(), nullptr);
    CDXMediaFrame copy(*frame);
    EXPECT_EQ(copy.GetDataSize(), 0);
    frame->Release();
    // Gone with the frame: the buffer is free again.
    ASSERT_EQ(allocator->GetBuffer(&other, nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    other->Release();
    allocator->Decommit();
    allocator->Release();
}

} // namespace
