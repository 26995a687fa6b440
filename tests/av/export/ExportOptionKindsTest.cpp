// The export sets' option kinds: lists and ranges that depend on the set, the
// MPEG value tables, the compressor lists of the system's devices, and the
// value names presets store.
#include "engine/module/MediaSwitches.h"
#include "export/dx/Mpg.h"
#include "export/options/DXGraphOptions.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/OptionValueNames.h"

#include <Kernel/Ptr.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <objbase.h>
#include <uuids.h>
#include <vnsysdevices.h>
#include <winerror.h>

#include <vector>

using namespace QuarnAV;

namespace ExportOptionKindsTests {

// Copies a list into a vector so that values and order can be compared in one step. GetNext
// returns the item and moves the position on, to null after the last one; an empty list gives an
// empty vector.
template <class Value>
std::vector<Value> Items(const CList<Value, Value>& list)
{
    std::vector<Value> items;
    for (POSITION at = list.GetHeadPosition(); at;)
        items.push_back(list.GetNext(at));
    return items;
}

// The same walk for lists of strings.
std::vector<CString> Items(const CStringList& list)
{
    std::vector<CString> items;
    for (POSITION at = list.GetHeadPosition(); at;)
        items.push_back(list.GetNext(at));
    return items;
}

// The answers depend on other options of the same set, so each Set of the MPEG type changes what
// the next question returns. A new MPEG set offers only the standard -1, and type 4 offers the
// same two as AVI.
TEST(ExportOptionKinds, StandardsAndBitRatesFollowTheMpegType)
{
    Kernel::CPtr<CExportOptions> mpeg(new CMpgExportOptions);
    CList<long, long> standards;
    EXPECT_EQ(mpeg->GetList(GO_VideoStandard, standards), S_OK);
    EXPECT_EQ(Items(standards), (std::vector<long> { -1 }));
    mpeg->Set(GO_MpgVideoType, 4L);
    // Emptied before each new question, so that the comparison sees only the new answer.
    standards.RemoveAll();
    mpeg->GetList(GO_VideoStandard, standards);
    EXPECT_EQ(Items(standards), (std::vector<long> { 0, 2 }));
    Kernel::CPtr<CExportOptions> avi(new CAviExportOptions);
    standards.RemoveAll();
    avi->GetList(GO_VideoStandard, standards);
    EXPECT_EQ(Items(standards), (std::vector<long> { 0, 2 }));

    // Stereo MPEG-2 layer 2: up to and including 224000.
    mpeg->Set(GO_MpgVideoType, 1L);
    mpeg->Set(GO_AudioChannels, 2L);
    mpeg->Set(GO_MpgAudioType, 1L);
    // This list follows three options at once: the MPEG type, the channel count and the audio type
    // set just above.
    CList<double, double> rates;
    EXPECT_EQ(mpeg->GetList(GO_AudioBitrate, rates), S_OK);
    EXPECT_EQ(Items(rates), (std::vector<double> { 64000, 96000, 112000, 128000, 160000, 192000, 224000 }));

    double minimum = 0, maximum = 0, fallback = 0;
    // With type 3 the range has its own maximum and default, and the sampling rates shrink to the
    // single 44100.
    mpeg->Set(GO_MpgVideoType, 3L);
    EXPECT_EQ(mpeg->GetRange(GO_VideoBitrate, minimum, maximum, fallback), S_OK);
    EXPECT_EQ(maximum, 2600000);
    EXPECT_EQ(fallback, 2376000);
    CList<long, long> samplingRates;
    mpeg->GetList(GO_AudioSamplingRate, samplingRates);
    EXPECT_EQ(Items(samplingRates), (std::vector<long> { 44100 }));
}

// One option id has a different type in each kind of set. Reading it with the other type is
// refused with DISP_E_TYPEMISMATCH and not converted, so a caller has to ask GetOptionType or know
// the set.
TEST(ExportOptionKinds, BitRateIsRealInMpegAndWholeInQuickTime)
{
    Kernel::CPtr<CExportOptions> mpeg(new CMpgExportOptions);
    Kernel::CPtr<CExportOptions> movie(new CQuickTimeExportOptions);
    double real = 0;
    long whole = 0;
    CGraphOptions::OptionType type {};
    EXPECT_EQ(mpeg->GetOptionType(GO_VideoBitrate, type), S_OK);
    EXPECT_EQ(type, GraphOption_Double);
    EXPECT_EQ(mpeg->Set(GO_VideoBitrate, 4200000.0), S_OK);
    EXPECT_EQ(mpeg->Get(GO_VideoBitrate, whole), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(movie->Set(GO_VideoBitrate, 500000L), S_OK);
    EXPECT_EQ(movie->Get(GO_VideoBitrate, real), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(movie->Get(GO_VideoBitrate, whole), S_OK);
    EXPECT_EQ(whole, 500000);
    // A new export set has counted its three default settings.
    for (CExportOptions* set : { static_cast<CExportOptions*>(mpeg.Get()), movie.Get() })
        EXPECT_GE(set->GetChangeCount(), 3u);
    // Nothing has been set on this new object, so the count is exactly three. The two sets above
    // have had a value set since, so they are only held to a minimum.
    EXPECT_EQ(Kernel::CPtr<CExportOptions>(new CWavExportOptions)->GetChangeCount(), 3u);
    // The size starts as 1 by 1, so the zero shows that the set really wrote an answer for an
    // option about video, although it is a set for sound.
    SIZE size { 1, 1 };
    EXPECT_EQ(Kernel::CPtr<CExportOptions>(new CWavExportOptions)->Get(GO_VideoSize, size), S_OK);
    EXPECT_EQ(size.cx, 0);
}

// A filter class that is never created: the lists only read names.
DEFINE_GUID(CLSID_TestCompressor, 0x1b2c3d4e, 0x1111, 0x2222, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);

// The lists are read from the system's device categories, so the test registers three audio
// compressors of its own and looks for them. COM must be running before the first list is asked
// for.
TEST(ExportOptionKinds, CompressorListsNameTheSystemsCompressorsThenNone)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Kernel::CPtr<CExportOptions> avi(new CAviExportOptions);
    CStringList video, audio;
    avi->GetList(GO_VideoCompressor, video);
    EXPECT_EQ(Items(video), (std::vector<CString> { L"MJPEG Compressor", L"DV Video Encoder", L"" }));

    const DWORD mp3 = VnRegisterSystemDevice(CLSID_AudioCompressorCategory, L"MPEG Layer-3",
                                             L"cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85", CLSID_TestCompressor);
    const DWORD pcm = VnRegisterSystemDevice(CLSID_AudioCompressorCategory, L"Test PCM",
                                             L"cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\1", CLSID_TestCompressor);
    // A compressor without a name must not be listed. It is registered last, so if it were, an
    // empty entry would stand in the place where "Test PCM" is expected.
    const DWORD unnamed = VnRegisterSystemDevice(CLSID_AudioCompressorCategory, L"", L"cm:unnamed", CLSID_TestCompressor);
    // The system's own compressors come first, the registered ones after
    // them, "" last; Layer-3 only while MP3 encoding is on.
    auto has = [](const std::vector<CString>& items, const wchar_t* name) {
        return std::find(items.begin(), items.end(), CString(name)) != items.end();
    };
    avi->GetList(GO_AudioCompressor, audio);
    std::vector<CString> items = Items(audio);
    // Stops the test here on a short list, since the checks below index from its end.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), L"IMA ADPCM");
    EXPECT_EQ(items[items.size() - 2], L"Test PCM");
    EXPECT_EQ(items.back(), L"");
    EXPECT_FALSE(has(items, L"MPEG Layer-3"));
    // The switch holds for the whole process, so it is turned off again below to leave later tests
    // as they were.
    EnableMP3(false, true);
    avi->GetList(GO_AudioCompressor, audio);
    // Only presence is checked this time, not position, because the list was not emptied before it
    // was asked for again.
    items = Items(audio);
    EXPECT_TRUE(has(items, L"MPEG Layer-3"));
    EXPECT_TRUE(has(items, L"Test PCM"));
    EnableMP3(false, false);
    // Registrations outlive the test unless they are revoked by their cookies, and would then
    // appear in other tests' lists.
    for (DWORD cookie : { mp3, pcm, unnamed })
        VnRevokeSystemDevice(cookie);
}

TEST(ExportOptionKinds, MpegTables)
{
    CList<double, double> rates;
    double fallback = -1;
    // Video CD allows a single rate for layer 2, so the list has one item.
    EXPECT_TRUE(DX::Mpg::GetAudioBitrates(QuarnMpeg_VCD, QuarnMpegAudio_Layer2, 2, rates, fallback));
    EXPECT_EQ(Items(rates), (std::vector<double> { 224000 }));
    rates.RemoveAll();
    // LPCM has no bit rates to choose from. That is still a success, with an empty list and a
    // default of 0 written over the earlier value.
    EXPECT_TRUE(DX::Mpg::GetAudioBitrates(QuarnMpeg_MPEG2, QuarnMpegAudio_LPCM, 2, rates, fallback));
    EXPECT_TRUE(rates.IsEmpty());
    EXPECT_EQ(fallback, 0);
    EXPECT_TRUE(DX::Mpg::GetAudioBitrates(QuarnMpeg_DVD, QuarnMpegAudio_Layer1, 1, rates, fallback));
    EXPECT_EQ(rates.GetCount(), 14);
    double minimum = 0, maximum = 0;
    // An unknown type is refused, yet the three values are filled in all the same. A caller must
    // look at the result and not at the numbers.
    EXPECT_FALSE(DX::Mpg::GetVideoBitrates(QuarnMpegType(7), QuarnBitrate_Constant, minimum, maximum, fallback));
    EXPECT_EQ(minimum, 1140000);
    EXPECT_EQ(maximum, 1151000);
    EXPECT_EQ(fallback, 1150000);
    // Video CD refuses a variable bit rate, in step with its list of bit rate types, which holds
    // only 0.
    EXPECT_FALSE(DX::Mpg::GetVideoBitrates(QuarnMpeg_VCD, QuarnBitrate_Variable, minimum, maximum, fallback));
    CList<long, long> kinds;
    DX::Mpg::GetVideoBitrateTypes(QuarnMpeg_VCD, kinds);
    EXPECT_EQ(Items(kinds), (std::vector<long> { 0 }));
    CList<double, double> frameRates;
    DX::Mpg::GetFrameRates(frameRates);
    EXPECT_EQ(frameRates.GetCount(), 8);
}

// Reading goes from text to value and several names may share a value, so writing has to choose
// one: FieldMedian and TopFieldMedian both read as 2, and 2 is written as FieldMedian.
TEST(OptionValueNames, NamesReadWithoutCaseAndWriteTheirFirstForm)
{
    struct Case
    {
        const wchar_t* text;
        const QCDisp::CName* names;
        size_t count;
        bool reads;
        LONG value;
    };
    using namespace OptionNames;
    const Case cases[] = {
        { L"pal", VideoStandard, 4, true, 0 },
        { L"Pal", VideoStandard, 4, true, 0 },
        { L"PAL", VideoStandard, 4, true, 0 },
        { L"PAL-I", VideoStandard, 4, false, 99 },
        { L"FieldMedian", DeInterlace, 8, true, 2 },
        { L"TopFieldMedian", DeInterlace, 8, true, 2 },
        { L"BottomFieldInterpolate", DeInterlace, 8, true, 1 },
        { L"topfirst", Interlacing, 3, true, 1 },
        { L"JOINT_STEREO", MpegAudioMode, 4, true, 1 },
        { L"24BitColour", ColourDepth, 11, true, 5 },
    };
    for (const Case& c : cases) {
        // 99 is in none of the expected readings, so finding it again after "PAL-I" shows that a
        // failed reading leaves the value alone. It also shows that a name must match whole:
        // starting with PAL is not enough.
        LONG value = 99;
        EXPECT_EQ(QCDisp::DispStrToValue(value, c.text, c.names, c.count), c.reads) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    CString text;
    QCDisp::DispValueToStr(text, 2, DeInterlace);
    EXPECT_EQ(text, CString(L"FieldMedian"));
    // The text still holds the name written before, so its being empty shows that a value without
    // a name clears it.
    for (LONG unnamed : { 3, -2 }) {
        QCDisp::DispValueToStr(text, unnamed, VideoStandard);
        EXPECT_TRUE(text.IsEmpty()) << unnamed;
    }

    struct SizeCase
    {
        const wchar_t* text;
        LONG cx, cy;
    };
    // "(720)" is 0 by 720 here; the preset interpreters read it as 0 by 0.
    for (const SizeCase& c : { SizeCase { L"(720, 576)", 720, 576 }, { L"720,576", 720, 576 }, { L"(720)", 0, 720 },
                               { L"(720,)", 720, 0 } }) {
        // Starting from -1 shows that both numbers are written, also where the text gives only
        // one. The brackets are optional, and a number alone without a comma becomes the height.
        SIZE size { -1, -1 };
        EXPECT_TRUE(QCDisp::DispStrToValue(size, c.text));
        EXPECT_EQ(size.cx, c.cx) << c.text;
        EXPECT_EQ(size.cy, c.cy) << c.text;
    }
    // The written form has brackets, a comma and a space, which is one of the forms read above.
    QCDisp::DispValueToStr(text, SIZE { 720, 576 });
    EXPECT_EQ(text, CString(L"(720, 576)"));
}

// These mappings are not all reversible, and each direction has its own answer for values it does
// not know.
TEST(OptionValueNames, DirectShowMappings)
{
    // 12 and 13 both go out as 4304 but 4304 comes back as 12, so 13 does not survive the round
    // trip. An unknown mode gives 0 on the way in and -1 on the way out.
    EXPECT_EQ(DX::TransportModeToEngine(4304), 12);
    EXPECT_EQ(DX::TransportModeToDirectShow(12), 4304);
    EXPECT_EQ(DX::TransportModeToDirectShow(13), 4304);
    EXPECT_EQ(DX::TransportModeToEngine(1), 0);
    EXPECT_EQ(DX::TransportModeToDirectShow(99), -1);
    // The second argument is returned for a standard with no counterpart: 64 gives back the -7,
    // while 16 passes through.
    EXPECT_EQ(DX::AnalogStandardToEngine(64, -7), -7);
    EXPECT_EQ(DX::AnalogStandardToEngine(16, -7), 16);
    EXPECT_EQ(DX::MpegTypeToEncoderPreset(2), 1);
    EXPECT_EQ(DX::MpegTypeToEncoderPreset(9), 7);
    // The argument is a set of bits that may name several standards. NTSC wins over PAL and PAL
    // over SECAM: 0x2 with 0x10 gives NTSC, 0x10 with 0x1000 gives PAL, and 0x1000 alone gives
    // SECAM.
    EXPECT_EQ(DX::DXVideoStandardToVideoRenderStandard(0x40), AnalogVideoStandard_None);
    EXPECT_EQ(DX::DXVideoStandardToVideoRenderStandard(0x10 | 0x1000), AnalogVideoStandard_PAL);
    EXPECT_EQ(DX::DXVideoStandardToVideoRenderStandard(0x1000), AnalogVideoStandard_SECAM);
    EXPECT_EQ(DX::DXVideoStandardToVideoRenderStandard(0x2 | 0x10), AnalogVideoStandard_NTSC);
    // Asks whether any bit of the mask belongs to PAL: 0x100000 does and 0x40 does not.
    EXPECT_TRUE(DX::IsVideoRenderStandardSupported(0x100000, AnalogVideoStandard_PAL));
    EXPECT_FALSE(DX::IsVideoRenderStandardSupported(0x40, AnalogVideoStandard_PAL));
    EXPECT_EQ(DX::GetWidescreenMediaId(QuarnMpeg_SVCD), OutputMedia_SVCDWide);
    EXPECT_EQ(DX::GetStandardMediaId(QuarnMpeg_MPEG2), OutputMedia_None);
}

} // namespace ExportOptionKindsTests
