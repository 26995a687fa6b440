/*
 * Checks the 256-entry tables that the adjustment sets produce, without drawing any picture. A set
 * writes itself into a target op through SetIntoTarget, and two helpers copy the op's table out so
 * that the tests can compare entries by value. The tests also pin down what merging, tweening and
 * comparing sets give back; a null from Merge or Mix is an expected answer there, not a failure.
 * The last test covers the spline on which the curves rest, including points that are unsorted,
 * not numbers or almost on top of each other.
 */
#include "effects/adjustments/ColourizeParams.h"
#include "effects/adjustments/CurvesParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/ThresholdParams.h"
#include "effects/adjustments/BrightnessParams.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"

#include <Kernel/HSL.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace QuarnAV;
using namespace QuarnAV::Effects;

namespace {

using Colours = std::array<DWORD, 256>;
using Bytes256 = std::array<BYTE, 256>;

// The table is copied out before op releases its object, so the result stands on its own. A failed
// SetIntoTarget is recorded but does not stop the helper, and the test goes on to compare whatever
// the op holds.
Colours LumTableOf(const CEffectParams& set)
{
    Kernel::CPtr<CLumTableOp> op(new CLumTableOp);
    EXPECT_TRUE(set.SetIntoTarget(op));
    Colours table;
    std::copy(op->GetTable(), op->GetTable() + 256, table.begin());
    return table;
}

Bytes256 ColourTableOf(const CEffectParams& set, int channel)
{
    Kernel::CPtr<CColourTableOp> op(new CColourTableOp);
    EXPECT_TRUE(set.SetIntoTarget(op));
    Bytes256 table;
    std::copy(op->GetTable(channel), op->GetTable(channel) + 256, table.begin());
    return table;
}

// Splits the pairs into the parallel arrays that Set takes and keeps their order, so any sorting
// is left to the spline.
Kernel::CSpline Curve(std::initializer_list<std::pair<double, double>> points)
{
    std::vector<double> xs, ys;
    for (const auto& [x, y] : points) {
        xs.push_back(x);
        ys.push_back(y);
    }
    Kernel::CSpline spline;
    spline.Set(xs.data(), ys.data(), LONG(xs.size()));
    return spline;
}

} // namespace

TEST(Threshold, TablesAndMerges)
{
    // lastBlack is the highest entry still expected to be black, and -1 means none is. At 0.5 the
    // limit is 0.5 * 255 = 127.5, taken up to 128, so 129 is the first white entry. A threshold of
    // 2.0 acts like 1.0, while -1.0 turns even entry 0 white.
    struct Case { double threshold; int lastBlack; };
    const Case cases[] = { { 0.0, 0 }, { 0.5, 128 }, { 1.0, 255 }, { 2.0, 255 }, { -1.0, -1 } };
    for (const Case& c : cases) {
        CThresholdParams set;
        set.SetThreshold(c.threshold);
        const Colours table = LumTableOf(set);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[size_t(i)], i <= c.lastBlack ? 0u : 0x00FFFFFFu) << c.threshold << " entry " << i;
    }
    CThresholdParams low, mid, top;
    low.SetThreshold(0.3);
    mid.SetThreshold(0.6);
    top.SetThreshold(1.0);
    // After low, a picture holds just black and white. A second threshold of 0.6 leaves both as
    // they are, so the pair equals 0.3 alone; a second threshold of 1.0 blackens white too, so the
    // pair equals 1.0.
    Kernel::CPtr<CEffectParams> a(low.Merge(&mid)), b(low.Merge(&top));
    EXPECT_DOUBLE_EQ(dynamic_cast<CThresholdParams&>(*a).GetThreshold(), 0.3);
    EXPECT_DOUBLE_EQ(dynamic_cast<CThresholdParams&>(*b).GetThreshold(), 1.0);
    // After a colour table the composition of the tables.
    CBrightnessParams brighter;
    Kernel::CPtr<CEffectParams> c(low.Merge(&brighter));
    EXPECT_TRUE(dynamic_cast<CLumTableExplicitParams*>(c.Get()));
    EXPECT_EQ(low.Mix(0.5), nullptr);
    EXPECT_FALSE(low.IsIdentity());
}

TEST(Colourize, LightnessFollowsLuminanceWithinItsOffset)
{
    CColourizeParams set;
    set.SetHue(0.5);
    set.SetSaturation(1.0);
    const Colours table = LumTableOf(set);
    EXPECT_EQ(table[0], RGB(0, 0, 0));
    EXPECT_EQ(table[255], RGB(255, 255, 255));
    EXPECT_EQ(table[128], Kernel::HSLToRGB(0.5, 1.0, 128 / 255.0));
    EXPECT_LE(table[128] & 0xFF, 1u); // cyan: (almost) no red
    for (double offset : { 1.0, -1.0 }) {
        // An offset of 1 or -1 outweighs any luminance, so the whole table must be flat white or
        // black despite the full saturation set above.
        set.SetLuminanceOffset(offset);
        const Colours flat = LumTableOf(set);
        for (DWORD entry : flat)
            ASSERT_EQ(entry, offset > 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    CThresholdParams next;
    EXPECT_EQ(set.Merge(&next), nullptr);
    CColourizeParams other;
    other.SetHue(0.9);
    // Position 2.0 goes past the other set: 0.5 + 2 * (0.9 - 0.5) = 1.3, which must be cut back to
    // 1.0.
    Kernel::CPtr<CEffectParams> mid(set.TweenParams(2.0, &other));
    EXPECT_DOUBLE_EQ(dynamic_cast<CColourizeParams&>(*mid).GetHue(), 1.0); // limited to 0..1
}

TEST(GradientMap, TablesTweensAndEquality)
{
    CGradientMapParams set;
    const Colours ramp = LumTableOf(set);
    EXPECT_EQ(ramp[0] & 0xFFFFFF, 0u);
    // 65793 is 0x010101, so multiplying by it repeats a grey level in three bytes: 100 becomes
    // 0x646464. The mask leaves the top byte out of the comparison.
    EXPECT_EQ(ramp[100] & 0xFFFFFF, 100u * 65793u);
    set.SetGradient(nullptr);
    const Colours grey = LumTableOf(set);
    for (DWORD i = 0; i < 256; ++i)
        ASSERT_EQ(grey[i], i * 65793u);

    // Tweens use black and white for a set without a gradient, and only the end
    // colours of the gradients.
    CGradientMapParams tinted;
    const Kernel::CGradientSolid redToBlue(0xff0000ffu, 0x80ff0000u);
    tinted.SetGradient(&redToBlue);
    Kernel::CPtr<CEffectParams> at0(tinted.TweenParams(0.0, &set));
    const auto* g0 = dynamic_cast<CGradientMapParams&>(*at0).GetGradient();
    ASSERT_TRUE(g0);
    EXPECT_TRUE(*g0 == redToBlue);
    // The tween must hold a gradient object of its own, since redToBlue is a local of this test.
    EXPECT_NE(g0, static_cast<const Kernel::CGradient*>(&redToBlue));
    Kernel::CPtr<CEffectParams> half(set.TweenParams(0.5, &tinted));
    const auto* g = dynamic_cast<CGradientMapParams&>(*half).GetGradient();
    // Black 0xff000000 and 0xff0000ff meet halfway at 0xff000080, as 127.5 goes up to 0x80. At the
    // other end white meets 0x80ff0000, and the alphas ff and 80 average to c0.
    EXPECT_EQ(g->GetQuadValueDword(0.0), 0xff000080u);
    EXPECT_EQ(g->GetQuadValueDword(1.0), 0xc0ff8080u);

    CGradientMapParams copy(tinted);
    EXPECT_EQ(copy.GetGradient(), tinted.GetGradient()); // shared, not cloned
    EXPECT_TRUE(copy == tinted);
    EXPECT_FALSE(set == tinted);
    CGradientMapParams another;
    another.SetGradient(&redToBlue);
    EXPECT_TRUE(another == tinted); // equal gradients, separate objects
    CBrightnessParams next;
    Kernel::CPtr<CEffectParams> merged(tinted.Merge(&next));
    EXPECT_TRUE(dynamic_cast<CLumTableExplicitParams*>(merged.Get()));
}

TEST(Curves, TablesFollowTheCurvesMasterLast)
{
    CCurvesParams set;
    EXPECT_TRUE(set.IsIdentity());
    set.SetSpline(Curve({ { 0, 0 }, { 0.5, 0.75 }, { 1, 1 } }), CCurvesParams::Channel_1);
    EXPECT_FALSE(set.IsIdentity());
    const Bytes256 lifted = ColourTableOf(set, 1);
    EXPECT_EQ(lifted[0], 0);
    EXPECT_EQ(lifted[255], 255);
    // Entry 128 lies at 128 / 255, just past the middle point, so it should be slightly above 0.75
    // * 255 = 191.25.
    EXPECT_NEAR(lifted[128], 192, 1);
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(lifted[size_t(i)], lifted[size_t(i - 1)]) << "monotone at " << i;
    EXPECT_EQ(ColourTableOf(set, 0)[77], 77);
    // The master curve inverts after the channel's own.
    set.SetSpline(Curve({ { 0, 1 }, { 1, 0 } }), CCurvesParams::Channel_Master);
    // The order shows in the result. Inverting last gives 255 - lifted[i], about 63 at entry 128;
    // inverting first would give lifted[255 - i], about 190 there.
    const Bytes256 both = ColourTableOf(set, 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(both[size_t(i)], 255 - lifted[size_t(i)]);
    EXPECT_FALSE(set.IsLinear());
    CCurvesParams other;
    // Two curve sets do not tween into a third one: the result is a set of explicit tables.
    Kernel::CPtr<CEffectParams> tween(set.TweenParams(0.5, &other));
    EXPECT_TRUE(dynamic_cast<CColourTableExplicitParams*>(tween.Get()));
    CCurvesParams copy(set);
    EXPECT_TRUE(copy == set);
    EXPECT_FALSE(copy == other);
}

TEST(KernelSpline, PassesThroughItsPointsAndStaysBetweenThem)
{
    const Kernel::CSpline s = Curve({ { 0.6, 0.2 }, { 0, 0 }, { 0.3, 0.9 }, { 1, 1 } }); // given out of order
    ASSERT_EQ(s.GetCount(), 4);
    EXPECT_DOUBLE_EQ(s.Evaluate(0.3), 0.9);
    EXPECT_DOUBLE_EQ(s.Evaluate(0.6), 0.2);
    EXPECT_DOUBLE_EQ(s.Evaluate(-5), 0.0);
    EXPECT_DOUBLE_EQ(s.Evaluate(5), 1.0);
    // The curve falls from 0.9 to 0.2 here between two rising stretches, where a plain cubic could
    // overshoot. The 1e-12 allows for rounding.
    for (double x = 0.3; x <= 0.6; x += 0.01) {
        EXPECT_LE(s.Evaluate(x), 0.9 + 1e-12);
        EXPECT_GE(s.Evaluate(x), 0.2 - 1e-12);
    }
    // Points that are not numbers are left out rather than sorted.
    const double xs[] = { 0.0, std::nan(""), 1.0 };
    const double ys[] = { 0.0, 0.5, 1.0 };
    Kernel::CSpline withNaN;
    withNaN.Set(xs, ys, 3);
    EXPECT_EQ(withNaN.GetCount(), 2);
    // Points a denormal apart overflow the slopes; the table still gets bytes.
    const double close[] = { 0.0, 2.5e-320, 1.0 };
    const double high[] = { 0.0, 1.0, 1.0 };
    Kernel::CSpline steep;
    // The first slope is 1 / 2.5e-320, far beyond the largest double of about 1.8e308, so it
    // becomes infinite.
    steep.Set(close, high, 3);
    BYTE table[256];
    steep.CreateTable(table, 256, 0.0, 1.0, 255.0, 0.0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}
