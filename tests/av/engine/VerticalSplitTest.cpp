// Splitting a picture transform into the part that acts on lines and the rest.
#include "engine/geometry/VerticalSplit.h"

#include <Q2DLtRotate.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace QuarnAV;

namespace {

// Where a point goes under vertical then rest, and under t.
void ExpectSameMapping(const Q2DLtPlanar& t, const Q2DLtPlanar& vertical, const Q2DLtGeneral& rest)
{
    Q2DLtPlanar both(vertical);
    // += appends its operand, so the vertical part acts first and the rest acts on its result.
    // Swapping them would test a different product.
    both += rest;
    // Three points that are not on one line determine an affine map, and the transforms split in
    // these tests are affine.
    for (const auto& [x, y] : { std::pair { 0.0, 0.0 }, { 10.0, 3.0 }, { -7.5, 20.25 } }) {
        const Q2DMatrix3x3& a = both.Matrix();
        const Q2DMatrix3x3& b = t.Matrix();
        // The bottom row gives the homogeneous divisor, which is 1 for an affine matrix.
        const double wa = a(2, 0) * x + a(2, 1) * y + a(2, 2), wb = b(2, 0) * x + b(2, 1) * y + b(2, 2);
        EXPECT_NEAR((a(0, 0) * x + a(0, 1) * y + a(0, 2)) / wa, (b(0, 0) * x + b(0, 1) * y + b(0, 2)) / wb, 1e-9);
        EXPECT_NEAR((a(1, 0) * x + a(1, 1) * y + a(1, 2)) / wa, (b(1, 0) * x + b(1, 1) * y + b(1, 2)) / wb, 1e-9);
    }
}

} // namespace

TEST(SplitVerticalTransform, ScaleAndShiftKeepWholeLinesInTheRest)
{
    struct Case {
        double sx, sy, dx, dy;
        bool split;
        double restLines, verticalShift;
    };
    // The whole lines of dy go to the rest and the remainder stays vertical: 10.25 gives 10 and
    // 0.25, while 2.5 gives 3 and -0.5.
    const Case cases[] = {
        { 2, 0.5, 3, 10.25, true, 10, 0.25 },
        { 1, 2, 0, 2.5, true, 3, -0.5 },   // half a line rounds up
        { 1, 3, 0, 0.4, false, 0, 0.4 },  // the rest is the identity
    };
    for (const Case& c : cases) {
        const Q2DLtPlanar t(Q2DLtGeneral(c.sx, 0, c.dx, 0, c.sy, c.dy));
        Q2DLtPlanar vertical;
        Q2DLtGeneral rest;
        // The result is false when the rest has nothing to do, yet both outputs are still filled
        // in, so the checks below hold for that row too.
        EXPECT_EQ(SplitVerticalTransform(t, vertical, rest), c.split);
        EXPECT_EQ(rest.GetM23(), c.restLines);
        EXPECT_EQ(rest.GetM11(), c.sx);
        EXPECT_EQ(rest.GetM22(), 1.0);
        EXPECT_EQ(vertical.GetM11(), 1.0);
        EXPECT_DOUBLE_EQ(vertical.GetM23(), c.verticalShift);
        ExpectSameMapping(t, vertical, rest);
    }
}

TEST(SplitVerticalTransform, RotationsLeaveAHorizontalScaleAsTheRest)
{
    Q2DLtGeneral g(Q2DLtRotate(30.0, Q2DLtRotate::Degrees));
    g += Q2DLtGeneral(3, 0, 5, 0, 3, 7);
    const Q2DLtPlanar t(g);
    Q2DLtPlanar vertical;
    Q2DLtGeneral rest;
    ASSERT_TRUE(SplitVerticalTransform(t, vertical, rest));
    // 3 is the length of the first row of t, (3 cos 30, -3 sin 30) up to sign. The sign of the
    // scale is left open, since a mirrored vertical part can make up for it.
    EXPECT_NEAR(std::abs(rest.GetM11()), 3.0, 1e-9);
    EXPECT_EQ(rest.GetM12(), 0.0);
    EXPECT_EQ(rest.GetM22(), 1.0);
    // No horizontal shift is left in the rest, so the shift of 5 has to be carried by the vertical
    // part.
    EXPECT_EQ(rest.GetM13(), 0.0);
    ExpectSameMapping(t, vertical, rest);
}
