// Reference counts and the holding pointer: lifetimes across assignment, reset,
// out-parameters and threads.
#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

using Kernel::CPtr;
using Kernel::CRefCount;

namespace {

// Reports its destruction through a counter and a callback, so that the tests can see when the
// last reference goes and what the holder contains at that moment. Counts start at zero, and CPtr
// or AddRef takes the first reference; the Release that brings the count back to zero deletes the
// object. Most checks follow that count through CPtr's assignments, moves and hand-overs.
// CArShared adds the archive's side, where an object is referred to while its own read is still
// running.
class CCounted : public CRefCount
{
public:
    explicit CCounted(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CCounted() override
    {
        if (m_destroyed)
            ++*m_destroyed;
        if (m_onDestroy)
            m_onDestroy();
    }

    int* m_destroyed;
    std::function<void()> m_onDestroy;
    CPtr<CCounted> m_child;
};

// Hands out a new object that already carries the caller's reference.
void MakeReferenced(CCounted** out, int* destroyed)
{
    *out = new CCounted(destroyed);
    (*out)->AddRef();
}

} // namespace

// A shared object whose record names itself, as a part names its owner, and
// then carries a tail. What it does with the reference back decides who may
// keep it when the tail is missing.
class CArShared : public CObject, public CRefCount
{
    DECLARE_SERIAL(CArShared)
public:
    enum Use { Drop, KeepOutside, HoldForAMoment };
    CArShared() { Live().insert(this); }
    ~CArShared() override { Live().erase(this); }
    // Every object enters itself on construction and leaves on destruction, so differences in the
    // set's size show what a read left alive.
    static std::set<CArShared*>& Live()
    {
        static std::set<CArShared*> live;
        return live;
    }
    // Holders outside any object read, as a load keeps objects until it ends.
    static std::vector<CPtr<CArShared>>& Kept()
    {
        static std::vector<CPtr<CArShared>> kept;
        return kept;
    }
    static inline Use s_use = Drop;

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            // The archive enters an object in its map before calling Serialize, so writing this
            // pointer stores a reference back and does not recurse.
            ar << m_value << static_cast<const CObject*>(this) << m_tail;
            return;
        }
        CObject* pBack = nullptr;
        // The pointer read back is this very object, still half read: its tail has not arrived.
        ar >> m_value >> pBack;
        auto* pSelf = static_cast<CArShared*>(pBack);
        // Kept holds a reference beyond the read. The momentary holder takes the count from 0 to 1
        // and back, which would delete the object in the middle of its own Serialize if the
        // archive held no reference.
        if (s_use == KeepOutside)
            Kept().emplace_back(pSelf);
        else if (s_use == HoldForAMoment)
            CPtr<CArShared> moment(pSelf);
        // With the tail cut off, this read throws out of Serialize.
        ar >> m_tail;
    }
    int m_value = 7;
    int m_tail = 9;
};
IMPLEMENT_SERIAL(CArShared, CObject, 1)

TEST(RefCount, AnArchiveOwnsASharedObjectUntilItsReadCompletes)
{
    CArShared stored;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&stored);
    }
    const ULONGLONG whole = file.GetLength();
    struct Case {
        const char* what;
        CArShared::Use use;
        bool cut;
        size_t liveAfterRead;  // objects read still alive when the read ends
    } cases[] = {
        { "reference back dropped, tail missing: goes at once", CArShared::Drop, true, 0 },
        { "reference back kept outside, tail missing: the keeper frees it", CArShared::KeepOutside, true, 1 },
        { "reference back held a moment, complete: not ended early", CArShared::HoldForAMoment, false, 1 },
        { "complete: the caller takes it as new", CArShared::Drop, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArShared::s_use = c.use;
        // The stored object is alive too, so counts are compared with this starting number, not
        // with zero.
        const size_t liveBefore = CArShared::Live().size();
        // The tail is a four-byte int at the end of the file; taking two bytes away leaves it
        // incomplete.
        file.SetLength(c.cut ? whole - 2 : whole);
        file.SeekToBegin();
        // Declared outside the try block so that the object outlives the archive; the count of 1
        // below is then this pointer's alone.
        CPtr<CArShared> read;
        int cause = -1;
        try {
            CArchive ar(&file, CArchive::load);
            read = static_cast<CArShared*>(ar.ReadObject(RUNTIME_CLASS(CArShared)));
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            // MFC throws exceptions by pointer, and the handler has to free them with Delete.
            e->Delete();
        }
        EXPECT_EQ(cause, c.cut ? int(CArchiveException::endOfFile) : -1);
        EXPECT_EQ(CArShared::Live().size(), liveBefore + c.liveAfterRead);
        if (read) {
            EXPECT_EQ(read->GetRefCount(), 1);
            EXPECT_EQ(read->m_tail, 9);
        }
        // Every holder lets go once; the object goes with the last.
        read.Reset();
        CArShared::Kept().clear();
        EXPECT_EQ(CArShared::Live().size(), liveBefore);
    }
}

TEST(RefCount, StartsAtZeroAndDestroysAtTheLastRelease)
{
    int destroyed = 0;
    auto* object = new CCounted(&destroyed);
    EXPECT_EQ(object->GetRefCount(), 0);
    EXPECT_EQ(object->AddRef(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);

    // A copy is a new object with its own count.
    CCounted original;
    original.AddRef();
    // Copying takes over the contents but not the count, since nobody refers to the new object
    // yet; assignment likewise leaves the target's own count as it was.
    CCounted copy(original);
    EXPECT_EQ(copy.GetRefCount(), 0);
    copy = original;
    EXPECT_EQ(copy.GetRefCount(), 0);
}

TEST(RefCount, AssigningTheHeldObjectKeepsItAlive)
{
    int destroyed = 0;
    CPtr<CCounted> p(new CCounted(&destroyed));
    CPtr<CCounted>& alias = p;
    // The object's only reference is p's own, so releasing before adding would destroy it during
    // the assignment.
    p = alias;
    p = p.Get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->GetRefCount(), 1);

    // The new object is held before the old one, its only keeper, goes.
    p->m_child = new CCounted(&destroyed);
    // The source pointer lies inside the object that this assignment destroys. The child goes from
    // 1 reference to 2 and, when its parent dies, back to 1.
    p = p->m_child;
    EXPECT_EQ(destroyed, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetRefCount(), 1);
    p.Reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(RefCount, HolderIsNullWhileItsObjectGoes)
{
    CPtr<CCounted> holder(new CCounted);
    bool sawNull = false;
    // The callback runs inside the destructor, so Reset must have cleared the pointer before it
    // releases.
    holder->m_onDestroy = [&] { sawNull = holder.Get() == nullptr; };
    holder.Reset();
    EXPECT_TRUE(sawNull);

    // Assignment stores the new object before the old one's destructor runs.
    holder = new CCounted;
    CCounted* fresh = new CCounted;
    bool sawFresh = false;
    holder->m_onDestroy = [&] { sawFresh = holder.Get() == fresh; };
    holder = fresh;
    EXPECT_TRUE(sawFresh);
}

TEST(RefCount, OutParameterTakesTheCalleesReference)
{
    int destroyed = 0;
    CPtr<CCounted> p(new CCounted(&destroyed));
    // The callee has already added the reference, so the pointer must take the object without
    // counting it again.
    MakeReferenced(p.OutParam(), &destroyed);
    EXPECT_EQ(destroyed, 1); // the old object went when the address was handed out
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetRefCount(), 1);

    // Detach gives the reference away without releasing it and Attach takes it back without adding
    // one, so the count stays 1 throughout.
    CCounted* detached = p.Detach();
    EXPECT_FALSE(p);
    EXPECT_EQ(detached->GetRefCount(), 1);
    p.Attach(detached);
    EXPECT_EQ(p->GetRefCount(), 1);
    p = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST(RefCount, CopiesMovesAndConversionsCountRight)
{
    int destroyed = 0;
    CPtr<CCounted> a(new CCounted(&destroyed));
    CPtr<CCounted> b(a);
    EXPECT_EQ(a->GetRefCount(), 2);
    CPtr<CCounted> c(std::move(b));
    EXPECT_FALSE(b);
    EXPECT_EQ(a->GetRefCount(), 2);
    CPtr<CRefCount> base(a);
    EXPECT_EQ(a->GetRefCount(), 3);
    // Moving a pointer onto itself must neither drop the object nor change its count.
    c = std::move(c);
    EXPECT_EQ(a->GetRefCount(), 3);
    a.Reset();
    c.Reset();
    EXPECT_EQ(destroyed, 0);
    // The last reference goes through a CRefCount pointer, so the derived destructor is reached
    // only because the base's is virtual.
    base.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCount, TwoThreadsAddingAndReleasingLeaveTheCountRight)
{
    int destroyed = 0;
    auto* object = new CCounted(&destroyed);
    // This reference keeps the count above zero while the threads work. Each round adds two and
    // takes two away, so any lost update would show as a final count other than 1.
    object->AddRef();
    constexpr int kRounds = 200000;
    auto work = [object] {
        for (int i = 0; i < kRounds; ++i) {
            object->AddRef();
            CPtr<CCounted> held(object);
            object->Release();
        }
    };
    std::thread first(work), second(work);
    first.join();
    second.join();
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCount, SerializesItsOwnPartAndRejectsANewerOne)
{
    CMemFile file;
    CCounted counted;
    {
        CArchive ar(&file, CArchive::store);
        counted.Serialize(ar);
        // The object's part is four bytes, so this 2 lies where a second part would begin; the
        // second Serialize reads it as its version and throws.
        ar << LONG(2);
    }
    EXPECT_EQ(file.GetLength(), 8u);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    counted.Serialize(ar);
    EXPECT_EQ(counted.GetRefCount(), 0);
    int cause = -1;
    try {
        counted.Serialize(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, int(CArchiveException::badSchema));
}
