// Option sets: options by GUID, what reaches observers, the change count, and
// the export and capture sets' registered options.
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>
#include <objbase.h>
#include <winerror.h>

#include <vector>

using namespace QuarnAV;

namespace GraphOptionsTests {

// The ids differ in their first field alone. kNever is not registered in any set here, so looking
// it up has to fail.
DEFINE_GUID(kFlag, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kCount, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kName, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
DEFINE_GUID(kNever, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// Recorders that share one order vector show the sequence in which a set calls them, while m_calls
// keeps the flags each one received. The vector is borrowed, so it must outlive the recorder; the
// tests declare it first.
class Recorder : public CGraphOptionsEvents
{
public:
    Recorder(int priority, long answer, std::vector<int>* order) : m_priority(priority), m_answer(answer), m_order(order)
    {
    }
    int GetObserverPriority() override { return m_priority; }
    long OnOptionChanged(bool send, bool rebuild) override
    {
        m_order->push_back(m_priority);
        m_calls.push_back({ send, rebuild });
        // The set may hand this answer back as the result of its own Set, so a test gives 0 to
        // stay out of the result.
        return m_answer;
    }
    std::vector<std::pair<bool, bool>> m_calls;

private:
    int m_priority;
    long m_answer;
    std::vector<int>* m_order;
};

// Builds a set of three options. The second argument of RegisterOption says whether
// DeleteOptions(true) may remove the option: kFlag stays, kCount and kName go. A change to kFlag
// notifies without a rebuild, and a change to kCount asks for both, which lets the tests tell the
// two flags apart.
Kernel::CPtr<CGraphOptions> MakeSet()
{
    Kernel::CPtr<CGraphOptions> set(new CGraphOptions);
    CGraphOption* flag = new CGraphOptionBool(true, false);
    CGraphOption* count = new CGraphOptionLong(true, true);
    CGraphOption* name = new CGraphOptionString;
    EXPECT_EQ(set->RegisterOption(kFlag, false, &flag), S_OK);
    // Registering takes the option over and nulls the caller's pointer, so the caller must neither
    // delete it nor go on using it.
    EXPECT_EQ(flag, nullptr);
    set->RegisterOption(kCount, true, &count);
    set->RegisterOption(kName, true, &name);
    return set;
}

TEST(GraphOptions, OnlyRealChangesAreCountedAndToldInPriorityOrder)
{
    Kernel::CPtr<CGraphOptions> set = MakeSet();
    std::vector<int> order;
    // Added as 0, 5, 0 but called as 5, 0, 0: the higher priority comes first. Only alsoLow
    // answers with something other than 0.
    Recorder low(0, 0, &order), high(5, 0, &order), alsoLow(0, 7, &order);
    set->AddObserver(&low);
    set->AddObserver(&high);
    set->AddObserver(&alsoLow);

    // Set can return an observer's answer instead of an HRESULT. Here the value is stored and
    // counted although the result is 7, so a result other than S_OK does not prove that the value
    // was refused.
    EXPECT_EQ(set->Set(kCount, 3L), 7);  // the last non-zero answer
    EXPECT_EQ(order, (std::vector<int>{ 5, 0, 0 }));
    EXPECT_EQ(low.m_calls.back(), std::make_pair(true, true));
    EXPECT_EQ(set->GetChangeCount(), 1u);
    // The same value changes nothing and tells nobody.
    EXPECT_EQ(set->Set(kCount, 3L), S_OK);
    EXPECT_EQ(set->GetChangeCount(), 1u);
    // Still the three entries from the first change, one for each observer.
    EXPECT_EQ(order.size(), 3u);
    // A null text equals the empty one.
    EXPECT_EQ(set->Set(kName, static_cast<const wchar_t*>(nullptr)), S_OK);
    EXPECT_EQ(set->GetChangeCount(), 1u);
    EXPECT_EQ(set->RemoveObserver(&alsoLow), S_OK);
    // The first removal took the observer out, so a second one finds nothing and says so instead
    // of succeeding quietly.
    EXPECT_EQ(set->RemoveObserver(&alsoLow), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    // With alsoLow gone the remaining observers answer 0, so the result is S_OK again. The
    // recorded pair is (true, false) because kFlag was built to notify without a rebuild.
    EXPECT_EQ(set->Set(kFlag, true), S_OK);
    EXPECT_EQ(high.m_calls.back(), std::make_pair(true, false));
}

TEST(GraphOptions, LookupsTypesAndDeletedOptions)
{
    Kernel::CPtr<CGraphOptions> set = MakeSet();
    long number = -1;
    // Starts as true, so the false found after the table is built must have been written by the
    // successful read.
    bool flag = true;
    CString text;
    struct Case
    {
        const char* what;
        long result;
        long expected;
    };
    // The calls run while the table is being built, from top to bottom, and the loop below only
    // compares their results. Order matters: the last row reads kFlag after the row that tried to
    // set it as text.
    const Case cases[] = {
        { "unknown GUID", set->Get(kNever, number), E_NOTIMPL },
        { "long read as bool", set->Get(kCount, flag), DISP_E_TYPEMISMATCH },
        { "bool set as text", set->Set(kFlag, L"x"), DISP_E_TYPEMISMATCH },
        { "plain long has no range", [&] { long a = 1, b = 2, c = 3, d = 4; return set->GetRange(kCount, a, b, c, d); }(),
          E_NOTIMPL },
        { "bool read", set->Get(kFlag, flag), S_OK },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // The refused text has not been turned into a true value: kFlag still holds its initial false.
    EXPECT_FALSE(flag);
    GraphOptionType type {};
    EXPECT_EQ(set->GetOptionType(kName, type), S_OK);
    EXPECT_EQ(type, GraphOption_String);
    // Removable options go; the rest stay.
    set->DeleteOptions(true);
    // A deleted option answers just like a GUID that was never registered. kFlag was registered
    // with false, so it survives and can still be read.
    EXPECT_EQ(set->Get(kCount, number), E_NOTIMPL);
    EXPECT_EQ(set->Get(kName, text), E_NOTIMPL);
    EXPECT_EQ(set->Get(kFlag, flag), S_OK);
    // The address of the option pointer is required; a null one is refused as an invalid argument.
    EXPECT_EQ(set->RegisterOption(kFlag, false, nullptr), E_INVALIDARG);
}

TEST(GraphOptions, ExportAndCaptureSetsRegisterTheirOptions)
{
    struct Case
    {
        const char* what;
        Kernel::CPtr<CExportOptions> set;
        CExportOptions::FileType type;
        ULONG changes;
    };
    // Registering an option is not counted as a change, as a set from MakeSet shows, so the last
    // column counts values the constructors themselves set. A new set therefore starts at 3, 4 or
    // 5 instead of 0, and setting one more differing default in a constructor raises its number
    // here.
    const Case cases[] = {
        { "AVI", new CAviExportOptions, CExportOptions::FileType_Avi, 3 },
        { "MPEG", new CMpgExportOptions, CExportOptions::FileType_Mpeg, 3 },
        { "WAV", new CWavExportOptions, CExportOptions::FileType_Wav, 3 },
        { "Windows Media", new CWmvExportOptions, CExportOptions::FileType_WindowsMedia, 3 },
        { "QuickTime", new CQuickTimeExportOptions, CExportOptions::FileType_QuickTime, 3 },
        { "AVI capture", new CAviCaptureOptions, CExportOptions::FileType_Avi, 5 },
        { "DV capture", new CDvCaptureOptions, CExportOptions::FileType_Avi, 4 },
        { "WAV capture", new CWavCaptureOptions, CExportOptions::FileType_Wav, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set->GetFileType(), c.type);
        EXPECT_EQ(c.set->GetChangeCount(), c.changes);
        long spare = 0;
        // Both start as true, so reading false shows that Get wrote to them.
        bool flag = true, include = true;
        EXPECT_EQ(c.set->Get(GO_SpareLong, spare), S_OK);
        EXPECT_EQ(spare, 32);
        EXPECT_EQ(c.set->Get(GO_SpareFlag, flag), S_OK);
        EXPECT_FALSE(flag);
        EXPECT_EQ(c.set->Get(GO_IncludeVideo, include), S_OK);
        EXPECT_FALSE(include);
        CString name;
        // Only the presence of the option is checked, not the text it holds.
        EXPECT_EQ(c.set->Get(GO_FileName, name), S_OK);
    }
}

TEST(GraphOptions, GuidsCompareAsFourWordsAndNullOnlyEqualsNull)
{
    // The first word decides before any later byte.
    const GUID high { 1, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    const GUID low { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 1 } };
    // The first words are 0 and 1, so low sorts first although its last byte is the larger one.
    EXPECT_EQ(CompareGUID(&low, &high), -1);
    EXPECT_EQ(CompareGUID(&high, &low), 1);
    EXPECT_EQ(CompareGUID(&low, &low), 0);
    // The second word holds the second and third fields little-endian: the
    // third field is its high half.
    const GUID second { 0, 1, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    const GUID third { 0, 0, 1, { 0, 0, 0, 0, 0, 0, 0, 0 } };
    // The second words are 0x00000001 and 0x00010000, so second sorts before third. Comparing
    // field by field would give the opposite order, since the second field is 1 against 0.
    // Anything sorted or searched with CompareGUID depends on this word order.
    EXPECT_EQ(CompareGUID(&second, &third), -1);
    EXPECT_TRUE(SafeIsEqualGUID(nullptr, nullptr));
    EXPECT_FALSE(SafeIsEqualGUID(&low, nullptr));
    // The null entry ends the table, so a search for an absent id stops there and gives -1. The
    // result is the index of the entry, not the number stored in it: high is found at index 1,
    // where the stored number is 2.
    const _guidinfo table[] = { { &low, 1 }, { &high, 2 }, { nullptr, 0 } };
    EXPECT_EQ(FindGUIDInfo(table, &high), 1);
    EXPECT_EQ(FindGUIDInfo(table, &kNever), -1);
}

} // namespace GraphOptionsTests

namespace GraphOptionsTests {

// An option that refuses every value, as a device option does when its
// device rejects a setting.
class RefusingLong : public CGraphOptionLong
{
public:
    // Both flags are on, so a change would notify and rebuild; silence in the test can only come
    // from the refusal.
    RefusingLong() : CGraphOptionLong(true, true) {}
    // Returns before the base class sees the value, so Get, which is not overridden, goes on
    // giving the initial 0.
    long Set(const GUID&, long) override { return E_FAIL; }
};

TEST(GraphOptions, AValueTheOptionRefusesIsNotAChange)
{
    Kernel::CPtr<CGraphOptions> set(new CGraphOptions);
    CGraphOption* refusing = new RefusingLong;
    set->RegisterOption(kCount, false, &refusing);
    std::vector<int> order;
    Recorder observer(0, 0, &order);
    set->AddObserver(&observer);
    const ULONG before = set->GetChangeCount();

    // The option's own error comes back to the caller, and the set neither counts a change nor
    // calls its observers.
    EXPECT_EQ(set->Set(kCount, 5L), E_FAIL);
    EXPECT_EQ(set->GetChangeCount(), before);
    EXPECT_TRUE(order.empty());
    // The failing path has to leave this false as well, just as if no Set had been made.
    EXPECT_FALSE(set->IsInSet());
    long value = -1;
    // Reading still works after the refusal and gives 0, not the 5 that was asked for.
    EXPECT_EQ(set->Get(kCount, value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST(GraphOptions, EqualPrioritiesKeepTheirOrderAndReadOnlyIsAdvice)
{
    Kernel::CPtr<CGraphOptions> set = MakeSet();
    std::vector<int> order;
    Recorder first(5, 0, &order), second(5, 0, &order), higher(7, 0, &order);
    set->AddObserver(&first);
    set->AddObserver(&second);
    set->AddObserver(&higher);
    // The set keeps the read-only mark but does not enforce it: the Set below succeeds, stores 9
    // and reaches the observers. Code that must respect the mark has to ask for it.
    ASSERT_EQ(set->SetReadOnly(kCount, true), S_OK);
    EXPECT_EQ(set->Set(kCount, 9L), S_OK);
    // The observer added last is called first because 7 is above 5. The two fives look alike in
    // this vector, so the call counts below show that each observer was told once.
    EXPECT_EQ(order, (std::vector<int> { 7, 5, 5 }));
    EXPECT_EQ(first.m_calls.size(), 1u);
    EXPECT_EQ(second.m_calls.size(), 1u);
    // Registered again: the new option answers, with its own value.
    CGraphOption* replacement = new CGraphOptionLong;
    EXPECT_EQ(set->RegisterOption(kCount, true, &replacement), S_OK);
    long value = -1;
    EXPECT_EQ(set->Get(kCount, value), S_OK);
    EXPECT_EQ(value, 0);
    // Passing false removes the options registered as not removable too, so even kFlag is gone
    // afterwards.
    set->DeleteOptions(false);
    bool flag = false;
    EXPECT_EQ(set->Get(kFlag, flag), E_NOTIMPL);
}

// Option pages and media templates store these values: they are fixed.
TEST(GraphOptions, CatalogueGuidsHaveTheirFixedValues)
{
    struct Case
    {
        // A reference, so the row compares the catalogue constant itself and not a copy.
        const GUID& id;
        const wchar_t* text;
    };
    // The texts are written out here independently of the constants, so an accidental edit to a
    // constant shows up as a mismatch. Editing a row to match a changed constant would hide that
    // values already stored no longer find their option.
    const Case cases[] = {
        { GO_VideoSize, L"{274A46E6-B81D-4FEC-8FE8-9F660739925D}" },
        { GO_FrameRate, L"{7CCF1B49-F517-4CCF-A608-6BAC7E9D2A23}" },
        { GO_VideoStandard, L"{D90A343F-25A7-4A87-B803-B583D9A830D5}" },
        { GO_PixelAspectRatio, L"{6AF18D51-8F27-44C1-902F-098E94F374E1}" },
        { GO_Interlacing, L"{3272FA80-989B-45C7-9203-0E1B467BC84A}" },
        { GO_IncludeVideo, L"{5C728AC5-5C4B-4E68-97FA-B7E8F003E2BC}" },
        { GO_IncludeAudio, L"{B4ECC61B-2339-4111-BA55-83DDED098462}" },
        { GO_PreviewVideo, L"{566BF6CD-9A87-43E5-A1ED-C7BF2AACFB09}" },
        { GO_PreviewAudio, L"{BB126EA0-3F22-4ED6-BAB7-737517D5901C}" },
        { GO_FileName, L"{16E8153E-CB9B-4B46-88B9-4A1374C0091C}" },
        { GO_AudioBitdepth, L"{4CCB5AEE-48A1-46FB-A9DA-48613CF45490}" },
        { GO_AudioChannels, L"{C422B067-4726-4214-B5F3-CCD816A1861A}" },
        { GO_AudioSamplingRate, L"{A67544AF-54A8-475F-B0A1-858C3C006A2F}" },
        { GO_FrameResampleA, L"{97AF1B34-0462-4B7C-AD1C-9636ADA744E9}" },
        { GO_FrameResampleB, L"{D3CF7D16-8C73-41B2-8D8F-D27785DBDCC8}" },
        { GO_DeInterlaceA, L"{5094EB33-CC7C-4BA6-9D29-98D7FCE2E865}" },
        { GO_DeInterlaceB, L"{00950D03-8A4B-4D80-9755-40B43F3985E4}" },
        { GO_ScanlineInterpolation, L"{7A0615F9-E1F9-4541-A6A5-9E41377A9C99}" },
        { GO_SpareLong, L"{5374BF90-3250-4953-8131-FD0CA357295A}" },
        { GO_SpareFlag, L"{9036E33C-8870-40B8-904B-C33CCFEBCF61}" },
        { GO_VideoCompressor, L"{3915EDE4-7103-44B0-BA67-FD6F14C13EA9}" },
        { GO_VideoQuality, L"{C80EA208-14F2-4D4C-9361-987DBDD546D0}" },
        { GO_AudioCompressor, L"{8788ACE6-0541-464A-8E78-0C7165DEE70F}" },
        { GO_AudioCompressionFormat, L"{BF4B381C-6D0C-4571-8BD2-1F299D1339D2}" },
        { GO_AudioAverageBitrate, L"{6CC1CD55-7FEC-47A8-B419-C59161D292B3}" },
        { GO_InterleaveRate, L"{C2CC5F84-1397-45DD-B191-BB902DA6FA5F}" },
        { GO_CompatibleAvi, L"{E3D2E597-0A97-4E75-9CEC-4B803833C958}" },
        { GO_Type1DV, L"{36D4CAA3-56C8-4DA8-97FE-8EB195286B32}" },
        { GO_MpgVideoType, L"{1AD25F6F-3DB3-4DDD-956E-3EB1DF2DDDC2}" },
        { GO_MpgMuxType, L"{96FB7A08-A7FB-4F9D-9853-4DB21ABF128E}" },
        { GO_MpgAudioType, L"{277ABF67-F3E6-489F-8216-5E62FDBD01E6}" },
        { GO_MpgAudioMode, L"{12B6FC0A-AEF3-4B20-8ED9-8F9D563B5E45}" },
        { GO_VideoBitrateType, L"{7A2E9236-2AC2-4022-9D35-3A1C304C9E8D}" },
        { GO_VideoBitrate, L"{2715BCA3-8305-4A15-B4B6-435EA91CE59C}" },
        { GO_AudioBitrateType, L"{5B4D6A6F-4650-4EC2-A8D5-653C974228EF}" },
        { GO_AudioBitrate, L"{25A32B08-771E-46E3-B37C-16C1B2982FD3}" },
        { GO_WmProfile, L"{B466F2C3-00AF-4EB7-84F2-C1EB0A99E151}" },
        { GO_WmUiText, L"{E5158F46-61C3-402B-BB53-F87D037C765A}" },
        { GO_TwoPassVideo, L"{987CAD22-272C-4BE3-ACD5-A3FE26C25DC8}" },
        { GO_TwoPassAudio, L"{B1F4AFAC-2FAA-47D2-BA82-8FC581D4BB23}" },
        { GO_ColourDepth, L"{93B9EEF0-E820-4E3E-86B1-CF9FC22701B4}" },
        { GO_KeyFrameInterval, L"{632984B7-F67C-4418-A7B3-117ABE95AD1A}" },
        { GO_Streaming, L"{982C3651-B8B8-4D9A-9253-C3C0B4AA4DFA}" },
        { GO_VideoDevice, L"{582C0B60-86FA-4C30-9D1F-AE6910816F25}" },
        { GO_AudioDevice, L"{ABFDF56A-3B11-469E-8D61-2C5D15722A24}" },
        { GO_OutputStandard, L"{5D28BB43-D737-4437-B194-91FEF02BB627}" },
        { GO_OutputMediaId, L"{B579CC1E-CE25-4517-AE2D-EF276273911B}" },
        { GO_VideoFourCC, L"{B77817D5-8EB1-4DE8-97F9-D5D6766E40F2}" },
        { GO_Recording, L"{3EF915A0-D9EE-414B-93CB-979CEF2ACC13}" },
        { GO_PreviewFromCapture, L"{4109F13E-79C4-4352-93F8-8B1FAF1BC2F0}" },
        { GO_SourceFileName, L"{5DACD463-F2BA-40D9-9413-C6E1DE966948}" },
        { GO_Brightness, L"{61658F4B-C06D-4FC4-807B-1D6F19F2E2A6}" },
        { GO_Contrast, L"{9EC051CF-4D3D-4883-B9A0-BC42AA129AA3}" },
        { GO_Saturation, L"{C7A30EC1-743D-4F6C-B19E-BE17DA30A31D}" },
        { GO_VideoInput, L"{CEB209E1-057C-4259-8858-F56667973025}" },
        { GO_TransportState, L"{25A64B0C-06A6-4E5C-B9A1-A1EC0CA8D011}" },
        { GO_DeviceOutputStandard, L"{9B352C68-9453-4B71-AE48-FA336E9D64BD}" },
        { GO_DeviceOutputMediaId, L"{977F9F1A-8688-4E94-84C1-DDC388F496B7}" },
        { GO_DeviceFourCC, L"{77E0407C-AC07-4FAF-916F-347B4E3524F0}" },
        { GO_FramesDropped, L"{FA5F22D5-2B2F-49B5-B2FD-B555C5F91851}" },
        { GO_FramesNotDropped, L"{EF4D3B2E-9C04-427E-A7D2-EAE9A9321AA3}" },
        { GO_MixLevel, L"{3A44418E-91FF-405F-8D9D-22768F6BDE7C}" },
        { GO_Pan, L"{CD287423-A516-4BCF-B299-77F2C73DC74E}" },
        { GO_Treble, L"{029A202F-9103-4ACB-A0DA-A441B19657E3}" },
        { GO_Bass, L"{007154D6-CC36-4A43-A947-525BFAD74CDB}" },
        { GO_Mono, L"{940E9E04-6217-4035-861F-992D8EAE9521}" },
        { GO_Loudness, L"{F2DC90F4-8DE6-40A4-BDFB-3BB3159C5DE2}" },
        { GO_AudioInputSource, L"{BAD824BE-43C3-4F80-B3C7-C98FE85AB97E}" },
        { GO_DeviceAudioChannels, L"{E4F56D09-D850-4719-8DC8-3D0B6140523C}" },
        { GO_DeviceAudioBitdepth, L"{8DB0C0DC-DEAE-4AD4-B2BA-EEF4687DD2D3}" },
        { GO_DeviceAudioSamplingRate, L"{E3EFF2BD-7086-4352-8099-9D6D6B129E70}" },
    };
    for (const Case& c : cases) {
        GUID expected {};
        // A text that cannot be parsed leaves nothing to compare with, so the test stops at that
        // row. A mere mismatch below lets the remaining rows run, and the message names the GUID
        // text concerned.
        ASSERT_EQ(CLSIDFromString(c.text, &expected), S_OK) << c.text;
        EXPECT_TRUE(IsEqualGUID(c.id, expected)) << c.text;
    }
}

} // namespace GraphOptionsTests
