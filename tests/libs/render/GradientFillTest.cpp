// The editors' gradients: colours and levels sampled over 0..1.
#include "RenderCheck.h"
#include <gtest/gtest.h>

using namespace QuarnGDI;
using namespace rendercheck;

namespace gradienttest {

TEST(QuarnGDIGradientFill, KeysAreSampledStraightBetweenAndHeldBeyond)
{
    CGradientFill g;
    g.Add(CGradientColPos(RGB(255, 255, 255), 1));
    g.Add(CGradientColPos(RGB(0, 0, 0), 0.2));
    g.Add(CGradientColPos(RGB(255, 0, 0), 0.6));  // a hard step from red to blue at 0.6
    g.Add(CGradientColPos(RGB(0, 0, 255), 0.6));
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
    for (int p : { 0, 1500, 3125, 5000, 9000, 10000 }) {
        const COLORREF want = stops.GetRGBAt(p), got = g.GetRGBValue(p / 10000.0);
        EXPECT_TRUE(Near(GetRValue(got), GetRValue(want), 2) && Near(GetGValue(got), GetGValue(want), 2)) << p;
    }
    // The fill's shade is in the keys.
    const CGradientFill lighter(stops, 50);
    EXPECT_EQ(lighter.GetRGBValue(0), RGB(128, 128, 128));
}

TEST(QuarnGDIGradientFill, TransparencyListGivesTheLevels)
{
    ColourIntPairs colours, levels;
    colours.Add(CColourIntPair(CRGBColour(RGB(255, 0, 0)), 0));
    colours.Add(CColourIntPair(CRGBColour(RGB(0, 0, 255)), 10000));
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
