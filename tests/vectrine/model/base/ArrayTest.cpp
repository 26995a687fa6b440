/*
 * Pins down the growing arrays of the model: how capacity grows, how ranges are checked, and what
 * their archive image looks like. Failures take two routes. A bad index or capacity raises a
 * message box, which ReportAnswer answers and records through a hook, and after Ignore or Retry
 * the call returns with the array unchanged; a negative size raises the shared assertion exception
 * instead. Many expected numbers depend on the capacity left by earlier calls, so the order of
 * statements within a test matters. Later tests cover serialised bytes, damaged input and the free
 * functions for strings and pointers.
 */
#include "ArrayTestSupport.h"

#include "model/base/ArrayLong.h"
#include "model/base/ArrayPoint.h"
#include "model/base/ArrayShort.h"
#include "model/base/KArray.h"
#include "model/base/KAssertException.h"

#include <afxcoll.h>

#include <functional>
#include <string>

namespace {

// Copies the live elements only, so spare capacity never takes part in a comparison.
std::vector<LONG> Values(const CArrayLong& array)
{
    return std::vector<LONG>(array.GetData(), array.GetData() + array.GetSize());
}

// The values go in through Add, so the result has spare room: up to eight short lists here start
// with a block of 11 or more.
CArrayLong MakeLongs(std::initializer_list<LONG> values)
{
    CArrayLong array;
    for (LONG v : values)
        array.Add(v);
    return array;
}

// The sign of the difference gives the order, which holds while the difference fits in an int, as
// it does for the small values used here. Only the first LONG behind each pointer is read, so it
// also sorts structures that begin with their key.
int CompareLongs(const void* a, const void* b)
{
    return *static_cast<const LONG*>(a) - *static_cast<const LONG*>(b);
}

TEST(ArrayTest, SetSizeIsExactAndAddOverAllocates)
{
    CArrayLong array;
    array.SetSize(5);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(array.GetAllocSize(), 5);
    array.Add(9);
    EXPECT_EQ(array.GetAllocSize(), 16);  // 6 + 6/8 + 10
    EXPECT_EQ(array.GetSize(), 6);
    EXPECT_EQ(array[5], 9);

    // Shrinking keeps the block; emptying releases it.
    array.SetSize(0);
    EXPECT_EQ(array.GetAllocSize(), 16);
    array.RemoveAll();
    EXPECT_EQ(array.GetAllocSize(), 0);
}

// When an Add finds the block full, the new capacity is n + n/8 + 10 for the new count n, in
// integer division. The first Add gives 1 + 0 + 10 = 11, the twelfth 12 + 1 + 10 = 23, and the
// 24th 24 + 3 + 10 = 37.
TEST(ArrayTest, RepeatedAddsGrowByAnEighthPlusTen)
{
    CArrayLong array;
    std::vector<int> capacities;
    for (LONG i = 0; i < 200; ++i) {
        const int before = array.GetAllocSize();
        array.Add(i);
        if (array.GetAllocSize() != before)
            capacities.push_back(array.GetAllocSize());
    }
    EXPECT_EQ(capacities, (std::vector<int> { 11, 23, 37, 52, 69, 88, 110, 134, 161, 192, 227 }));
    for (LONG i = 0; i < 200; ++i)
        ASSERT_EQ(array[i], i);
}

TEST(ArrayTest, InsertRemoveAndTheirNoOps)
{
    CArrayLong array = MakeLongs({ 1, 2, 3 });
    const LONG seven = 7;
    array.InsertAt(1, seven, 2);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 1, 7, 7, 2, 3 }));
    array.RemoveAt(1, 2);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 1, 2, 3 }));

    const CArrayLong tail = MakeLongs({ 8, 9 });
    array.InsertArrayAt(3, tail);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 1, 2, 3, 8, 9 }));

    // An element of the array itself stays valid while the block moves.
    array.InsertAt(0, array[4], 1);
    array.Add(array[0]);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 9, 1, 2, 3, 8, 9, 9 }));
    // Inserting the array into itself doubles it from 7 to 14, more than its block holds, so the
    // source moves while it is being read. The seven copied values land at 1 to 7, and the old
    // element 1 moves to index 8.
    array.InsertArrayAt(1, array);
    EXPECT_EQ(array.GetSize(), 14);
    EXPECT_EQ(array[1], 9);
    EXPECT_EQ(array[7], 9);
    EXPECT_EQ(array[8], 1);

    ReportAnswer ignore(IDIGNORE);
    CArrayLong small = MakeLongs({ 4, 5 });
    // Index 2 is one past the last element of two. With a count of zero that is still a valid
    // position, so neither call reports anything.
    small.RemoveAt(2, 0);
    small.InsertAt(2, seven, 0);
    EXPECT_EQ(Values(small), (std::vector<LONG> { 4, 5 }));
    EXPECT_TRUE(ReportAnswer::Texts().empty());
}

TEST(ArrayTest, RangeErrorsAreReportedAndChangeNothing)
{
    ReportAnswer ignore(IDIGNORE);
    CArrayLong array = MakeLongs({ 4, 5 });
    const int capacity = array.GetAllocSize();
    const LONG one = 1;
    // Each text names the class, the operation and its arguments. The number in brackets is the
    // element count for range errors, but the capacity limit for SetAllocSize: INT_MAX / 4 =
    // 536870911 elements of four bytes. A request equal to the limit is already refused.
    const struct {
        std::function<void()> call;
        const wchar_t* text;
    } cases[] = {
        { [&] { array.RemoveAt(0, 3); }, L"CArrayLong: RemoveAt 0,3 (2)\n" },
        { [&] { array.RemoveAt(-1, 1); }, L"CArrayLong: RemoveAt -1,1 (2)\n" },
        { [&] { array.RemoveAt(0, -1); }, L"CArrayLong: RemoveAt 0,-1 (2)\n" },
        { [&] { array.InsertAt(3, one, 1); }, L"CArrayLong: InsertAt 3,1 (2)\n" },
        { [&] { array.InsertAt(0, one, -2); }, L"CArrayLong: InsertAt 0,-2 (2)\n" },
        { [&] { array.InsertArrayAt(-1, &one, 1); }, L"CArrayLong: InsertArrayAt -1,1 (2)\n" },
        { [&] { array.SetAllocSize(536870911); }, L"CArrayLong: SetAllocSize 536870911 (536870911)\n" },
    };
    for (const auto& c : cases) {
        const size_t reports = ReportAnswer::Texts().size();
        c.call();
        EXPECT_EQ(Values(array), (std::vector<LONG> { 4, 5 }));
        EXPECT_EQ(array.GetAllocSize(), capacity);
        // One failing call gives exactly one report, and both the values and the capacity must
        // survive it.
        ASSERT_EQ(ReportAnswer::Texts().size(), reports + 1);
        EXPECT_EQ(ReportAnswer::Texts().back(), c.text);
    }
    // The masks separate the button set from the icon within the message box flags.
    EXPECT_EQ(ReportAnswer::LastType() & MB_TYPEMASK, static_cast<UINT>(MB_ABORTRETRYIGNORE));
    EXPECT_EQ(ReportAnswer::LastType() & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));

    // A capacity below the count is raised to the count: nothing to report.
    const size_t reports = ReportAnswer::Texts().size();
    array.SetAllocSize(-5);
    EXPECT_EQ(array.GetAllocSize(), 2);
    EXPECT_EQ(ReportAnswer::Texts().size(), reports);
}

// Retry does not run the operation again: one report is recorded, and the call then returns with
// the array unchanged.
TEST(ArrayTest, RetryGoesOnLikeIgnore)
{
    ReportAnswer retry(IDRETRY);
    CArrayLong array = MakeLongs({ 1 });
    array.RemoveAt(1, 1);
    EXPECT_EQ(Values(array), (std::vector<LONG> { 1 }));
    EXPECT_EQ(ReportAnswer::Texts().size(), 1u);
}

TEST(ArrayDeathTest, AbortEndsTheProgram)
{
    // In this style the child process runs the test binary again from the start of this test
    // instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ReportAnswer abort(IDABORT);
            CArrayLong array;
            array.RemoveAt(0, 1);
        },
        "");
}

TEST(ArrayDeathTest, AReportWithinAReportEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set before the child starts so that the child inherits it, and it is cleared
    // afterwards so that later tests do not see it.
    setenv("VN_DEBUG", "1", 1);
    EXPECT_DEATH(
        {
            VnSetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) {
                // This call fails while the first report is still waiting for its answer, so a
                // second report begins inside the first.
                CArrayShort inner;
                inner.RemoveAt(5, 1);
                return IDIGNORE;
            });
            CArrayLong array;
            array.RemoveAt(0, 1);
        },
        "Fatal within Fatal");
    unsetenv("VN_DEBUG");
}

// A negative size is not put to the user like a range error: it throws before the array is
// touched.
TEST(ArrayTest, NegativeSizeAndBrokenInvariantsRaiseTheAssertion)
{
    CArrayLong array = MakeLongs({ 1, 2 });
    try {
        array.SetSize(-1);
        FAIL() << "no assertion";
    } catch (CException* e) {
        // The handler catches the MFC base class, so the cast is what proves that the assertion
        // type was thrown.
        auto* assertion = dynamic_cast<CKAssertException*>(e);
        ASSERT_NE(assertion, nullptr);
        EXPECT_STREQ(assertion->m_lpszSourceName, ".\\Array.cpp");
        EXPECT_EQ(assertion->m_nLine, 110);
        e->Delete();  // the start-up instance stays
    }
    EXPECT_EQ(Values(array), (std::vector<LONG> { 1, 2 }));
    EXPECT_NO_THROW(array.AssertValid());
    // The shared instance can still be read after Delete and keeps the line of the last failure.
    EXPECT_EQ(GetKAssertException()->m_nLine, 110);
}

// Elements that are never zero-filled, so that arrays near the largest
// capacity cost address space only.
class CHugeArray : public CKArrayG
{
public:
    // With elements of 1 MiB the byte limit is reached after a few thousand of them.
    CHugeArray() : CKArrayG(1 << 20) {}
    // Leaving the elements unfilled means that SetSize does not write to the block, so the
    // gigabytes requested are not touched page by page.
    void ConstructElements(void*, int) override {}
};

TEST(ArrayTest, GrowthStopsAtTheLargestCapacity)
{
    ReportAnswer ignore(IDIGNORE);
    CHugeArray array;
    // INT_MAX divided by 2^20 and rounded down is 2047.
    const int max = array.GetMaxAllocSize();
    ASSERT_EQ(max, 2047);
    std::vector<BYTE> element(1 << 20, 0x5A);

    array.SetSize(max - 5);
    ASSERT_EQ(array.GetAllocSize(), max - 5);
    // The new count is 2043, for which the usual rule would ask for 2043 + 255 + 10 = 2308. That
    // passes the limit, so only the exact size is allocated.
    array.Add(element.data());
    EXPECT_EQ(array.GetAllocSize(), max - 4);  // the over-allocated size would reach the limit
    EXPECT_EQ(static_cast<const BYTE*>(array.ElementAt(max - 5))[0], 0x5A);

    // Both calls bring count and capacity to 2046, the largest capacity allowed, so that the next
    // Add has to grow.
    array.SetSize(max - 1);
    array.SetAllocSize(max - 1);
    ASSERT_EQ(array.GetAllocSize(), max - 1);
    array.Add(element.data());
    // The refused Add drops its element: count and capacity stay at 2046 and one report names the
    // 2047 that was asked for.
    EXPECT_EQ(array.GetSize(), max - 1);
    EXPECT_EQ(array.GetAllocSize(), max - 1);
    ASSERT_EQ(ReportAnswer::Texts().size(), 1u);
    EXPECT_EQ(ReportAnswer::Texts()[0], L"CKArrayG: SetAllocSize 2047 (2047)\n");
    array.RemoveAll();
}

TEST(ArrayTest, SortIsStableAndReverseSwapsInPlace)
{
    // The order field records the position of insertion, so that two elements with the same key
    // can be told apart after sorting.
    struct Pair {
        LONG key;
        LONG order;
    };
    CKArrayB<Pair> pairs;
    for (Pair p : { Pair { 3, 0 }, Pair { 1, 1 }, Pair { 2, 2 }, Pair { 1, 3 } })
        pairs.Add(p);
    pairs.Sort(&CompareLongs);
    std::vector<std::pair<LONG, LONG>> sorted;
    for (int i = 0; i < pairs.GetSize(); ++i)
        sorted.emplace_back(pairs[i].key, pairs[i].order);
    // The two elements with key 1 keep their insertion order, 1 before 3.
    EXPECT_EQ(sorted, (std::vector<std::pair<LONG, LONG>> { { 1, 1 }, { 1, 3 }, { 2, 2 }, { 3, 0 } }));

    CArrayLong one = MakeLongs({ 5 });
    // RemoveAll releases the block that Add over-allocated, and SetSize then allocates exactly one
    // element, so any working space taken by Sort would show in the capacity.
    one.RemoveAll();
    one.SetSize(1);
    one.Sort(&CompareLongs);
    EXPECT_EQ(one.GetAllocSize(), 1);  // nothing to sort, nothing allocated

    CArrayLong full(4);
    for (int i = 0; i < 4; ++i)
        full[i] = i;
    full.Reverse();
    EXPECT_EQ(Values(full), (std::vector<LONG> { 3, 2, 1, 0 }));
    // Reversing leaves a capacity of five, one slot more than the four elements, and not the 15
    // that growth through Add would bring.
    EXPECT_EQ(full.GetAllocSize(), 5);
    // The end index is exclusive: only elements 1 and 2 change places.
    full.Reverse(1, 3);
    EXPECT_EQ(Values(full), (std::vector<LONG> { 3, 1, 2, 0 }));
}

TEST(ArrayTest, FindAndCompare)
{
    const CArrayLong array = MakeLongs({ 4, 8, 8 });
    const LONG eight = 8;
    // The first of two equal elements is returned, at index 1 rather than 2.
    EXPECT_EQ(array.Find(&eight, &CompareLongs), 1);
    const LONG nine = 9;
    EXPECT_EQ(array.Find(&nine, &CompareLongs), -1);
    EXPECT_EQ(CArrayLong().Find(&nine, &CompareLongs), -1);

    // When one array is the beginning of the other, the shorter one is less. Otherwise the first
    // differing element decides, whatever the lengths, so { 2 } is greater than { 1, 5 }.
    EXPECT_EQ(MakeLongs({ 1, 2 }).Compare(MakeLongs({ 1, 2, 3 })), -1);
    EXPECT_EQ(CArrayLong().Compare(CArrayLong()), 0);
    EXPECT_GT(MakeLongs({ 2 }).Compare(MakeLongs({ 1, 5 })), 0);
}

TEST(ArrayTest, CopyAndCopyConstruction)
{
    const CArrayLong source = MakeLongs({ 1, 2, 3 });
    CArrayLong copy(source);
    EXPECT_EQ(Values(copy), Values(source));
    EXPECT_EQ(copy.GetTypeTag(), 0);
    // Copying an array onto itself must not clear the elements before they are read.
    copy.Copy(copy);
    EXPECT_EQ(Values(copy), Values(source));
    copy = MakeLongs({ 9 });
    EXPECT_EQ(Values(copy), (std::vector<LONG> { 9 }));
}

TEST(ArrayTest, ClassElementsAreMadeCopiedAndEnded)
{
    CKArray<CString> names(2);
    EXPECT_TRUE(names[0].IsEmpty());
    names[0] = L"first";
    names.Add(CString(L"third"));
    names.InsertAt(1, CString(L"second"));
    // The source is an element of the array itself. The names are first, second, empty, third at
    // this point, so names[3] is third, and two copies of it go to the front.
    names.InsertAt(0, names[3], 2);
    ASSERT_EQ(names.GetSize(), 6);
    const wchar_t* expected[] = { L"third", L"third", L"first", L"second", L"", L"third" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(names[i], CString(expected[i])) << i;
    names.RemoveAt(0, 2);
    EXPECT_EQ(names[0], CString(L"first"));
    CKArray<CString> copy;
    copy.Copy(names);
    // The copy owns its strings: clearing the source leaves its four elements intact.
    names.RemoveAll();
    EXPECT_EQ(copy.GetSize(), 4);
    EXPECT_EQ(copy[3], CString(L"third"));
}

// The image is a 32-bit count followed by the elements, all little-endian, so 0x102 is stored as
// 2, 1. A point is its x and then its y, four bytes each.
TEST(ArraySerialiseTest, ByteImagesOfTheIntegerAndPointArrays)
{
    CArrayLong longs = MakeLongs({ 7, -1 });
    EXPECT_EQ(StoreArchive(longs), (std::vector<BYTE> { 2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }));

    CArrayShort shorts;
    shorts.Add(static_cast<short>(-2));
    shorts.Add(static_cast<short>(0x102));
    EXPECT_EQ(StoreArchive(shorts), (std::vector<BYTE> { 2, 0, 0, 0, 0xFE, 0xFF, 2, 1 }));

    CArrayPoint points;
    points.Add(CPoint(1, -2));
    EXPECT_EQ(StoreArchive(points), (std::vector<BYTE> { 1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }));

    CArrayPoint back;
    LoadArchive(StoreArchive(points), back);
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_EQ(back[0], CPoint(1, -2));
}

TEST(ArraySerialiseTest, TaggedImages)
{
    CArrayLong array = MakeLongs({ 3 });
    // A tag is stored negated, which tells it from a count: 0xFFFFFFFB is -5 and so means tag 5. A
    // foreign tag is accepted here because no elements follow it, and the array is emptied.
    LoadArchive({ 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }, array);  // tag 5, count 0
    EXPECT_EQ(array.GetSize(), 0);

    // A tag that is not the array's own refuses the elements before reading any.
    array = MakeLongs({ 3 });
    try {
        LoadArchive({ 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 9, 0, 0, 0 }, array);
        FAIL() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
        e->Delete();
    }
    EXPECT_EQ(Values(array), (std::vector<LONG> { 3 }));

    // An array with a tag of its own writes it ahead of the count.
    CArrayLong tagged = MakeLongs({ 6 });
    tagged.SetTypeTag(5);
    const std::vector<BYTE> bytes = StoreArchive(tagged);
    EXPECT_EQ(bytes, (std::vector<BYTE> { 0xFB, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 6, 0, 0, 0 }));
    CArrayLong reread;
    // The reader has to carry the same tag before loading, or the elements would be refused as
    // above.
    reread.SetTypeTag(5);
    LoadArchive(bytes, reread);
    EXPECT_EQ(Values(reread), (std::vector<LONG> { 6 }));

    // Without a tag the array cannot be written faithfully.
    CArrayLong untagged;
    untagged.SetTypeTag(-1);
    try {
        StoreArchive(untagged);
        ADD_FAILURE() << "an untagged array was written";
    } catch (CArchiveException* e) {
        e->Delete();
    }
}

// A count from the file must not decide the size of the block before the data bears it out. The
// array starts with a capacity of 11, so the bound of 16 leaves no room for a block sized by a
// false count.
TEST(ArraySerialiseTest, DamagedImagesFailWithoutAllocating)
{
    const std::vector<std::vector<BYTE>> damaged = {
        { 0xFF, 0xFF, 0xFF, 0x7F },  // a count far beyond the data
        { 3, 0, 0, 0, 1, 0, 0, 0 },  // fewer elements than counted
        { 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },  // negative count after a tag
        { 1, 0 },  // a cut count
    };
    for (const auto& bytes : damaged) {
        CArrayLong array = MakeLongs({ 1 });
        try {
            LoadArchive(bytes, array);
            ADD_FAILURE() << "no exception for " << bytes.size() << " bytes";
        } catch (CArchiveException* e) {
            e->Delete();
        }
        EXPECT_LE(array.GetAllocSize(), 16);
    }
}

TEST(ArraySerialiseTest, RunTimeClassesAreSerialAndMakeEmptyArrays)
{
    for (CRuntimeClass* runtimeClass : { RUNTIME_CLASS(CArrayShort), RUNTIME_CLASS(CArrayLong), RUNTIME_CLASS(CArrayPoint) }) {
        EXPECT_EQ(runtimeClass->m_wSchema, 0u);
        // Loading an object from an archive creates it through its runtime class, so the default
        // constructor must give an empty array with tag 0. The caller owns the object and deletes
        // it.
        CObject* made = runtimeClass->CreateObject();
        ASSERT_NE(made, nullptr);
        auto* array = dynamic_cast<CKArrayG*>(made);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->GetSize(), 0);
        EXPECT_EQ(array->GetTypeTag(), 0);
        delete made;
    }
    EXPECT_EQ(CArrayPoint().GetElementSize(), 8);
    EXPECT_EQ(CArrayShort().GetElementSize(), 2);
    EXPECT_EQ(CArrayLong().GetElementSize(), 4);
}

TEST(ArrayFunctionsTest, StringsAndPointers)
{
    CStringArray strings;
    for (const wchar_t* s : { L"pear", L"apple", L"fig", L"apple" })
        strings.Add(s);
    EXPECT_EQ(FindString(strings, L"apple"), 1);
    // The search starts at index 2, so the apple at index 1 is passed over.
    EXPECT_EQ(FindString(strings, L"apple", 2), 3);
    EXPECT_EQ(FindString(strings, L"plum"), -1);
    SortStringArray(strings);
    EXPECT_EQ(strings[0], CString(L"apple"));
    EXPECT_EQ(strings[2], CString(L"fig"));
    EXPECT_EQ(strings[3], CString(L"pear"));

    int a = 3, b = 1, c = 2, d = 1;
    void* pointers[] = { &a, &b, &c, &d };
    // Variables b and d are both 1 and keep their order, which gives b, d, c, a.
    InsertionSortPtrs(pointers, 4, [](const void* x, const void* y) { return *static_cast<const int*>(x) - *static_cast<const int*>(y); });
    EXPECT_EQ(pointers[0], &b);
    EXPECT_EQ(pointers[1], &d);
    EXPECT_EQ(pointers[3], &a);
    // FindPtr compares the addresses themselves, not the values behind them.
    EXPECT_EQ(FindPtr(pointers, 4, &c), 2);
    EXPECT_EQ(FindPtr(pointers, 4, nullptr), -1);
}

TEST(ArrayFunctionsTest, LoadStringListSplitsAtCommas)
{
    CStringArray pieces;
    pieces.Add(L"old");
    // The loaded list replaces what was there, so "old" is gone. Blanks inside a piece are kept,
    // as in "beta gamma".
    EXPECT_TRUE(LoadStringList(pieces, 400));
    ASSERT_EQ(pieces.GetSize(), 3);
    EXPECT_EQ(pieces[0], CString(L"alpha"));
    EXPECT_EQ(pieces[1], CString(L"beta gamma"));
    EXPECT_EQ(pieces[2], CString(L"delta"));

    // A failed load also empties the list, so the earlier pieces do not linger.
    EXPECT_FALSE(LoadStringList(pieces, 401));
    EXPECT_EQ(pieces.GetSize(), 0);
}

} // namespace
