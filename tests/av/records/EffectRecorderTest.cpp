// The effect recorder and its records: tree ids of nested levels, what each call
// records and replays, attached objects, and the archive forms.
#include "LogUsers.h"
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/FX/AddEffect.h"
#include "records/Rec/FX/PushOpacity.h"
#include "records/Rec/FX/PushOpacityEnvelope.h"
#include "records/Rec/FX/PushParamsBaseFormat.h"
#include "records/Rec/FX/RecTree.h"
#include "records/Rec/RecMap.h"
#include "records/Rec/RecTree.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using namespace RecordsTest;

namespace {

// A root of the tests' own, whose effect recorders are made as the video
// recorder makes them.
class CRoot final : public Rec::CRecTree
{
public:
    // The new recorder is given the root as its parent and then entered as a child, and its calls
    // end up in the root's list. Its level has id 1 when it is the first one made.
    Rec::FX::CRecTree* CreateEffects()
    {
        auto* effects = new Rec::FX::CRecTree(this);
        AddChild(effects);
        return effects;
    }
};

// Plays the records with the effect user entered under the first effect level.
void Replay(const Rec::CRecList& list, LONG effectsID, CVideoEffectUser* user)
{
    Rec::CRecMap map;
    // No record in the list opens the first effect level, so its user has to be entered by hand.
    // Nested levels are entered by their begin records as those are played.
    map.Add(effectsID, user);
    // The user is looked up just before each record is played, because the records before it may
    // have added or removed levels. An id without an entry yields null.
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        list.GetRecord(i)->Play(map.Get(list.GetRecord(i)->GetTreeID()), map);
}

} // namespace

TEST(EffectRecorder, NestedLevelsTakeTheNextIdAndGiveItBack)
{
    CRoot root;
    CVideoEffectUser* level = root.CreateEffects();
    // The first level has id 1, so four nested ones take 2, 3, 4 and 5, and level ends as the
    // deepest.
    for (int i = 0; i < 4; ++i)
        level = level->BeginComposite();
    auto* five = dynamic_cast<Rec::FX::CRecTree*>(level);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->GetTreeID(), 5);
    EXPECT_EQ(five->GetNextID(), 6);

    auto* six = dynamic_cast<Rec::FX::CRecTree*>(five->BeginComposite());
    EXPECT_EQ(six->GetTreeID(), 6);
    // The newest record is the begin of level 6: it belongs to level 5, where the call was made,
    // and names 6 as its child.
    const Rec::CRecord* begin = root.GetRecList()->GetRecord(root.GetRecList()->GetCount() - 1);
    EXPECT_EQ(begin->GetTreeID(), 5);
    EXPECT_EQ(begin->GetChildTreeID(), 6);
    six->EndComposite();
    // Ending level 6 leaves the next id at 7, one above the ended level, and does not set it back
    // to 6.
    EXPECT_EQ(five->GetNextID(), 7);
    const Rec::CRecord* end = root.GetRecList()->GetRecord(root.GetRecList()->GetCount() - 1);
    EXPECT_EQ(end->GetTreeID(), 6);
    EXPECT_EQ(end->GetChildTreeID(), 0);
}

TEST(EffectRecorder, ReplayReachesTheUsersOfEachLevel)
{
    CRoot root;
    Rec::FX::CRecTree* effects = root.CreateEffects();
    CNodeEnvelope<double> fade(0.5);
    effects->PushOpacity(0.75);
    effects->PushParamsBaseFormat(CDIBFormat(CSize(720, 576)));
    CVideoEffectUser* nested = effects->BeginComposite();
    nested->PushOpacityEnvelope(&fade);
    // An effect call with neither parameters nor an object is recorded as it stands and replayed
    // with two nulls.
    nested->AddEffect(nullptr, nullptr);
    nested->PopOpacityEnvelope();
    nested->EndComposite();
    effects->PopParamsBaseFormat();
    effects->PopOpacity();

    Log log;
    CLogEffectUser user(log, "fx");
    Replay(*root.GetRecList(), effects->GetTreeID(), &user);
    // The prefix follows the nesting of users: fx/1 is the first child that the effect user handed
    // out. The end of the nested level is logged by that child, not by its parent.
    const Log expected { "fx PushOpacity 0.75",      "fx PushParamsBaseFormat 720x576", "fx BeginComposite",
                         "fx/1 PushOpacityEnvelope env(0.5)", "fx/1 AddEffect null no object", "fx/1 PopOpacityEnvelope",
                         "fx/1 EndComposite",        "fx PopParamsBaseFormat",          "fx PopOpacity" };
    EXPECT_EQ(log, expected);
}

TEST(EffectRecorder, ALevelWithoutUserIsSkippedAndItsEntryRemoved)
{
    CRoot root;
    Rec::FX::CRecTree* effects = root.CreateEffects();
    CVideoEffectUser* nested = effects->BeginComposite();
    nested->PushOpacity(0.5);
    nested->EndComposite();
    effects->PushOpacity(0.25);

    Log log;
    CLogEffectUser user(log, "fx");
    user.m_refuseChildren = true;
    Rec::CRecMap map;
    // The effect level has id 1 and the nested one will have 2. The user refuses children, so the
    // begin record has no user to enter for 2.
    map.Add(1, &user);
    const Rec::CRecList& list = *root.GetRecList();
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        list.GetRecord(i)->Play(map.Get(list.GetRecord(i)->GetTreeID()), map);
        if (i == 0) {
            // Checked right after the begin record, before the nested records are looked up: those
            // two then find null, and the last opacity, on level 1, still plays.
            EXPECT_EQ(map.Get(2), nullptr);
        }
    }
    const Log expected { "fx BeginComposite", "fx PushOpacity 0.25" };
    EXPECT_EQ(log, expected);
    // The same onto no user at all: nothing is called, the map still follows.
    map.Remove(1);
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        list.GetRecord(i)->Play(nullptr, map);
    // Still the two lines from the first pass: records played onto null leave the log as it was.
    EXPECT_EQ(log.size(), 2u);
}

TEST(EffectRecorder, RecordsKeepTheirOwnEnvelopes)
{
    CRoot root;
    Rec::FX::CRecTree* effects = root.CreateEffects();
    {
        CNodeEnvelope<double> fade(0.3);
        effects->PushOpacityEnvelope(&fade);
        Kernel::CPtr<CEffectParams> blur(new ParamsTest::CBlurParams(2.0));
        CParamsEnvelope<CEffectParams, CEffectOp> blurs;
        blurs.AddKey(CTPos(0), blur);
        effects->AddEffect(&blurs, nullptr);
    }
    Log log;
    CLogEffectUser user(log, "fx");
    Replay(*root.GetRecList(), 1, &user);
    EXPECT_EQ(log[0], "fx PushOpacityEnvelope env(0.3)");
    ASSERT_EQ(user.m_effects.size(), 1u);
    Kernel::CPtr<CEffectParams> at0(user.m_effects[0]->Evaluate(CTPos(0)));
    // Time 0 is the time of the single key, so the evaluated parameters carry its value of 2.0.
    EXPECT_EQ(dynamic_cast<ParamsTest::CBlurParams*>(at0.Get())->m_value, 2.0);
}

TEST(EffectRecorder, AttachedObjectIsReferencedOncePerRecord)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    CRoot root;
    root.CreateEffects()->AddEffect(nullptr, object);
    // One reference is the test's own pointer and the other the record's.
    EXPECT_EQ(object->GetRefCount(), 2);
    Kernel::CPtr<Rec::CRecList> copy(root.GetRecList()->Clone());
    // A cloned list shares the object and does not copy it, so the clone's record adds a third
    // reference, which goes when the clone does.
    EXPECT_EQ(object->GetRefCount(), 3);
    copy.Reset();
    EXPECT_EQ(object->GetRefCount(), 2);

    Log log;
    CLogEffectUser user(log, "fx");
    Replay(*root.GetRecList(), 1, &user);
    EXPECT_EQ(log[0], "fx AddEffect null object");

    // Not archived: a list read back holds none, and hashes alike without it.
    CRoot plain;
    plain.CreateEffects()->AddEffect(nullptr, nullptr);
    // The two lists differ just in the attached object, so equal bytes and equal hashes show that
    // it enters neither. Lists that compare equal this way can still replay differently.
    EXPECT_EQ(StoreList(*plain.GetRecList()), StoreList(*root.GetRecList()));
    EXPECT_EQ(plain.GetRecList()->GetHash(), root.GetRecList()->GetHash());
    Kernel::CPtr<Rec::CRecList> back = LoadList(StoreList(*root.GetRecList()));
    EXPECT_EQ(dynamic_cast<const Rec::FX::CAddEffect*>(back->GetRecord(0))->GetAttached(), nullptr);
}

TEST(EffectRecorder, RecordsArchiveAsTheirHeadAndFields)
{
    Rec::FX::CPushOpacity opacity(0.5);
    // A record that was never put into a list has both tree ids at 0, so the fields follow Head(0,
    // 0).
    EXPECT_EQ(Hex(StoreRecord(opacity)), Head(0, 0) + F64(0.5));

    Rec::FX::CPushOpacityEnvelope none;
    EXPECT_EQ(Hex(StoreRecord(none)), Head(0, 0) + NullRef());

    CNodeEnvelope<double> fade(1.0);
    Rec::FX::CPushOpacityEnvelope some(&fade);
    // The reference names the class with its schema, and the envelope's own 20 bytes follow: two
    // schema numbers, a key count of 0 and the default value 1.0.
    EXPECT_EQ(Hex(StoreRecord(some)), Head(0, 0) + NewRef("class QuarnAV::CNodeEnvelope<double>", 1) + I32(10)
                                          + I32(10) + I32(0) + F64(1.0));

    // The format of a new record: schema, pixel format 1, 320 x 240, aspect 1,
    // bottom-up.
    Rec::FX::CPushParamsBaseFormat format;
    EXPECT_EQ(Hex(StoreRecord(format)), Head(0, 0) + I32(10) + "01" + I32(320) + I32(240) + F64(1.0) + "01");

    CParamsEnvelope<CEffectParams, CEffectOp> blurs;
    Rec::FX::CAddEffect effect(&blurs, nullptr);
    // Ids are normally given when a record is appended; set by hand here, they show that 4 is
    // written into the head.
    effect.SetTreeIDs(4, 0);
    EXPECT_EQ(Hex(StoreRecord(effect)),
              Head(4, 0) + NewRef("class QuarnAV::CParamsEnvelope<class QuarnAV::CEffectParams,class QuarnAV::CEffectOp>", 1)
                  + I32(10) + NullRef() + I32(10) + I32(0));
}

TEST(EffectRecorder, EveryEffectRecordReadsBackAsWritten)
{
    CRoot root;
    Rec::FX::CRecTree* effects = root.CreateEffects();
    CNodeEnvelope<double> fade(0.25);
    fade.AddKey(CTPos(0), 0.0);
    fade.AddKey(CTPos(100), 1.0, KeyInterpolation_EaseOut);
    CParamsEnvelope<CEffectParams, CEffectOp> blurs;
    blurs.AddKey(CTPos(0), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(1.0)));
    blurs.AddKey(CTPos(50), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(3.0)));
    CDIBFormat format(CSize(640, 480));
    // A new format is bottom-up, so this sets a value other than the default, and a flag lost in
    // the archive would show in the bytes.
    format.SetBottomUp(false);
    effects->PushOpacity(0.5);
    effects->PushOpacityEnvelope(&fade);
    effects->PushParamsBaseFormat(format);
    CVideoEffectUser* nested = effects->BeginComposite();
    nested->AddEffect(&blurs, nullptr);
    nested->AddEffect(nullptr, nullptr);
    nested->EndComposite();
    effects->PopParamsBaseFormat();
    effects->PopOpacityEnvelope();
    effects->PopOpacity();

    const Bytes bytes = StoreList(*root.GetRecList());
    Kernel::CPtr<Rec::CRecList> back = LoadList(bytes);
    // Storing the loaded list again compares all fields at once, and comparing as hex makes a
    // difference readable in the output.
    EXPECT_EQ(Hex(StoreList(*back)), Hex(bytes));
    EXPECT_EQ(back->GetHash(), root.GetRecList()->GetHash());

    Log recorded, loaded;
    CLogEffectUser a(recorded, "fx"), b(loaded, "fx");
    // Both lists are replayed from id 1, the level of the one effect recorder made on this root.
    Replay(*root.GetRecList(), 1, &a);
    Replay(*back, 1, &b);
    EXPECT_EQ(recorded, loaded);
    ASSERT_EQ(b.m_nested.size(), 1u);
    // The keys are 1.0 at time 0 and 3.0 at 50, so halfway, at 25, the blur is 2.0. This reaches
    // through the nested user to the effect it was given and shows that loaded parameters can
    // still be blended.
    Kernel::CPtr<CEffectParams> mid(b.m_nested[0]->m_effects[0]->Evaluate(CTPos(25)));
    EXPECT_EQ(dynamic_cast<ParamsTest::CBlurParams*>(mid.Get())->m_value, 2.0);
}
