/*
 * Puts CArray through growth, insertion, removal, copying and range checks, then checks plain,
 * string and typed pointer arrays. The fixture's tests use Tracked elements, whose static count of
 * living objects is cleared before a test and must be zero once its arrays have gone out of scope.
 * Values turns an array into plain ints, so contents can be compared without creating further
 * Tracked objects.
 */
#include "CollectionTestSupport.h"
#include <afxcoll.h>
#include <vector>

namespace {

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::Reset(); }
    // The arrays are locals of the test body, so they are already destroyed here. A positive count
    // means a leak, a negative one a double destruction.
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or destroyed twice"; }
};

std::vector<int> Values(const CArray<Tracked> &a)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(a[i].value);
    return v;
}

TEST_F(ArrayTest, AddGrowsGeometricallyAndKeepsElementsIntact)
{
    CArray<Tracked> a;
    int reallocations = 0;
    const Tracked *data = nullptr;
    for (int i = 0; i < 10000; ++i) {
        a.Add(Tracked(i));
        // Growth is seen as a change of address, and the first allocation counts too. A buffer
        // doubling from 1 reaches 16384 after 15 allocations, whereas a fixed step of 16 would
        // need 625 and break the limit of 30.
        if (a.GetData() != data) ++reallocations, data = a.GetData();
    }
    EXPECT_EQ(a.GetSize(), 10000);
    EXPECT_EQ(a.GetUpperBound(), 9999);
    EXPECT_LT(reallocations, 30);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(a[i].value, i);
    EXPECT_EQ(Tracked::live, 10000);

    // Shrinking must destroy the 9990 surplus elements at once, not when FreeExtra gives the
    // memory back.
    a.SetSize(10);
    EXPECT_EQ(Tracked::live, 10);
    a.FreeExtra();
    EXPECT_EQ(Values(a), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(ArrayTest, InsertAndRemoveShiftElementsAndCountLives)
{
    CArray<Tracked> a;
    for (int i = 0; i < 5; ++i) a.Add(Tracked(i));

    a.InsertAt(2, Tracked(70), 3);
    EXPECT_EQ(Values(a), (std::vector<int>{ 0, 1, 70, 70, 70, 2, 3, 4 }));
    // Takes out indexes 1 to 3, the values 1, 70 and 70, so one 70 stays.
    a.RemoveAt(1, 3);
    EXPECT_EQ(Values(a), (std::vector<int>{ 0, 70, 2, 3, 4 }));
    a.RemoveAt(4);
    a.InsertAt(0, Tracked(-5));
    EXPECT_EQ(Values(a), (std::vector<int>{ -5, 0, 70, 2, 3 }));
    EXPECT_EQ(Tracked::live, 5);

    // Past the end: the gap is filled with default elements.
    a.InsertAt(7, Tracked(9));
    // The size was 5, so indexes 5 and 6 become defaults (-1) and the 9 lands at index 7.
    EXPECT_EQ(Values(a), (std::vector<int>{ -5, 0, 70, 2, 3, -1, -1, 9 }));
    a.SetAtGrow(9, Tracked(11));
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[8].value, -1);
    EXPECT_EQ(Tracked::live, 10);
}

TEST_F(ArrayTest, ElementsOfTheArrayItselfCanBeAddedAndInserted)
{
    CArray<Tracked> a;
    a.Add(Tracked(1));
    a.FreeExtra();  // full, so the next Add moves the storage
    // The argument refers into the storage being replaced, so its value must be taken before the
    // old block goes.
    for (int i = 0; i < 6; ++i) a.Add(a[0]);
    EXPECT_EQ(Values(a), (std::vector<int>{ 1, 1, 1, 1, 1, 1, 1 }));
    a[6].value = 6;
    a.FreeExtra();
    // Here the source element itself is shifted up by two places. Reading it through the reference
    // after the shift would give a different value.
    a.InsertAt(0, a[6], 2);
    EXPECT_EQ(Values(a), (std::vector<int>{ 6, 6, 1, 1, 1, 1, 1, 1, 6 }));
    a.SetAtGrow(10, a[0]);
    EXPECT_EQ(a[10].value, 6);
}

TEST_F(ArrayTest, CopyAppendAndInsertArrays)
{
    CArray<Tracked> a, b;
    for (int i = 0; i < 3; ++i) a.Add(Tracked(i));
    b.Add(Tracked(10));
    b.Add(Tracked(11));

    // Append returns the index of the first element it added, which is the old size.
    EXPECT_EQ(a.Append(b), 3);
    EXPECT_EQ(Values(a), (std::vector<int>{ 0, 1, 2, 10, 11 }));
    a.InsertAt(1, &b);
    EXPECT_EQ(Values(a), (std::vector<int>{ 0, 10, 11, 1, 2, 10, 11 }));
    b.Copy(a);
    EXPECT_EQ(Values(b), Values(a));
    b.Copy(b);
    EXPECT_EQ(b.GetSize(), 7);

    // Each with itself as the source.
    CArray<Tracked> c;
    c.Add(Tracked(1));
    c.Add(Tracked(2));
    // The source length must be fixed at 2 before growing, or the copy would chase its own end.
    EXPECT_EQ(c.Append(c), 2);
    EXPECT_EQ(Values(c), (std::vector<int>{ 1, 2, 1, 2 }));
    // The source straddles the gap: index 0 stays put while indexes 1 to 3 move to 5 to 7, and the
    // inserted run must still read 1, 2, 1, 2.
    c.InsertAt(1, &c);
    EXPECT_EQ(Values(c), (std::vector<int>{ 1, 1, 2, 1, 2, 2, 1, 2 }));
}

TEST_F(ArrayTest, IndexesOutOfRangeRaiseInvalidArgument)
{
    CArray<Tracked> a;
    a.Add(Tracked(1));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.GetAt(1); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.ElementAt(-1); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.SetAt(5, Tracked(2)); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.RemoveAt(0, 2); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.RemoveAt(-1); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.InsertAt(-1, Tracked(0)); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.SetSize(-1); }));
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { a.SetAtGrow(-2, Tracked(0)); }));
    const CArray<Tracked> &constant = a;
    EXPECT_TRUE(ThrowsFramework<CInvalidArgException>([&] { (void)constant[3]; }));
    // The rejected calls must throw before they change anything.
    EXPECT_EQ(Values(a), (std::vector<int>{ 1 }));
}

TEST(Array, NewPlainElementsAreZero)
{
    CArray<int, int> a;
    a.SetSize(3, 16);
    a[1] = 5;
    a.SetSize(40);
    a.SetSize(2);
    // Growing again from 2 to 6 must supply zeros at indexes 2 to 5, while the 5 at index 1
    // survives all the resizing.
    a.SetSize(6);
    const int expected[] = { 0, 5, 0, 0, 0, 0 };
    ASSERT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], expected[i]);

    CStringArray s;
    s.SetSize(2);
    s[1] = L"x";
    s.Add(L"y");
    EXPECT_TRUE(s[0].IsEmpty());
    EXPECT_STREQ(s.GetAt(2).GetString(), L"y");
}

TEST(Array, TypedPointerArrayGivesBackTheCallersType)
{
    CTypedPtrArray<CObArray, CTestItem *> items;
    CTestItem one(1), two(2);
    items.Add(&one);
    items.InsertAt(0, &two);
    CTestItem *first = items[0];
    EXPECT_EQ(first->m_n, 2);
    EXPECT_EQ(items.GetAt(1), &one);
    // ElementAt yields a reference to the typed pointer, so the assignment replaces the stored
    // slot.
    items.ElementAt(1) = &two;
    EXPECT_EQ(items[1], &two);
    EXPECT_TRUE(items.IsKindOf(RUNTIME_CLASS(CObArray)));
    // The template adds no runtime class of its own and reports that of its base.
    EXPECT_STREQ(items.GetRuntimeClass()->m_lpszClassName, "CObArray");

    CTypedPtrArray<CPtrArray, int *> numbers;
    int n = 3;
    numbers.SetAtGrow(2, &n);
    EXPECT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers[0], nullptr);
    EXPECT_EQ(*numbers.GetData()[2], 3);
}

}  // namespace
