/*
 * Exercises audio buffers and the frames that carry them, checking sizes, addresses and lifetimes
 * against numbers worked out by hand. Blocks of memory are shared when a buffer is copied or
 * assigned and duplicated when it is cloned, and a counting allocator shows when the last holder
 * lets them go. The frame tests put a buffer into a frame, then compare what a shared, a cloned
 * and a fresh frame keep of it. Sorting frames through context pointers closes the set, since it
 * depends on both the ordering and the counts.
 */
#include "engine/formats/PCMFormat.h"
#include "engine/frames/AudioFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace QuarnAV;

TEST(AudioBuffer, LayoutsBlocksAndAddresses)
{
    // The buffers in this test live on the stack and are never put in a counted pointer, so their
    // own reference counts play no part.
    CAudioBuffer interleaved;
    ASSERT_TRUE(interleaved.Create(1024, 2, AudioSample_Int16, AudioLayout_Interleaved, true));
    const BYTE* start = interleaved.GetInterleavedData(0);
    ASSERT_NE(start, nullptr);
    // 1024 samples of 2 channels at 2 bytes each make 4096 bytes. One sample across both channels
    // takes 4 bytes, so sample 10 starts at byte 40 and 4096 - 40 = 4056 bytes remain from there.
    EXPECT_EQ(interleaved.GetDataSize(), 4096);
    EXPECT_EQ(interleaved.GetInterleavedData(10), start + 40);
    EXPECT_EQ(interleaved.GetInterleavedByteCount(10), 4056u);
    // The stride counts samples, not bytes: the next value of the same channel lies 2 values on
    // when interleaved, and 1 on in a planar channel.
    EXPECT_EQ(interleaved.GetSampleStride(), 2);
    // Channel comes first, then sample: 3 samples of 4 bytes plus one 2-byte value for channel 1
    // gives offset 14.
    EXPECT_EQ(interleaved.GetData(1, 3), start + 14);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(interleaved.GetData16i(1, 3)), start + 14);
    // An accessor for the wrong sample type or layout answers null instead of reinterpreting the
    // memory, so callers can use it as a test of the format.
    EXPECT_EQ(interleaved.GetDataFloat(0, 0), nullptr);
    EXPECT_EQ(interleaved.GetChannelData(0), nullptr);
    EXPECT_FALSE(interleaved.IsInternal());
    EXPECT_EQ(interleaved.GetData(2, 0), nullptr) << "no third channel";

    CAudioBuffer planar;
    ASSERT_TRUE(planar.Create(1024, 2, AudioSample_Float32, AudioLayout_Planar, true));
    EXPECT_TRUE(planar.IsInternal());
    // The size covers both channel blocks: 2 * 1024 * 4 = 8192. Within one channel, sample 3 sits
    // at byte 3 * 4 = 12.
    EXPECT_EQ(planar.GetDataSize(), 8192);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(planar.GetDataFloat(1, 3)), planar.GetChannelData(1) + 12);
    EXPECT_EQ(planar.GetData(1, 3), planar.GetChannelData(1) + 12);
    EXPECT_EQ(planar.GetSampleStride(), 1);
    EXPECT_EQ(planar.GetData16i(0, 0), nullptr);
    EXPECT_EQ(planar.GetInterleavedData(0), nullptr);
    EXPECT_EQ(planar.GetInterleavedByteCount(0), 0u);
    // The last valid index is 1023. Reading it as 0.0f shows that the zero flag reached the end of
    // the channel.
    EXPECT_EQ(*planar.GetDataFloat(0, 1023), 0.0f);

    planar.Destroy();
    EXPECT_EQ(planar.GetChannelCount(), 0);
    EXPECT_EQ(planar.GetSampleCount(), 0u);
    EXPECT_EQ(planar.GetDataSize(), 0);
    // Destroy clears the counts and the size but leaves the sample type as it was, so the type
    // alone does not tell whether a buffer holds data.
    EXPECT_EQ(planar.GetSampleDataType(), AudioSample_Float32);
}

TEST(AudioBuffer, RefusedCreations)
{
    // The type and layout are plain LONG values so that the table can hold numbers outside the
    // enumerations, such as layout 7; they are cast only at the call.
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
    // The sizes must be computed in more than 32 bits. 0x80000001 * 2 is 0x100000002, which would
    // shrink to 2 in a DWORD and pass as a tiny block, while 0x40000000 floats need exactly 2^32
    // bytes for a single planar channel.
    for (const Case& c : cases) {
        CAudioBuffer buffer;
        EXPECT_FALSE(buffer.Create(c.samples, c.channels, AudioSampleDataType(c.type), AudioChannelLayout(c.layout), false))
            << c.what;
        // A refused creation must leave the buffer empty, with no size and no address from a
        // half-finished attempt.
        EXPECT_EQ(buffer.GetDataSize(), 0) << c.what;
        EXPECT_EQ(buffer.GetInterleavedData(0), nullptr) << c.what;
    }
}

TEST(AudioBuffer, CloneCopiesAndFreshMakesNewMemory)
{
    Kernel::CPtr<CAudioBuffer> source(new CAudioBuffer);
    source->Create(100, 2, AudioSample_Float32, AudioLayout_Planar, true);
    *source->GetDataFloat(1, 99) = 0.5f;

    // The copy constructor shares the sample blocks: both objects answer with the same channel
    // address, so a write through one shows in the other.
    Kernel::CPtr<CAudioBuffer> shared(new CAudioBuffer(*source));
    EXPECT_EQ(shared->GetChannelData(1), source->GetChannelData(1));

    Kernel::CPtr<CAudioBuffer> clone(source->Clone());
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->GetChannelData(1), source->GetChannelData(1));
    EXPECT_EQ(*clone->GetDataFloat(1, 99), 0.5f);

    // Fresh takes the new sample count and keeps the channels, type and layout, giving 2 * 512 * 4
    // = 4096 bytes.
    Kernel::CPtr<CAudioBuffer> fresh(source->Fresh(512));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetSampleCount(), 512u);
    EXPECT_EQ(fresh->GetChannelCount(), 2);
    EXPECT_TRUE(fresh->IsInternal());
    EXPECT_EQ(fresh->GetDataSize(), 2 * 512 * 4);

    // A buffer that was never created still yields an object from Fresh, but one without data, so
    // a caller has to test IsData and not just the pointer.
    CAudioBuffer empty;
    Kernel::CPtr<CAudioBuffer> emptyFresh(empty.Fresh(64));
    ASSERT_TRUE(emptyFresh);
    EXPECT_FALSE(emptyFresh->IsData());
}

namespace {

// Counts the blocks it has out, so a test sees which ones were let go.
class CountingAllocator : public CMemAllocator
{
public:
    // The size is left as requested, so the capacity granted equals the size asked for. The
    // counter is a plain int, which is enough because these tests use it from one thread.
    void* Allocate(DWORD& size, bool zero, DWORD) override
    {
        ++m_out;
        return zero ? std::calloc(1, size) : std::malloc(size);
    }
    void Free(void* memory, DWORD, DWORD) override
    {
        --m_out;
        std::free(memory);
    }
    int Out() const { return m_out; }

private:
    int m_out { 0 };
};

} // namespace

TEST(AudioBuffer, AssignmentSharesTheOtherBuffersBlocks)
{
    // Declared outside the inner scope because blocks go back to the allocator they came from: it
    // has to outlive every buffer, and the count can then be checked for zero after they are gone.
    CountingAllocator allocator;
    {
        Kernel::CPtr<CAudioBuffer> source(new CAudioBuffer(&allocator));
        ASSERT_TRUE(source->Create(64, 2, AudioSample_Float32, AudioLayout_Planar, true));
        *source->GetDataFloat(1, 63) = 0.25f;
        Kernel::CPtr<CAudioBuffer> extra(source); // a second reference on the source buffer itself

        Kernel::CPtr<CAudioBuffer> target(new CAudioBuffer(&allocator));
        ASSERT_TRUE(target->Create(32, 2, AudioSample_Int16, AudioLayout_Interleaved, true));
        // Two blocks for the planar source, one per channel, and one for the interleaved target.
        ASSERT_EQ(allocator.Out(), 3);

        CAudioBuffer& result = (*target = *source);
        EXPECT_EQ(&result, target.Get());
        EXPECT_EQ(allocator.Out(), 2) << "the target's own block goes back; the source's are shared";
        EXPECT_EQ(target->GetAlloc(), &allocator);
        EXPECT_EQ(target->GetChannelCount(), 2);
        EXPECT_EQ(target->GetSampleCount(), 64u);
        EXPECT_EQ(target->GetSampleDataType(), AudioSample_Float32);
        EXPECT_EQ(target->GetChannelLayout(), AudioLayout_Planar);
        EXPECT_EQ(target->GetChannelData(0), source->GetChannelData(0));
        EXPECT_EQ(target->GetChannelData(1), source->GetChannelData(1));
        EXPECT_EQ(target->GetInterleavedData(0), nullptr);
        // The target keeps its count of 1 although the source stands at 2 through source and
        // extra. Copying the count would make the target's later release wrong.
        EXPECT_EQ(target->GetRefCount(), 1) << "the count is the object's, not part of its value";
        EXPECT_EQ(source->GetRefCount(), 2);

        // The blocks outlive the buffer they came from.
        source.Reset();
        // Dropping the second reference destroys the source buffer, yet both blocks stay out
        // because the target still holds them.
        extra.Reset();
        EXPECT_EQ(allocator.Out(), 2);
        EXPECT_EQ(*target->GetDataFloat(1, 63), 0.25f);

        // Back to interleaved: the planar blocks go, one interleaved block is shared.
        CAudioBuffer interleaved(&allocator);
        ASSERT_TRUE(interleaved.Create(16, 2, AudioSample_Int16, AudioLayout_Interleaved, true));
        *target = interleaved;
        EXPECT_EQ(allocator.Out(), 1);
        EXPECT_EQ(target->GetInterleavedData(0), interleaved.GetInterleavedData(0));
        EXPECT_EQ(target->GetChannelData(0), nullptr);
        // 16 samples * 2 channels * 2 bytes = 64.
        EXPECT_EQ(target->GetDataSize(), 64);
    }
    EXPECT_EQ(allocator.Out(), 0);
}

TEST(AudioBuffer, SelfAssignmentKeepsBlocksHeldOnlyByItself)
{
    CountingAllocator allocator;
    struct Case
    {
        const char* what;
        LONG type, layout;
    } cases[] = {
        { "interleaved", AudioSample_Int16, AudioLayout_Interleaved },
        { "planar", AudioSample_Float32, AudioLayout_Planar },
    };
    for (const Case& c : cases) {
        CAudioBuffer buffer(&allocator);
        ASSERT_TRUE(buffer.Create(8, 2, AudioSampleDataType(c.type), AudioChannelLayout(c.layout), true)) << c.what;
        const int out = allocator.Out();
        // The last value of the second channel serves as the mark, so the whole extent of the
        // buffer has to survive.
        BYTE* data = buffer.GetData(1, 7);
        *data = 0x5A;
        CAudioBuffer& alias = buffer;
        // The buffer is the only holder of its blocks. Releasing the old blocks before taking the
        // new ones would free the very memory being assigned, so the count, address and content
        // are all checked. The alias makes the self-assignment go through a reference.
        buffer = alias;
        EXPECT_EQ(allocator.Out(), out) << c.what;
        EXPECT_EQ(buffer.GetData(1, 7), data) << c.what;
        EXPECT_EQ(*buffer.GetData(1, 7), 0x5A) << c.what;
        EXPECT_EQ(buffer.GetSampleCount(), 8u) << c.what;
    }
    EXPECT_EQ(allocator.Out(), 0);
}

TEST(AudioFrame, ShareCloneAndFreshKeepTheFrameValues)
{
    Kernel::CPtr<CAudioFrame> source(new CAudioFrame);
    // A new frame starts with the empty range [0, 0), closed on the left and open on the right,
    // and cannot give a format while it has neither buffer nor sample rate.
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
    // The format is put together from two places: the rate comes from the frame, the 16 bits and 2
    // channels from its buffer.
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
        // These frames are held by plain counted pointers, which do not add to the context count.
        EXPECT_EQ(frame->GetContextCount(), 0);
    }
    EXPECT_EQ(share->GetBuffer(), buffer.Get());
    EXPECT_EQ(share->GetDevicePos(), 777);
    EXPECT_NE(clone->GetBuffer(), buffer.Get());
    EXPECT_EQ(clone->GetDataSize(), 4096);
    // Fresh sizes its buffer by the valid range, not by the source buffer: 612 - 100 = 512 samples
    // instead of 1024.
    EXPECT_EQ(fresh->GetBuffer()->GetSampleCount(), 512u);
    EXPECT_EQ(fresh->GetBuffer()->GetSampleDataType(), AudioSample_Int16);
    EXPECT_EQ(fresh->GetBuffer()->GetChannelLayout(), AudioLayout_Interleaved);
    // The device position is not carried into a fresh frame, whereas Share keeps 777.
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
    // The sort compares the pointers with their own operator<, which looks at the frames' logical
    // ranges and not at addresses. The two frames starting at 0 are settled by their ends, 10
    // before 20.
    std::sort(frames.begin(), frames.end());
    LONGLONG expected[][2] = { { -3, 100 }, { 0, 10 }, { 0, 20 }, { 5, 6 } };
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->GetLogicalRange().GetLeft().Ticks(), expected[i][0]);
        EXPECT_EQ(frames[i]->GetLogicalRange().GetRight().Ticks(), expected[i][1]);
        // Sorting moves the pointers about, and the count of 1 shows that no context was lost or
        // left behind.
        EXPECT_EQ(frames[i]->GetContextCount(), 1);
    }
    // A strict ordering must never put an element before itself, which std::sort relies on.
    EXPECT_FALSE(frames[1] < frames[1]);
}
