/*
 * Fixes the rules of CTRange, an interval of tick positions with a separate open or closed flag
 * for each end. The helpers write ranges in interval notation, and the tests combine them with
 * intersection, hull, subtraction and ordering, where the result's flags matter as much as its
 * ends. Later tests turn positions into fractions of a range and back, including ranges with no
 * length and the full 64-bit range. The class does not put reversed ends in order by itself;
 * Normalize does that.
 */
#include "engine/time/Double128.h"
#include "engine/time/TRange.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace QuarnAV;

namespace {

// [l, r], [l, r), (l, r], (l, r)
CTRange Closed(LONGLONG l, LONGLONG r) { return CTRange(CTPos(l), CTPos(r), true, true); }
// The ends are passed on as given, so l may exceed r; the Normalize test needs exactly that.
CTRange RightOpen(LONGLONG l, LONGLONG r) { return CTRange(CTPos(l), CTPos(r), true, false); }
CTRange LeftOpen(LONGLONG l, LONGLONG r) { return CTRange(CTPos(l), CTPos(r), false, true); }

// The two extremes of the tick type, used where a plain difference or sum of ends would overflow.
constexpr LONGLONG kLatest = std::numeric_limits<LONGLONG>::max();
constexpr LONGLONG kEarliest = std::numeric_limits<LONGLONG>::min();

} // namespace

TEST(TimeRange, DefaultIsTheCanonicalEmptyRange)
{
    CTRange r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r, RightOpen(0, 0));
    EXPECT_FALSE(Closed(5, 5).IsEmpty());
    EXPECT_TRUE(RightOpen(5, 5).IsEmpty());
    EXPECT_TRUE(Closed(6, 5).IsEmpty());
    // Equality looks at ends and flags, not at the set of points. To ask whether a range has no
    // points, use IsEmpty instead of comparing with CTRange().
    EXPECT_NE(RightOpen(5, 5), RightOpen(6, 6)); // empty, but with other ends
}

TEST(TimeRange, IntersectionHonoursOpenAndClosedEnds)
{
    struct Case {
        CTRange a, b, want;
    };
    // Where two ends coincide, the open one wins. [0, 10) and [10, 20] share no point and give the
    // canonical empty range, while [0, 10] and [10, 20] share the single point 10.
    const Case cases[] = {
        { RightOpen(0, 10), Closed(10, 20), CTRange() },
        { Closed(0, 10), Closed(10, 20), Closed(10, 10) },
        { RightOpen(0, 10), RightOpen(5, 20), RightOpen(5, 10) },
        { Closed(0, 10), LeftOpen(0, 10), LeftOpen(0, 10) },
        { RightOpen(0, 10), RightOpen(20, 30), CTRange() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a & c.b, c.want);
        // Both orders and the in-place form must agree, so neither operand's flags may be
        // favoured.
        EXPECT_EQ(c.b & c.a, c.want);
        CTRange inPlace = c.a;
        inPlace &= c.b;
        EXPECT_EQ(inPlace, c.want);
    }
}

TEST(TimeRange, HullSpansGapsAndIgnoresEmptyRanges)
{
    // The hull is one range, so it also covers the gap from 10 to 20, which belongs to neither
    // operand.
    EXPECT_EQ(RightOpen(0, 10) | RightOpen(20, 30), RightOpen(0, 30));
    EXPECT_EQ(CTRange() | Closed(5, 6), Closed(5, 6));
    // An empty range at 100 must not stretch the result out to 100.
    EXPECT_EQ(Closed(5, 6) | RightOpen(100, 100), Closed(5, 6));
    // In a hull the closed end wins, the reverse of the intersection.
    EXPECT_EQ(RightOpen(0, 10) | LeftOpen(0, 10), Closed(0, 10));
}

TEST(TimeRange, OrderingTreatsOverlapsAsEquivalent)
{
    EXPECT_TRUE(RightOpen(0, 10) < RightOpen(10, 20));
    // One range is less than another when it lies wholly before it. These two share the point 10,
    // so neither is less, and an ordered container treats them as the same key.
    EXPECT_FALSE(Closed(0, 10) < Closed(10, 20));
    EXPECT_FALSE(Closed(10, 20) < Closed(0, 10));
    EXPECT_FALSE(RightOpen(0, 10) < RightOpen(5, 6));
    EXPECT_FALSE(RightOpen(5, 6) < RightOpen(0, 10));

    // A map keyed by disjoint ranges finds the range that holds a point.
    std::map<CTRange, int> spans { { RightOpen(0, 10), 1 }, { RightOpen(10, 20), 2 }, { RightOpen(30, 40), 3 } };
    // The single point 10 is after [0, 10) and before [30, 40), and equivalent to [10, 20). This
    // lookup works as long as the keys do not overlap.
    EXPECT_EQ(spans.find(Closed(10, 10))->second, 2);
    EXPECT_EQ(spans.find(Closed(39, 39))->second, 3);
    EXPECT_EQ(spans.find(Closed(25, 25)), spans.end());
}

TEST(TimeRange, ContainsPointsAndRanges)
{
    EXPECT_FALSE(RightOpen(0, 10).Contains(CTPos(10)));
    EXPECT_TRUE(Closed(0, 10).Contains(CTPos(10)));
    EXPECT_FALSE(LeftOpen(0, 10).Contains(CTPos(0)));
    EXPECT_TRUE(RightOpen(0, 10).Contains(CTPos(0)));
    EXPECT_TRUE(RightOpen(0, 10).Contains(RightOpen(2, 10)));
    // Both ranges end at 10, but the inner one includes that point and the outer one does not.
    EXPECT_FALSE(RightOpen(0, 10).Contains(Closed(2, 10)));
    EXPECT_TRUE(RightOpen(0, 10).Overlaps(RightOpen(9, 12)));
    EXPECT_FALSE(RightOpen(0, 10).Overlaps(RightOpen(10, 12)));
}

TEST(TimeRange, NormalizeSwapsEndsWithTheirFlags)
{
    CTRange r = RightOpen(10, 0);
    EXPECT_FALSE(r.IsNormalized());
    r.Normalize();
    // The flag travels with its end: 10 was closed and 0 open, so the result is (0, 10] and not
    // [0, 10). A second call changes nothing.
    EXPECT_EQ(r, LeftOpen(0, 10));
    r.Normalize();
    EXPECT_EQ(r, LeftOpen(0, 10));
}

TEST(TimeRange, SubtractKeepsTheHullOfWhatRemains)
{
    struct Case {
        CTRange range, cut, want;
    };
    // The cut's flag is inverted at the new end: removing the closed end 5 leaves an open 5
    // behind. A cut that covers the range gives the canonical empty range.
    const Case cases[] = {
        { RightOpen(0, 10), RightOpen(5, 20), RightOpen(0, 5) },
        { RightOpen(0, 10), Closed(-5, 5), CTRange(CTPos(5), CTPos(10), false, false) },
        { RightOpen(0, 10), RightOpen(3, 5), RightOpen(0, 10) }, // a hole is not split out
        { RightOpen(0, 10), RightOpen(-5, 20), CTRange() },
        { RightOpen(0, 10), RightOpen(20, 30), RightOpen(0, 10) },
    };
    for (const Case& c : cases) {
        CTRange r = c.range;
        r.Subtract(c.cut);
        EXPECT_EQ(r, c.want);
    }
}

TEST(TimeRange, SizeOffsetAndShift)
{
    CTRange r = LeftOpen(10, 30);
    // The size is the difference of the ends, 30 - 10; open or closed ends do not alter it.
    EXPECT_EQ(r.Size().Ticks(), 20);
    r.Offset(CTDur(-15));
    EXPECT_EQ(r, LeftOpen(-5, 15));
    EXPECT_EQ(r + CTDur(5), LeftOpen(0, 20));
    EXPECT_EQ(RightOpen(kLatest, kLatest).Size().Ticks(), 0);
    EXPECT_EQ(RightOpen(kEarliest, kLatest).Size().Ticks(), -1); // the full range's size wraps
}

TEST(TimeRange, CentreInterpolateAndParameters)
{
    // Halves are cut toward zero, so 5.5 gives 5 and -5.5 gives -5. The CDouble128 form below
    // keeps the half.
    EXPECT_EQ(RightOpen(0, 11).Centre().Ticks(), 5);
    EXPECT_EQ(RightOpen(-11, 0).Centre().Ticks(), -5);
    // Adding these two ends would overflow 64 bits, so the centre cannot be computed as a plain
    // sum divided by two.
    EXPECT_EQ(RightOpen(kLatest - 4, kLatest).Centre().Ticks(), kLatest - 2);
    CDouble128 centre;
    RightOpen(0, 11).Centre(centre);
    EXPECT_EQ(double(centre), 5.5);

    CTRange r = RightOpen(100, 200);
    EXPECT_EQ(r.Interpolate(0.25).Ticks(), 125);
    EXPECT_EQ(RightOpen(0, 5).Interpolate(0.5).Ticks(), 3); // 2.5 ties upward
    // The ends may run backwards. Here 0.5 lands on -2.5, and the tie goes up to -2.
    EXPECT_EQ(RightOpen(0, -5).Interpolate(0.5).Ticks(), -2);
    EXPECT_DOUBLE_EQ(r.GetParam(CTPos(150)), 0.5);
    // Parameters are not clamped: 50 lies half a length before the start and gives -0.5.
    EXPECT_DOUBLE_EQ(r.GetParam(CTPos(50)), -0.5);
    // Maps a position from the range in the second argument into the range it is called on: 150 is
    // halfway through 100 to 200, hence 500.
    EXPECT_EQ(RightOpen(0, 1000).EvaluatePos(CTPos(150), r).Ticks(), 500);
}

// A range with no length has no fraction to divide by: a position at or before it
// is at its start, a position after it at its end.
TEST(TimeRange, ZeroLengthRangeGivesDefinedParameters)
{
    CTRange point = Closed(40, 40);
    EXPECT_EQ(point.GetParam(CTPos(40)), 0.0);
    EXPECT_EQ(point.GetParam(CTPos(10)), 0.0);
    EXPECT_EQ(point.GetParam(CTPos(41)), 1.0);
    CTRange target = RightOpen(1000, 2000);
    EXPECT_EQ(target.EvaluatePos(CTPos(40), point).Ticks(), 1000);
    EXPECT_EQ(target.EvaluatePos(CTPos(99), point).Ticks(), 2000);
    // With no length to scale, any fraction leads back to the single position.
    EXPECT_EQ(point.Interpolate(0.7).Ticks(), 40);
}

TEST(TimeRange, FullRangeIgnoresFlags)
{
    CTRange r;
    r.SetBoundary(false, true);
    // SetFull changes the ends and leaves the flags; IsFull then looks at the ends alone.
    r.SetFull();
    EXPECT_TRUE(r.IsFull());
    EXPECT_FALSE(r.IsClosedOnLeft());
    EXPECT_TRUE(r.Contains(CTPos(kLatest)));
    // The length of the full range does not fit in 64 bits, so the fraction must be formed in a
    // wider or floating type. With wrapped differences it would not come out as one half.
    EXPECT_DOUBLE_EQ(r.GetParam(CTPos(0)), 0.5);
    EXPECT_FALSE(RightOpen(kEarliest, kLatest - 1).IsFull());
}

TEST(TimeRange, StandardRateConversionAndHash)
{
    CTRange frames = RightOpen(25, 50);
    frames.SetToStandardRate(25.0);
    // One frame at 25 per second is 352800000 ticks. Both ends are scaled and the flags stay.
    EXPECT_EQ(frames, RightOpen(25 * 352800000LL, 50 * 352800000LL));
    frames.SetFromStandardRate(25.0);
    EXPECT_EQ(frames, RightOpen(25, 50));
    // Each end is folded by combining its upper and lower 32 bits with XOR: 1 ^ 2 for the left, 4
    // ^ 8 for the right. The flags take no part, so ranges that differ only in flags share a hash.
    EXPECT_EQ(CTRange(CTPos(0x100000002LL), CTPos(0x400000008LL)).GetHash(), 1u ^ 2u ^ 4u ^ 8u);
    EXPECT_EQ(Closed(1, 2).GetHash(), RightOpen(1, 2).GetHash());
}
