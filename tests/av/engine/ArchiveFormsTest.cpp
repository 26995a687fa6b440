#include <afx.h>

#include "AudioStreamInfo.h"
#include "Gain.h"
#include "TimeXForm.h"
#include "TRange.h"
#include "VideoStreamInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QuarnAV;

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    Bytes bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), UINT(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
    ar.Close();
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace

TEST(ArchiveForms, TicksAndExtendedValues)
{
    Bytes ticks = Store([](CArchive& ar) { ar << CTPos(0x0102030405060708LL); });
    EXPECT_EQ(Hex(ticks), "01000000" "0807060504030201");
    CTPos pos;
    Load(ticks, [&](CArchive& ar) { ar >> pos; });
    EXPECT_EQ(LONGLONG(pos), 0x0102030405060708LL);

    Bytes extended = Store([](CArchive& ar) { ar << CDouble128::FromParts(5, -0.25); });
    EXPECT_EQ(Hex(extended), "01000000" "0500000000000000" "000000000000d0bf");
    // Read back as written, without normalising.
    Bytes loose = Store([](CArchive& ar) { ar << LONG(1) << LONGLONG(0) << 2.5; });
    CDouble128 value;
    Load(loose, [&](CArchive& ar) { ar >> value; });
    EXPECT_EQ(value.GetInteger(), 0);
    EXPECT_EQ(value.GetFraction(), 2.5);
}

TEST(ArchiveForms, RangeWritesEndsAndKeepsTheLoadedFlags)
{
    CTRange closed(10, 20, true, true);
    Bytes bytes = Store([&](CArchive& ar) { closed.Serialize(ar); });
    EXPECT_EQ(Hex(bytes), "0a000000" "01000000" "0a00000000000000" "01000000" "1400000000000000");
    CTRange back(0, 0, false, false);
    Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back, CTRange(10, 20, false, false));

    Bytes older = bytes;
    older[0] = 9;
    CTRange fromOlder;
    Load(older, [&](CArchive& ar) { fromOlder.Serialize(ar); });
    EXPECT_EQ(LONGLONG(fromOlder.GetRight()), 20);

    Bytes newer = bytes;
    newer[0] = 11;
    int cause = -1;
    try {
        CTRange r;
        Load(newer, [&](CArchive& ar) { r.Serialize(ar); });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, int(CArchiveException::badSchema));
}

TEST(ArchiveForms, TransformAndGain)
{
    CTimeXForm x(2.0, CDouble128::FromParts(7, 0.5));
    Bytes bytes = Store([&](CArchive& ar) { x.Serialize(ar); });
    EXPECT_EQ(Hex(bytes), "0a000000" "0000000000000040" "01000000" "0700000000000000" "000000000000e03f");
    CTimeXForm y;
    Load(bytes, [&](CArchive& ar) { y.Serialize(ar); });
    EXPECT_EQ(y, x);

    CGain silence = CGain::GetMinusInf();
    Bytes gain = Store([&](CArchive& ar) { silence.Serialize(ar); });
    EXPECT_EQ(Hex(gain), "0a000000" "000000000000f0ff");
    CGain loaded(3.0);
    Load(gain, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded.IsMinusInf());
}

TEST(ArchiveForms, StreamDescriptions)
{
    CAudioStreamInfo audio(CPCMFormat(48000, 24, 6));
    audio.SetSampleCount(5);
    Bytes bytes = Store([&](CArchive& ar) { audio.Serialize(ar); });
    EXPECT_EQ(Hex(bytes), "0a000000" "0c000000" "05000000" "00000000" "00000000" "00000000"
                          "0a000000" "80bb0000" "18000000" "06000000");
    CAudioStreamInfo audioBack;
    Load(bytes, [&](CArchive& ar) { audioBack.Serialize(ar); });
    EXPECT_TRUE(audioBack == audio);

    CVideoStreamInfo video;
    video.SetFrameRate(25.0);
    video.SetSampleCount(250);
    video.SetMinerType(MinerType(7));
    video.SetModifiedTime(FILETIME { 1, 2 });
    video.SetInterlacingType(Interlace_Field1First);
    CDIBFormat format(SIZE { 720, 576 });
    format.SetPixelFormat(PixelFormat_32Opaque);
    format.SetBottomUp(false);
    format.SetPixelAspectRatio(1.0925925925925926);
    video.SetDIBFormat(format);
    video.SetDuration(CTDur(99));
    Bytes videoBytes = Store([&](CArchive& ar) { video.Serialize(ar); });
    // schema, common part, rate, interlacing byte, picture format, duration
    EXPECT_EQ(videoBytes.size(), 4u + 20 + 8 + 1 + 22 + 12);
    CVideoStreamInfo videoBack;
    Load(videoBytes, [&](CArchive& ar) { videoBack.Serialize(ar); });
    EXPECT_TRUE(videoBack == video);

    // A common part of schema 10 leaves the reader kind and the time as they were.
    Bytes old = Store([](CArchive& ar) { ar << LONG(10) << LONG(3); });
    CVideoStreamInfo kept;
    kept.SetMinerType(MinerType(4));
    kept.SetModifiedTime(FILETIME { 8, 9 });
    Load(old, [&](CArchive& ar) { static_cast<CMediaStreamInfo&>(kept).Serialize(ar); });
    EXPECT_EQ(kept.GetSampleCount(), 3);
    EXPECT_EQ(kept.GetMinerType(), MinerType(4));
    EXPECT_EQ(kept.GetModifiedTime().dwHighDateTime, 9u);
}
