// Allocator properties for sound capture from a wave format and a duration.
#include "engine/devices/DXAllocatorProperties.h"

#include <gtest/gtest.h>

using QuarnAV::DX::CDXAllocatorProperties;

namespace {

// Checks how a buffer size and count come out of a wave format and a duration in milliseconds, and
// when both must be zero. Pcm derives block alignment and byte rate from its arguments, so 44100,
// 16, 2 gives 4 bytes a frame and 176400 bytes a second. Cases that need an inconsistent format
// overwrite one field afterwards.
WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels)
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

} // namespace

TEST(DXAllocatorProperties, FourSecondsOfBuffersOfTheDuration)
{
    WAVEFORMATEX noAlignment = Pcm(1000, 8, 1);
    noAlignment.nBlockAlign = 0;
    // The count is the buffers needed for one second, rounded up, times four. For 300 ms at 8000
    // bytes a second the size is 2400; 8000 / 2400 rounds up to 4, giving 16, where rounding four
    // seconds as a whole would give 14.
    const struct {
        const char* what;
        WAVEFORMATEX format;
        int milliseconds;
        LONG count, size;
    } cases[] = {
        { "44.1 kHz 16-bit stereo, 50 ms", Pcm(44100, 16, 2), 50, 80, 8820 },
        { "48 kHz 16-bit stereo, 50 ms", Pcm(48000, 16, 2), 50, 80, 9600 },
        // 5,821.2 bytes round to 5,821, then up to whole frames; 31 of them
        // make a second.
        { "size rounded up to the block alignment", Pcm(44100, 16, 2), 33, 124, 5824 },
        { "a second that is not whole buffers", Pcm(8000, 8, 1), 300, 16, 2400 },
        { "zero block alignment taken as bytes", noAlignment, 10, 400, 10 },
    };
    for (const auto& c : cases) {
        const CDXAllocatorProperties props(c.format, c.milliseconds);
        EXPECT_EQ(props.cBuffers, c.count) << c.what;
        EXPECT_EQ(props.cbBuffer, c.size) << c.what;
        EXPECT_EQ(props.cbAlign, -1) << c.what;
        EXPECT_EQ(props.cbPrefix, -1) << c.what;
    }
}

TEST(DXAllocatorProperties, NoSizeGivesNoBuffers)
{
    WAVEFORMATEX huge = Pcm(44100, 16, 2);
    // One more than the largest signed 32-bit value.
    huge.nAvgBytesPerSec = 0x80000000u;
    const struct {
        const char* what;
        WAVEFORMATEX format;
        int milliseconds;
    } cases[] = {
        { "zero duration", Pcm(44100, 16, 2), 0 },
        { "negative duration", Pcm(44100, 16, 2), -50 },
        { "no bytes per second", Pcm(0, 16, 2), 50 },
        { "rate beyond 32-bit arithmetic", huge, 50 },
        { "size beyond 32 bits", Pcm(44100, 16, 2), 0x7FFFFFFF },
    };
    for (const auto& c : cases) {
        const CDXAllocatorProperties props(c.format, c.milliseconds);
        EXPECT_EQ(props.cBuffers, 0) << c.what;
        EXPECT_EQ(props.cbBuffer, 0) << c.what;
    }
}

TEST(DXAllocatorProperties, IsTheAllocatorsLayoutAndCopiesItsFourValues)
{
    // A virtual function would add a table pointer and break this size, as would a LONG wider than
    // 32 bits.
    static_assert(sizeof(CDXAllocatorProperties) == 16, "four 32-bit values, as the allocator reads them");
    static_assert(sizeof(ALLOCATOR_PROPERTIES().cbBuffer) == 4);
    CDXAllocatorProperties empty;
    // The OR is zero only if all four values are.
    EXPECT_EQ(empty.cBuffers | empty.cbBuffer | empty.cbAlign | empty.cbPrefix, 0);

    CDXAllocatorProperties copy;
    copy = CDXAllocatorProperties(Pcm(44100, 16, 2), 50);
    // Read through the allocator's own struct, to show that assignment filled the fields it sees.
    const ALLOCATOR_PROPERTIES& asAllocator = copy;
    EXPECT_EQ(asAllocator.cBuffers, 80);
    EXPECT_EQ(asAllocator.cbBuffer, 8820);
    copy.NonVirtualInit();
    EXPECT_EQ(copy.cBuffers | copy.cbBuffer | copy.cbAlign | copy.cbPrefix, 0);
}
