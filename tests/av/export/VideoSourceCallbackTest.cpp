// The video source callback as an export uses it: frames are passed on to
// the export's preview with the end marker after them, and a frame no sample
// can carry fails the stream, where a preview's callback skips it.
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "export/push/VideoSourceCallback.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QuarnAV;

namespace {

// Makes a 32-bit picture with every byte set to grey, the fourth byte of each pixel included. All
// three rectangles cover the whole picture, so nothing is cropped or scaled by them.
Kernel::CPtr<CVideoFrame> VideoPicture(LONG width, LONG height, BYTE grey)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
    // void.
    EXPECT_TRUE(bitmap->CreateEx(width, height, Kernel::PixelFormat_32Opaque, false, true));
    std::fill_n(bitmap->GetBits(), bitmap->GetByteCount(), grey);
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    const CRect rect(0, 0, width, height);
    frame->SetLogicalRect(rect);
    frame->SetHighResRect(rect);
    frame->SetValidRect(rect);
    return frame;
}

// Frame n ends where frame n + 1 starts: frame 0 runs from 0 to 352800000, and frame 1 from there
// to 705600000. The factor is widened before multiplying because an int would overflow from n = 7.
CTRange FrameRange(int n)
{
    return CTRange(CTPos(LONGLONG(n) * 352800000), CTPos(LONGLONG(n + 1) * 352800000));
}

// Plays the part of the streaming thread: the tests push frames into input, and each Fill hands
// the callback one sample to fill from them.
struct VideoFixture
{
    Kernel::CPtr<CVideoWarehouse> input = new CVideoWarehouse;
    Kernel::CPtr<CVideoWarehouse> preview = new CVideoWarehouse;
    CVideoSourceCallback* callback = new CVideoSourceCallback;
    ::CMemAllocator* allocator = nullptr;

    VideoFixture()
    {
        input->SetCapacity(10);
        preview->SetCapacity(10);
        input->Pause();
        preview->Pause();
        callback->NonDelegatingAddRef();
        callback->SetWarehouse(input.Get());
        callback->SetPreviewWarehouse(preview.Get());
        HRESULT hr = S_OK;
        allocator = new ::CMemAllocator(L"video test", nullptr, &hr);
        allocator->NonDelegatingAddRef();
        // Room for one 32 x 24 picture of 32 bits.
        ALLOCATOR_PROPERTIES want { 1, 32 * 24 * 4, 1, 0 }, got {};
        // The properties are set before Commit, as the allocator refuses new ones once its buffers
        // are committed and gives out no buffer until then. The single buffer holds 32 * 24 * 4 =
        // 3072 bytes.
        allocator->SetProperties(&want, &got);
        allocator->Commit();
    }
    ~VideoFixture()
    {
        allocator->Decommit();
        allocator->NonDelegatingRelease();
        callback->NonDelegatingRelease();
        input->Stop();
        preview->Stop();
    }
    // The sample is released on each call. The allocator has just one buffer, so a sample still
    // held would make the next GetBuffer wait forever.
    HRESULT Fill()
    {
        IMediaSample* sample = nullptr;
        allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        const HRESULT hr = callback->FillBuffer(sample);
        sample->Release();
        return hr;
    }
};

TEST(VideoSourceCallback, FramesGoOnToThePreviewWithTheEndAfterThem)
{
    VideoFixture f;
    ASSERT_TRUE(f.input->Push(VideoPicture(32, 24, 7).Get(), FrameRange(0)));
    ASSERT_TRUE(f.input->Push(nullptr, CTRange()));
    EXPECT_EQ(f.Fill(), S_OK);
    // The second call meets the end marker, and S_FALSE is how a FillBuffer tells its stream to
    // end.
    EXPECT_EQ(f.Fill(), S_FALSE);
    Kernel::CPtr<CMediaFrame> item;
    CTRange range;
    ASSERT_TRUE(f.preview->GetItem(item, &range));
    EXPECT_NE(item.Get(), nullptr);
    EXPECT_EQ(range, FrameRange(0));
    f.preview->Remove(item.Get());
    // The frame has been removed, so the marker is next. GetItem must succeed with a null item,
    // which tells a passed-on end from an empty warehouse.
    ASSERT_TRUE(f.preview->GetItem(item, &range));
    EXPECT_EQ(item.Get(), nullptr);
}

// A 64 x 48 picture needs 12288 bytes and the sample has 3072. When skipping, the same Fill goes
// on to the end marker and returns S_FALSE with one frame skipped. When failing, it returns an
// error and the frame counts as neither sent nor skipped.
TEST(VideoSourceCallback, AFrameNoSampleCanCarryFailsAnExportsStreamAndIsSkippedOtherwise)
{
    for (const bool exporting : { false, true }) {
        SCOPED_TRACE(exporting);
        // Made anew in each round, so the counters and warehouses of the first do not reach the
        // second.
        VideoFixture f;
        f.callback->SetFailOnUnfit(exporting);
        ASSERT_TRUE(f.input->Push(VideoPicture(64, 48, 9).Get(), FrameRange(0)));
        ASSERT_TRUE(f.input->Push(nullptr, CTRange()));
        const HRESULT hr = f.Fill();
        if (exporting)
            EXPECT_TRUE(FAILED(hr));
        else
            EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(f.callback->GetFramesSent(), 0);
        EXPECT_EQ(f.callback->GetFramesSkipped(), exporting ? 0 : 1);
    }
}

} // namespace
