// The DirectShow toolkit's small parts: pixel format codes and the wanted
// formats, the standard frame formats and DV formats, and the media-type
// holder's deep copies.
#include "engine/formats/StandardVideoRender.h"
#include "engine/formats/VideoStreamInfo.h"
#include "export/dx/DXMediaType.h"
#include "export/dx/FourCC.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <readingif.h>
#include <uuids.h>
#include <winerror.h>

#include <cstring>

using namespace QuarnAV;

namespace DXToolkitTests {

// The first character goes into the lowest byte, so "YUY2" gives 0x32595559. The array of five
// takes exactly four characters and the closing zero, and the BYTE casts keep a negative char from
// spreading into the higher bits.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

TEST(FourCC, CodesNumberAndRankAsTheTablesSay)
{
    struct Case
    {
        DWORD code, bits;
        LONG value;
    };
    // Code and bit count are looked up together: code 0 needs its 24 bits to give 38, and YUY2
    // with 12 bits finds nothing and gives -1.
    for (const Case& c : { Case { 0, 24, 38 }, { Code("RGB2"), 24, 44 }, { Code("YUY2"), 12, -1 },
                           { Code("Y8  "), 8, 33 }, { 3, 32, 52 }, { Code("RGBT"), 32, 56 } })
        EXPECT_EQ(CFourCC::GetQuarnFourCC(CFourCC(c.code, c.bits)), c.value) << c.code << "/" << c.bits;
    // A number outside the table turns into 0/0, which is not the default format: that is 0/24.
    EXPECT_EQ(CFourCC(QuarnFourCC(57)), CFourCC(0, 0));
    EXPECT_EQ(CFourCC(QuarnFourCC(57)).GetQuarnFourCC(), QuarnFourCC_None);
    EXPECT_EQ(CFourCC(), CFourCC(0, 24));

    // What is wanted depends on the picture size. I420 is accepted at 352 by 288 and refused at
    // 720 by 576, while YUY2 is accepted at the larger size as well.
    CList<CFourCC, const CFourCC&> small, large;
    CFourCC::StaticGetWantedFourCCList(SIZE { 352, 288 }, small);
    CFourCC::StaticGetWantedFourCCList(SIZE { 720, 576 }, large);
    EXPECT_EQ(small.GetCount(), 11);
    EXPECT_EQ(large.GetCount(), 10);
    EXPECT_EQ(small.GetHead(), CFourCC(QuarnFourCC_YUY2));
    EXPECT_FALSE(CFourCC(QuarnFourCC_I420).IsValidFourCC(SIZE { 720, 576 }));
    EXPECT_TRUE(CFourCC(QuarnFourCC_I420).IsValidFourCC(SIZE { 352, 288 }));
    EXPECT_TRUE(CFourCC(QuarnFourCC_YUY2).IsValidFourCC(SIZE { 720, 576 }));

    // A rank is the index in the table, which ends at the entry of two -1 values. A code other
    // than 0 matches whatever its bits, so YUY2 with 16 finds the entry with 0 at index 1. Code 0
    // is told apart by bits: 24 is at index 3 and 8 is absent.
    const DX::tagFourCCEntry table[] = { { Code("I420"), 0 }, { Code("YUY2"), 0 }, { 0, 32 }, { 0, 24 },
                                         { DWORD(-1), DWORD(-1) } };
    const DX::CDXFourCCList ranks(table);
    EXPECT_EQ(ranks.Rank(0, 24), 3);
    EXPECT_EQ(ranks.Rank(Code("YUY2"), 16), 1);
    EXPECT_EQ(ranks.Rank(Code("UYVY"), 16), -1);
    EXPECT_EQ(ranks.Rank(0, 8), -1);
}

TEST(StandardVideoRender, RowsDVFormatsAndComparisons)
{
    // SECAM has no rows of its own: for each of the eight media it gives the very pointer that PAL
    // gives.
    for (int media = 0; media < 8; ++media)
        EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_SECAM, QuarnOutputMediaId(media)),
                  GetStandardVideoRender(AnalogVideoStandard_PAL, QuarnOutputMediaId(media)));
    EXPECT_EQ(GetStandardVideoRender(QuarnAnalogVideoStandardOutput(3), OutputMedia_VCD), nullptr);
    EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_PAL, QuarnOutputMediaId(8)), nullptr);
    EXPECT_EQ(GetStandardVideoRender(AnalogVideoStandard_None, OutputMedia_VCD), nullptr);

    CVideoStreamInfo info;
    GetDVFormat(DVFormat_PAL, info);
    EXPECT_TRUE(IsDVFormat(info));
    EXPECT_EQ(info.GetDIBFormat().GetWidth(), 720);
    EXPECT_EQ(info.GetInterlacingType(), Interlace_Field1First);
    EXPECT_TRUE(info.GetDIBFormat().IsBottomUp());
    // The frame rate is compared with a tolerance: 0.0000005 off still counts as DV, 0.00001 off
    // does not.
    info.SetFrameRate(25.0000005);
    EXPECT_TRUE(IsDVFormat(info));
    info.SetFrameRate(25.00001);
    EXPECT_FALSE(IsDVFormat(info));
    // The odd rate of 12.5 is a marker. It survives the unknown DV format 4, which shows that such
    // a call writes no frame rate.
    CVideoStreamInfo untouched;
    untouched.SetFrameRate(12.5);
    GetDVFormat(DVFormat(4), untouched);
    EXPECT_EQ(untouched.GetFrameRate(), 12.5);
    GetDVFormat(DVFormat_NTSCWide, untouched);
    EXPECT_TRUE(CompareFormat(untouched, AnalogVideoStandard_NTSC, OutputMedia_DVWide));
    EXPECT_FALSE(CompareFormat(untouched, AnalogVideoStandard_NTSC, QuarnOutputMediaId(9)));
}

TEST(DXMediaType, CopiesOwnTheirFormatBlocks)
{
    AM_MEDIA_TYPE source {};
    source.majortype = MEDIATYPE_Video;
    source.formattype = FORMAT_VideoInfo;
    // 88 bytes are a VIDEOINFOHEADER: 48 bytes of rectangles, rates and frame time, then the 40 of
    // the BITMAPINFOHEADER. COM's allocator is used because format blocks are freed with
    // CoTaskMemFree.
    source.cbFormat = 88;
    source.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(88));
    for (int i = 0; i < 88; ++i)
        source.pbFormat[i] = BYTE(i);

    // Held by pointer so that it can be destroyed before the copies made from it. If they shared
    // its block, the comparison after the reset would read freed memory.
    auto copy = std::make_unique<DX::CDXMediaType>(source);
    ASSERT_NE(static_cast<AM_MEDIA_TYPE*>(*copy), nullptr);
    EXPECT_NE((*copy)->pbFormat, source.pbFormat);
    EXPECT_EQ((*copy)->cbFormat, 88u);
    EXPECT_EQ(std::memcmp((*copy)->pbFormat, source.pbFormat, 88), 0);
    DX::CDXMediaType second(*copy);
    DX::CDXMediaType third;
    third = second;
    third = *static_cast<AM_MEDIA_TYPE*>(third);  // itself: stays whole
    copy.reset();
    EXPECT_EQ(std::memcmp(third->pbFormat, source.pbFormat, 88), 0);
    BITMAPINFOHEADER* header = nullptr;
    EXPECT_EQ(third.GetBitmapInfoHeader(&header), S_OK);
    // The header is not a copy: it points into the block of third, 48 bytes in, and lives only as
    // long as that block.
    EXPECT_EQ(reinterpret_cast<BYTE*>(header), third->pbFormat + 48);

    DX::CDXMediaType sound;
    // A holder made without a type has nothing to point at and answers E_FAIL. CreateEmpty gives
    // it a type whose fields can be set.
    ASSERT_EQ(sound.CreateEmpty(), S_OK);
    sound->formattype = FORMAT_WaveFormatEx;
    EXPECT_EQ(sound.GetBitmapInfoHeader(&header), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // The pointer still held the header found in third, so null here shows that a failed search
    // clears it.
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(DX::CDXMediaType().GetBitmapInfoHeader(&header), E_FAIL);
    // A format block too short for the header it should hold has none.
    source.cbFormat = 60;
    // 60 bytes cannot hold the 88 needed. The allocation itself is still 88 long, so the copy
    // reads only memory that exists.
    DX::CDXMediaType shortBlock(source);
    EXPECT_EQ(shortBlock.GetBitmapInfoHeader(&header), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // Set but empty: the copy gets no block of its own.
    source.cbFormat = 0;
    DX::CDXMediaType empty(source);
    EXPECT_EQ(empty->pbFormat, nullptr);
    // The test still owns the source block, since each holder above made its own copy or none.
    CoTaskMemFree(source.pbFormat);
}

} // namespace DXToolkitTests
