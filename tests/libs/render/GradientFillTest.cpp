// The editors' gradients: colours and levels sampled over 0..1.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace QuarnGDI;
using namespace rendercheck;

namespace gradienttest {

// Keys go in out of position order, so the expected colours hold only if sampling orders them by
// position itself.
TEST(QuarnGDIGradientFill, KeysAreSampledStraightBetweenAndHeldBeyond)
{
    CGradientFill g;
    g.Add(CGradientColPos(RGB(255, 255, 255), 1));
    g.Add(CGradientColPos(RGB(0, 0, 0), 0.2));
    // These two share position 0.6, so the order they are added in matters: red ends the stretch
    // from 0.2 and blue starts the one to 1, and sampling exactly at 0.6 gives the later key,
    // blue.
    g.Add(CGradientColPos(RGB(255, 0, 0), 0.6));  // a hard step from red to blue at 0.6
    g.Add(CGradientColPos(RGB(0, 0, 255), 0.6));
    // At 0.4, halfway from black at 0.2 to red at 0.6, red is 127.5 and rounds up to 128; at 0.8,
    // halfway from blue to white, red and green do the same.
    const struct {
        double at;
        COLORREF want;
    } cases[] = {
        { -1, RGB(0, 0, 0) },        { 0.1, RGB(0, 0, 0) },     { 0.4, RGB(128, 0, 0) },
        { 0.6, RGB(0, 0, 255) },     { 0.8, RGB(128, 128, 255) }, { 1, RGB(255, 255, 255) },
        { 7, RGB(255, 255, 255) },
    };
    for (const auto &c : cases) EXPECT_EQ(g.GetRGBValue(c.at), c.want) << c.at;
    EXPECT_EQ(g.GetAlphaValue(1), 255);
    // Without keys there is nothing to hold, and the colour is black.
    EXPECT_EQ(CGradientFill().GetRGBValue(0.5), RGB(0, 0, 0));
    // One white key: white all along.
    CGradientFill white;
    white.Add(CGradientColPos(0xFFFFFF, 0));
    EXPECT_EQ(white.GetRGBValue(0.7), RGB(255, 255, 255));
}

TEST(QuarnGDIGradientFill, StopsOfAFillBecomeKeysThatFollowTheirEase)
{
    ColourIntPairs stops;
    CColourIntPair first(CRGBColour(RGB(0, 0, 0)), 0);
    first.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    stops.Add(first);
    stops.Add(CColourIntPair(CRGBColour(RGB(200, 100, 0)), 10000));
    const CGradientFill g(stops);
    // Stops count positions in 0..10000 and keys in 0..1, hence the division. 3125 is where the
    // curve is at its parameter 0.5: x is 0.3125 there and the eased value 0.6875.
    for (int p : { 0, 1500, 3125, 5000, 9000, 10000 }) {
        const COLORREF want = stops.GetRGBAt(p), got = g.GetRGBValue(p / 10000.0);
        // The keys only approximate the curve, so a difference of 2 is allowed; blue is 0 in both
        // stops and is not compared.
        EXPECT_TRUE(Near(GetRValue(got), GetRValue(want), 2) && Near(GetGValue(got), GetGValue(want), 2)) << p;
    }
    // The fill's shade is in the keys.
    const CGradientFill lighter(stops, 50);
    // A shade of 50 takes the black stop halfway to white, 127.5 rounded to 128.
    EXPECT_EQ(lighter.GetRGBValue(0), RGB(128, 128, 128));
}

TEST(QuarnGDIGradientFill, TransparencyListGivesTheLevels)
{
    ColourIntPairs colours, levels;
    colours.Add(CColourIntPair(CRGBColour(RGB(255, 0, 0)), 0));
    colours.Add(CColourIntPair(CRGBColour(RGB(0, 0, 255)), 10000));
    // The grey value of a level is the alpha itself, so halfway between 255 and 55 gives 155.
    levels.Add(CColourIntPair(CMonoColour(255), 0));
    levels.Add(CColourIntPair(CMonoColour(55), 10000));
    const CGradientFillWithTransparency g(colours, levels);
    EXPECT_EQ(g.GetRGBValue(0.5), RGB(128, 0, 128));
    EXPECT_EQ(g.GetAlphaValue(0), 255);
    EXPECT_EQ(g.GetAlphaValue(0.5), 155);
    EXPECT_EQ(g.GetAlphaValue(1), 55);
    EXPECT_TRUE(g.GetTransparencyPairs() == levels);
    // Without a transparency list: opaque.
    EXPECT_EQ(CGradientFillWithTransparency(colours, ColourIntPairs()).GetAlphaValue(0.3), 255);
}

}  // namespace gradienttest

// A stretch shaped through knots passes through each of them; knots come in
// x order, without non-numbers, and knots on the diagonal are a straight
// stretch. A stop without knots keeps its first-schema bytes; a knot count
// past the limit is damage.
TEST(QuarnGDIGradientFill, AStretchThroughKnotsPassesThroughEachKnot)
{
    CColourIntPair stop(CRGBColour(RGB(0, 0, 0)), 0);
    stop.SetKnots({ { 1, 1 }, { 0.7, 0.2 }, { std::nan(""), 0.5 }, { 0, 0 }, { 0.3, 0.6 } });
    // Five knots went in and the one with the NaN is dropped; sorting then puts (0.3, 0.6) at
    // index 1.
    ASSERT_EQ(stop.GetKnots().size(), 4u);
    EXPECT_EQ(stop.GetKnots()[1], Q2DDblPoint(0.3, 0.6));
    EXPECT_FALSE(stop.IsStraight());
    for (const auto &[u, eased] : { std::pair { 0.0, 0.0 }, { 0.3, 0.6 }, { 0.7, 0.2 }, { 1.0, 1.0 } })
        EXPECT_DOUBLE_EQ(stop.Ease(u), eased) << u;
    ColourIntPairs stops;
    stops.Add(stop);
    stops.Add(CColourIntPair(CRGBColour(RGB(200, 0, 0)), 10000));
    // Position 3000 is 0.3 of the stretch, which the knot eases to 0.6, and 0.6 of 200 is 120.
    EXPECT_EQ(GetRValue(stops.GetRGBAt(3000)), 120);
    const CGradientFill keys(stops);
    EXPECT_TRUE(Near(GetRValue(keys.GetRGBValue(0.7)), 40, 2));

    CColourIntPair other(CRGBColour(RGB(0, 0, 0)), 0);
    EXPECT_FALSE(other.HasSameProfile(stop));
    other.SetProfileOf(stop);
    EXPECT_TRUE(other == stop);
    other.SetKnots({ { 0, 0 }, { 0.4, 0.4 }, { 1, 1 } });
    EXPECT_TRUE(other.IsStraight());
    EXPECT_TRUE(other.GetKnots().empty());
    // The diagonal knots above left none stored, so the profile is copied again to give the Bezier
    // curve something to replace.
    other.SetProfileOf(stop);
    other.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    EXPECT_TRUE(other.GetKnots().empty()) << "a Bezier curve replaces the knots";

    const auto store = [](CColourIntPair &pair) {
        return StoreArchive([&](CArchive &ar) { pair.Serialize(ar); });
    };
    // Colour and position match those of the knotted stop, so the length of these bytes can locate
    // the knot count below.
    CColourIntPair bezier(CRGBColour(RGB(0, 0, 0)), 0);
    bezier.SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    const auto bezierBytes = store(bezier), knotBytes = store(stop);
    ASSERT_GE(bezierBytes.size(), 4u);
    EXPECT_EQ(bezierBytes[0], 1) << "no knots: the first schema";
    EXPECT_EQ(knotBytes[0], 2);
    CColourIntPair loaded;
    LoadArchive(knotBytes, [&](CArchive &ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded == stop);
    TestSupport::Bytes damaged = knotBytes;
    // The knot count follows the fields that both schemas share, so it starts where the Bezier
    // stop's bytes end.
    const size_t countAt = bezierBytes.size();
    // Raising the count's third byte adds 0x7F0000, over eight million knots.
    damaged[countAt + 2] = 0x7F;
    EXPECT_NE(LoadCause(damaged, [&](CArchive &ar) { loaded.Serialize(ar); }), -1);
}
