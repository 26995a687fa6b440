// The block wipes: reveal orders, the cells shown at a progress, tweens and the
// guards against grids and stored orders that make no sense.
#include "effects/compositors/RectangleWipeOp.h"
#include "effects/transitions/CheckerBoardParams.h"
#include "effects/transitions/RandomBlocksParams.h"
#include "effects/transitions/SpiralBlocksParams.h"
#include "effects/transitions/ZigZagBlocksParams.h"

#include <crtrand.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;

namespace BlockTest {

// Builds a set of the given class and returns its reveal order, a list of cell numbers with the
// first cell to appear in front. The values go in as they are, so cases can pass directions and
// grid sizes that make no sense.
template <class T>
std::vector<LONG> OrderOf(LONG columns, LONG rows, LONG direction)
{
    T set;
    set.SetColumns(columns);
    set.SetRows(rows);
    set.SetDirection(direction);
    std::vector<LONG> order;
    set.GetOrder(order);
    return order;
}

std::vector<LONG> Reversed(std::vector<LONG> order)
{
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace BlockTest

using namespace BlockTest;

TEST(BlockWipes, OrdersOfEachKindAndDirection)
{
    // Cells are numbered along the rows, cell = row x columns + column. The cells whose row +
    // column is even come first, then the odd ones: by rows that is 0, 2, then 5, 7, then 8, 10.
    // By columns it is 0, 8 from column 0, 5 from column 1, and so on.
    const std::vector<LONG> checkerRows { 0, 2, 5, 7, 8, 10, 1, 3, 4, 6, 9, 11 };
    const std::vector<LONG> checkerColumns { 0, 8, 5, 2, 10, 7, 4, 1, 9, 6, 3, 11 };
    // Both spirals run inward and end at the centre, cell 4. This one starts at the top right and
    // goes left, the clockwise one starts at the top left and goes right; reversed, they run
    // outward from the centre.
    const std::vector<LONG> spiralAnticlockwise { 2, 1, 0, 3, 6, 7, 8, 5, 4 };
    const std::vector<LONG> spiralClockwise { 0, 1, 2, 5, 8, 7, 6, 3, 4 };
    // Every second line runs backwards: row 0 gives 0, 1, 2 and row 1 gives 5, 4, 3. By columns it
    // goes down 0, 3, up 4, 1 and down 2, 5.
    const std::vector<LONG> zigzagRows { 0, 1, 2, 5, 4, 3 };
    const std::vector<LONG> zigzagColumns { 0, 3, 4, 1, 2, 5 };
    struct Case { const char* name; std::vector<LONG> got, want; };
    // Two kinds of bad input differ here: an unknown direction still gives one entry per cell,
    // each 0, so the list keeps its length, while a grid without cells gives an empty list.
    const Case cases[] = {
        { "checkerboard 0", OrderOf<CCheckerBoardParams>(4, 3, 0), checkerRows },
        { "checkerboard 1", OrderOf<CCheckerBoardParams>(4, 3, 1), Reversed(checkerRows) },
        { "checkerboard 2", OrderOf<CCheckerBoardParams>(4, 3, 2), checkerColumns },
        { "checkerboard 3", OrderOf<CCheckerBoardParams>(4, 3, 3), Reversed(checkerColumns) },
        { "checkerboard 9", OrderOf<CCheckerBoardParams>(4, 3, 9), std::vector<LONG>(12, 0) },
        { "spiral 0", OrderOf<CSpiralBlocksParams>(3, 3, 0), spiralAnticlockwise },
        { "spiral 3", OrderOf<CSpiralBlocksParams>(3, 3, 3), Reversed(spiralAnticlockwise) },
        { "spiral 2", OrderOf<CSpiralBlocksParams>(3, 3, 2), spiralClockwise },
        { "spiral 1", OrderOf<CSpiralBlocksParams>(3, 3, 1), Reversed(spiralClockwise) },
        { "spiral -1", OrderOf<CSpiralBlocksParams>(3, 3, -1), std::vector<LONG>(9, 0) },
        // A wide grid's last ring is one row: it ends with it.
        { "spiral 5 x 3", OrderOf<CSpiralBlocksParams>(5, 3, 2), { 0, 1, 2, 3, 4, 9, 14, 13, 12, 11, 10, 5, 6, 7, 8 } },
        { "spiral 1 x 4", OrderOf<CSpiralBlocksParams>(1, 4, 0), { 0, 1, 2, 3 } },
        { "zig-zag 0", OrderOf<CZigZagBlocksParams>(3, 2, 0), zigzagRows },
        { "zig-zag 1", OrderOf<CZigZagBlocksParams>(3, 2, 1), Reversed(zigzagRows) },
        { "zig-zag 2", OrderOf<CZigZagBlocksParams>(3, 2, 2), zigzagColumns },
        { "zig-zag 3", OrderOf<CZigZagBlocksParams>(3, 2, 3), Reversed(zigzagColumns) },
        { "zig-zag 4", OrderOf<CZigZagBlocksParams>(3, 2, 4), std::vector<LONG>(6, 0) },
        { "negative rows", OrderOf<CZigZagBlocksParams>(3, -2, 0), {} },
        { "no columns", OrderOf<CCheckerBoardParams>(0, 5, 0), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(BlockWipes, RandomOrderIsFixedPerGridAndLeavesTheThreadsRandAlone)
{
    // x = x * 214013 + 2531011 from 1234, (x >> 16) & 0x7FFF: 4068, 213, 12761, ...
    VnRandGenerator generator(1234);
    EXPECT_EQ(generator.Next(), 4068);
    EXPECT_EQ(generator.Next(), 213);
    EXPECT_EQ(generator.Next(), 12761);

    vn_srand(77);
    const int first = vn_rand();
    // Seeding again must come before the set is made. If the constructor or a setter drew from the
    // thread's generator, the next vn_rand would no longer repeat the first number.
    vn_srand(77);
    CRandomBlocksParams set;
    set.SetColumns(4);
    set.SetRows(3);
    EXPECT_EQ(vn_rand(), first); // the thread's sequence went on undisturbed
    std::vector<LONG> order;
    set.GetOrder(order);
    // Each of the cells 0 to 11 occurs exactly once. The literal order pins the shuffle, so a
    // change to how it draws shows up here.
    EXPECT_EQ(order, (std::vector<LONG> { 6, 8, 5, 3, 9, 7, 1, 4, 10, 0, 11, 2 }));

    // The default 20 x 15 order is the same on any thread, and after a grid change and back.
    std::vector<LONG> here, there;
    CRandomBlocksParams().GetOrder(here);
    // The join comes before the comparison, as the thread writes to a local captured by reference.
    std::thread([&] { CRandomBlocksParams().GetOrder(there); }).join();
    EXPECT_EQ(here.size(), 300u);
    EXPECT_EQ(here, there);
    // Going to 7 columns and back to 20 must give the first order again: it depends on the grid
    // alone and not on how many shuffles came before.
    CRandomBlocksParams changed;
    changed.SetColumns(7);
    changed.SetColumns(20);
    std::vector<LONG> back;
    changed.GetOrder(back);
    EXPECT_EQ(back, here);
}

TEST(BlockWipes, RevealedCellsFollowTheProgressHeldToTheGrid)
{
    struct Case { const char* name; double progress; size_t cells; };
    // The count is cut down, not rounded: 0.49 x 12 = 5.88 shows 5 cells. Progress is held to
    // 0..1, so -1 shows none and 1.7 shows 12 rather than 20.
    const Case cases[] = {
        { "0.49 of 12", 0.49, 5 }, { "0.5", 0.5, 6 }, { "1", 1.0, 12 },
        { "0", 0.0, 0 }, { "unset", -1.0, 0 }, { "beyond the end", 1.7, 12 },
    };
    for (const Case& c : cases) {
        CZigZagBlocksParams set;
        set.SetColumns(4);
        set.SetRows(3);
        set.SetProgress(c.progress);
        std::vector<CRect> rects;
        set.GetRects(rects);
        EXPECT_EQ(rects.size(), c.cells) << c.name;
    }

    // Seven columns over 720 pixels share their edges exactly.
    CZigZagBlocksParams wide;
    wide.SetDIBFormat(CDIBFormat(CSize(720, 576)));
    wide.SetColumns(7);
    wide.SetRows(1);
    wide.SetProgress(1.0);
    std::vector<CRect> rects;
    wide.GetRects(rects);
    ASSERT_EQ(rects.size(), 7u);
    // Each edge is i x 720 / 7 rounded to nearest, for example 308.57 to 309 and 411.43 to 411.
    // Rounding the edges and not a common width keeps the row free of gaps; column 3 is 102 wide
    // and the others 103.
    const LONG lefts[] = { 0, 103, 206, 309, 411, 514, 617 };
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(rects[i].left, lefts[i]);
        EXPECT_EQ(rects[i].top, 0);
        EXPECT_EQ(rects[i].bottom, 576);
        if (i > 0) {
            EXPECT_EQ(rects[i].left, rects[i - 1].right);
        }
    }
    EXPECT_EQ(rects[6].right, 720);
}

TEST(BlockWipes, OversizedGridsAreEmpty)
{
    // Rows x Columns would overflow 32 bits: no order, no cells, no allocation.
    CRandomBlocksParams random;
    // In 32 bits 0x10000 x 0x10001 wraps to 65536, which looks like a sensible cell count. The
    // guard therefore cannot judge the wrapped product.
    random.SetRows(0x10000);
    random.SetColumns(0x10001);
    CCheckerBoardParams checker;
    checker.SetRows(100000);
    checker.SetColumns(100000);
    // Full progress asks for all cells, so only the guard on the grid can keep the rectangles
    // away.
    checker.SetProgress(1.0);
    std::vector<LONG> order;
    random.GetOrder(order);
    EXPECT_TRUE(order.empty());
    checker.GetOrder(order);
    EXPECT_TRUE(order.empty());
    std::vector<CRect> rects;
    checker.GetRects(rects);
    EXPECT_TRUE(rects.empty());
    EXPECT_EQ(random.GetCellCount(), 0);
}

TEST(BlockWipes, TweenStepsWholeSetsAndSetsTheOperation)
{
    CCheckerBoardParams checker;
    checker.SetDirection(2);
    CRandomBlocksParams random;
    random.SetFeather(3.0);
    // Block wipes do not blend their fields: below 0.5 the tween is a copy of the first set and
    // from 0.5 on a copy of the second, even when the classes differ.
    std::unique_ptr<CParams> before(checker.TweenParams(0.49, &random));
    std::unique_ptr<CParams> after(checker.TweenParams(0.5, &random));
    ASSERT_TRUE(dynamic_cast<CCheckerBoardParams*>(before.get()));
    EXPECT_EQ(static_cast<CCheckerBoardParams*>(before.get())->GetDirection(), 2);
    ASSERT_TRUE(dynamic_cast<CRandomBlocksParams*>(after.get()));
    EXPECT_EQ(static_cast<CRandomBlocksParams*>(after.get())->GetFeather(), 3.0);
    // A tween comes back with no references counted, so a unique_ptr may own and delete it.
    EXPECT_EQ(before->GetRefCount(), 0);

    // Equality: fields only, reals within 1e-6, never the progress.
    CRandomBlocksParams nearby = random;
    // The difference of 5e-7 is within the tolerance and the 1e-5 below is outside it. The casts
    // select the comparison declared for the base class.
    nearby.SetFeather(3.0000005);
    nearby.SetProgress(0.7);
    EXPECT_TRUE(static_cast<const CCompositorParams&>(nearby) == random);
    nearby.SetFeather(3.00001);
    EXPECT_FALSE(static_cast<const CCompositorParams&>(nearby) == random);
    EXPECT_FALSE(static_cast<const CCompositorParams&>(checker) == random);

    // The operation is made before progress and feather are set, so the values checked below can
    // only have come through SetIntoTarget.
    Kernel::CPtr<CParamsTarget> op(checker.CreateTarget());
    ASSERT_TRUE(dynamic_cast<CRectangleWipeOp*>(op.Get()));
    checker.SetProgress(0.5);
    checker.SetFeather(4.0);
    EXPECT_TRUE(checker.SetIntoTarget(op));
    const auto& wipe = static_cast<CRectangleWipeOp&>(*op);
    // The grid is left at its default, whose half is 24 cells. No format was set either, so the
    // project rectangle is the default one.
    EXPECT_EQ(wipe.GetRects().size(), 24u);
    EXPECT_EQ(wipe.GetProjectRect(), CRect(0, 0, 768, 576));
    EXPECT_EQ(wipe.GetFeather(), 4.0);
    EXPECT_GT(wipe.GetFeatherRadius(), 0);
}
