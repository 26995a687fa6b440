// The audio recorder and its records: tree ids of composites, what each call
// records, replays and archives, and levels targets that never come from a file.
#include "LogUsers.h"
#include "RecordsTestUtil.h"

#include "caches/AudioLevelsCache.h"
#include "records/NodeEnvelope.h"
#include "engine/archive/PersistRef.h"
#include "records/Rec/AV/Audio/BeginComposite.h"
#include "records/Rec/AV/Audio/Compose.h"
#include "records/Rec/AV/Audio/EndComposite.h"
#include "records/Rec/AV/Audio/PushGain.h"
#include "records/Rec/AV/Audio/PushVolumeEnvelope.h"
#include "records/Rec/AV/Audio/RecTree.h"
#include "records/Rec/AV/Video/Compose.h"
#include "records/Rec/RecMap.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace RecordsTest;
namespace Audio = QuarnAV::Rec::AV::Audio;

namespace {

// Records are created by their full class name including the leading word "class", so a test
// appends just the last part, such as CPushGain.
const std::string kAudio = "class QuarnAV::Rec::AV::Audio::";

CAudioStreamInfo Format48k()
{
    // 48000 samples at 48000 Hz, one second of 16-bit stereo.
    CAudioStreamInfo info(CPCMFormat(48000, 16, 2));
    info.SetSampleCount(48000);
    return info;
}

} // namespace

TEST(AudioRecorder, CompositeIdsAreReusedAfterTheyEnd)
{
    // Calls on the root and on its composites all land in the root's one list, in call order; the
    // tree id in each record tells them apart.
    Audio::CRecTree root;
    const CTRange span(CTPos(0), CTPos(1000));
    CAudioRenderUser* outer = root.BeginComposite(&span);
    CAudioRenderUser* inner = outer->BeginComposite(nullptr);
    inner->PushGain(CGain(-6.0));
    inner->EndComposite(nullptr);
    outer->EndComposite(nullptr);
    // The outer composite had id 1 and the inner one 2, and both have ended. This one gets 2, one
    // above the last id ended, not 1 again.
    CAudioRenderUser* later = root.BeginComposite(nullptr);
    later->PushInvert(true);
    later->EndComposite(nullptr);

    std::vector<std::pair<LONG, LONG>> ids;
    for (INT_PTR i = 0; i < root.GetRecList()->GetCount(); ++i)
        ids.emplace_back(root.GetRecList()->GetRecord(i)->GetTreeID(), root.GetRecList()->GetRecord(i)->GetChildTreeID());
    // Each pair is the id of the level called and the id of the level it opens, 0 where it opens
    // none. So { 1, 2 } is the outer composite beginning the inner one, and the two { 2, 0 } after
    // it are the gain and the inner end.
    const std::vector<std::pair<LONG, LONG>> expected { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 2, 0 },
                                                        { 1, 0 }, { 0, 2 }, { 2, 0 }, { 2, 0 } };
    EXPECT_EQ(ids, expected);

    // Replay: id 2 is the inner composite's, then after its end the later one's.
    Log log;
    CLogAudioUser user(log, "a");
    root.GetRecList()->Play(&user);
    // The log's paths count the children of each user and are not tree ids: the inner composite is
    // a/1/1 although its id is 2, and the later one is a/2 as the root user's second child.
    const Log calls { "a BeginComposite 0[1000)", "a/1 BeginComposite none", "a/1/1 PushGain -6",
                      "a/1/1 EndComposite no levels", "a/1 EndComposite no levels", "a BeginComposite none",
                      "a/2 PushInvert 1", "a/2 EndComposite no levels" };
    EXPECT_EQ(log, calls);
}

TEST(AudioRecorder, ACompositeTheUserDoesNotRenderIsSkipped)
{
    Audio::CRecTree root;
    CAudioRenderUser* child = root.BeginComposite(nullptr);
    child->PushPanMode(2);
    child->EndComposite(nullptr);
    root.PushPanMode(1);

    Log log;
    CLogAudioUser user(log, "a");
    user.m_refuseChildren = true;
    Rec::CRecMap map;
    map.Add(0, &user);
    const Rec::CRecList& list = *root.GetRecList();
    // The records are played one at a time instead of through the list's Play, so that the map can
    // be looked at right after the begin record.
    list.GetRecord(0)->Play(&user, map);
    EXPECT_EQ(map.Get(1), nullptr);
    // Id 1 has no user, so the pan mode and the end of the child are played onto null and call
    // nothing. The last record has id 0 and still reaches the root user.
    for (INT_PTR i = 1; i < list.GetCount(); ++i)
        list.GetRecord(i)->Play(map.Get(list.GetRecord(i)->GetTreeID()), map);
    const Log calls { "a BeginComposite none", "a PushPanMode 1" };
    EXPECT_EQ(log, calls);
}

TEST(AudioRecorder, LevelTargetsAreNeverRecorded)
{
    Kernel::CPtr<CAudioLevelsCache> levels(new CAudioLevelsCache);
    Audio::CRecTree root;
    root.BeginComposite(nullptr)->EndComposite(levels);
    // Record 0 is the begin and record 1 the end. The cache passed to EndComposite leaves no trace
    // in it: the levels field reads 0 and is archived as 0.
    auto* end = dynamic_cast<const Audio::CEndComposite*>(root.GetRecList()->GetRecord(1));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetLevels(), 0);
    EXPECT_EQ(Hex(StoreRecord(*end)), Head(1, 0) + I32(0));

    // A file may hold any levels value; replay still hands no target.
    Audio::CEndComposite loaded;
    LoadRecord(FromHex(Head(1, 0) + I32(0x12345678)), loaded);
    EXPECT_EQ(loaded.GetLevels(), 0x12345678);
    Log log;
    CLogAudioUser user(log, "a");
    Rec::CRecMap map;
    loaded.Play(&user, map);
    EXPECT_EQ(log, Log { "a EndComposite no levels" });
}

TEST(AudioRecorder, EndingTheRootRecordsNothingAndKeepsIt)
{
    Audio::CRecTree root;
    // The root is a local of the test and opened by no begin record, so ending it must neither add
    // a record nor destroy it.
    root.EndComposite(nullptr);
    EXPECT_EQ(root.GetRecList()->GetCount(), 0);
    // A pop without a push is recorded too: the recorder does not check that calls pair up, and
    // this shows that the root still takes calls.
    root.PopGain();
    EXPECT_EQ(root.GetRecList()->GetCount(), 1);
}

TEST(AudioRecorder, ComposeArchivesBareTickCounts)
{
    Audio::CCompose made;
    // An empty string is written as fffeff and a length of 00, the Unicode form of an MFC string.
    // The two times follow as plain 64-bit counts, then the loop flag, set by default, and 0000
    // for the absent format.
    const std::string defaults = Head(0, 0) + "fffeff00" + I32(0) + I64(0) + I64(0x3FFFFFFFFFFFFFFFLL) + "01" + "0000"
        + I32(0);
    EXPECT_EQ(Hex(StoreRecord(made)), defaults);

    const CAudioStreamInfo format = Format48k();
    Audio::CCompose compose(L"s.wav", 1, CTPos(0), CTPos(0x3FFFFFFFFFFFFFFFLL), false, &format, 77);
    // The string length 05 counts characters, so ten bytes follow it. The class name has 16
    // characters, hence 1000 in little-endian order, and the request value 77 closes the record.
    const std::string hex = Head(0, 0) + "fffeff05" + "73002e00770061007600" + I32(1) + I64(0)
        + I64(0x3FFFFFFFFFFFFFFFLL) + "00"
        + "ffff" + "0100" + "1000" + TextHex("CAudioStreamInfo")   // a new MFC class, schema 1
        + I32(10) + I32(12) + I32(48000) + I32(0) + I32(0) + I32(0) // its schema, the common part
        + I32(10) + I32(48000) + I32(16) + I32(2)                  // the sample layout
        + I32(77);
    const Bytes bytes = StoreRecord(compose);
    EXPECT_EQ(Hex(bytes), hex);
    Audio::CCompose back;
    LoadRecord(bytes, back);
    EXPECT_EQ(back.GetStart().Ticks(), 0);
    EXPECT_EQ(back.GetEnd().Ticks(), 0x3FFFFFFFFFFFFFFFLL);
    EXPECT_EQ(back.GetRequestValue(), 77u);
    ASSERT_NE(back.GetFormat(), nullptr);
    // The format read back is a separate object, so it is compared by value and not by address.
    EXPECT_TRUE(*back.GetFormat() == format);
}

TEST(AudioRecorder, RangesAndEnvelopesArchiveBehindTheirMarkers)
{
    Audio::CBeginComposite none(nullptr);
    EXPECT_EQ(Hex(StoreRecord(none)), Head(0, 0) + I32(0));
    const CTRange span(CTPos(10), CTPos(20));
    Audio::CBeginComposite some(&span);
    const Bytes bytes = StoreRecord(some);
    // A 32-bit 1 announces the range and 0 stands for none. Here the ends are written through
    // Ticks, 12 bytes each, where the compose record uses bare 8-byte counts.
    EXPECT_EQ(Hex(bytes), Head(0, 0) + I32(1) + I32(10) + Ticks(10) + Ticks(20));
    Audio::CBeginComposite back;
    LoadRecord(bytes, back);
    ASSERT_NE(back.GetRange(), nullptr);
    EXPECT_EQ(*back.GetRange(), span);

    // An envelope is an object reference, so its absence is a null reference and not the 32-bit 0
    // a missing range gets.
    EXPECT_EQ(Hex(StoreRecord(Audio::CPushVolumeEnvelope(nullptr))), Head(0, 0) + NullRef());
    EXPECT_EQ(Hex(StoreRecord(Audio::CPushGain(CGain(-3.0)))), Head(0, 0) + I32(10) + F64(-3.0));
}

TEST(AudioRecorder, FactoryMadeRecordsHoldTheirDefaults)
{
    struct Case {
        const char* name;
        std::string fields;
    };
    // The expected bytes after the head. The pop records have no fields, so the head is all they
    // write.
    const Case cases[] = {
        { "CBeginComposite", I32(0) },
        { "CEndComposite", I32(0) },
        { "CPushGain", I32(10) + F64(0.0) },
        { "CPushInvert", "00" },
        { "CPushVolumeEnvelope", NullRef() },
        { "CPushStereoPan", F64(0.0) },
        { "CPushStereoPanEnvelope", NullRef() },
        { "CPushPanMode", I32(0) },
        { "CPopGain", "" }, { "CPopInvert", "" }, { "CPopVolumeEnvelope", "" },
        { "CPopStereoPan", "" }, { "CPopStereoPanEnvelope", "" }, { "CPopPanMode", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creation by name returns a bare pointer that the caller owns, and null for a name it
        // cannot make, which the assertion below catches before the record is used.
        std::unique_ptr<Rec::CRecord> record(CreateObject<Rec::CRecord>((kAudio + c.name).c_str()));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Hex(StoreRecord(*record)), Head(0, 0) + c.fields);
    }
}

TEST(AudioRecorder, CallersKeepWhatTheyPassAndEveryCallReplays)
{
    Audio::CRecTree root;
    {
        const CAudioStreamInfo format = Format48k();
        CNodeEnvelope<double> volume(-0.5), pan(0.25);
        root.PushVolumeEnvelope(&volume);
        root.PushStereoPanEnvelope(&pan);
        root.PushStereoPan(-1.0);
        root.PushPanMode(3);
        root.Compose(L"music.wav", 0, CTPos(5), CTPos(10), true, &format, 0);
        root.Compose(L"voice.wav", 2, CTPos(0), CTPos(8), false, nullptr, 9);
    }
    // A null envelope is a call like any other: it is recorded, replayed as null and has its own
    // pop.
    root.PushVolumeEnvelope(nullptr);
    root.PopVolumeEnvelope();
    root.PopPanMode();
    root.PopStereoPan();
    root.PopStereoPanEnvelope();
    root.PopVolumeEnvelope();

    Log log;
    CLogAudioUser user(log, "a");
    root.GetRecList()->Play(&user);
    // In a compose line the numbers are stream, start and end, then loop or once for the flag, the
    // format's rate, and the request value.
    const Log calls { "a PushVolumeEnvelope env(-0.5)",
                      "a PushStereoPanEnvelope env(0.25)",
                      "a PushStereoPan -1",
                      "a PushPanMode 3",
                      "a Compose music.wav 0 5 10 loop 48000Hz 0",
                      "a Compose voice.wav 2 0 8 once no format 9",
                      "a PushVolumeEnvelope null",
                      "a PopVolumeEnvelope",
                      "a PopPanMode",
                      "a PopStereoPan",
                      "a PopStereoPanEnvelope",
                      "a PopVolumeEnvelope" };
    EXPECT_EQ(log, calls);

    // Read back, byte for byte and call for call.
    const Bytes bytes = StoreList(*root.GetRecList());
    Kernel::CPtr<Rec::CRecList> back = LoadList(bytes);
    // Equal bytes show that nothing was lost in loading, and the second log shows that the loaded
    // records also make the same calls.
    EXPECT_EQ(Hex(StoreList(*back)), Hex(bytes));
    Log again;
    CLogAudioUser other(again, "a");
    back->Play(&other);
    EXPECT_EQ(again, calls);
}

TEST(AudioRecorder, AudioAndVideoComposeReadBackIntoTheirOwnClasses)
{
    Rec::CRecList list;
    // The two classes share the name CCompose and differ by namespace, so reading them back works
    // only if the archive keeps the full name. The list takes over the records made here.
    list.Append(0, new Audio::CCompose(L"a", 0, CTPos(0), CTPos(1), true, nullptr, 0), 0);
    list.Append(0, new Rec::AV::Video::CCompose(L"v", 0, CTPos(0), CTPos(1), true, nullptr), 0);
    Kernel::CPtr<Rec::CRecList> back = LoadList(StoreList(list));
    EXPECT_NE(dynamic_cast<const Audio::CCompose*>(back->GetRecord(0)), nullptr);
    EXPECT_NE(dynamic_cast<const Rec::AV::Video::CCompose*>(back->GetRecord(1)), nullptr);
}
