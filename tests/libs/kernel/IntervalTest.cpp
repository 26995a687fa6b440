// Intervals with open and closed ends, ranges with sizes, and range sets.
#include <Kernel/Range.h>
#include <Kernel/RangeSet.h>
#include <windef.h>

#include <gtest/gtest.h>

#include <cstdint>

using Interval = Kernel::CInterval<LONG>;
using Range = Kernel::CRange<LONG, LONG>;

namespace {

// Checks intervals whose ends each belong to them or not, then ranges and sets built on the same
// idea. With two arguments an interval takes in its left end and leaves out its right, so
// Interval(0, 10) holds 0 but not 10; Closed and Open set both flags alike. The flags decide the
// results wherever two ends meet.
Interval Closed(LONG l, LONG r) { return Interval(l, r, true, true); }
Interval Open(LONG l, LONG r) { return Interval(l, r, false, false); }

} // namespace

TEST(Interval, IntersectionAndHull)
{
    struct Case {
        const char* name;
        Interval a, b, intersection, hull;
    };
    const Case cases[] = {
        { "touching at an open end", Interval(0, 10), Closed(10, 20), Interval(), Interval(0, 20, true, true) },
        { "touching at closed ends", Closed(0, 10), Closed(10, 20), Closed(10, 10), Closed(0, 20) },
        { "with a gap", Interval(0, 10), Interval(20, 30), Interval(), Interval(0, 30) },
        { "empty and closed", Interval(), Closed(5, 6), Interval(), Closed(5, 6) },
        { "equal ends mix flags", Interval(0, 10), Open(0, 10), Open(0, 10), Interval(0, 10) },
        { "nested", Interval(0, 100), Closed(40, 50), Closed(40, 50), Interval(0, 100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a & c.b, c.intersection);
        EXPECT_EQ(c.b & c.a, c.intersection);
        EXPECT_EQ(c.a | c.b, c.hull);
    }
}

TEST(Interval, OrderEmptinessAndMembership)
{
    // One interval is less than another only if it lies wholly before it. [0, 10) and [10, 20)
    // share nothing, but the closed pair shares 10, so neither is less than the other.
    EXPECT_TRUE(Interval(0, 10) < Interval(10, 20));
    EXPECT_FALSE(Closed(0, 10) < Closed(10, 20));
    EXPECT_FALSE(Closed(10, 20) < Closed(0, 10));
    EXPECT_FALSE(Interval(0, 10) < Interval(5, 6));
    EXPECT_FALSE(Interval(5, 6) < Interval(0, 10));

    EXPECT_TRUE(Interval().IsEmpty());
    EXPECT_FALSE(Closed(3, 3).IsEmpty());
    EXPECT_TRUE(Interval(4, 3).IsEmpty());
    // Empty intervals with different ends are different.
    EXPECT_NE(Interval(1, 1), Interval(2, 2));

    EXPECT_FALSE(Interval(0, 10).Contains(10));
    EXPECT_TRUE(Closed(0, 10).Contains(10));
    EXPECT_FALSE(Interval(0, 10, false, true).Contains(0));
    EXPECT_TRUE(Interval(0, 10).Contains(Closed(2, 3)));
    EXPECT_FALSE(Interval(0, 10).Contains(Closed(2, 10)));
    EXPECT_TRUE(Interval(0, 10).Overlaps(Interval(9, 12)));

    Interval reversed(10, 0);
    EXPECT_FALSE(reversed.IsNormalized());
    // Each flag travels with its end: 10 was included and becomes the included right end, 0 was
    // left out and becomes the open left end.
    reversed.Normalize();
    EXPECT_EQ(reversed, Interval(0, 10, false, true));
}

TEST(Interval, SubtractKeepsTheHullOfWhatIsLeft)
{
    Interval middle(0, 30);
    // The cut leaves [0, 10) and [20, 30), which one interval cannot express, so the hull [0, 30)
    // stays.
    middle.Subtract(Interval(10, 20));
    EXPECT_EQ(middle, Interval(0, 30));
    Interval front(0, 30);
    front.Subtract(Interval(-5, 10));
    EXPECT_EQ(front, Interval(10, 30));
    Interval back(0, 30);
    // The closed cut removes 20 itself, so the rest ends open at 20.
    back.Subtract(Closed(20, 40));
    EXPECT_EQ(back, Interval(0, 20));
}

TEST(Range, SizeAndOffsetWrapLikeTheEnds)
{
    Range r(Interval(-5, 15));
    EXPECT_EQ(r.Size(), 20);
    r.Offset(5);
    EXPECT_EQ(r, Range(0, 20));
    Range wide(INT32_MIN, INT32_MAX);
    // The true size is 2^32 - 1, which wraps to -1 in 32 bits; moving by 1 likewise wraps the
    // right end round to INT32_MIN.
    EXPECT_EQ(wide.Size(), -1);
    wide.Offset(1);
    EXPECT_EQ(wide.GetLeft(), INT32_MIN + 1);
    EXPECT_EQ(wide.GetRight(), INT32_MIN);
}

TEST(RangeSet, HoldsValuesAsTheirIntervalsSay)
{
    Kernel::CRangeSet<LONG> set;
    set.Add(Interval(10, 20));
    set.Add(Interval(10, 20));
    set.Add(Interval(1, 2));
    // The repeated interval adds nothing, and [1, 2) comes first although it was added last.
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set[0], Interval(1, 2));
    auto holds = [](const Kernel::CRangeSet<LONG>& s, LONG v) { return s.Overlaps(Interval(v, v + 1)); };
    EXPECT_TRUE(holds(set, 19));
    EXPECT_FALSE(holds(set, 20));

    Kernel::CRangeSet<LONG> other;
    other.Add(Interval(9, 20, false, true));
    // Ends are compared as on a continuous line: (9, 20] and [9, 10) share the values between 9
    // and 10, so they overlap although 9 itself is left out.
    EXPECT_TRUE(holds(other, 9));
    other.Swap(set);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(other.GetCount(), 2);
    Kernel::CRangeSet<LONG> copy = other;
    EXPECT_EQ(copy, other);
}
