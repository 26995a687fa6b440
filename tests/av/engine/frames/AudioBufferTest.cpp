#include "engine/formats/PCMFormat.h"
#include "engine/frames/AudioFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace QuarnAV;

TEST(AudioBuffer, LayoutsBlocksAndAddresses)
{
    CAudioBuffer interleaved;
    ASSERT_TRUE(interleaved.Create(1024, 2, AudioSample_Int16, AudioLayout_Interleaved, true));
    const BYTE* start = interleaved.GetInterleavedData(0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(interleaved.GetDataSize(), 4096);
    EXPECT_EQ(interleaved.GetInterleavedData(10), start + 40);
    EXPECT_EQ(interleaved.GetInterleavedByteCount(10), 4056u);
    EXPECT_EQ(interleaved.GetSampleStride(), 2);
    EXPECT_EQ(interleaved.GetData(1, 3), start + 14);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(interleaved.GetData16i(1, 3)), start + 14);
    EXPECT_EQ(interleaved.GetDataFloat(0, 0), nullptr);
    EXPECT_EQ(interleaved.GetChannelData(0), nullptr);
    EXPECT_FALSE(interleaved.IsInternal());
    EXPECT_EQ(interleaved.GetData(2, 0), nullptr) << "no third channel";

    CAudioBuffer planar;
    ASSERT_TRUE(planar.Create(1024, 2, AudioSample_Float32, AudioLayout_Planar, true));
    EXPECT_TRUE(planar.IsInternal());
    EXPECT_EQ(planar.GetDataSize(), 8192);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(planar.GetDataFloat(1, 3)), planar.GetChannelData(1) + 12);
    EXPECT_EQ(planar.GetData(1, 3), planar.GetChannelData(1) + 12);
    EXPECT_EQ(planar.GetSampleStride(), 1);
    EXPECT_EQ(planar.GetData16i(0, 0), nullptr);
    EXPECT_EQ(planar.GetInterleavedData(0), nullptr);
    EXPECT_EQ(planar.GetInterleavedByteCount(0), 0u);
    EXPECT_EQ(*planar.GetDataFloat(0, 1023), 0.0f);

    planar.Destroy();
    EXPECT_EQ(planar.GetChannelCount(), 0);
    EXPECT_EQ(planar.GetSampleCount(), 0u);
    EXPECT_EQ(planar.GetDataSize(), 0);
    EXPECT_EQ(planar.GetSampleDataType(), AudioSample_Float32);
}

TEST(AudioBuffer, RefusedCreations)
{
    struct Case
    {
        const char* what;
        DWORD samples;
        int channels;
        LONG type, layout;
    } cases[] = {
        { "planar integers", 1024, 2, AudioSample_Int16, AudioLayout_Planar },
        { "unknown layout", 1024, 2, AudioSample_Float32, 7 },
        { "byte count beyond 32 bits", 0x40000000, 8, AudioSample_Int16, AudioLayout_Interleaved },
        { "wraps to a small block in 32 bits", 0x80000001u, 2, 32, AudioLayout_Interleaved },
        { "planar channel beyond 32 bits", 0x40000000, 2, AudioSample_Float32, AudioLayout_Planar },
        { "negative channels", 16, -2, AudioSample_Int16, AudioLayout_Interleaved },
    };
    for (const Case& c : cases) {
        CAudioBuffer buffer;
        EXPECT_FALSE(buffer.Create(c.samples, c.channels, AudioSampleDataType(c.type), AudioChannelLayout(c.layout), false))
            << c.what;
        EXPECT_EQ(buffer.GetDataSize(), 0) << c.what;
        EXPECT_EQ(buffer.GetInterleavedData(0), nullptr) << c.what;
    }
}

TEST(AudioBuffer, CloneCopiesAndFreshMakesNewMemory)
{
    Kernel::CPtr<CAudioBuffer> source(new CAudioBuffer);
    source->Create(100, 2, AudioSample_Float32, AudioLayout_Planar, true);
    *source->GetDataFloat(1, 99) = 0.5f;

    Kernel::CPtr<CAudioBuffer> shared(new CAudioBuffer(*source));
    EXPECT_EQ(shared->GetChannelData(1), source->GetChannelData(1));

    Kernel::CPtr<CAudioBuffer> clone(source->Clone());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->GetChannelData(1), source->GetChannelData(1));
    EXPECT_EQ(*clone->GetDataFloat(1, 99), 0.5f);

    Kernel::CPtr<CAudioBuffer> fresh(source->Fresh(512));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetSampleCount(), 512u);
    EXPECT_EQ(fresh->GetChannelCount(), 2);
    EXPECT_TRUE(fresh->IsInternal());
    EXPECT_EQ(fresh->GetDataSize(), 2 * 512 * 4);

    CAudioBuffer empty;
    Kernel::CPtr<CAudioBuffer> emptyFresh(empty.Fresh(64));
    ASSERT_TRUE(emptyFresh);
    EXPECT_FALSE(emptyFresh->IsData());
}

TEST(AudioFrame, ShareCloneAndFreshKeepTheFrameValues)
{
    Kernel::CPtr<CAudioFrame> source(new CAudioFrame);
    EXPECT_EQ(source->GetValidRange(), Kernel::CInterval<LONG>(0, 0));
    EXPECT_TRUE(source->GetValidRange().IsClosedOnLeft());
    EXPECT_FALSE(source->GetValidRange().IsClosedOnRight());
    CPCMFormat format;
    EXPECT_FALSE(source->GetPCMFormat(format));

    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    buffer->Create(1024, 2, AudioSample_Int16, AudioLayout_Interleaved, true);
    source->SetBuffer(buffer);
    source->SetValidRange(Kernel::CInterval<LONG>(100, 612));
    source->SetDevicePos(777);
    source->SetSampleRate(48000);
    source->SetLogicalRange(CTRange(CTPos(5), CTPos(9), false, true));
    ASSERT_TRUE(source->GetPCMFormat(format));
    EXPECT_EQ(format.GetSampleRate(), 48000);
    EXPECT_EQ(format.GetBitsPerSample(), 16);
    EXPECT_EQ(format.GetChannelCount(), 2);
    EXPECT_EQ(source->GetDataSize(), 4096);

    Kernel::CPtr<CAudioFrame> share(source->Share());
    Kernel::CPtr<CAudioFrame> clone(source->Clone());
    Kernel::CPtr<CAudioFrame> fresh(source->Fresh());
    for (CAudioFrame* frame : { share.Get(), clone.Get(), fresh.Get() }) {
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSampleRate(), 48000);
        EXPECT_EQ(frame->GetValidRange(), source->GetValidRange());
        EXPECT_EQ(frame->GetLogicalRange(), source->GetLogicalRange());
        EXPECT_EQ(frame->GetContextCount(), 0);
    }
    EXPECT_EQ(share->GetBuffer(), buffer.Get());
    EXPECT_EQ(share->GetDevicePos(), 777);
    EXPECT_NE(clone->GetBuffer(), buffer.Get());
    EXPECT_EQ(clone->GetDataSize(), 4096);
    EXPECT_EQ(fresh->GetBuffer()->GetSampleCount(), 512u);
    EXPECT_EQ(fresh->GetBuffer()->GetSampleDataType(), AudioSample_Int16);
    EXPECT_EQ(fresh->GetBuffer()->GetChannelLayout(), AudioLayout_Interleaved);
    EXPECT_EQ(fresh->GetDevicePos(), 0);
}

TEST(AudioFrame, FramesOrderByLogicalStartThenEnd)
{
    auto frame = [](LONGLONG start, LONGLONG end) {
        CContextPtr<CAudioFrame> f(new CAudioFrame);
        f->SetLogicalRange(CTRange(CTPos(start), CTPos(end)));
        return f;
    };
    std::vector<CContextPtr<CAudioFrame>> frames;
    frames.push_back(frame(5, 6));
    frames.push_back(frame(0, 20));
    frames.push_back(frame(-3, 100));
    frames.push_back(frame(0, 10));
    std::sort(frames.begin(), frames.end());
    LONGLONG expected[][2] = { { -3, 100 }, { 0, 10 }, { 0, 20 }, { 5, 6 } };
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->GetLogicalRange().GetLeft().Ticks(), expected[i][0]);
        EXPECT_EQ(frames[i]->GetLogicalRange().GetRight().Ticks(), expected[i][1]);
        EXPECT_EQ(frames[i]->GetContextCount(), 1);
    }
    EXPECT_FALSE(frames[1] < frames[1]);
}
