/*
 * Tests the list and map collections, both the templates and the fixed classes, through the
 * POSITION values they hand out. The list tests compare contents from both ends and require
 * positions to outlive changes elsewhere in the list, with Tracked elements revealing leaks and
 * double destruction. The map tests cover colliding keys, removal during iteration, resizing and
 * the typed wrappers. List and map iteration share one pattern: the call returns the current entry
 * and moves the position on, and a null position marks the end.
 */
#include "CollectionTestSupport.h"
#include <afxcoll.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<int> Forward(const CList<Tracked> &list)
{
    std::vector<int> v;
    for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(list.GetNext(pos).value);
    return v;
}

// Follows the backward links, so comparing it with Forward exposes an insertion or removal that
// repaired only one direction.
std::vector<int> Backward(const CList<Tracked> &list)
{
    std::vector<int> v;
    for (POSITION pos = list.GetTailPosition(); pos;) v.push_back(list.GetPrev(pos).value);
    return v;
}

class ListTest : public ::testing::Test {
protected:
    // The counters are static and shared by all tests, so each test has to start from zero.
    void SetUp() override { Tracked::Reset(); }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or destroyed twice"; }
};

TEST_F(ListTest, PositionsStayValidThroughInsertionsAndRemovals)
{
    // With blocks of three nodes, the six elements below need a second block, and the positions
    // taken earlier must survive that.
    CList<Tracked> list(3);
    const POSITION two = list.AddTail(Tracked(2));
    list.AddHead(Tracked(1));
    const POSITION four = list.AddTail(Tracked(4));
    // The list reads 1, 2, 4 at this point. The positions of 2 and 4 were taken before other
    // insertions and still name the same elements.
    list.InsertAfter(two, Tracked(3));
    list.InsertBefore(list.GetHeadPosition(), Tracked(0));
    list.InsertAfter(four, Tracked(5));
    EXPECT_EQ(Forward(list), (std::vector<int>{ 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Backward(list), (std::vector<int>{ 5, 4, 3, 2, 1, 0 }));
    EXPECT_EQ(list.GetCount(), 6);

    // A null position means the ends.
    list.InsertBefore(nullptr, Tracked(-1));
    list.InsertAfter(nullptr, Tracked(6));
    EXPECT_EQ(list.GetHead().value, -1);
    EXPECT_EQ(list.GetTail().value, 6);

    // From here on the position two is dead and must not be used, while four stays valid.
    list.RemoveAt(two);
    list.SetAt(four, Tracked(40));
    EXPECT_EQ(list.GetAt(four).value, 40);
    // The value comes back as a copy because its node is destroyed; the temporary ends with the
    // statement and does not count as living below.
    EXPECT_EQ(list.RemoveHead().value, -1);
    EXPECT_EQ(list.RemoveTail().value, 6);
    EXPECT_EQ(Forward(list), (std::vector<int>{ 0, 1, 3, 40, 5 }));
    EXPECT_EQ(Backward(list), (std::vector<int>{ 5, 40, 3, 1, 0 }));
    EXPECT_EQ(Tracked::live, 5);

    // Indexes start at 0 and 40 is the fourth of five elements. An index outside the list gives
    // null here, not an exception.
    EXPECT_EQ(list.FindIndex(3), four);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.Find(Tracked(40)), four);
    // The search begins after the given position, so a match can be passed back in to look for the
    // next one.
    EXPECT_EQ(list.Find(Tracked(40), four), nullptr);
    EXPECT_EQ(list.Find(Tracked(99)), nullptr);

    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(Tracked::live, 0);
    list.AddTail(Tracked(7));  // usable again after emptying
    EXPECT_EQ(Forward(list), (std::vector<int>{ 7 }));
}

TEST_F(ListTest, RemovingDuringIterationAndAddingListsToThemselves)
{
    CList<Tracked> list;
    for (int i = 0; i < 25; ++i) list.AddTail(Tracked(i));
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION current = pos;
        // GetNext has already moved pos on when the current node is removed, so the loop never
        // follows a link out of a destroyed node. Of 0 to 24, the 13 even values remain.
        if (list.GetNext(pos).value % 2) list.RemoveAt(current);
    }
    EXPECT_EQ(list.GetCount(), 13);
    EXPECT_EQ(list.GetTail().value, 24);

    CList<Tracked> small;
    small.AddTail(Tracked(1));
    small.AddTail(Tracked(2));
    // The copying must stop at the tail the list had beforehand, or it would go on feeding on its
    // own additions.
    small.AddTail(&small);
    EXPECT_EQ(Forward(small), (std::vector<int>{ 1, 2, 1, 2 }));
    // The list goes in front as a whole, with its order kept and not reversed.
    small.AddHead(&small);
    EXPECT_EQ(Forward(small), (std::vector<int>{ 1, 2, 1, 2, 1, 2, 1, 2 }));
    small.AddHead(small.GetTail());
    EXPECT_EQ(small.GetHead().value, 2);
}

TEST_F(ListTest, EmptyListsAndNullPositionsRaiseInvalidArgument)
{
    CList<Tracked> list;
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.GetHead(); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.GetTail(); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.RemoveHead(); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.RemoveTail(); }));
    // GetNext changes its argument, so it needs a variable and cannot be given nullptr directly.
    POSITION end = nullptr;
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.GetNext(end); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { list.RemoveAt(nullptr); }));
}

TEST(List, StringAndTypedPointerLists)
{
    CStringList names;
    names.AddTail(L"beta");
    names.AddHead(CString(L"alpha"));
    names.AddTail(L"beta");
    const POSITION first = names.Find(L"beta");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(names.Find(L"beta", first), nullptr);
    EXPECT_EQ(names.Find(L"gamma"), nullptr);

    CTypedPtrList<CObList, CTestItem *> items;
    CTestItem a(1), b(2);
    items.AddTail(&a);
    items.AddHead(&b);
    POSITION pos = items.GetHeadPosition();
    CTestItem *head = items.GetNext(pos);
    EXPECT_EQ(head, &b);
    // GetNext returned the head and left pos on the second item, the one holding 1.
    EXPECT_EQ(items.GetAt(pos)->m_n, 1);
    EXPECT_EQ(items.Find(&a), pos);
    EXPECT_EQ(items.RemoveTail(), &a);
    EXPECT_STREQ(items.GetRuntimeClass()->m_lpszClassName, "CObList");
}

// --- Maps ------------------------------------------------------------------

TEST(Map, StringKeysWithCollidingHashes)
{
    // "AB" and "B!" have the same hash (65 * 33 + 66 == 66 * 33 + 33).
    ASSERT_EQ(HashKey<LPCTSTR>(L"AB"), HashKey<LPCTSTR>(L"B!"));
    // Equal hashes put both keys in the same bucket whatever the table size, so only comparing the
    // text can tell them apart.
    CMap<CString, LPCTSTR, int, int> map;
    map[L"AB"] = 1;
    map.SetAt(L"B!", 2);
    map[L"other"] = 3;
    EXPECT_EQ(map.GetCount(), 3);

    int value = 0;
    EXPECT_TRUE(map.Lookup(L"AB", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(map.Lookup(L"B!", value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(map.Lookup(L"ab", value));
    // Reading through the index operator inserts a missing key, hence the count of 4. Lookup and
    // PLookup do not add anything.
    EXPECT_EQ(map[L"new"], 0);  // added, zero
    EXPECT_EQ(map.GetCount(), 4);
    ASSERT_NE(map.PLookup(L"other"), nullptr);
    EXPECT_EQ(map.PLookup(L"other")->value, 3);

    EXPECT_TRUE(map.RemoveKey(L"AB"));
    EXPECT_FALSE(map.RemoveKey(L"AB"));
    // Unlinking one key must leave the other key of the same bucket reachable.
    EXPECT_TRUE(map.Lookup(L"B!", value));
    EXPECT_EQ(value, 2);
    // Setting an existing key replaces its value, so the count stays at 3: "B!", "other" and
    // "new".
    map.SetAt(L"B!", 20);
    EXPECT_TRUE(map.Lookup(L"B!", value));
    EXPECT_EQ(value, 20);
    EXPECT_EQ(map.GetCount(), 3);
}

TEST(Map, IterationVisitsEachOnceAndMayRemoveTheKeyJustReturned)
{
    CMapStringToString map;
    std::map<std::wstring, std::wstring> expected;
    for (int i = 0; i < 200; ++i) {
        const std::wstring key = L"key" + std::to_wstring(i * 7);
        map.SetAt(key.c_str(), std::to_wstring(i).c_str());
        expected[key] = std::to_wstring(i);
    }
    std::map<std::wstring, std::wstring> seen;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString key, value;
        // The position is moved to the following entry before this one is returned, so removing
        // the returned key leaves pos usable. Removing any other key here could destroy the entry
        // pos refers to.
        map.GetNextAssoc(pos, key, value);
        // The emplace reports false for a key already present, which catches a second visit.
        EXPECT_TRUE(seen.emplace(key.GetString(), value.GetString()).second) << "visited twice";
        EXPECT_TRUE(map.RemoveKey(key));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);

    POSITION none = nullptr;
    CString k, v;
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { map.GetNextAssoc(none, k, v); }));
}

TEST(Map, TableGrowsAndResizesWithoutLosingEntries)
{
    CMap<int, int, int, int> map;
    map.InitHashTable(7);
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    for (int i = -5000; i < 5000; ++i) map[i] = i * 2;
    // The table must have grown by itself: with 7 buckets, 10000 entries would make chains of
    // about 1429.
    EXPECT_GT(map.GetHashTableSize(), 1000u);
    // On a filled map this has to spread the existing entries over the new buckets, not discard
    // them. The negative keys must find their buckets as well.
    map.InitHashTable(101);
    EXPECT_EQ(map.GetHashTableSize(), 101u);
    EXPECT_EQ(map.GetCount(), 10000);
    for (int i = -5000; i < 5000; ++i) {
        int value = 0;
        ASSERT_TRUE(map.Lookup(i, value));
        ASSERT_EQ(value, i * 2);
    }
    int n = 0;
    // Walks the pairs directly, with null as the end, so a lost or repeated chain would show in
    // the total.
    for (const CMap<int, int, int, int>::CPair *p = map.PGetFirstAssoc(); p; p = map.PGetNextAssoc(p)) ++n;
    EXPECT_EQ(n, 10000);
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { map.InitHashTable(0); }));
}

TEST(Map, FixedMapsAndTypedPointerMaps)
{
    CMapStringToPtr byName;
    int x = 1, y = 2;
    byName[L"x"] = &x;
    byName.SetAt(L"y", &y);
    void *found = nullptr;
    EXPECT_TRUE(byName.Lookup(L"y", found));
    EXPECT_EQ(found, &y);
    // LookupKey hands out the map's own stored text, not the caller's, so the pointer is of use
    // only while that entry exists.
    LPCTSTR ownKey = nullptr;
    EXPECT_TRUE(byName.LookupKey(L"x", ownKey));
    EXPECT_STREQ(ownKey, L"x");
    EXPECT_EQ(byName.HashKey(L"AB"), 65u * 33 + 66);

    CTypedPtrMap<CMapWordToOb, WORD, CTestItem *> items;
    CTestItem a(5);
    items.SetAt(7, &a);
    CTestItem *item = nullptr;
    EXPECT_TRUE(items.Lookup(7, item));
    EXPECT_EQ(item, &a);
    EXPECT_EQ(items[7]->m_n, 5);
    POSITION pos = items.GetStartPosition();
    WORD key = 0;
    items.GetNextAssoc(pos, key, item);
    EXPECT_EQ(key, 7);
    // The single entry has been returned, so the position is at the end.
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(items.RemoveKey(7));

    CTypedPtrMap<CMapPtrToPtr, int *, int *> pointers;
    pointers[&x] = &y;
    int *target = nullptr;
    EXPECT_TRUE(pointers.Lookup(&x, target));
    EXPECT_EQ(target, &y);
    // The address of y is stored as a value, and a lookup searches keys only.
    EXPECT_FALSE(pointers.Lookup(&y, target));

    CMapPtrToWord words;
    words[&x] = 9;
    WORD w = 0;
    EXPECT_TRUE(words.Lookup(&x, w));
    EXPECT_EQ(w, 9);
    CMapWordToPtr wordPointers;
    // The largest WORD is an ordinary key and is not reserved as a marker.
    wordPointers[0xFFFF] = &x;
    EXPECT_EQ(wordPointers[0xFFFF], &x);
}

}  // namespace
