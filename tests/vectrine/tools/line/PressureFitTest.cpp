// A pen stroke's pressure curve: the profile along the pen's path, its
// window averages, and the fitted curve normalised to the tablet's range;
// a pen that never moved or a tablet without a pressure range gives none.
#include "tools/line/PressureFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PenSample At(int x, int y, int pressure) { return PenSample { 0, 1, CPoint(x, y), pressure, true, true }; }

} // namespace

TEST(PressureFit, TheProfileRunsAlongThePenSkippingRepeatedPositions)
{
    const std::vector<PenSample> samples = { At(0, 0, 10), At(3, 4, 20), At(3, 4, 99), At(3, 6, 30) };
    const std::vector<Q2DDblPoint> profile = PressureFit::Profile(samples);
    ASSERT_EQ(profile.size(), 3u);
    EXPECT_EQ(profile[1].x, 5);
    EXPECT_EQ(profile[1].y, 20);
    EXPECT_EQ(profile[2].x, 7);
    EXPECT_EQ(profile[2].y, 30);
}

TEST(PressureFit, WindowsAverageThePressure)
{
    // Extents 16 x 16: half-width 1; a ramp keeps its ends.
    std::vector<Q2DDblPoint> profile;
    for (int i = 0; i <= 10; ++i)
        profile.emplace_back(i * 4, i * 100);
    const std::vector<Q2DDblPoint> smooth = PressureFit::Smooth(profile, 16, 16);
    ASSERT_GE(smooth.size(), 2u);
    EXPECT_EQ(smooth.front().x, 0);
    for (size_t i = 1; i < smooth.size(); ++i)
        EXPECT_GT(smooth[i].y, smooth[i - 1].y);
    // One window over everything still gives two points.
    const std::vector<Q2DDblPoint> wide = PressureFit::Smooth(profile, 10000, 10000);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[1].x, 40);
    EXPECT_EQ(wide[0].y, wide[1].y);
}

TEST(PressureFit, TheCurveIsNormalisedOrAbsentWhenItCannotBe)
{
    struct Case {
        const char* what;
        std::vector<Q2DDblPoint> points;
        int minimum, maximum;
        bool fitted;
    };
    const Case cases[] = {
        { "a ramp", { { 0, 0 }, { 500, 512 }, { 1000, 1023 } }, 0, 1023, true },
        { "an empty pressure range", { { 0, 0 }, { 1000, 1023 } }, 512, 512, false },
        { "a pen that never moved", { { 0, 100 }, { 0, 900 } }, 0, 1023, false },
        { "one point", { { 0, 100 } }, 0, 1023, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuarnGDI::CPressureProfile profile;
        profile.StartCurve(Q2DDblPoint(0, 0));
        EXPECT_EQ(PressureFit::FitPressureCurve(c.points, c.minimum, c.maximum, profile), c.fitted);
        EXPECT_EQ(profile.IsEmpty(), !c.fitted);
        if (!c.fitted)
            continue;
        EXPECT_DOUBLE_EQ(profile.GetLength(), 1.0);
        EXPECT_NEAR(profile.GetValueAtFraction(0), 0, 0.01);
        EXPECT_NEAR(profile.GetValueAtFraction(1), 1, 0.01);
        EXPECT_NEAR(profile.GetValueAtFraction(0.5), 0.5, 0.1);
    }
}
