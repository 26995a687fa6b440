// The audio source callback: fixed blocks assembled from audio frames of any
// size, stamped with the time of their first byte, the last one short; an
// abort ends a waiting fill at once; a frame in another form fails the stream.
#include "Cmd/warehouses/AudioWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "export/push/AudioSourceCallback.h"
#include "readers/mine/caches/AudioBlocks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace QuarnAV;

namespace {

constexpr LONG kRate = 44100;

// A stereo 16-bit frame whose bytes count on from first (mod 251).
Kernel::CPtr<CAudioFrame> Frame(LONG samples, int first, bool engineForm = false)
{
    // In the engine form (planar float) the bytes stay unfilled: that frame only has to be refused
    // for its form.
    Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
    EXPECT_TRUE(engineForm ? buffer->Create(DWORD(samples), 2, AudioSample_Float32, AudioLayout_Planar, true)
                           : buffer->Create(DWORD(samples), 2, AudioSample_Int16, AudioLayout_Interleaved, true));
    // Two channels of two bytes make 4 bytes a sample. 251 divides neither a sample nor a frame of
    // 10,000 bytes, so bytes taken from the wrong place show.
    if (!engineForm) {
        BYTE* data = buffer->GetInterleavedData(0);
        for (LONG i = 0; i < samples * 4; ++i)
            data[i] = BYTE((first + i) % 251);
    }
    Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
    frame->SetBuffer(buffer.Get());
    frame->SetSampleRate(kRate);
    frame->SetValidRange(Kernel::CInterval<LONG>(0, samples));
    return frame;
}

CTPos AtSample(LONGLONG sample)
{
    // Goes through a duration because the rate conversion is there; at 44100 one sample is 200,000
    // ticks.
    CTDur d;
    d.SetSamplesAtRate(sample, kRate);
    return CTPos(0) + d;
}

// Each object gets one reference by hand and loses it in the destructor, with the allocator
// decommitted before its release. The warehouse is a member, so it outlives the callback that
// reads it.
struct Fixture
{
    Kernel::CPtr<CAudioWarehouse> warehouse = new CAudioWarehouse;
    CAudioSourceCallback* callback = nullptr;
    ::CMemAllocator* allocator = nullptr;

    Fixture()
    {
        warehouse->SetCapacity(20);
        warehouse->Pause();
        callback = new CAudioSourceCallback(warehouse.Get(), nullptr);
        callback->NonDelegatingAddRef();
        HRESULT hr = S_OK;
        allocator = new ::CMemAllocator(L"test", nullptr, &hr);
        allocator->NonDelegatingAddRef();
        // One buffer only: GetBuffer waits until the last sample is released, so Fill must release
        // its sample before it returns. The properties have to be set before Commit.
        ALLOCATOR_PROPERTIES want { 1, GetAudioBlockBytes(), 1, 0 }, got {};
        allocator->SetProperties(&want, &got);
        allocator->Commit();
    }
    ~Fixture()
    {
        allocator->Decommit();
        allocator->NonDelegatingRelease();
        callback->NonDelegatingRelease();
        warehouse->Stop();
    }
    void Push(Kernel::CPtr<CAudioFrame> frame, LONGLONG fromSample, LONGLONG toSample)
    {
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(warehouse->Push(frame.Get(), CTRange(AtSample(fromSample), AtSample(toSample))));
    }
    // A null frame with an empty range marks the end of the sound.
    void End() { ASSERT_TRUE(warehouse->Push(nullptr, CTRange())); }

    struct Out
    {
        HRESULT hr;
        std::vector<BYTE> data;
        REFERENCE_TIME start, stop;
    };
    // Runs one FillBuffer on a fresh sample and copies out the bytes and times, since the sample
    // goes back to the allocator before the caller looks.
    Out Fill()
    {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        Out out {};
        out.hr = callback->FillBuffer(sample);
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        out.data.assign(p, p + sample->GetActualDataLength());
        sample->GetTime(&out.start, &out.stop);
        sample->Release();
        return out;
    }
};

TEST(AudioSourceCallback, TenThousandByteFramesFillFixedBlocksAndTheLastIsShort)
{
    Fixture f;
    // Five frames of 2500 stereo samples (10,000 bytes), then the end.
    for (int i = 0; i < 5; ++i)
        f.Push(Frame(2500, i * 10000), i * 2500, (i + 1) * 2500);
    f.End();

    const auto first = f.Fill();
    ASSERT_EQ(first.hr, S_OK);
    ASSERT_EQ(first.data.size(), 32768u);
    // The expected index comes to i itself, split into frame and offset: 12345 is 2345 in frame 1,
    // or 2345 + 10000.
    for (size_t i = 0; i < first.data.size(); ++i)
        ASSERT_EQ(first.data[i], BYTE((i % 10000 + (i / 10000) * 10000) % 251)) << i;
    EXPECT_EQ(first.start, 0);
    // A reference time unit of 100 ns is 882 ticks: 8192 samples are 1,638,400,000 ticks, or
    // 1,857,596 units.
    EXPECT_EQ(first.stop, AtSample(8192).Ticks() / 882);

    // The second block starts inside the fourth frame, where the first stopped.
    const auto second = f.Fill();
    ASSERT_EQ(second.hr, S_OK);
    // 17,232 bytes are 4308 samples, which take the time from sample 8192 to 12500.
    ASSERT_EQ(second.data.size(), 50000u - 32768u);
    EXPECT_EQ(second.data[0], BYTE((30000 + 2768) % 251));
    EXPECT_EQ(second.start, AtSample(8192).Ticks() / 882);
    EXPECT_EQ(second.stop, AtSample(12500).Ticks() / 882);

    // The fill that met the end still delivered its bytes with S_OK; only the next one reports the
    // end.
    EXPECT_EQ(f.Fill().hr, S_FALSE);
}

TEST(AudioSourceCallback, AnEndFoundBeforeAnyByteSendsAnEmptyBlockThenEnds)
{
    Fixture f;
    // 8192 samples of 4 bytes are exactly one block, so the first fill is full before it can meet
    // the end.
    f.Push(Frame(8192, 0), 0, 8192);
    f.End();
    EXPECT_EQ(f.Fill().data.size(), 32768u);
    const auto empty = f.Fill();
    EXPECT_EQ(empty.hr, S_OK);
    EXPECT_TRUE(empty.data.empty());
    EXPECT_EQ(empty.start, 0);
    EXPECT_EQ(f.Fill().hr, S_FALSE);
}

TEST(AudioSourceCallback, AnAbortEndsAWaitingFill)
{
    Fixture f;
    // Nothing is pushed, so the fill has only the abort to end it; the delay lets it start waiting
    // first.
    std::thread stopper([&] {
        ::Sleep(50);
        f.callback->Abort();
    });
    EXPECT_EQ(f.Fill().hr, S_FALSE);
    stopper.join();
}

TEST(AudioSourceCallback, AFrameNotInTheStreamsFormFailsTheStream)
{
    Fixture f;
    f.Push(Frame(100, 0, true), 0, 100);
    EXPECT_TRUE(FAILED(f.Fill().hr));
}

} // namespace
