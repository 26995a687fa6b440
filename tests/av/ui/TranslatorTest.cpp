// Values as the pages and the information texts show them, and the texts
// read back; enumeration names; the export sheet's information and size texts.
#include "AVUI/CaptureBindings.h"
#include "AVUI/ExportInfo.h"
#include "AVUI/GraphExport.h"
#include "AVUI/Translators.h"
#include "AVUI/ValueCombos.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <vnpath.h>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace TranslatorTests {

// Checks the text side of the export pages: numbers to labelled text and back, enumeration values
// to names, a preset's description and size, and the combo boxes that offer such values. Two small
// templates wrap a translator round a local variable, which works because a translator is bound to
// that variable and not to a copy. The preset tests load files from the shipped templates' folder,
// and Init has to succeed before a preset is selected. The combo test puts its controls on one
// popup window and refills a single list between calls.
template <class Translator, class T>
CString Format(T value, bool withDescription)
{
    return Translator(value).Format(withDescription);
}

// UnFormat writes through the translator into value, so the result is still there once the
// temporary has gone. T cannot be deduced from the text, so callers name it. Because value starts
// at zero, a 0 from unreadable text does not show whether the translator wrote it or left it.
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
    // Names are matched with a little tolerance: 25.00005 still counts as PAL, while 24.0 is too
    // far from 23.976 to be Movie. A bit rate takes a suffix only where it divides evenly: 2000000
    // is 2M, 1500000 is not whole millions and becomes 1500K, and 999 stays bare. Zero divides by
    // a million too, hence 0M.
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
    // Reading ends at a bracket, so a text that opens with one holds no number.
    EXPECT_EQ((Read<CFrameRateTranslator, double>(L"(25)")), 0.0);
    // What comes back is the four printed decimals, not the 118/81 that such a text is made from.
    EXPECT_EQ((Read<CPixelAspectRatioTranslator, double>(L"1.4568 (DV PAL 16:9)")), 1.4568);
    EXPECT_EQ((Read<CAudioChannelsTranslator, long>(L"Mono")), 1);
    EXPECT_EQ((Read<CAudioChannelsTranslator, long>(L"6 channels")), 6);
    EXPECT_EQ((Read<CAudioBitdepthTranslator, long>(L"16-bit")), 16);
    EXPECT_EQ((Read<CVideoInterlacingTranslator, long>(L"Top First (PAL, not DV)")), 1);
    EXPECT_EQ((Read<CVideoInterlacingTranslator, long>(L"sideways")), 0);
    struct Rate { const wchar_t* text; long bits; };
    // K and M multiply by 1000 and 1000000, in either case for the k and after a leading space.
    // 99999999M would be about 10^14, so it is held at the largest signed 32-bit value.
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
    // Clamp returns whether it had to change the value, so an accepted 10000 gives false.
    EXPECT_FALSE(frame.Clamp());
    // The translator sees this assignment because it refers to size itself; Clamp then raises the
    // 0 to 1 in place.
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

    // Pixel formats by row: the RGB rows twice, then RLE and the rows again.
    struct FourCC { long value; const wchar_t* text; };
    // RGB24 stands at 38 and again at 44, six rows on, so a value cannot be found from its text
    // alone. 56 is the last row with a text; 57 and -1 try both sides of the table.
    for (const FourCC& f : { FourCC { 0, L"IYU2" }, FourCC { 1, L"YUY2" }, FourCC { 3, L"cyuv" }, FourCC { 33, L"Y8" },
                             FourCC { 34, L"RGB1" }, FourCC { 38, L"RGB24" }, FourCC { 44, L"RGB24" },
                             FourCC { 46, L"RLE8" }, FourCC { 47, L"RLE8" }, FourCC { 49, L"RLE4" }, FourCC { 50, L"RGB16" },
                             FourCC { 52, L"RGB32" }, FourCC { 53, L"RGBA16" }, FourCC { 56, L"RGBT32" },
                             FourCC { 57, L"Unknown" }, FourCC { -1, L"Unknown" } })
        EXPECT_EQ(FourCCText(f.value), CString(f.text)) << f.value;
    // The same value 57 that FourCCText calls Unknown gives an empty text here.
    EXPECT_EQ(TextFromEnum(static_cast<QuarnFourCC>(57), 0), CString());
    // Analogue standards by bit; PAL G's bit has no text.
    struct Named { long value; const wchar_t* text; };
    // The value must match one standard exactly: 3 sets the bits 1 and 2 together and gets no
    // text, while 0 has a name of its own.
    for (const Named& a : { Named { 0, L"None" }, Named { 1, L"NTSC_M" }, Named { 4, L"NTSC_433" }, Named { 8, L"" },
                            Named { 32, L"PAL_D" }, Named { 64, L"" }, Named { 128, L"PAL_H" },
                            Named { 0x100000, L"PAL_N_COMBO" }, Named { 3, L"" } })
        EXPECT_EQ(AnalogVideoStandardText(a.value), CString(a.text)) << a.value;
    // Video connectors run from 1 to 13 and audio ones start again at 4096, so 14 falls into the
    // gap and 0 lies before the first.
    for (const Named& c : { Named { 1, L"Video Tuner" }, Named { 3, L"Video SVideo" }, Named { 13, L"Video Encoder" },
                            Named { 14, L"" }, Named { 4096, L"Audio Tuner" }, Named { 4105, L"Audio Decoder" },
                            Named { 0, L"" } })
        EXPECT_EQ(ConnectorTypeText(c.value), CString(c.text)) << c.value;
}

TEST(ExportInfoTexts, SizesScaleByTheLastRemainderUpToTerabytes)
{
    using ExportInfo::CEstimatedSizeBuilder;
    const LONGLONG tick = 8820000; // one millisecond
    struct Case { LONGLONG ms; long rate; const wchar_t* text; };
    // The rate is in bits per second: 10 s at 1000000 make 1250000 bytes, which divided twice by
    // 1024 is 1.19 MB. At 8000 a millisecond is one byte, so 1023 and 1024 try both sides of the
    // step to KB. A rate of -1 stands for one not known.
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
    // The whole text is compared, so a change to the first preset in AVI.xml breaks this test as
    // surely as a change to the formatting.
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
    // Nine characters reach just past the line break, enough to show that the text opens with the
    // audio part and has no video part before it.
    EXPECT_EQ(sound->GetInfo().Left(9), CString(L"Audio:\r\nF"));
    CGraphExportFileType mov(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/MOV.xml").c_str()));
    ASSERT_TRUE(mov.Init(nullptr));
    CExportTemplate* movie = mov.SelectExporter(0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetEstimatedSize(CTDur(10.0)), CString(L"Unknown"));
}

// The pages' value combos, on a window of their own.
struct ComboHost : CWnd
{
    // A popup needs no parent, and as it is never shown the controls on it work without appearing
    // on the screen.
    ComboHost() { CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr); }
    ~ComboHost() override { DestroyWindow(); }
};

// The index must be that of a listed item; the tests check the count first where it matters.
CString ItemText(const CComboBox& combo, int index)
{
    CString text;
    combo.GetLBText(index, text);
    return text;
}

// Empties and refills the caller's list and hands the same list back, so that it can be filled
// inside the call to Populate. Values from an earlier call do not pile up.
CList<long, long>& Values(CList<long, long>& list, std::initializer_list<long> values)
{
    list.RemoveAll();
    for (long value : values)
        list.AddTail(value);
    return list;
}

TEST(ValueCombos, ListTheirValuesAndKeepTheChoiceWhereTheyCan)
{
    ComboHost host;
    CFrameRateCombo rates;
    // CBS_DROPDOWN gives the combo an edit field, which the unlisted rate further down needs; a
    // CBS_DROPDOWNLIST has nowhere to show it.
    ASSERT_TRUE(rates.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 200, 200), &host, 1));
    rates.Populate();
    ASSERT_EQ(rates.GetCount(), 5);
    EXPECT_EQ(ItemText(rates, 0), CString(L"12.500 (Half-PAL)"));
    EXPECT_EQ(ItemText(rates, 1), CString(L"14.985 (Half-NTSC)"));
    EXPECT_EQ(ItemText(rates, 4), CString(L"29.970 (NTSC)"));
    rates.SetFrameRate(25.0);
    EXPECT_EQ(rates.GetCurSel(), 3);
    EXPECT_DOUBLE_EQ(rates.GetFrameRate(), 25.0);
    // A rate it does not list goes into the edit field.
    rates.SetFrameRate(30.0);
    EXPECT_EQ(rates.GetCurSel(), -1);
    CString shown;
    rates.GetWindowText(shown);
    EXPECT_EQ(shown, CString(L"30.000"));
    // With no row selected the rate can only come from the edit field's text, 30.000.
    EXPECT_DOUBLE_EQ(rates.GetFrameRate(), 30.0);

    CInterlacingCombo interlacing;
    ASSERT_TRUE(interlacing.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 2));
    interlacing.Populate();
    ASSERT_EQ(interlacing.GetCount(), 3);
    EXPECT_EQ(ItemText(interlacing, 2), CString(L"Bottom First (DV, NTSC)"));
    EXPECT_EQ(interlacing.GetInterlacing(), 0);
    interlacing.SetInterlacing(1);
    EXPECT_EQ(interlacing.GetInterlacing(), 1);
    interlacing.SetInterlacing(7);  // no text: the choice stays
    EXPECT_EQ(interlacing.GetInterlacing(), 1);

    CList<long, long> list;
    CChannelsCombo channels;
    ASSERT_TRUE(channels.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 3));
    channels.Populate(Values(list, {}));
    EXPECT_EQ(channels.GetCount(), 0);
    EXPECT_EQ(channels.GetValue(), 0);
    channels.SetValue(2);  // nothing to select
    // The 2 set while the list was empty was not remembered: the filled list starts at 1, although
    // it now holds a 2.
    channels.Populate(Values(list, { 1, 2, 6 }));
    EXPECT_EQ(ItemText(channels, 0), CString(L"Mono"));
    EXPECT_EQ(ItemText(channels, 1), CString(L"Stereo"));
    // The combo shows the short form; with its description the same value would read 6 channels.
    EXPECT_EQ(ItemText(channels, 2), CString(L"6"));
    EXPECT_EQ(channels.GetValue(), 1);  // the first, with nothing chosen before
    channels.SetValue(6);
    EXPECT_EQ(channels.GetValue(), 6);
    // Unlike the interlacing combo, which keeps its choice when given an unknown value, this one
    // falls back to its first row.
    channels.SetValue(4);  // not listed: the first
    EXPECT_EQ(channels.GetValue(), 1);
    // Filled again, a choice still listed stays; one gone gives the first.
    channels.SetValue(2);
    // The order is turned round on purpose: 2 moves from the second row to the first, so keeping
    // the row number instead of the value would give 1.
    channels.Populate(Values(list, { 2, 1 }));
    EXPECT_EQ(channels.GetValue(), 2);
    channels.Populate(Values(list, { 1 }));
    EXPECT_EQ(channels.GetValue(), 1);

    CAudioBitDepthCombo bits;
    ASSERT_TRUE(bits.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 4));
    bits.Populate(Values(list, { 8, 16 }));
    EXPECT_EQ(ItemText(bits, 1), CString(L"16-bit"));
    CSamplingRateCombo sampling;
    ASSERT_TRUE(sampling.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 200), &host, 5));
    sampling.Populate(Values(list, { 44100 }));
    // No (CD) here: this combo leaves the description out, whereas the frame rate combo shows it.
    EXPECT_EQ(ItemText(sampling, 0), CString(L"44100 Hz"));

    // Bit rates in a window's text: 0 is no text and no text is 0.
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 100, 20), &host, 6));
    WriteBitrate(edit, 1500000);
    edit.GetWindowText(shown);
    EXPECT_EQ(shown, CString(L"1500K"));
    // The K is read back as a factor of 1000, so the written rate returns unchanged.
    EXPECT_EQ(ReadBitrate(edit), 1500000);
    // The translator alone would write 0M; an empty field is what stands for no rate, and it reads
    // back as 0.
    WriteBitrate(edit, 0);
    edit.GetWindowText(shown);
    EXPECT_TRUE(shown.IsEmpty());
    EXPECT_EQ(ReadBitrate(edit), 0);
}

} // namespace TranslatorTests
