/*
 * Checks CRect, CPoint and CSize against tables and worked numbers: combining, moving and scaling
 * rectangles, unpacking packed coordinates, arithmetic across the types, and comparison. Expected
 * rectangles are plain RECT values compared through SameRect, so the results do not depend on
 * CRect's own comparison operators, which are tested separately. The rectangle cases rest on one
 * rule: the right and bottom edges lie outside, so a rectangle whose width or height is zero or
 * negative is empty.
 */
#include <atltypes.h>
#include <gtest/gtest.h>

namespace {

::testing::AssertionResult SameRect(const RECT &actual, const RECT &expected)
{
    // Compares member by member and, on failure, reports both rectangles, which a plain bool could
    // not do.
    if (actual.left == expected.left && actual.top == expected.top && actual.right == expected.right &&
        actual.bottom == expected.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << ") expected (" << expected.left << "," << expected.top
                                         << "," << expected.right << "," << expected.bottom << ")";
}

// The two BOOL members are the expected return values. Where one is FALSE, the rectangle that goes
// with it is all zeros.
struct RectPairCase {
    const char *name;
    RECT a, b;
    BOOL intersects;
    RECT intersection;
    BOOL unionNonEmpty;
    RECT unionRect;
};

// In the first case the intersection takes the larger left and top (5, 5) and the smaller right
// and bottom (10, 10), and the union does the reverse. Touching edges would give left 10 and right
// 10, which has no width, so the result is the zero rectangle and not {10, 0, 10, 10}.
const RectPairCase kPairCases[] = {
    { "overlap", { 0, 0, 10, 10 }, { 5, 5, 20, 20 }, TRUE, { 5, 5, 10, 10 }, TRUE, { 0, 0, 20, 20 } },
    { "contained", { 0, 0, 10, 10 }, { 2, 3, 4, 5 }, TRUE, { 2, 3, 4, 5 }, TRUE, { 0, 0, 10, 10 } },
    { "touching edges share nothing", { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, FALSE, { 0, 0, 0, 0 }, TRUE,
      { 0, 0, 20, 10 } },
    { "apart", { 0, 0, 1, 1 }, { 5, 5, 6, 6 }, FALSE, { 0, 0, 0, 0 }, TRUE, { 0, 0, 6, 6 } },
    // An empty rectangle is ignored by a union, wherever it lies.
    { "empty second", { 0, 0, 10, 10 }, { 50, 50, 50, 60 }, FALSE, { 0, 0, 0, 0 }, TRUE, { 0, 0, 10, 10 } },
    { "empty first", { -5, -5, -5, -5 }, { 1, 2, 3, 4 }, FALSE, { 0, 0, 0, 0 }, TRUE, { 1, 2, 3, 4 } },
    { "inverted counts as empty", { 10, 10, 0, 0 }, { 1, 2, 3, 4 }, FALSE, { 0, 0, 0, 0 }, TRUE, { 1, 2, 3, 4 } },
    { "both empty", { 3, 3, 3, 9 }, { 7, 7, 9, 7 }, FALSE, { 0, 0, 0, 0 }, FALSE, { 0, 0, 0, 0 } },
    { "negative coordinates", { -20, -20, -10, -10 }, { -15, -30, 0, -12 }, TRUE, { -15, -20, -10, -12 }, TRUE,
      { -20, -30, 0, -10 } },
};

TEST(RectAlgebra, IntersectAndUnionFollowTheSystemRules)
{
    for (const RectPairCase &c : kPairCases) {
        SCOPED_TRACE(c.name);
        // Starts with other values, so the zeros expected after a FALSE result must really have
        // been written by the call.
        CRect r(10, 20, 30, 40);
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_TRUE(SameRect(r, c.intersection));
        EXPECT_EQ(r.UnionRect(&c.a, &c.b), c.unionNonEmpty);
        EXPECT_TRUE(SameRect(r, c.unionRect));
        // The operator forms agree with the functions, in both orders.
        EXPECT_TRUE(SameRect(CRect(c.a) & c.b, c.intersection));
        EXPECT_TRUE(SameRect(CRect(c.b) & c.a, c.intersection));
        EXPECT_TRUE(SameRect(CRect(c.a) | c.b, c.unionRect));
        EXPECT_TRUE(SameRect(CRect(c.b) | c.a, c.unionRect));
        // In the compound forms one object is both an operand and the destination, so no member
        // may be overwritten while it is still needed.
        CRect acc(c.a);
        acc |= c.b;
        EXPECT_TRUE(SameRect(acc, c.unionRect));
        acc = c.a;
        acc &= c.b;
        EXPECT_TRUE(SameRect(acc, c.intersection));
    }
}

TEST(RectAlgebra, SubtractRemovesOnlyWholeSides)
{
    // The result has to be a single rectangle, so a part is cut off only where b spans a
    // completely in the other direction. In the first case b covers the full height (-1 to 11 over
    // 0 to 10) and reaches x = 4, so the left edge moves from 0 to 4. A hole or a covered corner
    // would leave a shape that is no rectangle, and a is returned unchanged.
    struct Case {
        const char *name;
        RECT a, b;
        BOOL result;
        RECT expected;
    } const cases[] = {
        { "cuts the left side", { 0, 0, 10, 10 }, { -5, -1, 4, 11 }, TRUE, { 4, 0, 10, 10 } },
        { "cuts the right side", { 0, 0, 10, 10 }, { 6, 0, 10, 10 }, TRUE, { 0, 0, 6, 10 } },
        { "cuts the top", { 0, 0, 10, 10 }, { 0, 0, 10, 3 }, TRUE, { 0, 3, 10, 10 } },
        { "cuts the bottom", { 0, 0, 10, 10 }, { -1, 7, 12, 20 }, TRUE, { 0, 0, 10, 7 } },
        { "a hole leaves it whole", { 0, 0, 10, 10 }, { 2, 2, 4, 4 }, TRUE, { 0, 0, 10, 10 } },
        { "a partial side leaves it whole", { 0, 0, 10, 10 }, { 0, 0, 5, 5 }, TRUE, { 0, 0, 10, 10 } },
        { "no overlap", { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, TRUE, { 0, 0, 10, 10 } },
        { "covered entirely", { 0, 0, 10, 10 }, { -1, -1, 11, 11 }, FALSE, { 0, 0, 0, 0 } },
        { "empty source", { 5, 5, 5, 10 }, { 0, 0, 1, 1 }, FALSE, { 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CRect r(1, 1, 2, 2);
        EXPECT_EQ(r.SubtractRect(&c.a, &c.b), c.result);
        EXPECT_TRUE(SameRect(r, c.expected));
    }
}

TEST(RectAlgebra, PointsOnTheRightAndBottomEdgesAreOutside)
{
    // With right 10 and bottom 5, the last point inside is (9, 4).
    const CRect r(0, 0, 10, 5);
    struct Case {
        POINT pt;
        BOOL inside;
    } const cases[] = {
        { { 0, 0 }, TRUE }, { { 9, 4 }, TRUE },   { { 10, 0 }, FALSE }, { { 0, 5 }, FALSE },
        { { -1, 2 }, FALSE }, { { 5, -1 }, FALSE }, { { 10, 5 }, FALSE },
    };
    for (const Case &c : cases) EXPECT_EQ(r.PtInRect(c.pt), c.inside) << c.pt.x << "," << c.pt.y;
    // An empty rectangle contains no point, not even its own corner.
    EXPECT_FALSE(CRect(5, 5, 5, 5).PtInRect(CPoint(5, 5)));
}

TEST(RectAlgebra, NormaliseSizesAndEmptiness)
{
    CRect r(10, 20, 0, 5);
    EXPECT_TRUE(r.IsRectEmpty());
    // Width is simply right minus left, 0 - 10, and keeps its sign until the rectangle is
    // normalised.
    EXPECT_EQ(r.Width(), -10);
    // The horizontal and vertical pairs are swapped independently; here both are the wrong way
    // round.
    r.NormalizeRect();
    EXPECT_TRUE(SameRect(r, { 0, 5, 10, 20 }));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_EQ(r.Size(), CSize(10, 15));
    // The vertical centre is (5 + 20) / 2 = 12.5, which integer division cuts to 12.
    EXPECT_EQ(r.CenterPoint(), CPoint(5, 12));
    EXPECT_FALSE(r.IsRectNull());
    r.SetRectEmpty();
    // Null means that all four members are zero, which is stricter than empty: {3, 3, 3, 8} is
    // empty but not null.
    EXPECT_TRUE(r.IsRectNull());
    EXPECT_TRUE(CRect(3, 3, 3, 8).IsRectEmpty());
}

TEST(RectAlgebra, InflateDeflateOffsetAndMove)
{
    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_TRUE(SameRect(r, { 8, 7, 22, 23 }));
    r.DeflateRect(CSize(2, 3));
    EXPECT_TRUE(SameRect(r, { 10, 10, 20, 20 }));
    // The four amounts apply to left, top, right and bottom in that order: 10 - 1, 10 - 2, 20 + 3,
    // 20 + 4.
    r.InflateRect(1, 2, 3, 4);
    EXPECT_TRUE(SameRect(r, { 9, 8, 23, 24 }));
    const RECT margins = { 1, 2, 3, 4 };
    r.DeflateRect(&margins);
    EXPECT_TRUE(SameRect(r, { 10, 10, 20, 20 }));
    // Adding a rectangle pointer moves each side outwards by its own margin and subtracting moves
    // it inwards. Both return a new rectangle, so r is the same for the next line.
    EXPECT_TRUE(SameRect(r + &margins, { 9, 8, 23, 24 }));
    EXPECT_TRUE(SameRect(r - &margins, { 11, 12, 17, 16 }));

    r.OffsetRect(CPoint(-10, 5));
    EXPECT_TRUE(SameRect(r, { 0, 15, 10, 25 }));
    // Subtracting a size shifts the whole rectangle, whereas subtracting a rectangle shrinks it.
    r -= CSize(0, 15);
    EXPECT_TRUE(SameRect(r, { 0, 0, 10, 10 }));
    // Moving keeps the size, so right becomes 100 + 10 and bottom -50 + 10.
    r.MoveToXY(100, -50);
    EXPECT_TRUE(SameRect(r, { 100, -50, 110, -40 }));
    r.MoveToX(0);
    EXPECT_TRUE(SameRect(r, { 0, -50, 10, -40 }));

    // The corners write through to the rectangle.
    r.TopLeft() = CPoint(-1, -2);
    // Only this corner moves, from (10, -40) to (15, -35). The bottom stays above the top, since
    // changing a corner does not normalise.
    r.BottomRight().Offset(5, 5);
    EXPECT_TRUE(SameRect(r, { -1, -2, 15, -35 }));
    const LPCRECT asPointer = r;
    // The conversion gives the address of r itself, not of a copy.
    EXPECT_EQ(asPointer, static_cast<const RECT *>(&r));
}

TEST(RectAlgebra, MulDivRoundsHalfAwayFromZero)
{
    // The halves are 0.5, -0.5, 1.5 and -1.5, which become 1, -1, 2 and -2.
    EXPECT_TRUE(SameRect(CRect(1, -1, 3, -3).MulDiv(1, 2), { 1, -1, 2, -2 }));
    EXPECT_TRUE(SameRect(CRect(10, 20, 30, 40).MulDiv(3, 2), { 15, 30, 45, 60 }));
    // Dividing by zero does not fail but gives -1 for each member, as the system's MulDiv does.
    EXPECT_TRUE(SameRect(CRect(1, 2, 3, 4).MulDiv(5, 0), { -1, -1, -1, -1 }));
}

TEST(PointAndSize, PointFromMessageParameterHasSignedHalves)
{
    // The low 16 bits are x and the next 16 are y, and each half is sign-extended by itself:
    // 0x8000 becomes -32768. In the last case 0xFFFF above 5 gives y = -1 without disturbing x,
    // even where LPARAM has 64 bits.
    struct Case {
        LPARAM lParam;
        LONG x, y;
    } const cases[] = {
        { MAKELPARAM(10, 20), 10, 20 },
        { MAKELPARAM(-1, -2), -1, -2 },
        { MAKELPARAM(0x7FFF, 0x8000), 32767, -32768 },
        { static_cast<LPARAM>(0xFFFF0005u), 5, -1 },
    };
    for (const Case &c : cases) {
        const CPoint pt(c.lParam);
        EXPECT_EQ(pt.x, c.x);
        EXPECT_EQ(pt.y, c.y);
    }
    const CSize size(static_cast<DWORD>(MAKELONG(-3, 4)));
    EXPECT_EQ(size, CSize(-3, 4));
}

TEST(PointAndSize, ArithmeticMixesPointsSizesAndRects)
{
    CPoint pt(3, 4);
    pt += CSize(1, 1);
    pt -= CPoint(2, 2);
    EXPECT_EQ(pt, CPoint(2, 3));
    EXPECT_EQ(-pt, CPoint(-2, -3));
    // The difference of two points is a size, while a point plus or minus a size is again a point.
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 5) + CSize(1, 2), CPoint(6, 7));
    EXPECT_EQ(CPoint(5, 5) - CSize(1, 2), CPoint(4, 3));
    EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
    EXPECT_EQ(CSize(1, 2) + CPoint(3, 4), CPoint(4, 6));
    EXPECT_NE(CSize(1, 2), CSize(2, 1));

    const CRect r(0, 0, 10, 10);
    // With a point on the left, the rectangle is shifted by (2, 3); its members do not act as
    // margins.
    EXPECT_TRUE(SameRect(pt + &r, { 2, 3, 12, 13 }));
    EXPECT_TRUE(SameRect(r + CPoint(1, 2), { 1, 2, 11, 12 }));
    EXPECT_TRUE(SameRect(r - CSize(1, 2), { -1, -2, 9, 8 }));
    // The second argument decides the meaning: a size is added to the corner (1 + 3, 2 + 4), while
    // a point is taken as the opposite corner.
    EXPECT_TRUE(SameRect(CRect(CPoint(1, 2), CSize(3, 4)), { 1, 2, 4, 6 }));
    EXPECT_TRUE(SameRect(CRect(CPoint(1, 2), CPoint(3, 4)), { 1, 2, 3, 4 }));
    EXPECT_TRUE(r == CRect(0, 0, 10, 10));
    EXPECT_TRUE(r != CRect(0, 0, 10, 11));
}

TEST(PointAndSize, EachTypeComparesWithItselfAndWithItsStructure)
{
    const CPoint point(1, 2);
    const POINT rawPoint = { 1, 2 };
    const CSize size(3, 4);
    const SIZE rawSize = { 3, 4 };
    const CRect rect(1, 2, 3, 4);
    const RECT rawRect = { 1, 2, 3, 4 };
    // A comparison that skipped the last member would pass the first round and fail the second.
    // The mixed forms must also resolve to one overload, with the wrapper class on either side.
    for (int i = 0; i < 2; ++i) {
        // The second time round every value differs in its last member.
        const bool same = i == 0;
        const CPoint otherPoint(1, 2 + i);
        const CSize otherSize(3, 4 + i);
        const CRect otherRect(1, 2, 3, 4 + i);
        const POINT otherRawPoint = otherPoint;
        const SIZE otherRawSize = otherSize;
        const RECT otherRawRect = otherRect;
        EXPECT_EQ(point == otherPoint, same);
        EXPECT_EQ(point != otherPoint, !same);
        EXPECT_EQ(point == otherRawPoint, same);
        EXPECT_EQ(point != otherRawPoint, !same);
        EXPECT_EQ(otherPoint == rawPoint, same);
        EXPECT_EQ(size == otherSize, same);
        EXPECT_EQ(size != otherSize, !same);
        EXPECT_EQ(size == otherRawSize, same);
        EXPECT_EQ(size != otherRawSize, !same);
        EXPECT_EQ(otherSize == rawSize, same);
        EXPECT_EQ(rect == otherRect, same);
        EXPECT_EQ(rect != otherRect, !same);
        EXPECT_EQ(rect == otherRawRect, same);
        EXPECT_EQ(rect != otherRawRect, !same);
        EXPECT_EQ(otherRect == rawRect, same);
    }
}

}  // namespace
