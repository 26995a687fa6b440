// The video records: what each holds, replays and archives, with the map
// bookkeeping of levels and effect users, and damaged data.
#include "LogUsers.h"
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Video/BeginComposite.h"
#include "records/Rec/AV/Video/Compose.h"
#include "records/Rec/AV/Video/ComposeProcedural.h"
#include "records/Rec/AV/Video/CreateEffectsComposite.h"
#include "records/Rec/AV/Video/EndComposite.h"
#include "records/Rec/AV/Video/PopEffects.h"
#include "records/Rec/AV/Video/PushEffects.h"
#include "records/Rec/AV/Video/ReleaseEffectsComposite.h"
#include "records/Rec/RecMap.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace RecordsTest;
namespace Video = QuarnAV::Rec::AV::Video;

namespace {

// Checks the video composition records from three sides: the exact bytes they write, the state a
// load brings back, and the calls they make when played onto a logging user. Expected bytes are
// put together as hex from small helpers, so a change of field order or width shows up as a string
// difference. List tests append records under a tree id and a child tree id, and on replay those
// ids pick the user that gets the call. Tagged only sets the two ids and passes the pointer
// through, so ownership stays with the caller.
template <class T>
T* Tagged(T* record, LONG treeID, LONG childTreeID)
{
    record->SetTreeIDs(treeID, childTreeID);
    return record;
}

// Sets just the rate, the sample count and the picture size. The remaining fields keep the
// constructor's values, which Format640Body spells out as bytes, so the two functions have to be
// changed together. The duration is not worked out from the rate and count: 250 samples at 25 a
// second still archive as Ticks(0).
CVideoStreamInfo Format640()
{
    CVideoStreamInfo format;
    format.SetFrameRate(25.0);
    format.SetSampleCount(250);
    format.GetDIBFormat().SetFrameSize(CSize(640, 480));
    return format;
}

// The body of Format640 in its own form.
std::string Format640Body()
{
    // Nested parts carry a schema number of their own: 2 for the description, 12 for the common
    // part, 10 for the picture format. The picture format closes with the pixel aspect ratio as a
    // double and the bottom-up flag as one byte.
    return I32(2)                                          // description schema
        + I32(12) + I32(250) + I32(0) + I32(0) + I32(0)    // common part: schema, samples, reader, time
        + F64(25.0) + "00"                                 // frame rate, progressive
        + I32(10) + "01" + I32(640) + I32(480) + F64(1.0) + "01" // picture format
        + Ticks(0);                                        // duration
}

} // namespace

TEST(VideoRecords, CompositeBoundsArchiveBehindAPresenceFlag)
{
    Video::CBeginComposite none;
    none.SetTreeIDs(2, 3);
    // Absent bounds cost a single zero int and no rectangle follows it. Present ones write 1 and
    // then the four edges, 20 bytes in place of 4.
    EXPECT_EQ(Hex(StoreRecord(none)), Head(2, 3) + I32(0));

    const CRect bounds(0, 0, 320, 240);
    Video::CBeginComposite some(&bounds);
    some.SetTreeIDs(2, 3);
    const Bytes bytes = StoreRecord(some);
    EXPECT_EQ(Hex(bytes), Head(2, 3) + I32(1) + I32(0) + I32(0) + I32(320) + I32(240));
    Video::CBeginComposite back;
    LoadRecord(bytes, back);
    ASSERT_NE(back.GetBounds(), nullptr);
    EXPECT_EQ(*back.GetBounds(), bounds);
    EXPECT_EQ(back.GetChildTreeID(), 3);
    // The same record is loaded again on purpose. It still holds the rectangle from the load
    // before, so this shows that an absent rectangle clears the old one, which a fresh record
    // could not show.
    LoadRecord(StoreRecord(none), back);
    EXPECT_EQ(back.GetBounds(), nullptr);
}

TEST(VideoRecords, RecordsWithoutFieldsAreSixteenBytes)
{
    // The temporary unique_ptr lives until the end of the full expression, so the record outlasts
    // StoreRecord and is freed straight after. Sixteen bytes are four 32-bit ints: two schema
    // numbers, the tree id and the child tree id.
    EXPECT_EQ(Hex(StoreRecord(*std::unique_ptr<Video::CEndComposite>(Tagged(new Video::CEndComposite, 4, 0)))), Head(4, 0));
    EXPECT_EQ(Hex(StoreRecord(*std::unique_ptr<Video::CCreateEffectsComposite>(Tagged(new Video::CCreateEffectsComposite, 0, 1)))),
              Head(0, 1));
    EXPECT_EQ(Hex(StoreRecord(Video::CPopEffects())), Head(0, 0));
    // These two name the effects user they act on, so its id follows the header as one more int
    // and the record takes 20 bytes.
    EXPECT_EQ(Hex(StoreRecord(Video::CPushEffects(7))), Head(0, 0) + I32(7));
    EXPECT_EQ(Hex(StoreRecord(Video::CReleaseEffectsComposite(7))), Head(0, 0) + I32(7));
}

TEST(VideoRecords, ComposeOfTheWholeStreamArchivesAsADefaultOne)
{
    // Start 0, the largest 64-bit tick count as the end, looping on and no format are also what
    // the default constructor sets, so both records must give identical bytes.
    Video::CCompose recorded(L"", 0, CTPos(0), CTPos(0x7FFFFFFFFFFFFFFFLL), true, nullptr);
    Video::CCompose made;
    // The last 0000 is MFC's null object tag, written where a format would otherwise follow.
    const std::string hex = Head(0, 0) + "fffeff00"  // empty path: the Unicode marker and length 0
        + I32(0) + Ticks(0) + Ticks(0x7FFFFFFFFFFFFFFFLL) + "01" + "0000";
    EXPECT_EQ(Hex(StoreRecord(recorded)), hex);
    EXPECT_EQ(Hex(StoreRecord(made)), hex);
}

TEST(VideoRecords, ComposeKeepsItsOwnFormatAndReadsItBack)
{
    CVideoStreamInfo* format = new CVideoStreamInfo(Format640());
    Video::CCompose compose(L"a.png", 1, CTPos(25), CTPos(50), false, format);
    // The caller's format is deleted before the record is looked at or stored. The checks below
    // hold only because the constructor made a copy; a kept pointer would dangle from here on.
    delete format;
    ASSERT_NE(compose.GetFormat(), nullptr);
    // The path is the Unicode marker, length 5 and ten bytes of UTF-16. In the format's class
    // entry ffff announces a new class, 0100 is schema 1 in little-endian order, and 1000 is 16,
    // the length of the name CVideoStreamInfo.
    const std::string hex = Head(0, 0) + "fffeff05" + "61002e0070006e006700" // "a.png" in UTF-16
        + I32(1) + Ticks(25) + Ticks(50) + "00"
        + "ffff" + "0100" + "1000" + TextHex("CVideoStreamInfo") + Format640Body(); // a new MFC class, schema 1
    const Bytes bytes = StoreRecord(compose);
    EXPECT_EQ(Hex(bytes), hex);

    Video::CCompose back;
    LoadRecord(bytes, back);
    EXPECT_EQ(back.GetPath(), CString(L"a.png"));
    EXPECT_EQ(back.GetEnd().Ticks(), 50);
    EXPECT_FALSE(back.IsLoop());
    ASSERT_NE(back.GetFormat(), nullptr);
    EXPECT_TRUE(*back.GetFormat() == Format640());

    // Any non-zero loop byte reads as true; an 8-bit path is accepted.
    Video::CCompose narrow;
    // Without the fffeff marker the first byte is the length itself: 01, then one 8-bit character.
    // The loop byte is 07 and has to come back as true.
    LoadRecord(FromHex(Head(0, 0) + "01" + TextHex("b") + I32(0) + Ticks(0) + Ticks(1) + "07" + "0000"), narrow);
    EXPECT_EQ(narrow.GetPath(), CString(L"b"));
    EXPECT_TRUE(narrow.IsLoop());
}

TEST(VideoRecords, DamagedComposeRecordsFailTheLoad)
{
    // A valid record up to and including the loop byte. Only the format object is left to read, so
    // a case that appends to it fails at the format and nowhere earlier.
    const std::string start = Head(0, 0) + "fffeff01" + "6100" + I32(0) + Ticks(0) + Ticks(1) + "01";
    struct Case {
        const char* what;
        std::string hex;
        int cause;
    };
    // The path case promises 9 characters, 18 bytes, and supplies 2, so the data runs out. The
    // schema case differs from a good header only in its first int, 11 for 10. The tag 0380 is the
    // word 0x8003: the high bit marks a reference to a known class and 3 is its index, but the
    // archive's table holds no such entry yet.
    const Case cases[] = {
        { "a path longer than the data", Head(0, 0) + "fffeff09" + "6100", CArchiveException::endOfFile },
        { "record schema 11", I32(11) + I32(10) + I32(0) + I32(0), CArchiveException::badSchema },
        { "a format of another class", start + "ffff" + "0100" + "1000" + TextHex("CAudioStreamInfo"),
          CArchiveException::badClass },
        // Object 1 is no object of this archive: a format cannot be shared either.
        { "a format by reference back", start + "0100", CArchiveException::badIndex },
        { "a class index never read", start + "0380", CArchiveException::badIndex },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Video::CCompose record;
        EXPECT_EQ(TestSupport::LoadCause(FromHex(c.hex), [&](CArchive& ar) { record.Serialize(ar); }), c.cause);
    }

    // Two compose records whose second format refers back to the first one's.
    Video::CCompose first(L"a", 0, CTPos(0), CTPos(1), true, std::unique_ptr<CVideoStreamInfo>(new CVideoStreamInfo(Format640())).get());
    Bytes shared = StoreRecord(first);
    // In MFC's numbering the class took index 1 and the format object 2, so this tag names an
    // object that does exist in the joined data. It is still refused, because a record must own
    // its format and two owners would free the same object.
    const Bytes again = FromHex(start + "0200"); // object index 2: the first record's format
    shared.insert(shared.end(), again.begin(), again.end());
    Video::CCompose a, b;
    // Both records are read from one archive within one session, so the second load sees the
    // object table that the first one filled.
    EXPECT_EQ(TestSupport::LoadCause(shared, [&](CArchive& ar) {
                  Persist::CPtrMapsSession session(ar);
                  a.Serialize(ar);
                  b.Serialize(ar);
              }),
              CArchiveException::badIndex);
}

TEST(VideoRecords, ProceduralSourcesAndEffectsReferenceTheirUsers)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    CParamsEnvelope<CSourceParams, CSourceOp> colours;
    colours.AddKey(CTPos(0), Kernel::CPtr<CSourceParams>(new ParamsTest::CColourParams(0.5)));

    Rec::CRecList list;
    const CRect quarter(0, 0, 160, 120);
    // Ids tie the records together: BeginComposite on user 0 opens user 1, CreateEffectsComposite
    // on user 1 opens user 2, and the push and release name 2 as their argument. The list takes
    // over the raw pointers; nothing here deletes them.
    list.Append(0, new Video::CBeginComposite(&quarter), 1);
    list.Append(1, new Video::CComposeProcedural(&colours, object), 0);
    list.Append(1, new Video::CCreateEffectsComposite, 2);
    list.Append(1, new Video::CPushEffects(2), 0);
    list.Append(1, new Video::CPopEffects, 0);
    list.Append(1, new Video::CReleaseEffectsComposite(2), 0);
    list.Append(1, new Video::CEndComposite, 0);
    // One count is the local pointer's, the other belongs to the record in the list.
    EXPECT_EQ(object->GetRefCount(), 2);

    Log log;
    CLogVideoUser user(log, "v");
    list.Play(&user);
    // The prefix is the name of the user that was called, so v/1 shows that child id 1 led to the
    // child of v. The argument v/1/fx1 shows that id 2 was resolved to the user made by
    // CreateEffectsComposite.
    const Log expected { "v BeginComposite 0,0,160,120",
                         "v/1 ComposeProcedural envelope object",
                         "v/1 CreateEffectsComposite",
                         "v/1 PushEffects v/1/fx1",
                         "v/1 PopEffects",
                         "v/1 ReleaseEffectsComposite v/1/fx1",
                         "v/1 EndComposite" };
    EXPECT_EQ(log, expected);

    // A list that differs only in the attached object archives and hashes alike.
    Rec::CRecList plain;
    plain.Append(0, new Video::CBeginComposite(&quarter), 1);
    plain.Append(1, new Video::CComposeProcedural(&colours, nullptr), 0);
    plain.Append(1, new Video::CCreateEffectsComposite, 2);
    plain.Append(1, new Video::CPushEffects(2), 0);
    plain.Append(1, new Video::CPopEffects, 0);
    plain.Append(1, new Video::CReleaseEffectsComposite(2), 0);
    plain.Append(1, new Video::CEndComposite, 0);
    // The attached object is a live pointer that the archive leaves out, and the hash does not see
    // it either. After a reload it is null while the envelope survives, as the last log check
    // shows.
    EXPECT_EQ(StoreList(plain), StoreList(list));
    EXPECT_EQ(plain.GetHash(), list.GetHash());
    Kernel::CPtr<Rec::CRecList> back = LoadList(StoreList(list));
    EXPECT_EQ(dynamic_cast<const Video::CComposeProcedural*>(back->GetRecord(1))->GetAttached(), nullptr);
    Log again;
    CLogVideoUser other(again, "v");
    back->Play(&other);
    EXPECT_EQ(again[1], "v/1 ComposeProcedural envelope no object");
}

TEST(VideoRecords, LevelsWithoutAUserKeepTheMapInStep)
{
    Rec::CRecList list;
    // Id 1 is used three times over: for a composite, for effects, and for a second composite.
    // That works only if the closing record takes the id out of the map before the next opening
    // one enters it.
    list.Append(0, new Video::CBeginComposite(nullptr), 1);
    list.Append(1, new Video::CCompose(L"x", 0, CTPos(0), CTPos(1), true, nullptr), 0);
    list.Append(1, new Video::CEndComposite, 0);
    list.Append(0, new Video::CCreateEffectsComposite, 1);
    list.Append(0, new Video::CPushEffects(1), 0);
    list.Append(0, new Video::CReleaseEffectsComposite(1), 0);
    list.Append(0, new Video::CBeginComposite(nullptr), 1);
    list.Append(1, new Video::CCompose(L"y", 0, CTPos(0), CTPos(1), true, nullptr), 0);
    list.Append(1, new Video::CEndComposite, 0);

    // A user that renders no composite and makes no effects.
    Log log;
    CLogVideoUser user(log, "v");
    user.m_refuseChildren = true;
    list.Play(&user);
    // Level 1 has no user, so the Compose records for x and y and both EndComposite records make
    // no call. The push and release sit on level 0, whose user exists, and so they do call it,
    // with null as the effects user.
    const Log expected { "v BeginComposite none", "v CreateEffectsComposite", "v PushEffects null",
                         "v ReleaseEffectsComposite null", "v BeginComposite none" };
    EXPECT_EQ(log, expected);

    // Record by record: null is entered under the child id and removed at the end,
    // also when the records play onto no user.
    Rec::CRecMap map;
    Log none;
    CLogVideoUser refusing(none, "v");
    refusing.m_refuseChildren = true;
    map.Add(0, &refusing);
    // Playing the first record enters null under id 1. Get alone cannot tell a null entry from a
    // missing one, so the test then tries to add a real user: an id already present is left as it
    // was, and Get still gives null.
    list.GetRecord(0)->Play(&refusing, map);
    EXPECT_EQ(map.Get(1), nullptr);
    map.Add(1, &refusing);
    EXPECT_EQ(map.Get(1), nullptr);
    // Record 2 is the EndComposite. Once it has removed the entry, the same Add takes effect.
    list.GetRecord(2)->Play(nullptr, map);
    map.Add(1, &refusing);
    EXPECT_EQ(map.Get(1), static_cast<CRenderBase*>(&refusing));
    // Record 5 is ReleaseEffectsComposite(1), which removes the id it was given as its argument.
    list.GetRecord(5)->Play(nullptr, map);
    EXPECT_EQ(map.Get(1), nullptr);
}

TEST(VideoRecords, EveryCompositionRecordReadsBackAsWritten)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    CParamsEnvelope<CSourceParams, CSourceOp> colours;
    colours.AddKey(CTPos(0), Kernel::CPtr<CSourceParams>(new ParamsTest::CColourParams(0.5)));
    // Four different edges, so that two swapped ones would show in the bytes.
    const CRect bounds(1, 2, 3, 4);
    CVideoStreamInfo format = Format640();
    Rec::CRecList list;
    list.Append(0, new Video::CBeginComposite(&bounds), 1);
    list.Append(1, new Video::CCompose(L"one.avi", 2, CTPos(10), CTPos(20), false, &format), 0);
    list.Append(1, new Video::CCompose(L"two.avi", 0, CTPos(0), CTPos(5), true, &format), 0);
    list.Append(1, new Video::CComposeProcedural(nullptr, object), 0);
    list.Append(1, new Video::CComposeProcedural(&colours, nullptr), 0);
    list.Append(1, new Video::CEndComposite, 0);
    const Bytes bytes = StoreList(list);
    Kernel::CPtr<Rec::CRecList> back = LoadList(bytes);
    EXPECT_EQ(Hex(StoreList(*back)), Hex(bytes));
    Log a, b;
    CLogVideoUser ua(a, "v"), ub(b, "v");
    list.Play(&ua);
    back->Play(&ub);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(a[2], b[2]);
    EXPECT_EQ(b[1], "v/1 Compose one.avi 2 10 20 once 640x480");
}
