// The video recorder: what each call appends, tree ids of composites and effect
// composites, and a recording replayed onto a user call for call.
#include "LogUsers.h"
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Video/BeginComposite.h"
#include "records/Rec/AV/Video/Compose.h"
#include "records/Rec/AV/Video/PushCompositor.h"
#include "records/Rec/AV/Video/PushEffects.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/AV/Video/ReleaseEffectsComposite.h"
#include "records/Rec/FX/RecTree.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace QuarnAV;
using namespace RecordsTest;
namespace Video = QuarnAV::Rec::AV::Video;

namespace {

// Each record's class, tree id and child tree id.
std::vector<std::string> Recorded(const Rec::CRecList& list)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        // Dereferencing inside typeid yields the record's dynamic class, so the factory map is
        // asked about the concrete type and not CRecord.
        const Rec::CRecord* r = list.GetRecord(i);
        std::string name = Dynamic::CFactoryMap::Instance().GetTypeName(typeid(*r));
        // Keeps what follows the last colon, which drops the namespaces. A name without a colon
        // stays whole, because npos + 1 wraps to 0.
        name = name.substr(name.rfind(':') + 1);
        out.push_back(name + " " + std::to_string(r->GetTreeID()) + " " + std::to_string(r->GetChildTreeID()));
    }
    return out;
}

} // namespace

TEST(VideoRecorder, AnimationFrameRecordsFiveCallsOnTheRoot)
{
    Video::CRecTree root;
    const double start = 0.16, delay = 0.08;
    // The start time goes only into the transform, as ticks. The clip range and Compose below both
    // count from 0 to 0.08.
    CTimeXForm place(1.0, CDouble128(CTPos(start).Ticks()));
    root.PushTimelineTransform(place);
    root.PushClipRange(CTRange(CTPos(0.0), CTPos(delay)));
    root.Compose(L"/tmp/3.png", 0, CTPos(0.0), CTPos(delay), true, nullptr);
    // The transform is popped before the clip although it was pushed first. The list has to show
    // the order of the calls, not a nested order.
    root.PopTimelineTransform();
    root.PopClipRange();
    // The root has tree id 0, and a child id of 0 marks a record that opens no level.
    const std::vector<std::string> expected { "CPushTimelineTransform 0 0", "CPushClipRange 0 0", "CCompose 0 0",
                                              "CPopTimelineTransform 0 0", "CPopClipRange 0 0" };
    EXPECT_EQ(Recorded(*root.GetRecList()), expected);
}

TEST(VideoRecorder, CompositesTakeIdsAsTheyOpenAndEnd)
{
    Video::CRecTree root;
    CVideoRenderUser* first = root.BeginComposite(nullptr);
    CVideoRenderUser* inner = first->BeginComposite(nullptr);
    inner->EndComposite();
    first->EndComposite();
    // The first two composites took ids 1 and 2, and both have ended. This one gets 2 again, so an
    // id is not unique within a list: a record's level depends on the begin and end records before
    // it.
    CVideoRenderUser* second = root.BeginComposite(nullptr);
    second->EndComposite();
    const std::vector<std::string> expected { "CBeginComposite 0 1", "CBeginComposite 1 2", "CEndComposite 2 0",
                                              "CEndComposite 1 0",   "CBeginComposite 0 2", "CEndComposite 2 0" };
    EXPECT_EQ(Recorded(*root.GetRecList()), expected);
}

TEST(VideoRecorder, CompositeBoundsAreCopiedWhenRecorded)
{
    Video::CRecTree root;
    CRect bounds(10, 20, 30, 40);
    CVideoRenderUser* child = root.BeginComposite(&bounds);
    // Changed after recording but before the record is read, so a record that kept the caller's
    // pointer would show 0, 0, 1, 1.
    bounds.SetRect(0, 0, 1, 1);
    CVideoRenderUser* whole = child->BeginComposite(nullptr);
    ASSERT_NE(whole, nullptr);
    // Called on the innermost level to show that it writes to the root's list, as record 2 with
    // tree id 2.
    whole->PopOpacity();
    auto* withBounds = dynamic_cast<const Video::CBeginComposite*>(root.GetRecList()->GetRecord(0));
    auto* without = dynamic_cast<const Video::CBeginComposite*>(root.GetRecList()->GetRecord(1));
    ASSERT_TRUE(withBounds && without);
    EXPECT_EQ(*withBounds->GetBounds(), CRect(10, 20, 30, 40));
    // Null bounds must stay null in the record and not turn into an empty rectangle.
    EXPECT_EQ(without->GetBounds(), nullptr);
    EXPECT_EQ(root.GetRecList()->GetRecord(2)->GetTreeID(), 2);
}

TEST(VideoRecorder, EffectCompositesAreNamedByTheirTreeId)
{
    Video::CRecTree root;
    CVideoEffectUser* effects = root.CreateEffectsComposite();
    EXPECT_EQ(root.GetNextID(), 2);
    effects->PushOpacity(0.5);
    root.PushEffects(effects);
    root.PopEffects();
    // Releasing the effect composite leaves the next id at 2, so id 1 is not handed out again
    // here.
    root.ReleaseEffectsComposite(effects);
    EXPECT_EQ(root.GetNextID(), 2);
    // A null release appends nothing, which is why the list below stops at five records.
    root.ReleaseEffectsComposite(nullptr);
    const std::vector<std::string> expected { "CCreateEffectsComposite 0 1", "CPushOpacity 1 0", "CPushEffects 0 0",
                                              "CPopEffects 0 0", "CReleaseEffectsComposite 0 0" };
    EXPECT_EQ(Recorded(*root.GetRecList()), expected);
    // PushEffects and ReleaseEffectsComposite are recorded on the calling level with child id 0.
    // The effect composite they refer to is held in a field of their own, so Recorded cannot show
    // it and the casts are needed.
    EXPECT_EQ(dynamic_cast<const Video::CPushEffects*>(root.GetRecList()->GetRecord(2))->GetEffectsTreeID(), 1);
    EXPECT_EQ(dynamic_cast<const Video::CReleaseEffectsComposite*>(root.GetRecList()->GetRecord(4))->GetEffectsTreeID(),
              1);
}

TEST(VideoRecorder, EffectUsersNotOpenHereRecordNothing)
{
    Video::CRecTree root;
    CVideoEffectUser* effects = root.CreateEffectsComposite();
    root.ReleaseEffectsComposite(effects);
    // The baseline is taken after the create and release records, so whatever the calls below
    // append would raise it.
    const INT_PTR count = root.GetRecList()->GetCount();
    // Released already: no longer there to be pushed or released.
    root.PushEffects(effects);
    root.ReleaseEffectsComposite(effects);
    // Another recorder's effect composite.
    Video::CRecTree other;
    CVideoEffectUser* foreign = other.CreateEffectsComposite();
    root.PushEffects(foreign);
    root.ReleaseEffectsComposite(foreign);
    // An effect user that is no recorder at all.
    Log log;
    CLogEffectUser stranger(log, "x");
    root.PushEffects(&stranger);
    root.ReleaseEffectsComposite(&stranger);
    EXPECT_EQ(root.GetRecList()->GetCount(), count);
    // The one record is the foreign composite's own creation; passing it to root must not write to
    // its owner's list either.
    EXPECT_EQ(other.GetRecList()->GetCount(), 1);
}

TEST(VideoRecorder, EndingTheRootRecordsNothingAndKeepsIt)
{
    Video::CRecTree root;
    root.EndComposite();
    // Recorded with tree id 0, which shows that the root still takes calls after EndComposite. The
    // pop has no matching push, and the recorder appends it all the same.
    root.PopEffects();
    EXPECT_EQ(Recorded(*root.GetRecList()), std::vector<std::string> { "CPopEffects 0 0" });
}

TEST(VideoRecorder, CallersKeepWhatTheyPass)
{
    Video::CRecTree root;
    {
        // The format and the fade are locals that end with this block, while the list is read and
        // played after it. The records must therefore hold copies of their own.
        CVideoStreamInfo format;
        format.GetDIBFormat().SetFrameSize(CSize(100, 50));
        root.Compose(L"clip.avi", 0, CTPos(0), CTPos(10), false, &format);
        CNodeEnvelope<double> fade(0.4);
        root.PushOpacityEnvelope(&fade);
    }
    root.PushCompositor(nullptr, nullptr, KeyInterpolation_Linear, false, nullptr);
    auto* compose = dynamic_cast<const Video::CCompose*>(root.GetRecList()->GetRecord(0));
    ASSERT_NE(compose->GetFormat(), nullptr);
    EXPECT_EQ(compose->GetFormat()->GetDIBFormat().GetWidth(), 100);
    EXPECT_EQ(dynamic_cast<const Video::CPushCompositor*>(root.GetRecList()->GetRecord(2))->GetRange(), nullptr);
    Log log;
    CLogVideoUser user(log, "v");
    // Replay reads the fade envelope after the caller's object is gone. Compose is log entry 0, so
    // the opacity push is entry 1.
    root.GetRecList()->Play(&user);
    EXPECT_EQ(log[1], "v PushOpacityEnvelope env(0.4)");
}

TEST(VideoRecorder, DeletingTheRootWithLevelsOpenLeavesTheList)
{
    Kernel::CPtr<Rec::CRecList> list;
    {
        Video::CRecTree root;
        CVideoRenderUser* open = root.BeginComposite(nullptr);
        // None of these levels is ended, so they are still open when the root is destroyed.
        open->BeginComposite(nullptr)->CreateEffectsComposite()->BeginComposite();
        root.CreateEffectsComposite();
        root.GetRecList(list);
    }
    // A count of 1 means that the root and the open levels have let go of the list, leaving this
    // pointer as its sole holder.
    EXPECT_EQ(list->GetRefCount(), 1);
    // Three composites begun and two effect composites created make five. Destroying the open
    // levels must not append end or release records.
    EXPECT_EQ(list->GetCount(), 5);
}

TEST(VideoRecorder, ATimelineReplaysCallForCall)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    CParamsEnvelope<CEffectParams, CEffectOp> blurs;
    blurs.AddKey(CTPos(0), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(1.0)));
    CNodeEnvelope<double> fade(1.0);

    Video::CRecTree root;
    root.PushTimelineTransform(CTimeXForm(1.0, CDouble128(100)));
    CVideoRenderUser* track = root.BeginComposite(nullptr);
    // Created, pushed and released on the same level, since a recorder ignores an effect user that
    // is not open in it.
    CVideoEffectUser* effects = track->CreateEffectsComposite();
    effects->PushOpacityEnvelope(&fade);
    effects->AddEffect(&blurs, object);
    effects->PopOpacityEnvelope();
    track->PushEffects(effects);
    track->PushClipRange(CTRange(CTPos(0), CTPos(50)));
    track->Compose(L"a.avi", 0, CTPos(0), CTPos(50), false, nullptr);
    track->PopClipRange();
    track->PopEffects();
    track->ReleaseEffectsComposite(effects);
    track->EndComposite();
    root.PopTimelineTransform();

    Log log;
    CLogVideoUser user(log, "v");
    // Play has to send each record to the level the log user itself returned during replay, not to
    // the recorder's objects. The prefixes v, v/1 and v/1/fx1 show where a call arrived, and the
    // argument of PushEffects shows that the replayed effect user was passed.
    root.GetRecList()->Play(&user);
    const Log expected { "v PushTimelineTransform 1 100",
                         "v BeginComposite none",
                         "v/1 CreateEffectsComposite",
                         "v/1/fx1 PushOpacityEnvelope env(1)",
                         "v/1/fx1 AddEffect envelope object",
                         "v/1/fx1 PopOpacityEnvelope",
                         "v/1 PushEffects v/1/fx1",
                         "v/1 PushClipRange 0[50)",
                         "v/1 Compose a.avi 0 0 50 once no format",
                         "v/1 PopClipRange",
                         "v/1 PopEffects",
                         "v/1 ReleaseEffectsComposite v/1/fx1",
                         "v/1 EndComposite",
                         "v PopTimelineTransform" };
    EXPECT_EQ(log, expected);
}
