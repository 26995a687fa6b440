// Per-archive pointer maps: nesting, sessions, the load list and separate
// archives on separate threads.
#include <Kernel/AbstractFactory.h>
#include <Kernel/ArchiveMaps.h>
#include <Kernel/Persist.h>
#include <Kernel/PtrMap.h>
#include <Kernel/PtrMapsSession.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Persist::CArchiveMaps;
using Persist::CPtrMap;
using Persist::CPtrMapsSession;

namespace {

// Stands for an object whose address alone matters: the maps are keyed by pointer, so nothing
// needs to be written or read.
class CValue : public CPersist
{
public:
    void Serialize(CArchive&) override {}
};

// Gives the load list an entry that is a factory and not an object; the test compares its address
// and needs nothing created.
class CNullFactory : public Dynamic::CAbstractFactory
{
public:
    CPersist* CreateObject() override { return nullptr; }
};

} // namespace

TEST(ArchiveMaps, NestedOpensKeepOneMap)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CArchiveMaps& maps = CArchiveMaps::Instance();
    CValue object;
    maps.OpenArchive(ar);
    CPtrMap& outer = maps.GetMap(ar);
    // Numbering starts at 1, and taking a number also advances the counter.
    outer.AddStoreID(&object, outer.TakeNextStoreID(ar));
    maps.OpenArchive(ar);
    // Compared by address: a nested open has to return the same map, or numbers given out by the
    // outer user would be lost to the inner one.
    EXPECT_EQ(&maps.GetMap(ar), &outer);
    maps.CloseArchive(ar);
    // Two opens and one close leave the archive open; it takes the second close to end the
    // session.
    ASSERT_TRUE(maps.IsOpen(ar));
    EXPECT_EQ(maps.GetMap(ar).GetStoreID(&object), 1);
    maps.CloseArchive(ar);
    EXPECT_FALSE(maps.IsOpen(ar));
    // An unbalanced close changes nothing.
    maps.CloseArchive(ar);

    // A new session starts numbering afresh.
    maps.OpenArchive(ar);
    // -1 means the object has no number. The archive is the same one as before, so this shows that
    // the last close discarded the old entries.
    EXPECT_EQ(maps.GetMap(ar).GetStoreID(&object), -1);
    EXPECT_EQ(maps.GetMap(ar).GetNextStoreID(), 1);
    maps.CloseArchive(ar);
    ar.Abort();
}

TEST(ArchiveMaps, MapOfAClosedArchiveIsAnArchiveError)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // -1 is no archive cause, so the test also fails if nothing is thrown.
    int cause = -1;
    try {
        CArchiveMaps::Instance().GetMap(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        // MFC exceptions are thrown by pointer, and the handler that ends one must delete it.
        e->Delete();
    }
    EXPECT_EQ(cause, int(CArchiveException::genericException));
    ar.Abort();
}

TEST(ArchiveMaps, SessionClosesWhenAnExceptionPasses)
{
    // The archive is declared outside the try block so that it outlives both sessions and can
    // still be asked about afterwards.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        CPtrMapsSession outer(ar);
        {
            CPtrMapsSession inner(ar);
            EXPECT_EQ(&inner.GetMap(), &outer.GetMap());
        }
        EXPECT_TRUE(CArchiveMaps::Instance().IsOpen(ar));
        // Unwinding destroys the outer session before the handler runs, and that closes the
        // archive without an explicit call.
        AfxThrowArchiveException(CArchiveException::endOfFile);
    } catch (CArchiveException* e) {
        e->Delete();
    }
    EXPECT_FALSE(CArchiveMaps::Instance().IsOpen(ar));
    ar.Abort();
}

TEST(ArchiveMaps, StoreNumbersAndLoadListKeepTheirKinds)
{
    CPtrMap map;
    CValue a, b;
    EXPECT_EQ(map.GetStoreID(&a), -1);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    map.AddStoreID(&a, map.TakeNextStoreID(ar));
    map.AddStoreID(&b, map.TakeNextStoreID(ar));
    EXPECT_EQ(map.GetStoreID(&a), 1);
    EXPECT_EQ(map.GetStoreID(&b), 2);
    EXPECT_EQ(map.GetNextStoreID(), 3);
    ar.Abort();

    EXPECT_EQ(map.GetPtr(7), nullptr);
    map.AddPtr(7, &a);
    EXPECT_EQ(map.GetPtr(7), &a);

    CNullFactory factory;
    // Entry 0 is there from the start and stands for null, so the first one appended gets index 1.
    // AddPtr above fills a separate table and leaves this count alone.
    EXPECT_EQ(map.GetLoadMapPtrCount(), 1);
    map.AppendLoadMapPtr(&factory);
    map.AppendLoadMapPtr(&b);
    EXPECT_EQ(map.GetLoadMapPtrCount(), 3);
    struct Case {
        INT_PTR index;
        CPtrMap::LoadEntryKind kind;
        CPersist* object;
        Dynamic::CAbstractFactory* factory;
    };
    // Index 0 and the indexes out of range both give null pointers; the kind alone tells a stored
    // null from no entry.
    const Case cases[] = {
        { 0, CPtrMap::LoadNull, nullptr, nullptr },
        { 1, CPtrMap::LoadFactory, nullptr, &factory },
        { 2, CPtrMap::LoadObject, &b, nullptr },
        { 3, CPtrMap::LoadNone, nullptr, nullptr },
        { -1, CPtrMap::LoadNone, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(map.GetLoadMapKind(c.index), c.kind);
        EXPECT_EQ(map.GetLoadMapPtr(c.index), c.object);
        EXPECT_EQ(map.GetLoadMapFactory(c.index), c.factory);
    }
}

TEST(ArchiveMaps, ArchivesOnSeveralThreadsKeepTheirOwnMaps)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Each thread writes its own element, so the counters need no lock.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; failures can be taken by reference
        // because the threads are joined before it goes away.
        threads.emplace_back([t, &failures] {
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            CValue object;
            for (int i = 0; i < kRounds; ++i) {
                // The session ends with each round, so the next number is 1 again every time.
                CPtrMapsSession session(ar);
                CPtrMap& map = session.GetMap();
                LONG id = map.TakeNextStoreID(ar);
                // Adding t gives the threads different numbers: thread 2 stores 1 + 2 = 3. A map
                // shared by mistake would show another thread's number or a counter already
                // advanced.
                map.AddStoreID(&object, id + t);
                if (map.GetStoreID(&object) != 1 + t)
                    ++failures[size_t(t)];
            }
            ar.Abort();
        });
    }
    // The counters may be read only after every thread has finished.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
}
