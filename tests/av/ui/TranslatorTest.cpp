// Values as the pages and the information texts show them, and the texts
// read back; enumeration names; the export sheet's information and size texts.
#include "AVUI/ExportInfo.h"
#include "AVUI/GraphExport.h"
#include "AVUI/Translators.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <vnpath.h>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace TranslatorTests {

template <class Translator, class T>
CString Format(T value, bool withDescription)
{
    return Translator(value).Format(withDescription);
}

template <class Translator, class T>
T Read(const wchar_t* text)
{
    T value {};
    Translator(value).UnFormat(text);
    return value;
}

TEST(Translators, FormatWithAndWithoutTheirNames)
{
    struct Case { CString text; const wchar_t* expected; };
    for (const Case& c : {
             Case { Format<CFrameRateTranslator>(25.00005, true), L"25.000 (PAL)" },
             Case { Format<CFrameRateTranslator>(24.0, true), L"24.000" },
             Case { Format<CFrameRateTranslator>(23.976, true), L"23.976 (Movie)" },
             Case { Format<CFrameRateTranslator>(12.5, true), L"12.500 (Half-PAL)" },
             Case { Format<CFrameRateTranslator>(29.97, false), L"29.970" },
             Case { Format<CPixelAspectRatioTranslator>(118.0 / 81.0, true), L"1.4568 (DV PAL 16:9)" },
             Case { Format<CPixelAspectRatioTranslator>(1.0, true), L"1.0000 (Multimedia)" },
             Case { Format<CAudioSamplingRateTranslator>(44100L, true), L"44100 Hz (CD)" },
             Case { Format<CAudioSamplingRateTranslator>(44100L, false), L"44100 Hz" },
             Case { Format<CAudioChannelsTranslator>(2L, false), L"Stereo" },
             Case { Format<CAudioChannelsTranslator>(6L, false), L"6" },
             Case { Format<CAudioChannelsTranslator>(6L, true), L"6 channels" },
             Case { Format<CAudioBitdepthTranslator>(16L, true), L"16-bit" },
             Case { Format<CVideoInterlacingTranslator>(2L, true), L"Bottom First (DV, NTSC)" },
             Case { Format<CBitrateTranslator>(1500000L, true), L"1500K" },
             Case { Format<CBitrateTranslator>(2000000L, true), L"2M" },
             Case { Format<CBitrateTranslator>(999L, true), L"999" },
             Case { Format<CBitrateTranslator>(0L, true), L"0M" },
             Case { Format<CFrameSizeTranslator>(720L, true), L"720" },
         })
        EXPECT_EQ(c.text, CString(c.expected));
}

TEST(Translators, ReadTypedAndPastedTextBack)
{
    EXPECT_EQ((Read<CFrameRateTranslator, double>(L"25.000 (PAL)")), 25.0);
    EXPECT_EQ((Read<CFrameRateTranslator, double>(L"(25)")), 0.0);
    EXPECT_EQ((Read<CPixelAspectRatioTranslator, double>(L"1.4568 (DV PAL 16:9)")), 1.4568);
    EXPECT_EQ((Read<CAudioChannelsTranslator, long>(L"Mono")), 1);
    EXPECT_EQ((Read<CAudioChannelsTranslator, long>(L"6 channels")), 6);
    EXPECT_EQ((Read<CAudioBitdepthTranslator, long>(L"16-bit")), 16);
    EXPECT_EQ((Read<CVideoInterlacingTranslator, long>(L"Top First (PAL, not DV)")), 1);
    EXPECT_EQ((Read<CVideoInterlacingTranslator, long>(L"sideways")), 0);
    struct Rate { const wchar_t* text; long bits; };
    for (const Rate& r : std::initializer_list<Rate> { { L"128K", 128000 }, { L" 128 kbps", 128000 }, { L"128000", 128000 },
                                                       { L"1.5M", 1500000 }, { L"fast", 0 }, { L"99999999M", 2147483647 } })
        EXPECT_EQ((Read<CBitrateTranslator, long>(r.text)), r.bits) << r.text;
}

TEST(Translators, RangesIncludeBothEndsAndClampOnlyOutside)
{
    long rate = 44100;
    CAudioSamplingRateTranslator sampling(rate);
    EXPECT_FALSE(sampling.Validate());
    long size = 10000;
    CFrameSizeTranslator frame(size);
    EXPECT_TRUE(frame.Validate());
    EXPECT_FALSE(frame.Clamp());
    size = 0;
    EXPECT_TRUE(frame.Clamp());
    EXPECT_EQ(size, 1);
    double fps = 250.0;
    CFrameRateTranslator frames(fps);
    EXPECT_TRUE(frames.Clamp());
    EXPECT_EQ(fps, 100.0);
}

TEST(EnumTexts, NameTheirValuesAndFallBackToTheDefault)
{
    EXPECT_EQ(TextFromEnum(DeInterlace_None, 0), CString(L"None"));
    EXPECT_EQ(TextFromEnum(static_cast<DeInterlaceMethod>(5), 0), CString());
    EXPECT_EQ(TextFromEnum(QuarnMpeg_DVD, 0), CString(L"DVD"));
    EXPECT_EQ(TextFromEnum(OutputMedia_DVWide, 0), CString(L"Digital Video (DV) Widescreen"));
    EXPECT_EQ(TextFromEnum(static_cast<QuarnBitrateType>(7), 0), CString());
}

TEST(ExportInfoTexts, SizesScaleByTheLastRemainderUpToTerabytes)
{
    using ExportInfo::CEstimatedSizeBuilder;
    const LONGLONG tick = 8820000; // one millisecond
    struct Case { LONGLONG ms; long rate; const wchar_t* text; };
    for (const Case& c : std::initializer_list<Case> { { 10000, 1000000, L"1.19 MB" },
                                                       { 1023, 8000, L"1023.00 bytes" },
                                                       { 1024, 8000, L"1.00 KB" },
                                                       { 1000, -1, L"Unknown" } })
        EXPECT_EQ(CEstimatedSizeBuilder::SizeText(CTPos(c.ms * tick), c.rate), CString(c.text)) << c.ms;
}

TEST(ExportInfoTexts, AnAviTemplateDescribesItsVideoAndAudioOnFourLines)
{
    CGraphExportFileType type(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/AVI.xml").c_str()));
    ASSERT_TRUE(type.Init(nullptr));
    CExportTemplate* preset = type.SelectExporter(0);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetInfo(),
              CString(L"Video: \r\nSize 720x576, Rate 25.000 (PAL), Aspect: 1.0667, Interlacing Progressive, "
                      L"Encoder 'MJPEG Compressor' (Quality 0.90)\r\nAudio:\r\nFormat 16-bit Stereo 48000 Hz (DVD)"));
}

TEST(ExportInfoTexts, WavTemplatesDescribeLikeAviAndQuickTimeSizesAreUnknown)
{
    CGraphExportFileType wav(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/WAV.xml").c_str()));
    ASSERT_TRUE(wav.Init(nullptr));
    CExportTemplate* sound = wav.SelectExporter(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetInfo().Left(9), CString(L"Audio:\r\nF"));
    CGraphExportFileType mov(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/MOV.xml").c_str()));
    ASSERT_TRUE(mov.Init(nullptr));
    CExportTemplate* movie = mov.SelectExporter(0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetEstimatedSize(CTDur(10.0)), CString(L"Unknown"));
}

} // namespace TranslatorTests
