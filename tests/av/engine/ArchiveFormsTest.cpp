// The archive forms of the engine's values, byte for byte against the layouts
// written out by hand.
#include "engine/formats/AudioStreamInfo.h"
#include "engine/audio/Gain.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"
#include "engine/formats/VideoStreamInfo.h"

#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace TestSupport;

// Both values start with a LONG 1 ahead of their data, and that prefix recurs wherever a position,
// duration or extended value is nested in a larger layout below.
TEST(ArchiveForms, TicksAndExtendedValues)
{
    // The eight bytes of this number all differ, so a swap in byte order would show: the low byte
    // 08 comes first in the archive.
    Bytes ticks = StoreArchive([](CArchive& ar) { ar << CTPos(0x0102030405060708LL); });
    EXPECT_EQ(Hex(ticks), "01000000" "0807060504030201");
    CTPos pos;
    LoadArchive(ticks, [&](CArchive& ar) { ar >> pos; });
    EXPECT_EQ(pos.Ticks(), 0x0102030405060708LL);

    // The integer and the fraction are stored as given. 5 and -0.25 stay two separate fields, a
    // 64-bit 5 and the double -0.25, and are not turned into 4 and 0.75.
    Bytes extended = StoreArchive([](CArchive& ar) { ar << CDouble128::FromParts(5, -0.25); });
    EXPECT_EQ(Hex(extended), "01000000" "0500000000000000" "000000000000d0bf");
    // Read back as written, without normalising.
    Bytes loose = StoreArchive([](CArchive& ar) { ar << LONG(1) << LONGLONG(0) << 2.5; });
    CDouble128 value;
    LoadArchive(loose, [&](CArchive& ar) { ar >> value; });
    EXPECT_EQ(value.GetInteger(), 0);
    EXPECT_EQ(value.GetFraction(), 2.5);
}

// The layout is schema 10, then the left and the right position at 12 bytes apiece, 28 bytes in
// all. The two flags have no place in it, so a load must leave the target's own flags alone.
TEST(ArchiveForms, RangeWritesEndsAndKeepsTheLoadedFlags)
{
    CTRange closed(CTPos(10), CTPos(20), true, true);
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << closed; });
    EXPECT_EQ(Hex(bytes), "0a000000" "01000000" "0a00000000000000" "01000000" "1400000000000000");
    // The flags start as the opposite of those in the stored range. If the load set them, the
    // comparison with (false, false) would fail.
    CTRange back(CTPos(0), CTPos(0), false, false);
    LoadArchive(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back, CTRange(CTPos(10), CTPos(20), false, false));

    Bytes older = bytes;
    // Byte 0 is the low byte of the little-endian schema, so this turns 10 into 9. The older
    // number is accepted and the rest is read in the same layout, giving 20 ticks at the right
    // end.
    older[0] = 9;
    CTRange fromOlder;
    LoadArchive(older, [&](CArchive& ar) { ar >> fromOlder; });
    EXPECT_EQ(fromOlder.GetRight().Ticks(), 20);
}

TEST(ArchiveForms, TransformAndGain)
{
    // After schema 10 come the double 2.0 and the offset in its own archive form: the prefix 1,
    // the integer 7 and the fraction 0.5.
    CTimeXForm x(2.0, CDouble128::FromParts(7, 0.5));
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << x; });
    EXPECT_EQ(Hex(bytes), "0a000000" "0000000000000040" "01000000" "0700000000000000" "000000000000e03f");
    CTimeXForm y;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> y; });
    EXPECT_EQ(y, x);

    // Silence is stored as the double minus infinity, whose sign and exponent bits end the field
    // as f0ff. The target starts at 3 dB, so the final check can pass only if the load replaced
    // it.
    CGain silence = CGain::GetMinusInf();
    Bytes gain = StoreArchive([&](CArchive& ar) { ar << silence; });
    EXPECT_EQ(Hex(gain), "0a000000" "000000000000f0ff");
    CGain loaded(3.0);
    LoadArchive(gain, [&](CArchive& ar) { ar >> loaded; });
    EXPECT_TRUE(loaded.IsMinusInf());
}

TEST(ArchiveForms, PersistentValuesRejectANewerSchemaAndTheWrongDirection)
{
    CTRange range;
    CTimeXForm transform;
    CGain gain;
    // The object is held as a CPersist pointer, so one loop drives all three classes through the
    // base operators and the virtual Serialize.
    struct Case {
        const char* name;
        CPersist* object;
        const char* bytes;
    };
    // The schema here is 11, one above the 10 that these classes write. The bodies after it are
    // complete, so the failure comes from the schema number and not from running out of bytes.
    const Case cases[] = {
        { "range", &range, "0b000000 01000000 0000000000000000 01000000 0000000000000000" },
        { "transform", &transform, "0b000000 000000000000f03f 01000000 0000000000000000 0000000000000000" },
        { "gain", &gain, "0b000000 0000000000000000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadCause(FromHex(c.bytes), [&](CArchive& ar) { ar >> *c.object; }),
                  int(CArchiveException::badSchema));
        // Loading through the storing operator and the reverse are refused before
        // Serialize could run the wrong way.
        EXPECT_EQ(LoadCause(FromHex(c.bytes), [&](CArchive& ar) { ar << *c.object; }),
                  int(CArchiveException::readOnly));
        // LoadCause covers loading archives, so the storing direction catches its exception by
        // hand. -1 means that nothing was raised.
        int cause = -1;
        try {
            StoreArchive([&](CArchive& ar) { ar >> *c.object; });
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            // MFC throws its exceptions as pointers, and whoever catches one without rethrowing it
            // has to release it with Delete.
            e->Delete();
        }
        EXPECT_EQ(cause, int(CArchiveException::writeOnly));
    }
}

TEST(ArchiveForms, StreamDescriptions)
{
    // Schema 10 of the audio description is followed by the common part with its own schema 12:
    // sample count 5, reader kind 0 and the two halves of the time. The sound format follows with
    // schema 10, then 48000 (0xBB80), 24 and 6.
    CAudioStreamInfo audio(CPCMFormat(48000, 24, 6));
    audio.SetSampleCount(5);
    Bytes bytes = StoreArchive([&](CArchive& ar) { audio.Serialize(ar); });
    EXPECT_EQ(Hex(bytes), "0a000000" "0c000000" "05000000" "00000000" "00000000" "00000000"
                          "0a000000" "80bb0000" "18000000" "06000000");
    CAudioStreamInfo audioBack;
    LoadArchive(bytes, [&](CArchive& ar) { audioBack.Serialize(ar); });
    EXPECT_TRUE(audioBack == audio);

    // The fields get distinct values, so two that changed places in the layout would show up in
    // the bytes.
    CVideoStreamInfo video;
    video.SetFrameRate(25.0);
    video.SetSampleCount(250);
    video.SetMinerType(MinerType(7));
    video.SetModifiedTime(FILETIME { 1, 2 });
    video.SetInterlacingType(Interlace_Field1First);
    CDIBFormat format(CSize(720, 576));
    format.SetPixelFormat(PixelFormat_32Opaque);
    format.SetBottomUp(false);
    format.SetPixelAspectRatio(1.0925925925925926);
    video.SetDIBFormat(format);
    video.SetDuration(CTDur(99));
    Bytes videoBytes = StoreArchive([&](CArchive& ar) { video.Serialize(ar); });
    EXPECT_EQ(Hex(videoBytes), "02000000"                                         // schema
                               "0c000000" "fa000000" "07000000" "01000000" "02000000" // common part
                               "0000000000003940"                                 // 25 frames a second
                               "02"                                               // interlacing
                               "0a000000" "04" "d0020000" "40020000" "b497d05e427bf13f" "00" // picture
                               "01000000" "6300000000000000");                    // duration
    CVideoStreamInfo videoBack;
    LoadArchive(videoBytes, [&](CArchive& ar) { videoBack.Serialize(ar); });
    EXPECT_TRUE(videoBack == video);

    // A common part of schema 10 leaves the reader kind and the time as they were.
    Bytes old = FromHex("0a000000 03000000");
    CVideoStreamInfo kept;
    kept.SetMinerType(MinerType(4));
    kept.SetModifiedTime(FILETIME { 8, 9 });
    // The qualified call bypasses the video override, so just the common part is read: schema 10
    // and the count 3, eight bytes in all.
    LoadArchive(old, [&](CArchive& ar) { kept.CMediaStreamInfo::Serialize(ar); });
    EXPECT_EQ(kept.GetSampleCount(), 3);
    EXPECT_EQ(kept.GetMinerType(), MinerType(4));
    EXPECT_EQ(kept.GetModifiedTime().dwHighDateTime, 9u);

    // A video description of schema 1 has no duration: the one held stays.
    Bytes schema1(videoBytes.begin(), videoBytes.end() - 12);
    schema1[0] = 1;
    CVideoStreamInfo fromSchema1;
    fromSchema1.SetDuration(CTDur(5));
    LoadArchive(schema1, [&](CArchive& ar) { fromSchema1.Serialize(ar); });
    fromSchema1.SetFrameRate(-1.0);
    EXPECT_EQ(fromSchema1.GetDuration().Ticks(), 5);

    // The picture format's byte replaces only the low byte of the field.
    CDIBFormat wide;
    // The field starts at 0x105. The archive byte 04 replaces the 05 and the higher bits stay,
    // which gives 0x104.
    wide.SetPixelFormat(PixelFormat(0x105));
    LoadArchive(FromHex("0a000000 04 10000000 10000000 000000000000f03f 01"), [&](CArchive& ar) { wide.Serialize(ar); });
    EXPECT_EQ(LONG(wide.GetPixelFormat()), 0x104);
    EXPECT_TRUE(wide.IsBottomUp());
}

TEST(ArchiveForms, DescriptionsAsMFCObjects)
{
    CAudioStreamInfo audio(CPCMFormat(44100, 16, 2));
    audio.SetSampleCount(7);
    // The cast selects MFC's own object operator, which writes the tag ffff for a new class, the
    // class schema 1, the name length 16 and the name, and then calls Serialize.
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << static_cast<const CObject*>(&audio); });
    EXPECT_EQ(Hex(bytes), "ffff" "0100" "1000" + TextHex("CAudioStreamInfo") +
                              "0a000000" "0c000000" "07000000" "00000000" "00000000" "00000000"
                              "0a000000" "44ac0000" "10000000" "02000000");
    CAudioStreamInfo* back = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> back; });
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(*back == audio);
    // MFC created this object on the heap and handed it over, so the test deletes it.
    delete back;

    // The reader takes only its own class.
    CVideoStreamInfo* wrong = nullptr;
    EXPECT_EQ(LoadCause(bytes, [&](CArchive& ar) { ar >> wrong; }), int(CArchiveException::badClass));
    EXPECT_EQ(wrong, nullptr);

    CVideoStreamInfo video;
    Bytes videoBytes = StoreArchive([&](CArchive& ar) { ar << static_cast<const CObject*>(&video); });
    // The 22 bytes are the tag, the schema and the name length at two bytes apiece, then 16
    // characters of name.
    EXPECT_EQ(Hex(Bytes(videoBytes.begin(), videoBytes.begin() + 22)), "ffff" "0100" "1000" + TextHex("CVideoStreamInfo"));
    CVideoStreamInfo* videoBack = nullptr;
    LoadArchive(videoBytes, [&](CArchive& ar) { ar >> videoBack; });
    ASSERT_NE(videoBack, nullptr);
    EXPECT_TRUE(*videoBack == video);
    delete videoBack;

    EXPECT_TRUE(audio.IsKindOf(RUNTIME_CLASS(CMediaStreamInfo)));
    // The common base has run-time class information but no creation function, so MFC cannot make
    // an object of it from an archive.
    EXPECT_EQ(RUNTIME_CLASS(CMediaStreamInfo)->m_pfnCreateObject, nullptr);
}
