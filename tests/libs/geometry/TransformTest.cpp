/*
 * Checks the plane transforms against arithmetic written out by hand. Named step sequences are
 * composed into both an affine and a planar transform; the composition test compares the result
 * with the steps applied one by one, and the inverse test cancels the same sequences again. The
 * remaining tests feed fixed tables to rectangle fitting, enclosing boxes, sizes, rounding,
 * decomposition, perspective, and mapping of arrays and outlines. Two conventions run through
 * them: the left operand of += or + acts first, and ApplyTo changes its argument in place, so
 * tests copy a point they need again.
 */
#include <Quarn2D.h>
#include <Q2DLtShear.h>
#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One step of a transform sequence, with the plain formula it stands for
// (document y grows downward; a positive rotation turns anticlockwise on the page).
struct Step {
    // The kind decides how the numbers are read: factors for Scale, offsets for Translate,
    // hundredths of a degree in a for Rotate, and two matrix rows, a b c and d e f, for General.
    // Numbers left out are zero, so a Scale given one factor would flatten y.
    enum Kind { Scale, Translate, Rotate, General } kind;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;

    // This must stay independent of the library's transforms, since its result is the expected
    // value they are judged by.
    Q2DDblPoint Apply(Q2DDblPoint p) const
    {
        switch (kind) {
        case Scale: return { p.x * a, p.y * b };
        case Translate: return { p.x + a, p.y + b };
        case Rotate: {
            // 18000 units make half a turn. For a = 9000, r is pi/2 and (1000, 0) goes to (0,
            // -1000), which is up on the page.
            const double r = a * M_PI / 18000;
            return { p.x * std::cos(r) + p.y * std::sin(r), -p.x * std::sin(r) + p.y * std::cos(r) };
        }
        case General: return { a * p.x + b * p.y + c, d * p.x + e * p.y + f };
        }
        // Reached only if kind holds none of the four values.
        return p;
    }
    // The two overloads must build the same step from the same numbers, because one expected point
    // is used to judge both targets.
    void ComposeInto(Q2DLtGeneral &t) const
    {
        switch (kind) {
        case Scale: t += Q2DLtScale(a, b); break;
        case Translate: t += Q2DLtTranslate(a, b); break;
        // The angle is held as a double; the cast selects the constructor that takes whole
        // hundredths of a degree, and would drop any fraction.
        case Rotate: t += Q2DLtRotate(static_cast<int>(a)); break;
        case General: t += Q2DLtGeneral(a, b, c, d, e, f); break;
        }
    }
    void ComposeInto(Q2DLtPlanar &t) const
    {
        switch (kind) {
        case Scale: t += Q2DLtScale(a, b); break;
        case Translate: t += Q2DLtTranslate(a, b); break;
        case Rotate: t += Q2DLtRotate(static_cast<int>(a)); break;
        case General: t += Q2DLtGeneral(a, b, c, d, e, f); break;
        }
    }
};

struct SequenceCase {
    const char *name;
    std::vector<Step> steps;
};

// The first four entries pair the same steps in both orders, so a composition that swaps its
// operands is caught. The origin ends at (10, -5) when scaled and then moved, but at (20, -15)
// when moved and then scaled.
const std::vector<SequenceCase> kSequences = {
    { "scale then move", { { Step::Scale, 2, 3 }, { Step::Translate, 10, -5 } } },
    { "move then scale", { { Step::Translate, 10, -5 }, { Step::Scale, 2, 3 } } },
    { "quarter turn then move", { { Step::Rotate, 9000 }, { Step::Translate, 100, 0 } } },
    { "move then quarter turn", { { Step::Translate, 100, 0 }, { Step::Rotate, 9000 } } },
    { "mirror, odd turn, move",
      { { Step::Scale, -1, 2 }, { Step::Rotate, 4500 }, { Step::Translate, 7.5, -3.25 } } },
    { "shear between turns",
      { { Step::Rotate, 12345 }, { Step::General, 1, 0.5, 3, 0, 1, -4 }, { Step::Rotate, 30000 } } },
    { "five steps",
      { { Step::Translate, -500, 250 }, { Step::Scale, 0.25, 4 }, { Step::Rotate, 27000 },
        { Step::General, 2, -1, 0, 1, 1, 9 }, { Step::Translate, 1e6, -1e6 } } },
};

TEST(Q2DTransforms, ComposeWithThePresentTransformFirstAndTheArgumentSecond)
{
    // The origin shows the offsets alone; the other points bring in the matrix terms, with mixed
    // signs, fractions and unequal sizes.
    const Q2DDblPoint probes[] = { { 0, 0 }, { 1, 1 }, { 1000, -250 }, { -33.5, 12345.25 } };
    for (const auto &c : kSequences) {
        SCOPED_TRACE(c.name);
        Q2DLtGeneral general;
        Q2DLtPlanar planar;
        for (const Step &s : c.steps) {
            s.ComposeInto(general);
            s.ComposeInto(planar);
        }
        for (Q2DDblPoint p : probes) {
            Q2DDblPoint expected = p;
            for (const Step &s : c.steps) expected = s.Apply(expected);
            // The tolerance grows with the result, because rounding error does. After the sequence
            // that moves by a million it is about 0.002, while near the origin it stays close to
            // 1e-9.
            const double tol = 1e-9 * (1 + std::fabs(expected.x) + std::fabs(expected.y));
            Q2DDblPoint g = p, q = p;
            general.ApplyTo(g);
            planar.ApplyTo(q);
            EXPECT_NEAR(g.x, expected.x, tol);
            EXPECT_NEAR(g.y, expected.y, tol);
            EXPECT_NEAR(q.x, expected.x, tol);
            EXPECT_NEAR(q.y, expected.y, tol);
        }
    }
}

TEST(Q2DTransforms, InverseUndoesTheTransform)
{
    for (const auto &c : kSequences) {
        SCOPED_TRACE(c.name);
        Q2DLtGeneral t;
        for (const Step &s : c.steps) s.ComposeInto(t);
        // Asserted rather than expected, because a singular transform hands back the identity as
        // its inverse and the products below would then mean nothing.
        ASSERT_TRUE(t.HasInverse());
        Q2DLtGeneral round = t;
        round += t.GetInverse();
        // A default matrix serves as the identity to compare with.
        const Q2DMatrix3x3 m = round.GetMatrix(), id;
        // Large offsets are multiplied by the inverse and must cancel in the third column, so the
        // allowance follows their size.
        const double scale = 1 + std::fabs(t.GetM13()) + std::fabs(t.GetM23());
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m(r, k), id(r, k), 1e-9 * scale) << r << "," << k;

        Q2DLtPlanar p(t);
        EXPECT_TRUE(p.GetInverse().IsAffine());
        // The inverse is worked out from p before the addition changes p, so the sum is p followed
        // by its own inverse.
        p += p.GetInverse();
        Q2DDblPoint probe(1234.5, -678.25);
        p.ApplyTo(probe);
        EXPECT_NEAR(probe.x, 1234.5, 1e-6);
        EXPECT_NEAR(probe.y, -678.25, 1e-6);
    }
}

TEST(Q2DTransforms, SingularTransformHasNoInverseAndInvertsToIdentity)
{
    // The determinants are 0 * 1 - 0 * 0, 1 * 4 - 2 * 2 and 0. The second has no zero in its
    // linear part, so looking for empty scales would not find it.
    const Q2DLtGeneral singular[] = { Q2DLtGeneral(0, 0, 5, 0, 1, 0), Q2DLtGeneral(1, 2, 0, 2, 4, 0),
                                      Q2DLtGeneral(0, 0, 0, 0, 0, 0) };
    for (const auto &t : singular) {
        EXPECT_FALSE(t.HasInverse());
        // The identity here is a fallback, not an answer: a caller who must know the difference
        // has to ask HasInverse first.
        EXPECT_TRUE(t.GetInverse().IsIdentity());
    }
    // Small and far is still sound.
    const Q2DLtGeneral tiny(1e-6, 0, 1e9, 0, 1e-6, -1e9);
    // The determinant is only about 1e-12, so a singularity check against a fixed limit such as
    // 1e-9 would wrongly refuse this transform.
    ASSERT_TRUE(tiny.HasInverse());
    Q2DDblPoint p(5, 7);
    tiny.ApplyTo(p);
    tiny.GetInverse().ApplyTo(p);
    EXPECT_NEAR(p.x, 5, 1e-3);
    EXPECT_NEAR(p.y, 7, 1e-3);
}

// The scale on an axis is the first rectangle's signed length over the second's, and the offset
// lines up the left and top edges. For "grow and move" that is 400 / 40 = 10 across and 800 / 80 =
// 10 down, with offsets 100 and 200.
TEST(Q2DTransforms, TwoRectangleConstructorMapsTheSecondOntoTheFirst)
{
    struct Case {
        const char *name;
        RECT a, b;
    };
    const Case cases[] = {
        { "grow and move", { 100, 200, 500, 1000 }, { 0, 0, 40, 80 } },
        { "shrink", { 0, 0, 10, 10 }, { -1000, -1000, 1000, 1000 } },
        { "mirrored destination", { 500, 0, 100, 300 }, { 0, 0, 100, 100 } },
        { "upside down destination", { 0, 900, 90, 0 }, { 10, 10, 100, 100 } },
        { "negative coordinates", { -72000, -36000, -1000, -500 }, { 3, 4, 5, 6 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Q2DLtGeneral t(c.a, c.b);
        CRect r(c.b);
        t.ApplyTo(r);
        // The order of the edges counts too: the mirrored case has scale -4 across and must give
        // left 500 and right 100, so this mapping may not normalise its rectangle.
        EXPECT_EQ(r, CRect(c.a));
        Q2DLtGeneral s;
        s.Set(c.a, c.b);
        EXPECT_TRUE(s == t);
        EXPECT_FALSE(t.IsRotateOrShear());
    }
    // A side of no length keeps its scale and lines up the edges.
    const Q2DLtGeneral flat(CRect(10, 20, 30, 60), CRect(5, 5, 5, 25));
    EXPECT_DOUBLE_EQ(flat.GetM11(), 1);
    // With the scale held at 1, the offset is 10 - 5 * 1 = 5. The other axis still scales, by 40 /
    // 20 = 2.
    EXPECT_DOUBLE_EQ(flat.GetM13(), 5);
    EXPECT_DOUBLE_EQ(flat.GetM22(), 2);
}

TEST(Q2DTransforms, MaxRectEnclosesEveryMappedCornerTightly)
{
    const CRect rect(-300, 100, 1700, 900);
    // Quarter turns swap which corner is leftmost or topmost, and an angle of 1, a hundredth of a
    // degree, moves the corners by small fractions of a unit.
    for (int angle : { 0, 1, 3000, 4500, 9000, 13333, 18000, 27000, 35999 }) {
        SCOPED_TRACE(angle);
        // Given a point and a transform, the constructor keeps that point fixed, so this turns
        // about (250, -40).
        const Q2DLtGeneral t(CPoint(250, -40), Q2DLtRotate(angle));
        CRect box = rect;
        t.ApplyToMaxRect(box);
        EXPECT_LE(box.left, box.right);
        EXPECT_LE(box.top, box.bottom);
        // The extremes start beyond any possible corner, so the first one mapped replaces all
        // four.
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (POINT c : { POINT { rect.left, rect.top }, POINT { rect.right, rect.top }, POINT { rect.right, rect.bottom },
                         POINT { rect.left, rect.bottom } }) {
            Q2DDblPoint p(c);
            t.ApplyTo(p);
            EXPECT_LE(box.left, p.x);
            EXPECT_GE(box.right, p.x);
            EXPECT_LE(box.top, p.y);
            EXPECT_GE(box.bottom, p.y);
            x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
        }
        // The checks in the loop forbid a box that is too small; these forbid one that is too
        // large. An edge may lie less than one unit outside the outermost corner, which is the
        // room that rounding outward to whole numbers needs.
        EXPECT_GT(box.left, x0 - 1);
        EXPECT_LT(box.right, x1 + 1);
        EXPECT_GT(box.top, y0 - 1);
        EXPECT_LT(box.bottom, y1 + 1);
    }
}

// A general transform maps a rectangle's corners itself; the box is the one
// the mapping through its matrix gives, for turns, shears, mirrors, offsets
// on halves, and rectangles at the ends of the range.
TEST(Q2DTransforms, GeneralMaxRectIsTheMatrixMappingsBox)
{
    // Offsets of a half put whole-number corners exactly between two integers, where a different
    // rounding order would show. The 1e9 factor takes most results past the range of LONG, and the
    // negative zeros must not alter an edge.
    const Q2DLtGeneral transforms[] = {
        Q2DLtGeneral(),
        Q2DLtGeneral(1, 0, 0.5, 0, 1, -0.5),
        Q2DLtGeneral(1, 0, 1234567, 0, 1, -7654321),
        Q2DLtGeneral(-1, 0, 0, 0, 1, 0),
        Q2DLtGeneral(0.3, 1.7, -2.25, -0.9, 0.1, 3.75),
        Q2DLtGeneral(CPoint(250, -40), Q2DLtRotate(3000)),
        Q2DLtGeneral(1e-9, 0, 0, 0, 1e9, 0),
        Q2DLtGeneral(1, -0.0, -0.0, 0, 1, 0),
    };
    // One rectangle is empty and one has its edges reversed. The widest spans 4294967295 units,
    // more than a LONG can hold, so a mapping that first took a width would overflow.
    const CRect rects[] = { CRect(-300, 100, 1700, 900), CRect(0, 0, 0, 0), CRect(5, 5, -5, -5),
                            CRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), CRect(7, -3, 8, 11) };
    for (size_t i = 0; i < std::size(transforms); ++i) {
        for (const CRect &rect : rects) {
            SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(rect.left) + ", " + std::to_string(rect.top));
            CRect own = rect, general = rect;
            transforms[i].ApplyToMaxRect(own);
            // Called through the base type here and through Q2DLtGeneral above, from equal copies
            // of the rectangle; the two boxes must agree exactly, without a tolerance.
            static_cast<const Q2DLtBase &>(transforms[i]).ApplyToMaxRect(general);
            EXPECT_EQ(own, general);
        }
    }
}

// A size has no position, so only the linear part acts on it. In the shear case { 3, -4 } gives 3
// + 2 * -4 = -5 across and keeps -4 down, and the offsets of 50 play no part.
TEST(Q2DTransforms, SizesMapAsDisplacementsKeepingTheirSigns)
{
    struct Case {
        const char *name;
        Q2DLtGeneral t;
        SIZE in, out;
    };
    const Case cases[] = {
        { "mirror scale", Q2DLtGeneral(-2, 0, 0, 0, 3, 0), { 10, -5 }, { -20, -15 } },
        { "translation leaves sizes", Q2DLtGeneral(1, 0, 999, 0, 1, -999), { -7, 8 }, { -7, 8 } },
        { "quarter turn", Q2DLtGeneral(Q2DLtRotate(9000)), { 10, 0 }, { 0, -10 } },
        { "shear", Q2DLtGeneral(1, 2, 50, 0, 1, 50), { 3, -4 }, { -5, -4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SIZE s = c.in;
        c.t.ApplyTo(s);
        EXPECT_EQ(s.cx, c.out.cx);
        EXPECT_EQ(s.cy, c.out.cy);
    }
}

TEST(Q2DTransforms, QuarterTurnTakesThreeOClockToTwelveOnThePage)
{
    // y grows downward on the page, so "up" is negative y.
    struct Case {
        Q2DLtRotate r;
        CPoint expected;
    };
    // The same quarter turn is given as an int, as a WORD and in radians. Angles outside one turn
    // wrap: -9000 acts as 27000, and 45000 as 9000.
    const Case cases[] = {
        { Q2DLtRotate(9000), { 0, -1000 } },
        { Q2DLtRotate(static_cast<WORD>(9000)), { 0, -1000 } },
        { Q2DLtRotate(M_PI / 2, Q2DLtRotate::Radians), { 0, -1000 } },
        { Q2DLtRotate(18000), { -1000, 0 } },
        { Q2DLtRotate(27000), { 0, 1000 } },
        { Q2DLtRotate(-9000), { 0, 1000 } },
        { Q2DLtRotate(36000 + 9000), { 0, -1000 } },
    };
    for (const auto &c : cases) {
        CPoint p(1000, 0);
        c.r.ApplyTo(p);
        EXPECT_EQ(p, c.expected) << c.r.GetAngle();
    }
    // Quarter turns keep integer points exact, however far out.
    CPoint distant(2000000000, -7);
    // A quarter turn takes (x, y) to (y, -x), so the distant x becomes a y of -2000000000, still
    // within LONG.
    Q2DLtRotate(9000).ApplyTo(distant);
    EXPECT_EQ(distant, CPoint(-7, -2000000000));
}

TEST(Q2DTransforms, IntegerResultsRoundHalvesAwayFromZeroAndSaturate)
{
    struct Case {
        double v;
        LONG expected;
    };
    // 0.49999999999999994 is the double just below one half. Adding 0.5 to it gives exactly 1 in
    // double arithmetic, so rounding by adding a half and truncating would return 1 where 0 is
    // expected. Values beyond LONG stop at its ends, infinity included, and NaN becomes 0.
    const Case cases[] = {
        { 0.5, 1 }, { -0.5, -1 }, { 0.49999999999999994, 0 }, { -0.49999999999999994, 0 }, { 1.4999999, 1 }, { -2.5, -3 }, { 2.5, 3 }, { -0.4999, 0 },
        { 2147483646.5, 2147483647 }, { 2147483647.4, 2147483647 }, { -2147483648.4, INT32_MIN }, { 1e20, 2147483647 }, { -2147483648.7, INT32_MIN }, { -1e300, INT32_MIN },
        { std::nan(""), 0 }, { std::numeric_limits<double>::infinity(), 2147483647 },
    };
    for (const auto &c : cases) EXPECT_EQ(Q2DRound(c.v), c.expected) << c.v;

    CPoint p(0, 0);
    Q2DLtTranslate(0.5, -0.5).ApplyTo(p);
    EXPECT_EQ(p, CPoint(1, -1));
    CPoint big(1000, -1000);
    // One factor scales both axes. The results, 1e13 and -1e13, are held to the ends of LONG
    // instead of wrapping.
    Q2DLtScale(1e10).ApplyTo(big);
    EXPECT_EQ(big, CPoint(INT32_MAX, INT32_MIN));
}

TEST(Q2DTransforms, ScalePartAndPolarDecompositionRebuildTheTransform)
{
    const Q2DLtGeneral cases[] = {
        Q2DLtGeneral(2, 0, 10, 0, -3, 20),                     // scale and mirror
        Q2DLtGeneral(Q2DLtRotate(3000)) + Q2DLtScale(2, 5),    // rotate then stretch
        Q2DLtGeneral(Q2DLtScale(4, 0.5)) + Q2DLtRotate(7000),  // stretch then rotate
        Q2DLtGeneral(1, 0.75, -5, 0, 1, 8),                    // shear
        Q2DLtGeneral(-1, 0, 0, 0, 1, 0) + Q2DLtRotate(2000),   // mirror then rotate
    };
    // Only the two upper rows are compared, since the third row of an affine matrix is always 0 0
    // 1.
    auto expectSame = [](const Q2DLtGeneral &a, const Q2DLtGeneral &b) {
        const Q2DMatrix3x3 x = a.GetMatrix(), y = b.GetMatrix();
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(x(r, k), y(r, k), 1e-9 * (1 + std::fabs(y(r, k))));
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.GetM11());
        // Scale part first, then a rest that carries no scaling along the axes.
        const Q2DLtScale s = t.GetScale();
        if (!t.IsRotateOrShear()) {
            EXPECT_DOUBLE_EQ(s.GetScaleX(), t.GetM11());
            EXPECT_DOUBLE_EQ(s.GetScaleY(), t.GetM22());
        }
        // The reciprocal scale acts first, so it divides the columns of t by the scale's factors.
        // Each column of the rest must then have length 1, though the two need not be
        // perpendicular: a shear stays in the rest.
        Q2DLtGeneral rest(Q2DLtScale(1 / s.GetScaleX(), 1 / s.GetScaleY()));
        rest += t;
        EXPECT_NEAR(std::hypot(rest.GetM11(), rest.GetM21()), 1, 1e-12);
        EXPECT_NEAR(std::hypot(rest.GetM12(), rest.GetM22()), 1, 1e-12);
        // The mean is geometric and ignores signs: factors 2 and -3 give the square root of 6,
        // about 2.449.
        EXPECT_NEAR(s.GetMeanScale(), std::sqrt(std::fabs(s.GetScaleX() * s.GetScaleY())), 1e-12);

        Q2DLtGeneral stretch;
        Q2DLtRotate rotation;
        Q2DLtTranslate move;
        // The parts must be put back in the order stretch, rotation, move. The stretch is
        // symmetric, which separates it from the turn.
        t.PolarDecompose(stretch, rotation, move);
        EXPECT_DOUBLE_EQ(stretch.GetM12(), stretch.GetM21());
        expectSame(Q2DLtGeneral(stretch) + rotation + move, t);

        Q2DLtGeneral remainder;
        Q2DLtScale scale;
        t.PolarDecompose(remainder, scale, rotation, move);
        expectSame(Q2DLtGeneral(remainder) + scale + rotation + move, t);
        // Rotation and move have determinant 1, and so has the remainder, so the scale carries the
        // whole change of area and any mirroring. For the first case its factors multiply to -6.
        EXPECT_NEAR(remainder.GetDeterminant(), 1, 1e-12);
    }
    // A plain scale keeps its axes in the four-part form.
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate move;
    Q2DLtGeneral(2, 0, 0, 0, 3, 0).PolarDecompose(remainder, scale, rotation, move);
    EXPECT_DOUBLE_EQ(scale.GetScaleX(), 2);
    EXPECT_DOUBLE_EQ(scale.GetScaleY(), 3);
    EXPECT_TRUE(remainder.IsIdentity());
}

TEST(Q2DTransforms, PlanarTransformDividesByItsPerspectiveWeight)
{
    // The third row gives the weight: at x = 1000 it is 0.001 * 1000 + 1 = 2. The point is then
    // ((2000 + 10) / 2, (1000 + 20) / 2) = (1005, 510).
    Q2DLtPlanar p(Q2DMatrix3x3(2, 0, 10, 0, 2, 20, 0.001, 0, 1));
    EXPECT_FALSE(p.IsAffine());
    CPoint pt(1000, 500);  // w = 2
    p.ApplyTo(pt);
    EXPECT_EQ(pt, CPoint(1005, 510));
    // Its affine part drops the perspective row.
    const Q2DLtGeneral affine(p);
    EXPECT_TRUE(affine.IsAffine());
    EXPECT_DOUBLE_EQ(affine.GetM13(), 10);
    // Composition and inverse keep the perspective.
    Q2DLtPlanar q = p;
    q += Q2DLtTranslate(5, 5);
    q += q.GetInverse();
    Q2DDblPoint d(333, 444);
    q.ApplyTo(d);
    EXPECT_NEAR(d.x, 333, 1e-9);
    EXPECT_NEAR(d.y, 444, 1e-9);
}

TEST(Q2DTransforms, InferTransformTakesOneQuadOntoAnother)
{
    // A rectangle onto a trapezium (a card seen in perspective), vertex to vertex.
    const Q2DDblQuad from(Q2DDblRect(-2, 2, 1, -1));
    Q2DDblQuad to;
    // Vertices are paired by index. The parallel sides are 3 and 5 long, and an affine map keeps
    // opposite sides of a rectangle equal, so only a planar transform can reach this shape.
    const Q2DDblPoint corners[4] = { { -1.5, 0.9 }, { 1.5, 0.9 }, { 2.5, -1.2 }, { -2.5, -1.2 } };
    for (int i = 0; i < 4; ++i)
        to.SetVertex(i, corners[i]);
    Q2DLtPlanar p;
    ASSERT_TRUE(p.InferTransform(from, to));
    EXPECT_FALSE(p.IsAffine());
    for (int i = 0; i < 4; ++i) {
        Q2DDblPoint v = from.GetVertex(i);
        p.ApplyTo(v);
        EXPECT_NEAR(v.x, corners[i].x, 1e-9) << i;
        EXPECT_NEAR(v.y, corners[i].y, 1e-9) << i;
    }
    // A quad onto itself is the identity; one with three vertices on a line has none.
    ASSERT_TRUE(p.InferTransform(from, from));
    Q2DDblPoint inside(0.25, 0.5);
    p.ApplyTo(inside);
    EXPECT_NEAR(inside.x, 0.25, 1e-12);
    EXPECT_NEAR(inside.y, 0.5, 1e-12);
    Q2DDblQuad flat = to;
    // Vertices 0, 1 and 2 now all lie on y = 0.9, which leaves no invertible map from the
    // rectangle.
    flat.SetVertex(1, Q2DDblPoint(0, 0.9));
    flat.SetVertex(2, Q2DDblPoint(1.5, 0.9));
    const Q2DLtPlanar before = p;
    EXPECT_FALSE(p.InferTransform(from, flat));
    // A failed call must leave the transform as it was, so a caller may go on using the previous
    // one.
    EXPECT_TRUE(p == before);
}

TEST(Q2DTransforms, ArraysAndOutlinesMapInPlaceOrIntoAnother)
{
    Q2DArrayPoint pts(CRect(0, 0, 10, 20));
    const Q2DLtGeneral t(2, 0, 1, 0, 3, -1);
    Q2DArrayPoint copy;
    t.ApplyTo(pts, copy);
    // Source and destination are the same array here, so the mapping may not clear or resize its
    // output before it has read its input.
    t.ApplyTo(pts, pts);
    ASSERT_EQ(pts.GetSize(), 4);
    ASSERT_EQ(copy.GetSize(), 4);
    // Point 2 is the corner (10, 20): 2 * 10 + 1 = 21 and 3 * 20 - 1 = 59.
    EXPECT_EQ(pts[2], CPoint(21, 59));
    EXPECT_EQ(copy[2], CPoint(21, 59));

    Q2DOutline outline, mapped;
    outline.AddRect(CRect(0, 0, 10, 20));
    t.ApplyTo(outline, mapped);
    t.ApplyTo(outline, outline);
    EXPECT_EQ(outline.GetBBox(), CRect(1, -1, 21, 59));
    EXPECT_EQ(mapped.GetBBox(), CRect(1, -1, 21, 59));
    // Mapping into another outline has to carry over its closed state as well as its points.
    EXPECT_TRUE(mapped.IsClosed(0));
}

}  // namespace

TEST(Q2DTransforms, ShearsMoveAlongOneAxisByTheOtherAndInvertByTheOppositeFactor)
{
    struct Case {
        const char *what;
        Q2DLtGeneral shear;
        CPoint in, out;
    };
    // Along x, 100 + 0.5 * 40 = 120; along y, 40 - 2 * 100 = -160. With the corner at y = 40 as
    // the fixed point, the third shear moves its point by 3 * (40 - 40) = 0.
    const Case cases[] = {
        { "along x", Q2DLtGeneral(Q2DLtShearX(0.5)), CPoint(100, 40), CPoint(120, 40) },
        { "along y", Q2DLtGeneral(Q2DLtShearY(-2)), CPoint(100, 40), CPoint(100, -160) },
        { "along x about a corner", Q2DLtGeneral(CPoint(0, 40), Q2DLtShearX(3)), CPoint(10, 40), CPoint(10, 40) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CPoint p = c.in;
        c.shear.ApplyTo(p);
        EXPECT_EQ(p, c.out);
        // p still holds the sheared point, so this must bring it back to where it began.
        c.shear.GetInverse().ApplyTo(p);
        EXPECT_EQ(p, c.in);
        EXPECT_TRUE(c.shear.IsRotateOrShear());
    }
    // The inverse of a shear by k is the shear by -k.
    EXPECT_TRUE(Q2DLtGeneral(Q2DLtShearX(0.25)).GetInverse() == Q2DLtGeneral(Q2DLtShearX(-0.25)));
    EXPECT_TRUE(Q2DLtGeneral(Q2DLtShearY(0)).IsIdentity());
}
