// The record framework: tree ids of recorders, replay through the map, the
// archive form and hash of a record list, and damaged lists.
#include "RecordsTestUtil.h"

#include <Common/HashArchive.h>
#include "records/Rec/AV/PopClipRange.h"
#include "records/Rec/AV/PopTimelineTransform.h"
#include "records/Rec/AV/PushClipRange.h"
#include "records/Rec/AV/PushTimelineTransform.h"
#include "records/Rec/AV/RecTree.h"
#include "records/Rec/RecMap.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace RecordsTest;

namespace {

// A recorder of the common calls that opens and ends levels as the video and
// audio recorders do.
class CTestRecorder final : public Rec::AV::CRecTree
{
public:
    // Both constructors count up and the destructor counts down, so a test can see whether the
    // tree deleted its recorders.
    CTestRecorder() { ++s_alive; }
    explicit CTestRecorder(CTestRecorder* parent) : Rec::AV::CRecTree(parent) { ++s_alive; }
    ~CTestRecorder() override { --s_alive; }

    CTestRecorder* Open()
    {
        // The unique_ptr owns the child until AddChild has put it into the tree; only then is it
        // released. The caller gets a plain pointer and must not delete it, since destroying the
        // root deletes the children still open.
        auto child = std::make_unique<CTestRecorder>(this);
        ReserveChild();
        // The record goes into this recorder's level and names the child, so it carries this tree
        // id first and the child's id second.
        AddRecord(new Rec::AV::CPopClipRange, child.get());
        AddChild(child.get());
        return child.release();
    }
    void Close()
    {
        // The closing record is added before Finish, while the level is still open, and carries
        // the child's own id. The tests do not touch a child again once it is closed.
        AddRecord(new Rec::AV::CPopTimelineTransform, nullptr);
        Finish();
    }

    // Live recorders of all trees together, so it must be back at 0 before the next test counts.
    static inline int s_alive = 0;
};

std::string Describe(const CTRange& r)
{
    // The bracket after the left end tells whether that end is closed: 3 to 9 closed on both sides
    // reads 3[9], open on both sides 3(9).
    return std::to_string(r.GetLeft().Ticks()) + (r.IsClosedOnLeft() ? "[" : "(") + std::to_string(r.GetRight().Ticks())
        + (r.IsClosedOnRight() ? "]" : ")");
}

class CLogUser final : public CRenderUser
{
public:
    void PushTimelineTransform(const CTimeXForm& t) override
    {
        // std::to_string prints six decimals, so scale 2 reads 2.000000. Only the whole ticks of
        // the translation are logged, not the fraction.
        m_log.push_back("PushTimelineTransform " + std::to_string(t.GetScale()) + " "
                        + std::to_string(t.GetTranslate().GetInteger()));
    }
    void PopTimelineTransform() override { m_log.push_back("PopTimelineTransform"); }
    void PushClipRange(const CTRange& r) override { m_log.push_back("PushClipRange " + Describe(r)); }
    void PopClipRange() override { m_log.push_back("PopClipRange"); }

    Log m_log;
};

// A user of no render interface at all.
class CNoUser final : public CRenderBase
{
};

std::vector<std::pair<LONG, LONG>> Ids(const Rec::CRecList& list)
{
    // One pair for each record, in list order: the recorder's tree id, then the id of the child it
    // opened, 0 for none.
    std::vector<std::pair<LONG, LONG>> ids;
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        ids.emplace_back(list.GetRecord(i)->GetTreeID(), list.GetRecord(i)->GetChildTreeID());
    return ids;
}

Kernel::CPtr<Rec::CRecList> SmallList()
{
    // The recorder dies on return and the list lives on through the reference taken by GetRecList.
    // The archive, replay and hash tests spell out these values, so a change here must be repeated
    // there.
    CTestRecorder root;
    root.PushTimelineTransform(CTimeXForm(2.0, CDouble128(5)));
    root.PushClipRange(CTRange(CTPos(3), CTPos(9), true, true));
    root.PopClipRange();
    root.PopTimelineTransform();
    Kernel::CPtr<Rec::CRecList> list;
    root.GetRecList(list);
    return list;
}

} // namespace

TEST(RecordFramework, TreeIDsAreHandedOutStackLikeAndReused)
{
    {
        // The expected ids fit a counter in each recorder that starts one above its own id and
        // rises by one for each child. The root has id 0 and gives 1 to its first child; that
        // child gives 2 to its own.
        CTestRecorder root;
        CTestRecorder* a = root.Open();
        CTestRecorder* a1 = a->Open();
        EXPECT_EQ(a->GetTreeID(), 1);
        EXPECT_EQ(a1->GetTreeID(), 2);
        a1->Close();
        a->Close();
        CTestRecorder* b = root.Open();
        // The root has handed out only 1 so far, so b gets 2, the id the closed a1 had.
        EXPECT_EQ(b->GetTreeID(), 2);
        b->Close();
        // The root itself gave out 1 and 2; what a gave to a1 did not move the root's counter.
        EXPECT_EQ(root.GetNextID(), 3);
    }
    {
        // Siblings open at once share ids with each other's children.
        CTestRecorder root;
        CTestRecorder* a = root.Open();
        CTestRecorder* b = root.Open();
        CTestRecorder* a1 = a->Open();
        EXPECT_EQ(a->GetTreeID(), 1);
        EXPECT_EQ(b->GetTreeID(), 2);
        // Both b and a1 are open with id 2, so an id alone does not tell two open recorders apart.
        EXPECT_EQ(a1->GetTreeID(), 2);
    }
    // The second block left three recorders open, so this also checks that the root's destructor
    // took them along.
    EXPECT_EQ(CTestRecorder::s_alive, 0);
}

TEST(RecordFramework, RecordsCarryTheirRecorderAndTheChildItOpened)
{
    CTestRecorder root;
    root.PushTimelineTransform(CTimeXForm());
    CTestRecorder* a = root.Open();
    a->PushTimelineTransform(CTimeXForm());
    a->PushTimelineTransform(CTimeXForm());
    a->PopTimelineTransform();
    a->Close();
    Kernel::CPtr<Rec::CRecList> list;
    root.GetRecList(list);
    // In order: the root's push, the root's record that opens child 1, the child's two pushes and
    // one pop, and the pop that Close adds. Only the opening record has a second id.
    const std::vector<std::pair<LONG, LONG>> expected { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 0 }, { 1, 0 }, { 1, 0 } };
    EXPECT_EQ(Ids(*list), expected);
}

TEST(RecordFramework, DeletingTheRootDeletesOpenChildrenAndTheListOutlivesIt)
{
    Kernel::CPtr<Rec::CRecList> list;
    {
        auto root = std::make_unique<CTestRecorder>();
        root->Open()->Open();
        root->Open();
        // The root, a child with a child of its own, and a second child.
        EXPECT_EQ(CTestRecorder::s_alive, 4);
        root->GetRecList(list);
        // One reference is the recorder's and one is ours; the recorder's goes with it, which
        // leaves 1 below.
        EXPECT_EQ(list->GetRefCount(), 2);
    }
    EXPECT_EQ(CTestRecorder::s_alive, 0);
    EXPECT_EQ(list->GetRefCount(), 1);
    // Each Open added one record, and none of the three levels was closed.
    EXPECT_EQ(list->GetCount(), 3);
}

TEST(RecordFramework, EndingTheRootLeavesItToItsOwner)
{
    CTestRecorder root;
    // The root is a local variable here, so Finish must not delete it. It also still takes records
    // afterwards.
    root.Finish();
    EXPECT_EQ(CTestRecorder::s_alive, 1);
    root.PopClipRange();
    EXPECT_EQ(root.GetRecList()->GetCount(), 1);
}

TEST(RecordFramework, ReplayMapKeepsTheFirstUserOfAnId)
{
    CLogUser first, second;
    Rec::CRecMap map;
    map.Add(3, &first);
    // The id is taken, so this call changes nothing and the first user stays.
    map.Add(3, &second);
    EXPECT_EQ(map.Get(3), static_cast<CRenderBase*>(&first));
    map.Remove(3);
    // Removing an id that is no longer there does nothing. Once removed, the id is free for
    // another user, as it must be when tree ids are reused.
    map.Remove(3);
    EXPECT_EQ(map.Get(3), nullptr);
    map.Add(3, &second);
    EXPECT_EQ(map.Get(3), static_cast<CRenderBase*>(&second));
}

TEST(RecordFramework, ReplayCallsTheRecordedOperationsWithTheRecordedValues)
{
    Kernel::CPtr<Rec::CRecList> list = SmallList();
    CLogUser user;
    list->Play(&user);
    const Log expected { "PushTimelineTransform 2.000000 5", "PushClipRange 3[9]", "PopClipRange",
                         "PopTimelineTransform" };
    EXPECT_EQ(user.m_log, expected);

    // Nothing to call on a user of another interface, nor on none.
    CNoUser other;
    list->Play(&other);
    list->Play(nullptr);
    Rec::CRecList empty;
    empty.Play(&user);
    // The log still holds the four calls of the first replay, so the empty list added none. The
    // two replays before it only have to return without failing.
    EXPECT_EQ(user.m_log.size(), 4u);
}

TEST(RecordFramework, EmptyListArchivesAsItsFourHeadValues)
{
    Rec::CRecList list;
    EXPECT_EQ(Hex(StoreList(list)), I32(10)   // list schema
                                        + I32(1)  // reference-count part
                                        + I32(0)  // root tree id
                                        + I32(0)); // record count
}

TEST(RecordFramework, CommonRecordsArchiveByteForByte)
{
    Kernel::CPtr<Rec::CRecList> list = SmallList();
    // The four records all belong to the root and open no child, hence Head(0, 0). Each is a new
    // object, and the numbers 1 to 4 follow the order of writing.
    const std::string expected = I32(10) + I32(1) + I32(0) + I32(4)
        // the transform: scale 2, translation 5 ticks and no fraction
        + NewRef("class QuarnAV::Rec::AV::CPushTimelineTransform", 1) + Head(0, 0) + I32(10) + F64(2.0) + I32(1)
        + I64(5) + F64(0.0)
        // the range: its schema and its two ends; the flags are not written
        + NewRef("class QuarnAV::Rec::AV::CPushClipRange", 2) + Head(0, 0) + I32(10) + Ticks(3) + Ticks(9)
        + NewRef("class QuarnAV::Rec::AV::CPopClipRange", 3) + Head(0, 0)
        + NewRef("class QuarnAV::Rec::AV::CPopTimelineTransform", 4) + Head(0, 0);
    const Bytes bytes = StoreList(*list);
    EXPECT_EQ(Hex(bytes), expected);

    // Storing the loaded list again must give the same text, so the reader drops and alters
    // nothing that the writer puts out.
    Kernel::CPtr<Rec::CRecList> back = LoadList(bytes);
    EXPECT_EQ(Hex(StoreList(*back)), expected);
    ASSERT_EQ(back->GetCount(), 4);
    // Record 1 is the second one written, the clip range from 3 to 9 ticks.
    auto* range = dynamic_cast<const Rec::AV::CPushClipRange*>(back->GetRecord(1));
    ASSERT_NE(range, nullptr);
    // Read back with the flags of a default range.
    const CTRange defaults;
    EXPECT_EQ(range->GetValue().IsClosedOnLeft(), defaults.IsClosedOnLeft());
    EXPECT_EQ(range->GetValue().IsClosedOnRight(), defaults.IsClosedOnRight());
    EXPECT_EQ(range->GetValue().GetRight().Ticks(), 9);
}

TEST(RecordFramework, RecordWithoutFieldsIsItsSixteenByteHead)
{
    Rec::AV::CPopClipRange record;
    record.SetTreeIDs(3, 0);
    // Four 32-bit values: the record's schema, the record part's schema, then the tree ids 3 and 0
    // just set.
    EXPECT_EQ(Hex(StoreRecord(record)), I32(10) + I32(10) + I32(3) + I32(0));
}

TEST(RecordFramework, HashFollowsTheArchiveForm)
{
    Kernel::CPtr<Rec::CRecList> a = SmallList(), b = SmallList();
    EXPECT_NE(a->GetHash(), 0u);
    EXPECT_EQ(a->GetHash(), b->GetHash());

    CTestRecorder root;
    root.PushTimelineTransform(CTimeXForm(2.0, CDouble128(5)));
    // Only the right end differs from the small list, 10 ticks instead of 9, and that is enough
    // for another hash.
    root.PushClipRange(CTRange(CTPos(3), CTPos(10), true, true));
    root.PopClipRange();
    root.PopTimelineTransform();
    EXPECT_NE(root.GetRecList()->GetHash(), a->GetHash());

    // The flags are not archived, so they do not count.
    CTestRecorder open;
    open.PushTimelineTransform(CTimeXForm(2.0, CDouble128(5)));
    open.PushClipRange(CTRange(CTPos(3), CTPos(9), false, false));
    open.PopClipRange();
    open.PopTimelineTransform();
    EXPECT_EQ(open.GetRecList()->GetHash(), a->GetHash());
}

TEST(RecordFramework, HashIsComputedOnceAndTravelsWithACopy)
{
    CTestRecorder root;
    root.PopClipRange();
    Rec::CRecList* list = root.GetRecList();
    // This first call computes the hash over one record and the list keeps it. Whoever needs a
    // hash of the whole list must ask only after the last record is in.
    const DWORD hash = list->GetHash();
    root.PopClipRange();
    EXPECT_EQ(list->GetHash(), hash);
    Kernel::CPtr<Rec::CRecList> copy(list->Clone());
    // The copy has two records but still the hash of one, because the kept value is copied along.
    EXPECT_EQ(copy->GetHash(), hash);
    EXPECT_EQ(copy->GetCount(), 2);
    // A list loaded from the same bytes has not hashed yet and gets its own.
    Kernel::CPtr<Rec::CRecList> loaded = LoadList(StoreList(*list));
    EXPECT_NE(loaded->GetHash(), hash);
}

TEST(RecordFramework, HashArchiveHashesExactlyTheBytesWritten)
{
    // FNV-1a of "a" and of nothing.
    CArchive* ar = QCHashArchiveOpen();
    ASSERT_NE(ar, nullptr);
    *ar << BYTE('a');
    EXPECT_EQ(QCHashArchiveClose(ar), 0xE40C292Cu);
    // With nothing written the result is the start value of 32-bit FNV-1a.
    EXPECT_EQ(QCHashArchiveClose(QCHashArchiveOpen()), 0x811C9DC5u);

    // Equal streams alike, across the archive's buffer boundary too.
    auto hashOf = [](int n, BYTE last) {
        // The bytes repeat a pattern, since i * 7 is cut to eight bits: i 36 gives 252, i 37 gives
        // 3. Only the byte after them differs between the calls, so a lost tail would show.
        CArchive* h = QCHashArchiveOpen();
        for (int i = 0; i < n; ++i)
            *h << BYTE(i * 7);
        *h << last;
        return QCHashArchiveClose(h);
    };
    EXPECT_EQ(hashOf(10000, 1), hashOf(10000, 1));
    EXPECT_NE(hashOf(10000, 1), hashOf(10000, 2));

    // Not ours: nothing is freed and nothing hashed.
    CMemFile file;
    CArchive other(&file, CArchive::store);
    // The 0 differs from the hash of an empty stream, so a caller can tell the refusal apart.
    // Archive and file are local variables and end with the scope.
    EXPECT_EQ(QCHashArchiveClose(&other), 0u);
}

TEST(RecordFramework, DamagedListsFailTheLoad)
{
    // A sound start of a list: its schema, the reference-count part and the root tree id. The
    // record count comes next in each row.
    const std::string head = I32(10) + I32(1) + I32(0);
    const std::string pop = NewRef("class QuarnAV::Rec::AV::CPopClipRange", 1) + Head(0, 0);
    struct Case {
        const char* what;
        std::string hex;
        int cause;
    };
    // Each row is a whole list in hex with the exception cause its load must give, -1 for a load
    // that succeeds. Tags are little-endian 16-bit values: 0080 is 0x8000, 0500 is object index 5,
    // 0580 is class index 5. After 0080 a 1 refers back to object 1, and 0 means null. In the MFC
    // rows 0d00 is 13, the length of the short name. The huge count holds one good record, so
    // reading goes on until the data ends.
    const Case cases[] = {
        { "list schema 11", I32(11) + I32(1) + I32(0) + I32(0), CArchiveException::badSchema },
        { "record schema 11",
          head + I32(1) + NewRef("class QuarnAV::Rec::AV::CPopClipRange", 1) + I32(11) + I32(10) + I32(0) + I32(0),
          CArchiveException::badSchema },
        { "record part schema 11",
          head + I32(1) + NewRef("class QuarnAV::Rec::AV::CPopClipRange", 1) + I32(10) + I32(11) + I32(0) + I32(0),
          CArchiveException::badSchema },
        { "unknown class name", head + I32(1) + NewRef("class QuarnAV::Rec::AV::CNoSuchRecord", 1) + Head(0, 0),
          CArchiveException::genericException },
        { "short name of a class", head + I32(1) + NewRef("CPopClipRange", 1) + Head(0, 0), -1 },
        { "name of something that is not a record", head + I32(1) + NewRef("class QuarnAV::CTRange", 1) + I32(10)
              + Ticks(0) + Ticks(0),
          CArchiveException::badClass },
        { "a record read twice", head + I32(2) + pop + "0080" + I32(1), CArchiveException::badIndex },
        // MFC's own object format: a new class (schema 1, the short name), whose
        // object is load-list entry 2; then that entry again.
        { "a record in MFC's format", head + I32(1) + "ffff" "0100" "0d00" + TextHex("CPopClipRange") + Head(0, 0), -1 },
        { "a record in MFC's format read twice",
          head + I32(2) + "ffff" "0100" "0d00" + TextHex("CPopClipRange") + Head(0, 0) + "0200",
          CArchiveException::badIndex },
        { "a null record", head + I32(1) + NullRef(), CArchiveException::badIndex },
        { "an object index past the load list", head + I32(1) + "0500", CArchiveException::badIndex },
        { "a class index past the load list", head + I32(1) + "0580", CArchiveException::badIndex },
        { "a count the data cannot hold", head + I32(0x7FFFFFFF) + pop, CArchiveException::endOfFile },
        { "a negative count", head + I32(-1), CArchiveException::genericException },
        { "a truncated record", head + I32(1) + NewRef("class QuarnAV::Rec::AV::CPopClipRange", 1) + I32(10),
          CArchiveException::endOfFile },
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadListCause(FromHex(c.hex)), c.cause);
    }
}

TEST(RecordFramework, RecordsReadBeforeADamagedOneStayInTheList)
{
    const std::string pop = NewRef("class QuarnAV::Rec::AV::CPopClipRange", 1) + Head(0, 0);
    // The list announces two records; the second breaks off at its own schema, 11 where 10 is
    // accepted.
    const Bytes bytes = FromHex(I32(10) + I32(1) + I32(0) + I32(2) + pop
                                + NewRef("class QuarnAV::Rec::AV::CPopClipRange", 2) + I32(11));
    // The list is made outside the load so that it can still be looked at after the exception.
    Kernel::CPtr<Rec::CRecList> list(new Rec::CRecList);
    EXPECT_EQ(TestSupport::LoadCause(bytes, [&](CArchive& ar) { list->Serialize(ar); }), CArchiveException::badSchema);
    EXPECT_EQ(list->GetCount(), 1);
}
