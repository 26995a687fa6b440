// The pushed and popped video settings: what each record made by the factory
// holds, how each archives and replays, and the transition record's span and
// attached object.
#include "LogUsers.h"
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/CropParams.h"
#include "records/NodeEnvelope.h"
#include "engine/archive/PersistRef.h"
#include "records/Rec/AV/Video/PopBlendMode.h"
#include "records/Rec/AV/Video/PopCompositor.h"
#include "records/Rec/AV/Video/PopCropEnvelope.h"
#include "records/Rec/AV/Video/PopDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PopMotionEnvelope.h"
#include "records/Rec/AV/Video/PopOpacity.h"
#include "records/Rec/AV/Video/PopOpacityEnvelope.h"
#include "records/Rec/AV/Video/PopParamsBaseFormat.h"
#include "records/Rec/AV/Video/PopSamplingRate.h"
#include "records/Rec/AV/Video/PopSizeMode.h"
#include "records/Rec/AV/Video/PopSpatialResampling.h"
#include "records/Rec/AV/Video/PopTemporalResampling.h"
#include "records/Rec/AV/Video/PushBlendMode.h"
#include "records/Rec/AV/Video/PushCompositor.h"
#include "records/Rec/AV/Video/PushCropEnvelope.h"
#include "records/Rec/AV/Video/PushDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PushMotionEnvelope.h"
#include "records/Rec/AV/Video/PushOpacity.h"
#include "records/Rec/AV/Video/PushOpacityEnvelope.h"
#include "records/Rec/AV/Video/PushParamsBaseFormat.h"
#include "records/Rec/AV/Video/PushSamplingRate.h"
#include "records/Rec/AV/Video/PushSizeMode.h"
#include "records/Rec/AV/Video/PushSpatialResampling.h"
#include "records/Rec/AV/Video/PushTemporalResampling.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace RecordsTest;
namespace Video = QuarnAV::Rec::AV::Video;

namespace {

// Checks the records that push a video setting and the ones that pop it: their bytes after the
// common header, and the calls they make on a logging user. Records are first made by class name
// through the object factory to pin down their defaults, then built directly to check values and
// widths, and at last played from one list. The transition record has tests of its own because it
// combines an envelope, an optional span and an attached object that is not archived. Class names
// carry the leading word "class", the spelling under which the factory and the archived references
// know them.
const std::string kVideo = "class QuarnAV::Rec::AV::Video::";

// The name is joined to the prefix, so "CPopOpacity" asks for "class
// QuarnAV::Rec::AV::Video::CPopOpacity". The raw pointer from the factory belongs to the caller,
// hence the unique_ptr.
std::unique_ptr<Rec::CRecord> MadeByFactory(const std::string& name)
{
    return std::unique_ptr<Rec::CRecord>(CreateObject<Rec::CRecord>((kVideo + name).c_str()));
}

} // namespace

TEST(VideoStateRecords, FactoryMadeRecordsHoldTheirDefaults)
{
    struct Case {
        const char* name;
        // The hex expected after the header; empty for the pops, which store nothing of their own.
        std::string fields;
    };
    // The transition record's fields are a null envelope reference, a zero for no span,
    // interpolation 2, which is linear, and a reverse byte of 00. The de-interlace default
    // ffffffff is -1 as a 32-bit int. These are archived values, so changing a constructor default
    // changes what a newly made record writes.
    const Case cases[] = {
        { "CPushSamplingRate", F64(-1.0) },
        { "CPushTemporalResampling", I32(0) },
        { "CPushBlendMode", I32(1) },
        { "CPushOpacity", F64(0.0) },
        { "CPushOpacityEnvelope", NullRef() },
        { "CPushCompositor", NullRef() + I32(0) + I32(2) + "00" },
        { "CPushSizeMode", I32(2) },
        { "CPushCropEnvelope", NullRef() },
        { "CPushMotionEnvelope", NullRef() },
        { "CPushSpatialResampling", I32(2) },
        { "CPushDeInterlaceMethod", "ffffffff" },
        { "CPushParamsBaseFormat", I32(10) + "01" + I32(320) + I32(240) + F64(1.0) + "01" },
        { "CPopSamplingRate", "" },     { "CPopTemporalResampling", "" }, { "CPopBlendMode", "" },
        { "CPopOpacity", "" },          { "CPopOpacityEnvelope", "" },    { "CPopCompositor", "" },
        { "CPopSizeMode", "" },         { "CPopCropEnvelope", "" },       { "CPopMotionEnvelope", "" },
        { "CPopSpatialResampling", "" }, { "CPopDeInterlaceMethod", "" }, { "CPopParamsBaseFormat", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Rec::CRecord> record = MadeByFactory(c.name);
        // Must stop the test here, since the record is dereferenced next. Null means that the
        // factory does not know the name.
        ASSERT_NE(record, nullptr);
        const Bytes bytes = StoreRecord(*record);
        EXPECT_EQ(Hex(bytes), Head(0, 0) + c.fields);
        // Read back into a record of the same class, the bytes stay the same.
        std::unique_ptr<Rec::CRecord> back = MadeByFactory(c.name);
        LoadRecord(bytes, *back);
        EXPECT_EQ(Hex(StoreRecord(*back)), Hex(bytes));
    }
}

TEST(VideoStateRecords, ValuesArchiveInTheirWidths)
{
    // The header is spelled out here instead of using Head(0, 0): two schema numbers of 10, then
    // tree id 0 and child tree id 0.
    EXPECT_EQ(Hex(StoreRecord(Video::CPushOpacity(0.5))), I32(10) + I32(10) + I32(0) + I32(0) + F64(0.5));
    EXPECT_EQ(Hex(StoreRecord(Video::CPushSamplingRate(29.97))), Head(0, 0) + F64(29.97));
    // Enum values are archived as 32-bit ints, so their numbers are part of the format:
    // FieldMedian is 2 and SizeMode_Crop is 3. Renumbering either enum would change the meaning of
    // stored records.
    EXPECT_EQ(Hex(StoreRecord(Video::CPushDeInterlaceMethod(DeInterlace_FieldMedian))), Head(0, 0) + I32(2));
    EXPECT_EQ(Hex(StoreRecord(Video::CPushSizeMode(SizeMode_Crop))), Head(0, 0) + I32(3));
    CDIBFormat top(CSize(720, 576));
    // Turns the last byte of the format from 01 to 00. With the size and aspect ratio changed as
    // well, these fields all differ from the defaults tested above.
    top.SetBottomUp(false);
    top.SetPixelAspectRatio(1.0925);
    EXPECT_EQ(Hex(StoreRecord(Video::CPushParamsBaseFormat(top))),
              Head(0, 0) + I32(10) + "01" + I32(720) + I32(576) + F64(1.0925) + "00");
}

TEST(VideoStateRecords, TransitionSpanArchivesBehindAPresenceFlag)
{
    CAttached* object = new CAttached;
    // Keeps the object alive for the whole test, whatever the record does with its own reference.
    // The raw pointer is what gets passed to the constructor.
    Kernel::CPtr<CAttached> held(object);
    CParamsEnvelope<CCompositorParams, CCompositorOp> wipes;
    wipes.AddKey(CTPos(0), Kernel::CPtr<CCompositorParams>(new ParamsTest::CWipeParams(0.25)));

    Video::CPushCompositor without(&wipes, nullptr, KeyInterpolation_EaseInOut, true, object);
    // References are numbered in the order they are met: the envelope is 1 and the wipe parameters
    // inside it are 2. The wipe's own value, 0.25, is found inside the nested object, ahead of the
    // envelope's closing fields.
    const std::string envelope = NewRef("class QuarnAV::CParamsEnvelope<class QuarnAV::CCompositorParams,class "
                                        "QuarnAV::CCompositorOp>",
                                        1)
        + I32(10) + NullRef() + I32(10) + I32(1) + I32(2) + I32(1) + Ticks(0)
        + NewRef("class ParamsTest::CWipeParams", 2) + I32(10) + I32(11) + I32(12) + I32(10) + I32(1) + F64(-1.0) + F64(0.25)
        + I32(2) + F64(0) + "00";
    const Bytes bytes = StoreRecord(without);
    // After the envelope come 0 for no span, 5 for EaseInOut and 01 for reverse. The attached
    // object leaves no trace, so it reads back as null below.
    EXPECT_EQ(Hex(bytes), Head(0, 0) + envelope + I32(0) + I32(5) + "01");
    Video::CPushCompositor back;
    LoadRecord(bytes, back);
    EXPECT_EQ(back.GetRange(), nullptr);
    EXPECT_EQ(back.GetInterpolation(), KeyInterpolation_EaseInOut);
    EXPECT_TRUE(back.IsReverse());
    EXPECT_EQ(back.GetAttached(), nullptr);
    ASSERT_NE(back.GetEnvelope(), nullptr);

    // Both ends are closed here, but the bytes hold only the presence flag, a schema number and
    // the two tick counts. The open or closed state of the ends is not archived.
    const CTRange span(CTPos(100), CTPos(200), true, true);
    Video::CPushCompositor with(nullptr, &span, KeyInterpolation_Linear, false, nullptr);
    const Bytes withBytes = StoreRecord(with);
    EXPECT_EQ(Hex(withBytes), Head(0, 0) + NullRef() + I32(1) + I32(10) + Ticks(100) + Ticks(200) + I32(2) + "00");
    // Loads over a record that holds an envelope and no span. The new data is the other way round,
    // so the load has to fill in the one and drop the other.
    LoadRecord(withBytes, back);
    ASSERT_NE(back.GetRange(), nullptr);
    EXPECT_EQ(back.GetRange()->GetLeft().Ticks(), 100);
    EXPECT_EQ(back.GetRange()->GetRight().Ticks(), 200);
    EXPECT_EQ(back.GetEnvelope(), nullptr);
}

TEST(VideoStateRecords, AttachedTransitionObjectsDoNotCount)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    const CTRange span(CTPos(0), CTPos(10));
    Rec::CRecList with, without;
    with.Append(0, new Video::CPushCompositor(nullptr, &span, KeyInterpolation_Linear, false, object), 0);
    without.Append(0, new Video::CPushCompositor(nullptr, &span, KeyInterpolation_Linear, false, nullptr), 0);
    // The local pointer and the record in the first list; the second list was given null. Equal
    // bytes and hashes then show that the object takes no part in a list's identity.
    EXPECT_EQ(object->GetRefCount(), 2);
    EXPECT_EQ(StoreList(with), StoreList(without));
    EXPECT_EQ(with.GetHash(), without.GetHash());
}

TEST(VideoStateRecords, PushesAndPopsReplayWithTheirValues)
{
    CNodeEnvelope<double> fade(0.5);
    CParamsEnvelope<CParams, CParamsTarget> crops;
    crops.AddKey(CTPos(0), Kernel::CPtr<CParams>(new CCropParams));
    Kernel::CPtr<CAttached> object(new CAttached);
    // Closed on the left and open on the right, like a default range. This matters for the reload
    // below, because the flags are not stored and would otherwise come back changed.
    const CTRange span(CTPos(5), CTPos(15), true, false);

    Rec::CRecList list;
    // Puts a record on the top user, tree id 0, with no child level, so one user gets the whole
    // sequence. The list takes ownership of the pointer.
    auto add = [&](Rec::CRecord* record) { list.Append(0, record, 0); };
    add(new Video::CPushSamplingRate(12.5));
    add(new Video::CPushTemporalResampling(3));
    add(new Video::CPushBlendMode(BlendMode_Blend));
    add(new Video::CPushOpacity(0.25));
    add(new Video::CPushOpacityEnvelope(&fade));
    // A null envelope is still a push and reaches the user as null; the record is not skipped.
    add(new Video::CPushOpacityEnvelope(nullptr));
    add(new Video::CPushCompositor(nullptr, &span, KeyInterpolation_EaseIn, true, object));
    add(new Video::CPushSizeMode(SizeMode_Crop));
    add(new Video::CPushCropEnvelope(&crops));
    add(new Video::CPushMotionEnvelope(nullptr));
    add(new Video::CPushSpatialResampling(1));
    add(new Video::CPushDeInterlaceMethod(DeInterlace_BlendFields));
    add(new Video::CPushParamsBaseFormat(CDIBFormat(CSize(640, 360))));
    // From here the settings are popped in the reverse order of their pushes. A pop record holds
    // no value, so it adds one bare call to the log.
    add(new Video::CPopParamsBaseFormat);
    add(new Video::CPopDeInterlaceMethod);
    add(new Video::CPopSpatialResampling);
    add(new Video::CPopMotionEnvelope);
    add(new Video::CPopCropEnvelope);
    add(new Video::CPopSizeMode);
    add(new Video::CPopCompositor);
    add(new Video::CPopOpacityEnvelope);
    add(new Video::CPopOpacity);
    add(new Video::CPopBlendMode);
    add(new Video::CPopTemporalResampling);
    add(new Video::CPopSamplingRate);

    Log log;
    CLogVideoUser user(log, "v");
    list.Play(&user);
    // Enums are logged as numbers: Blend is 2, Crop is 3 and BlendFields is 0. In the compositor
    // line, null is the envelope, 5[15) the half-open span, 3 the EaseIn interpolation, and then
    // come the direction and the attached object.
    const Log expected {
        "v PushSamplingRate 12.5",
        "v PushTemporalResampling 3",
        "v PushBlendMode 2",
        "v PushOpacity 0.25",
        "v PushOpacityEnvelope env(0.5)",
        "v PushOpacityEnvelope null",
        "v PushCompositor null 5[15) 3 reverse object",
        "v PushSizeMode 3",
        "v PushCropEnvelope envelope",
        "v PushMotionEnvelope null",
        "v PushSpatialResampling 1",
        "v PushDeInterlaceMethod 0",
        "v PushParamsBaseFormat 640x360",
        "v PopParamsBaseFormat",
        "v PopDeInterlaceMethod",
        "v PopSpatialResampling",
        "v PopMotionEnvelope",
        "v PopCropEnvelope",
        "v PopSizeMode",
        "v PopCompositor",
        "v PopOpacityEnvelope",
        "v PopOpacity",
        "v PopBlendMode",
        "v PopTemporalResampling",
        "v PopSamplingRate",
    };
    EXPECT_EQ(log, expected);

    // Read back, the same calls but for the attached object (the span's flags are
    // those of a default range, which these are); onto no user, none.
    Kernel::CPtr<Rec::CRecList> back = LoadList(StoreList(list));
    Log again;
    CLogVideoUser other(again, "v");
    back->Play(&other);
    Log expectedBack = expected;
    // Entry 6 is the compositor line, the seventh call. The rest must match the first replay word
    // for word.
    expectedBack[6] = "v PushCompositor null 5[15) 3 reverse no object";
    EXPECT_EQ(again, expectedBack);
    // With no user there is no log to compare; the test passes if the records accept the null user
    // and return.
    back->Play(nullptr);
}
