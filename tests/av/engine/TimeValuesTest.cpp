/*
 * Checks the number layer under all times: rounding, the split value CDouble128, the tick types
 * CTPos and CTDur, and conversions between ticks and frames. A second is 8820000000 ticks, chosen
 * values of which divide evenly by the standard rates used here. Standard rates are converted with
 * whole numbers, other rates through CDouble128 and then rounding, so the two paths treat a
 * partial frame differently. QuantizeToFrames builds on the same rates to move a position to a
 * frame start or centre. Expected values are mostly exact, because an error of one tick can select
 * the wrong frame.
 */
#include "engine/time/Double128.h"
#include "engine/time/Rounding.h"
#include "engine/time/TimeScale.h"
#include "engine/time/TPos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuarnAV;

namespace {
// The number of ticks in one second; 8820000000 / 25 gives 352800000 ticks per frame.
constexpr LONGLONG kSecond = 8820000000LL;
constexpr LONGLONG kMax = std::numeric_limits<LONGLONG>::max();
constexpr LONGLONG kMin = std::numeric_limits<LONGLONG>::min();
} // namespace

TEST(Rounding, EveryModeOnTiesNegativesAndNonNumbers)
{
    struct Case {
        double x;
        LONGLONG nearestEven, down, up, towardZero, tiesUp;
    };
    // Ties tell the modes apart: -2.5 goes to -2 for nearest even, to -3 for down, and to -2 for
    // ties up. Values beyond 64 bits stop at the nearest limit, and a non-number becomes 0; a bare
    // cast from double would be undefined for both.
    const Case cases[] = {
        { 2.5, 2, 2, 3, 2, 3 },
        { -2.5, -2, -3, -2, -2, -2 },
        { 3.5, 4, 3, 4, 3, 4 },
        { -0.5, 0, -1, 0, 0, 0 },
        { 2.7, 3, 2, 3, 2, 3 },
        { -2.7, -3, -3, -2, -2, -3 },
        { 1e300, kMax, kMax, kMax, kMax, kMax },
        { -1e300, kMin, kMin, kMin, kMin, kMin },
        { std::nan(""), 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Round(c.x, Round_NearestEven), c.nearestEven);
        EXPECT_EQ(Round(c.x, Round_Down), c.down);
        EXPECT_EQ(Round(c.x, Round_Up), c.up);
        EXPECT_EQ(Round(c.x, Round_TowardZero), c.towardZero);
        EXPECT_EQ(Round(c.x, Round_NearestTiesUp), c.tiesUp);
    }
    // A mode outside the enumeration gives 0, not an unrounded or nearest value.
    EXPECT_EQ(Round(2.5, Round_Mode(7)), 0);
    EXPECT_EQ(RoundTiesUp32(-2.5), -2);
    // The 32-bit forms stop at the limits of LONG instead of dropping the upper bits.
    EXPECT_EQ(RoundTiesUp32(1e12), std::numeric_limits<LONG>::max());
    EXPECT_EQ(RoundDown32(-1e12), std::numeric_limits<LONG>::min());
    EXPECT_TRUE(IsWithin(1.0, 1.0000005, 1e-6));
    EXPECT_FALSE(IsWithin(1.0, 1.00001, 1e-6));
}

TEST(Double128, NormalisesTheFractionIntoTheOpenUnitInterval)
{
    struct Case {
        LONGLONG integer;
        double fraction;
        LONGLONG wantInteger;
        double wantFraction;
    };
    // Whole units in the fraction move into the integer part, and what remains keeps its sign: 5
    // and -1.5 become 4 and -0.5, not 3 and 0.5. Parts of opposite sign are thus a normal state.
    const Case cases[] = {
        { 0, 2.75, 2, 0.75 },
        { 0, -1.0, -1, 0.0 },
        { 0, 0.999, 0, 0.999 },
        { 5, -1.5, 4, -0.5 },
        { kMax, 1.0, kMin, 0.0 }, // the integer part wraps
    };
    for (const Case& c : cases) {
        CDouble128 v(c.integer, c.fraction);
        EXPECT_EQ(v.GetInteger(), c.wantInteger);
        EXPECT_EQ(v.GetFraction(), c.wantFraction);
    }
    CDouble128 fromDouble(-7.25);
    EXPECT_EQ(fromDouble.GetInteger(), -7);
    EXPECT_EQ(fromDouble.GetFraction(), -0.25);
}

TEST(Double128, ComparesRepresentationsNotValues)
{
    // Both stand for 0.5 but are stored as 1 - 0.5 and 0 + 0.5, so they compare unequal. Convert
    // to double, as below, to compare small values.
    EXPECT_NE(CDouble128(1LL, -0.5), CDouble128(0LL, 0.5));
    EXPECT_EQ(CDouble128(3LL, 0.25), CDouble128(3.25));
    EXPECT_EQ(double(CDouble128(1LL, -0.5)), 0.5);
}

TEST(Double128, ArithmeticKeepsTheWholeTicksExact)
{
    using Parts = std::pair<LONGLONG, double>;
    // Exposes both stored parts, since a comparison of the plain value would hide how it is split.
    auto parts = [](const CDouble128& v) { return Parts(v.GetInteger(), v.GetFraction()); };
    EXPECT_EQ(parts(CDouble128(3LL, 0.25) + CDouble128(2LL, 0.5)), Parts(5, 0.75));
    // 0.25 - 0.5 is -0.25, and no unit is borrowed from the integer part, so the result is 1 and
    // -0.25.
    EXPECT_EQ(parts(CDouble128(3LL, 0.25) - CDouble128(2LL, 0.5)), Parts(1, -0.25));
    EXPECT_EQ(parts(CDouble128(3LL, 0.25) + 1.75), Parts(5, 0.0));
    // 3.5 * 2.25 = 7.875; the cross products 3 * 0.25 and 0.5 * 2 have to be carried into the
    // integer part.
    EXPECT_EQ(parts(CDouble128(3LL, 0.5) * CDouble128(2LL, 0.25)), Parts(7, 0.875));
    EXPECT_EQ(parts(CDouble128(2LL, 0.5) * 3.0), Parts(7, 0.5));
    EXPECT_EQ(parts(-CDouble128(2LL, 0.5)), Parts(-2, -0.5));
    EXPECT_EQ(parts(CDouble128(7) / CDouble128(2.0)), Parts(3, 0.5));
    // Division cuts toward zero, so -3.5 is split into -3 and -0.5 and not into -4 and 0.5.
    EXPECT_EQ(parts(CDouble128(-7) / CDouble128(2.0)), Parts(-3, -0.5));
    CDouble128 third = 1 / CDouble128(3);
    EXPECT_EQ(third.GetInteger(), 0);
    EXPECT_DOUBLE_EQ(third.GetFraction(), 1.0 / 3.0);
    EXPECT_EQ(parts(9.0 / CDouble128(4)), Parts(2, 0.25));
}

TEST(Double128, MultiplySplitsTheExactProduct)
{
    // 0.1 is a little above a tenth; at 10^17 that excess is more than half a unit,
    // which a product rounded to any float format would lose.
    CDouble128 p = CDouble128::Multiply(0.1, 100000000000000000LL);
    EXPECT_EQ(p.GetInteger(), 10000000000000000LL);
    EXPECT_DOUBLE_EQ(p.GetFraction(), 0.5551115123125783);
    CDouble128 n = CDouble128::Multiply(-0.5, 3);
    EXPECT_EQ(n.GetInteger(), -1);
    EXPECT_EQ(n.GetFraction(), -0.5);
    // Infinity has no integer part; it is kept in the fraction so that it remains visible to the
    // caller.
    CDouble128 inf = CDouble128::Multiply(std::numeric_limits<double>::infinity(), 2);
    EXPECT_EQ(inf.GetInteger(), 0);
    EXPECT_TRUE(std::isinf(inf.GetFraction()));
}

TEST(Double128, RoundsEachModeOnAMixedSignValue)
{
    // 5 + (-0.3) stands for 4.7.
    CDouble128 v = CDouble128::FromParts(5, -0.3);
    EXPECT_EQ(v.Round(Round_NearestEven), 5);
    EXPECT_EQ(v.Round(Round_Down), 4);
    EXPECT_EQ(v.Round(Round_Up), 5);
    // Dropping the fraction would give 5. The value is 4.7, so rounding toward zero has to step
    // down when the two parts have opposite signs.
    EXPECT_EQ(v.Round(Round_TowardZero), 4);
    EXPECT_EQ(v.Round(Round_NearestTiesUp), 5);
    EXPECT_EQ(CDouble128::FromParts(-5, 0.3).Round(Round_TowardZero), -4);
    EXPECT_EQ(CDouble128::FromParts(0, -0.3).Round(Round_TowardZero), 0);
    // 1 - 0.5 is a tie at 0.5 and goes up to 1, the same as for the plain double.
    EXPECT_EQ(CDouble128::FromParts(1, -0.5).Round(Round_NearestTiesUp), 1);
    EXPECT_EQ(v.Round(Round_Mode(5)), 0);
}

TEST(TickValues, SecondsRoundHalfTicksUpward)
{
    CTPos p;
    p.SetSeconds(1.0);
    EXPECT_EQ(p.Ticks(), kSecond);
    EXPECT_DOUBLE_EQ(p.GetSeconds(), 1.0);
    // Two and a half ticks give 3 and minus two and a half give -2: ties go upward, not away from
    // zero.
    p.SetSeconds(2.5 / 8.82e9);
    EXPECT_EQ(p.Ticks(), 3);
    p.SetSeconds(-2.5 / 8.82e9);
    EXPECT_EQ(p.Ticks(), -2);
    // A double argument means seconds, while an integer argument means ticks, so CTDur(1) and
    // CTDur(1.0) are far apart.
    EXPECT_EQ(CTDur(0.5).Ticks(), kSecond / 2);
    p.SetSeconds(std::nan(""));
    EXPECT_EQ(p.Ticks(), 0);
}

TEST(TickValues, UnitConversionsTruncateTowardZero)
{
    EXPECT_EQ(CTPos(-1).Get100Nanoseconds(), 0);
    EXPECT_EQ(CTPos(-1).GetMilliseconds(), 0);
    EXPECT_EQ(CTPos(-8820001).GetMilliseconds(), -1);
    // One unit of 100 nanoseconds is 882 ticks; 1763 is one tick short of two units and gives 1.
    EXPECT_EQ(CTPos(1763).Get100Nanoseconds(), 1);
    CTPos p;
    p.Set100Nanoseconds(10);
    EXPECT_EQ(p.Ticks(), 8820);
}

TEST(TickValues, ConstructorsExtendBySignednessAndSumsWrap)
{
    // The signed 32-bit value keeps its sign, while the unsigned one with the same bits becomes
    // 4294967295.
    EXPECT_EQ(CTPos(LONG(-1)).Ticks(), -1);
    EXPECT_EQ(CTPos(DWORD(0xFFFFFFFF)).Ticks(), 0xFFFFFFFFLL);
    CTPos p(kMax);
    // Passing the largest tick count wraps to the smallest, and the decrements below wrap back.
    // Callers have to check their ranges themselves.
    p += CTDur(1);
    EXPECT_EQ(p.Ticks(), kMin);
    ++p;
    EXPECT_EQ(p.Ticks(), kMin + 1);
    p--;
    --p;
    EXPECT_EQ(p.Ticks(), kMax);
}

// Which mixes compile is checked beside the types; here, what the allowed ones give.
TEST(TickValues, TypedArithmeticWrapsLikeTheTickCounts)
{
    EXPECT_EQ((CTPos(kMin) - CTPos(1)).Ticks(), kMax);
    EXPECT_EQ((CTPos(-3) - CTPos(5)).Ticks(), -8);
    EXPECT_EQ((CTPos(kMax) + CTDur(1)).Ticks(), kMin);
    EXPECT_EQ((CTDur(5) + CTPos(3)).Ticks(), 8);
    EXPECT_EQ((CTPos(3) - CTDur(5)).Ticks(), -2);
    EXPECT_EQ((CTDur(kMin) - CTDur(1)).Ticks(), kMax);
    // kMax / 2 + 1 is 2^62; doubled it is 2^63, one past the largest value, and so wraps to the
    // smallest.
    EXPECT_EQ((CTDur(kMax / 2 + 1) * 2).Ticks(), kMin);
    EXPECT_EQ((3 * CTDur(-7)).Ticks(), -21);
    EXPECT_EQ((CTDur(kSecond) * DWORD(3)).Ticks(), 3 * kSecond);
    EXPECT_EQ((-CTDur(5)).Ticks(), -5);
    // The smallest value has no positive counterpart in 64 bits and is its own negative.
    EXPECT_EQ((-CTDur(kMin)).Ticks(), kMin);
    CTDur frames(352800000);
    frames *= 25;
    EXPECT_TRUE(frames == CTDur(kSecond));
    // Order is that of the tick counts, negative ones included.
    EXPECT_TRUE(CTPos(-1) < CTPos(0));
    EXPECT_TRUE(CTPos(kMin) < CTPos(kMax));
    EXPECT_TRUE(CTDur(kMax) > CTDur(kMin));
    EXPECT_TRUE(CTPos(7) <= CTPos(7) && CTPos(7) >= CTPos(7));
    EXPECT_TRUE(CTDur(7) != CTDur(8));
}

TEST(TickValues, HashFoldsTheTwoHalves)
{
    EXPECT_EQ(CTPos(0x0000000100000002LL).GetHash(), 3u);
    // For -1 both halves are all ones and cancel to 0, the same hash as for position 0.
    EXPECT_EQ(CTPos(-1).GetHash(), 0u);
}

TEST(StandardRates, EveryRowConvertsExactlyBothWays)
{
    struct Row {
        double rate;
        LONGLONG count, ticks;
        double scale;
    };
    // The fractional rates stand for exact ratios: 24000 frames at 23.976 fill 1001 seconds,
    // 8828820000000 ticks, so one frame is 367867500. The count column is chosen so that the ticks
    // come out whole.
    const Row rows[] = {
        { 23.976, 24000, 8828820000000LL, 367867500.0 },
        { 25.0, 1, 352800000LL, 352800000.0 },
        { 29.97, 30000, 8828820000000LL, 294294000.0 },
        { 1000.0, 1, 8820000LL, 8820000.0 },
        { 8000.0, 1, 1102500LL, 1102500.0 },
        { 11025.0, 1, 800000LL, 800000.0 },
        { 22050.0, 1, 400000LL, 400000.0 },
        { 44100.0, 1, 200000LL, 200000.0 },
        { 48000.0, 1, 183750LL, 183750.0 },
        { 96000.0, 1, 91875LL, 91875.0 },
        { 10000000.0, 1, 882LL, 882.0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        ASSERT_NE(FindStandardRate(row.rate), nullptr);
        CTDur d;
        d.SetSamplesAtRate(row.count, row.rate);
        EXPECT_EQ(d.Ticks(), row.ticks);
        EXPECT_EQ(d.GetSamplesAtRate(row.rate), row.count);
        // The second route converts in place: the object first holds a frame count and afterwards
        // ticks, and the reverse call must restore the count.
        CTDur c(row.count);
        c.SetToStandardRate(row.rate);
        EXPECT_EQ(c.Ticks(), row.ticks);
        c.SetFromStandardRate(row.rate);
        EXPECT_EQ(c.Ticks(), row.count);
        EXPECT_EQ(GetScaleToStandard(row.rate), row.scale);
        // The inverse scale is usually not a whole double, so it gets a tolerance while the
        // forward scale is compared exactly.
        EXPECT_NEAR(GetScaleFromStandard(row.rate) * row.scale, 1.0, 1e-15);
    }
}

TEST(StandardRates, TelevisionRatesCountWholeFramesOnly)
{
    // A second holds about 29.97 frames, and the last one is not finished, so 29 are counted. For
    // negative positions the part frame is cut toward zero as well, giving -29.
    EXPECT_EQ(CTPos(kSecond).GetSamplesAtRate(29.97), 29);
    EXPECT_EQ(CTPos(1001 * kSecond).GetSamplesAtRate(29.97), 30000);
    EXPECT_EQ(CTPos(44100 * 200000LL).GetSamplesAtRate(44100.0), 44100);
    EXPECT_EQ(CTPos(-kSecond).GetSamplesAtRate(29.97), -29);
}

TEST(StandardRates, MatchWithinATolerance)
{
    // 0.0005 away from 29.97 still matches the row, 0.002 away does not. Negative rates and
    // non-numbers match nothing.
    EXPECT_NE(FindStandardRate(29.9705), nullptr);
    EXPECT_EQ(FindStandardRate(29.972), nullptr);
    EXPECT_EQ(FindStandardRate(-1.0), nullptr);
    EXPECT_EQ(FindStandardRate(std::nan("")), nullptr);
    // 29.972 goes through floating point: one second holds 29.972 frames, rounded.
    EXPECT_EQ(CTPos(kSecond).GetSamplesAtRate(29.972), 30);
    CTDur d;
    d.SetSamplesAtRate(29972, 29.972);
    // 29972 frames at 29.972 per second last exactly 1000 seconds.
    EXPECT_EQ(d.Ticks(), 1000 * kSecond);
}

TEST(StandardRates, RateZeroLeavesValuesAndScalesAtOne)
{
    CTPos p(12345);
    // Rate 0 belongs to streams without a frame length. A scale of 1 avoids a division by zero and
    // passes counts through as ticks, as the 77 below shows.
    p.SetToStandardRate(0.0);
    EXPECT_EQ(p.Ticks(), 12345);
    p.SetFromStandardRate(0.0);
    EXPECT_EQ(p.Ticks(), 12345);
    EXPECT_EQ(GetScaleToStandard(0.0), 1.0);
    EXPECT_EQ(GetScaleFromStandard(0.0), 1.0);
    p.SetSamplesAtRate(77, 0.0);
    EXPECT_EQ(p.Ticks(), 77);
}

TEST(StandardRates, NonStandardRatesGoThroughExtendedValues)
{
    CTDur d(25);
    d.SetToStandardRate(12.5);
    // 25 frames at 12.5 per second are 2 seconds, and one frame is 8820000000 / 12.5 = 705600000
    // ticks.
    EXPECT_EQ(d.Ticks(), 2 * kSecond);
    d.SetFromStandardRate(12.5);
    EXPECT_EQ(d.Ticks(), 25);
    EXPECT_EQ(GetScaleToStandard(12.5), 705600000.0);
}

// Ten hours at 29.97 (and thirteen at 23.976) is past the point where ticks times
// the frame count of a row leaves 64 bits; the counts must still be exact.
TEST(StandardRates, LongPositionsConvertWithoutOverflow)
{
    struct Case {
        double rate;
        LONGLONG frames;
        LONGLONG ticksPerFrame;
    };
    // In the first row the ticks are about 3.2 * 10^14; times 30000 that is about 9.5 * 10^18,
    // just above the 64-bit limit of 9.2 * 10^18. The ticks of the last row still fit, so only
    // intermediate products can overflow.
    const Case cases[] = {
        { 29.97, 1078921, 294294000 },   // about 10 hours
        { 23.976, 1122000, 367867500 },  // about 13 hours
        { 29.97, 30000000000LL, 294294000 }, // about 31 years
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const LONGLONG ticks = c.frames * c.ticksPerFrame;
        CTPos p;
        p.SetSamplesAtRate(c.frames, c.rate);
        EXPECT_EQ(p.Ticks(), ticks);
        EXPECT_EQ(p.GetSamplesAtRate(c.rate), c.frames);
        // The last tick before the next boundary still belongs to the same frame; rounding to
        // nearest would give one frame more.
        EXPECT_EQ(CTPos(ticks + c.ticksPerFrame - 1).GetSamplesAtRate(c.rate), c.frames);
        CTPos q(c.frames);
        q.SetToStandardRate(c.rate);
        EXPECT_EQ(q.Ticks(), ticks);
        q.SetFromStandardRate(c.rate);
        EXPECT_EQ(q.Ticks(), c.frames);
    }
}

TEST(QuantizeToFrames, EachTypeAtTwentyFiveFramesPerSecond)
{
    constexpr LONGLONG F = 352800000; // one frame
    struct Case {
        LONGLONG pos;
        LONGLONG want[8];
    };
    // Columns follow the type number: 0 next centre at or after the position, 1 last centre at or
    // before it, 2 nearest centre, 3 floor, 4 ceiling, 5 nearest start with ties up. 7 gives the
    // start of the frame whose centre column 1 found: 1.25 frames lead to centre 0.5 and so to 0.
    // The negative row tells flooring from cutting toward zero.
    const Case cases[] = {
        // 1.5 frames: centre of frame 1.
        { 3 * F / 2, { 3 * F / 2, 3 * F / 2, 3 * F / 2, F, 2 * F, 2 * F, F, F } },
        // 1.25 frames.
        { 5 * F / 4, { 3 * F / 2, F / 2, 3 * F / 2, F, 2 * F, F, F, 0 } },
        // Exactly frame 2.
        { 2 * F, { 5 * F / 2, 3 * F / 2, 5 * F / 2, 2 * F, 2 * F, 2 * F, 2 * F, F } },
        // -1.25 frames.
        { -5 * F / 4, { -F / 2, -3 * F / 2, -3 * F / 2, -2 * F, -F, -F, -F, -2 * F } },
    };
    for (const Case& c : cases) {
        for (int type = 0; type < 8; ++type) {
            SCOPED_TRACE(testing::Message() << "pos " << c.pos << " type " << type);
            CTPos p(c.pos);
            QuantizeToFrames(p, 25.0, QuantizeType(type));
            EXPECT_EQ(p.Ticks(), c.want[type]);
        }
    }
    CTPos p(5 * F / 4);
    // An unknown type leaves the position where it was.
    QuantizeToFrames(p, 25.0, QuantizeType(8));
    EXPECT_EQ(p.Ticks(), 5 * F / 4);
}

// Frame boundaries at 29.97 are whole ticks, but the scale from ticks to frames is
// not a whole double; a boundary must still count as the frame it starts.
TEST(QuantizeToFrames, ExactFrameBoundariesStayPut)
{
    struct Rate {
        double rate;
        LONGLONG ticksPerFrame;
    };
    const Rate rates[] = { { 29.97, 294294000 }, { 23.976, 367867500 }, { 25.0, 352800000 } };
    for (const Rate& r : rates) {
        // The large frame number magnifies any error in the scale, and -3 covers the side where
        // cutting toward zero and flooring differ.
        for (LONGLONG frame : { 1LL, 7LL, 1000LL, 1078921LL, -3LL }) {
            SCOPED_TRACE(testing::Message() << r.rate << " frame " << frame);
            // Floor and ceiling are the sensitive ones: an error just below the boundary would
            // send floor back a whole frame, and one just above would send ceiling forward.
            for (QuantizeType type : { Quantize_Floor, Quantize_Ceiling, Quantize_Nearest }) {
                CTPos p(frame * r.ticksPerFrame);
                QuantizeToFrames(p, r.rate, type);
                EXPECT_EQ(p.Ticks(), frame * r.ticksPerFrame);
            }
            CTPos centre(frame * r.ticksPerFrame);
            QuantizeToFrames(centre, r.rate, Quantize_NearestCentre);
            // All three frame lengths are even, so the half frame is a whole number of ticks,
            // 147147000 at 29.97.
            EXPECT_EQ(centre.Ticks(), frame * r.ticksPerFrame + r.ticksPerFrame / 2);
        }
    }
}

TEST(QuantizeToFrames, OtherRatesUseTheirScales)
{
    constexpr LONGLONG F = 705600000; // one frame at 12.5 per second
    CTPos p(3 * F / 2);
    // 12.5 is not a standard rate, so this takes the path through floating scales, yet follows the
    // same rules: 1.5 frames floor to 1 and round to 2, and 1.25 frames have their nearest centre
    // at 1.5.
    QuantizeToFrames(p, 12.5, Quantize_Floor);
    EXPECT_EQ(p.Ticks(), F);
    p = CTPos(3 * F / 2);
    QuantizeToFrames(p, 12.5, Quantize_Nearest);
    EXPECT_EQ(p.Ticks(), 2 * F);
    p = CTPos(5 * F / 4);
    QuantizeToFrames(p, 12.5, Quantize_NearestCentre);
    EXPECT_EQ(p.Ticks(), 3 * F / 2);
}
