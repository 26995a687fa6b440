// Sound converters: formats, rates and compressed formats, and sources that
// claim more than their buffers hold.
#include <Sound.h>
#include <cmath>
#include <gtest/gtest.h>
#include <MacMemory.h>
#include <vector>

namespace {

// Feeds a converter a single buffer through a callback: the first call hands it over, the next one
// reports the end. The object must outlive the conversion, as the converter gets a pointer to its
// data member.
struct Source {
    SoundComponentData data{};
    std::vector<unsigned char> bytes;
    bool given = false;
    static Boolean Fill(SoundComponentDataPtr *out, void *refCon)
    {
        auto *s = static_cast<Source *>(refCon);
        if (s->given)
            return false;
        s->given = true;
        // The pointer is set here, not when the source is built, because the bytes are moved in
        // later and their address is known for certain only now.
        s->data.buffer = s->bytes.data();
        *out = &s->data;
        return true;
    }
};

std::vector<unsigned char> Convert(const SoundComponentData &in, const SoundComponentData &out, std::vector<unsigned char> bytes,
                                   SInt32 frames)
{
    SoundConverter sc = nullptr;
    EXPECT_EQ(SoundConverterOpen(&in, &out, &sc), noErr);
    if (!sc)
        return {};
    Source s;
    s.data = in;
    // The length is counted in sample frames, not bytes or packets, even for compressed input.
    s.data.sampleCount = frames;
    s.bytes = std::move(bytes);
    EXPECT_EQ(SoundConverterBeginConversion(sc), noErr);
    std::vector<unsigned char> result, buffer(4096);
    UInt32 flags = 0;
    // The output may exceed the 4096-byte buffer, so filling repeats while the converter says it
    // has more. Every round's bytes are appended before the buffer is reused.
    do {
        UInt32 written = 0, packets = 0;
        EXPECT_EQ(SoundConverterFillBuffer(sc, &Source::Fill, &s, buffer.data(), UInt32(buffer.size()), &written, &packets, &flags), noErr);
        result.insert(result.end(), buffer.begin(), buffer.begin() + written);
    } while (flags & kSoundConverterHasLeftOverData);
    UInt32 packets = 0, written = 0;
    // The two counts come in the opposite order from the fill call above: frames first, then
    // bytes.
    EXPECT_EQ(SoundConverterEndConversion(sc, buffer.data(), &packets, &written), noErr);
    result.insert(result.end(), buffer.begin(), buffer.begin() + written);
    SoundConverterClose(sc);
    return result;
}

SoundComponentData Format(OSType format, int channels, int bits, int rate)
{
    // The rate goes into the upper half of a 16.16 number, so it must not exceed 65535.
    return {0, format, SInt16(channels), SInt16(bits), UnsignedFixed(rate) << 16, 0, nullptr, 0};
}

std::vector<unsigned char> ToneTwos(int frames, int rate)
{
    std::vector<unsigned char> b;
    for (int i = 0; i < frames; ++i) {
        auto v = SInt16(10000 * std::sin(2 * M_PI * 300 * i / rate));
        // The high byte goes first. Going through UInt16 makes the shift work on the plain bit
        // pattern: -2 is 0xFFFE and gives FF, then FE.
        b.push_back(UInt8(UInt16(v) >> 8));
        b.push_back(UInt8(v));
    }
    return b;
}

// The outer cast restores the sign: bytes FE FF join to 0xFFFE, which becomes -2.
SInt16 Sowt(const std::vector<unsigned char> &b, size_t i) { return SInt16(b[2 * i] | (b[2 * i + 1] << 8)); }
SInt16 Twos(const std::vector<unsigned char> &b, size_t i) { return SInt16((b[2 * i] << 8) | b[2 * i + 1]); }

} // namespace

TEST(QuickTimeSoundConverter, ByteOrderIsExact)
{
    // The 3000 frames make 6000 bytes, more than one output buffer, so the loop in Convert has to
    // join the pieces without a gap.
    auto twos = ToneTwos(3000, 8000);
    auto sowt = Convert(Format(k16BitBigEndianFormat, 1, 16, 8000), Format(k16BitLittleEndianFormat, 1, 16, 8000), twos, 3000);
    ASSERT_EQ(sowt.size(), twos.size());
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(Sowt(sowt, i), Twos(twos, i));
}

TEST(QuickTimeSoundConverter, CompressedFormatsComeBackClose)
{
    struct Case {
        OSType format;
        int bytesPerPacket, framesPerPacket, tolerance;
    };
    for (Case c : {Case{kULawCompression, 1, 1, 400}, Case{kALawCompression, 1, 1, 400}, Case{kIMACompression, 34, 64, 1500}}) {
        SCOPED_TRACE(c.format);
        // 6400 is a multiple of 64, so the IMA case fills exactly 100 packets of 34 bytes, 3400 in
        // all, and comes back at the original length without padding.
        auto twos = ToneTwos(6400, 8000);
        auto packed = Convert(Format(k16BitBigEndianFormat, 1, 16, 8000), Format(c.format, 1, 16, 8000), twos, 6400);
        EXPECT_EQ(packed.size(), size_t(6400 / c.framesPerPacket * c.bytesPerPacket));
        Source s;
        auto back = Convert(Format(c.format, 1, 16, 8000), Format(k16BitBigEndianFormat, 1, 16, 8000), packed,
                            SInt32(packed.size() / c.bytesPerPacket * c.framesPerPacket));
        ASSERT_EQ(back.size(), twos.size());
        int worst = 0;
        // The first 100 samples are left out because IMA adapts its step to the signal and needs a
        // short run to catch up.
        for (size_t i = 100; i < 6400; ++i)
            worst = std::max(worst, std::abs(Twos(back, i) - Twos(twos, i)));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(QuickTimeSoundConverter, RatesAndChannelsChange)
{
    auto twos = ToneTwos(8000, 8000);
    auto out = Convert(Format(k16BitBigEndianFormat, 1, 16, 8000), Format(k16BitBigEndianFormat, 2, 16, 16000), twos, 8000);
    // One second at 8000 becomes 16000 frames of 4 bytes each. The margin of 64 frames leaves room
    // for the edges of the rate conversion.
    EXPECT_NEAR(double(out.size()) / 4, 16000, 64);
}

TEST(QuickTimeSoundConverter, SourcesLargerThanTheirBuffersAreRefused)
{
    SoundComponentData in = Format(k16BitBigEndianFormat, 1, 16, 8000);
    SoundConverter sc = nullptr;
    ASSERT_EQ(SoundConverterOpen(&in, &in, &sc), noErr);
    ASSERT_EQ(SoundConverterBeginConversion(sc), noErr);
    Handle h = NewHandle(100);
    // This source never reports an end, so the refusal must come from checking its claim, not from
    // running out of data.
    struct Lying {
        ExtendedSoundComponentData ext{};
        static Boolean Fill(SoundComponentDataPtr *out, void *refCon)
        {
            *out = &static_cast<Lying *>(refCon)->ext.desc;
            return true;
        }
    } lying;
    lying.ext.desc = in;
    // This flag tells the converter that the larger extended record stands behind the plain one;
    // the extended flag below then declares its bufferSize field valid.
    lying.ext.desc.flags = kExtendedSoundData;
    lying.ext.desc.buffer = reinterpret_cast<UInt8 *>(*h);
    lying.ext.extendedFlags = kExtendedSoundBufferSizeValid;
    lying.ext.bufferSize = 5000;   // the handle holds 100
    std::vector<unsigned char> out(4096);
    UInt32 bytes = 0, frames = 0, flags = 0;
    EXPECT_EQ(SoundConverterFillBuffer(sc, &Lying::Fill, &lying, out.data(), UInt32(out.size()), &bytes, &frames, &flags), paramErr);
    DisposeHandle(h);
    SoundConverterClose(sc);
    SoundComponentData bad = Format(FOUR_CHAR_CODE("zzzz"), 1, 16, 8000);
    // An unknown format is refused on either side, with the other side known to be good from the
    // opening above.
    EXPECT_EQ(SoundConverterOpen(&bad, &in, &sc), badSoundFormat);
    EXPECT_EQ(SoundConverterOpen(&in, &bad, &sc), badSoundFormat);
}
