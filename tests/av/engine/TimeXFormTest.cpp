/*
 * Checks a time transform that maps a position p to p * scale + translation, where the translation
 * is an extended value of whole ticks plus a fraction. The tests build transforms directly, from a
 * pair of matching points or from two ranges, then compose, invert and apply them to positions,
 * durations and ranges. Equality has a small tolerance, so results of floating-point work can
 * still be compared with EXPECT_EQ. The tests share no state.
 */
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

namespace {
CTimeXForm Make(double scale, double translation) { return CTimeXForm(scale, CDouble128(translation)); }
} // namespace

TEST(TimeXForm, IdentityAndTolerances)
{
    CTimeXForm x;
    EXPECT_TRUE(x.IsIdentity());
    // A difference of 5e-7 in scale or translation counts as none, while 1e-5 is already seen, so
    // the tolerance lies between the two.
    EXPECT_TRUE(Make(1.0000005, 0.0000005).IsIdentity());
    EXPECT_TRUE(Make(1.00001, 0).HasScale());
    EXPECT_TRUE(Make(1, 0.00001).HasTranslate());
    EXPECT_EQ(Make(2, 10), Make(2.0000005, 10.0000005));
    EXPECT_NE(Make(2, 10), Make(2, 10.00001));
}

TEST(TimeXForm, ComposesThisTransformFirst)
{
    CTimeXForm x = Make(2, 10);
    // The right-hand transform runs second: (2p + 10) * 3 + 1 = 6p + 31, so 5 maps to 61. The
    // other order would give 6p + 12.
    x += Make(3, 1);
    EXPECT_DOUBLE_EQ(x.GetScale(), 6.0);
    EXPECT_EQ(x.GetTranslate(), CDouble128(31));
    EXPECT_EQ(x.ApplyTo(CTPos(5), Round_NearestEven).Ticks(), 61);
}

TEST(TimeXForm, InverseUndoesTheTransform)
{
    CTimeXForm inverse;
    ASSERT_TRUE(Make(2, 10).GetInverse(inverse));
    EXPECT_DOUBLE_EQ(inverse.GetScale(), 0.5);
    EXPECT_EQ(double(inverse.GetTranslate()), -5.0);

    CTimeXForm untouched = Make(7, 7);
    // A zero scale has no inverse: this form returns false and leaves its output alone, while the
    // form that returns a value gives the identity.
    EXPECT_FALSE(Make(0, 10).GetInverse(untouched));
    EXPECT_EQ(untouched, Make(7, 7));
    EXPECT_TRUE(Make(0, 10).GetInverse().IsIdentity());

    CTimeXForm x = Make(0.75, 1234567);
    CTimeXForm roundTrip = x;
    roundTrip += x.GetInverse();
    EXPECT_TRUE(roundTrip.IsIdentity());
}

TEST(TimeXForm, PositionsRoundByMode)
{
    struct Case {
        LONGLONG pos;
        // Indexed by the numeric value of Round_Mode, which the loop below casts from 0 to 4.
        LONGLONG want[5];
    };
    // Nearest rounds the fraction alone, so a tie stays on the whole tick below it
    // in magnitude (1.5 gives 1, -1.5 gives -1).
    const Case cases[] = {
        { 3, { 1, 1, 2, 1, 2 } },       // 1.5
        { -3, { -1, -2, -1, -1, -1 } }, // -1.5
        { 5, { 2, 2, 3, 2, 3 } },       // 2.5
    };
    for (const Case& c : cases)
        for (int mode = 0; mode < 5; ++mode)
            EXPECT_EQ(Make(0.5, 0).ApplyTo(CTPos(c.pos), Round_Mode(mode)).Ticks(), c.want[mode])
                << c.pos << " mode " << mode;
    // A mode outside the enumeration gives 0, not some rounding of 1.5.
    EXPECT_EQ(Make(0.5, 0).ApplyTo(CTPos(3), Round_Mode(9)).Ticks(), 0);
    // Durations ignore the translation.
    EXPECT_EQ(Make(0.5, 1000).ApplyTo(CTDur(5), Round_Up).Ticks(), 3);
}

TEST(TimeXForm, TowardZeroTruncatesTheWholeMappedValue)
{
    // A translation of 5 - 0.3 ticks maps 0 to 4.7 ticks, which truncates to 4.
    CTimeXForm x(1.0, CDouble128::FromParts(5, -0.3));
    // Truncating the fraction -0.3 on its own would lose it and give 5, so whole part and fraction
    // must be combined before rounding.
    EXPECT_EQ(x.ApplyTo(CTPos(0), Round_TowardZero).Ticks(), 4);
    EXPECT_EQ(x.ApplyTo(CTPos(0), Round_Down).Ticks(), 4);
}

TEST(TimeXForm, ExtendedValuesKeepTheirFraction)
{
    CDouble128 v(10LL, 0.5);
    Make(2, 0.25).ApplyTo(v);
    EXPECT_EQ(v.GetInteger(), 21);
    EXPECT_DOUBLE_EQ(v.GetFraction(), 0.25);
}

TEST(TimeXForm, RangesMapEndByEnd)
{
    CTRange r(CTPos(0), CTPos(10));
    // Left and right are mapped separately, so a negative scale puts left (0) above right (-10),
    // and the range counts as empty until Normalize reorders it.
    Make(-1, 0).ApplyTo(r, Round_NearestEven);
    EXPECT_EQ(r.GetLeft().Ticks(), 0);
    EXPECT_EQ(r.GetRight().Ticks(), -10);
    EXPECT_TRUE(r.IsEmpty());
    r.Normalize();
    EXPECT_FALSE(r.IsEmpty());

    CTRange flipped(CTPos(0), CTPos(10));
    Make(-1, 0).ApplyMax(flipped);
    EXPECT_EQ(flipped, CTRange(CTPos(-10), CTPos(0)));

    struct Case {
        double scale;
        CTRange in, max, min;
    };
    // At 0.5 the range 1..4 becomes 0.5..2: ApplyMax widens it to 0..2 and ApplyMin narrows it to
    // 1..2. At 2.0 the ends land on whole ticks and both agree.
    const Case cases[] = {
        { 0.5, CTRange(CTPos(1), CTPos(4)), CTRange(CTPos(0), CTPos(2)), CTRange(CTPos(1), CTPos(2)) },
        { 0.5, CTRange(CTPos(1), CTPos(4), false, true), CTRange(CTPos(0), CTPos(2)), CTRange(CTPos(1), CTPos(2)) },
        { 2.0, CTRange(CTPos(1), CTPos(4)), CTRange(CTPos(2), CTPos(8)), CTRange(CTPos(2), CTPos(8)) },
    };
    for (const Case& c : cases) {
        CTRange outward = c.in, inward = c.in;
        Make(c.scale, 0).ApplyMax(outward);
        Make(c.scale, 0).ApplyMin(inward);
        EXPECT_EQ(outward, c.max);
        EXPECT_EQ(inward, c.min);
    }
}

TEST(TimeXForm, FromPointsAndRanges)
{
    CTimeXForm ab;
    // The second position is mapped onto the first, so the translation becomes 100 - 2 * 30 = 40.
    ab.SetFromAB(2.0, CTPos(100), CTPos(30));
    EXPECT_EQ(ab.ApplyTo(CTPos(30), Round_NearestEven).Ticks(), 100);

    // The first range is the target and the second the source: scale 100 / 50 = 2, and 25 maps to
    // 2 * 25 + 100 = 150.
    CTimeXForm x(CTRange(CTPos(100), CTPos(200)), CTRange(CTPos(0), CTPos(50)));
    EXPECT_DOUBLE_EQ(x.GetScale(), 2.0);
    EXPECT_EQ(double(x.GetTranslate()), 100.0);
    EXPECT_EQ(x.ApplyTo(CTPos(25), Round_NearestEven).Ticks(), 150);

    CTimeXForm kept = Make(3, 4);
    // A source range of zero length yields no scale, so the transform keeps its earlier value.
    kept.SetFromRanges(CTRange(CTPos(0), CTPos(10)), CTRange(CTPos(5), CTPos(5), true, true));
    EXPECT_EQ(kept, Make(3, 4));

    // One frame period mapped onto ticks: a long offset keeps its whole ticks.
    CTimeXForm frames(CTRange(CTPos(8820000000000LL), CTPos(8820352800000LL)), CTRange(CTPos(0), CTPos(1)));
    EXPECT_DOUBLE_EQ(frames.GetScale(), 352800000.0);
    EXPECT_EQ(frames.ApplyTo(CTPos(25), Round_NearestEven).Ticks(), 8820000000000LL + 25 * 352800000LL);
}

TEST(TimeXForm, AndTranslateAddsExactly)
{
    CTimeXForm x;
    x.AndTranslate(CDouble128(0.75));
    x.AndTranslate(CDouble128(0.75));
    // 0.75 + 0.75 = 1.5: the overflow of the fraction carries into the whole part.
    EXPECT_EQ(x.GetTranslate().GetInteger(), 1);
    EXPECT_EQ(x.GetTranslate().GetFraction(), 0.5);
}
