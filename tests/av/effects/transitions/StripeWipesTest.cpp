// Bands and blinds: their polygons at a progress, the polygon wipe drawing them,
// and their arithmetic.
#include "effects/compositors/PolygonTweenOp.h"
#include "effects/transitions/BandsParams.h"
#include "effects/transitions/BlindsParams.h"

#include "TransitionTestFrames.h"

#include <Q2DLtGeneral.h>
#include <Q2DPolyPolygon.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TransitionTest;

namespace StripeTest {

const CRect kStripeFrame(0, 0, 32, 16);
// A and B differ in every channel, and the tally depends on it: a mixed pixel must equal neither
// of them.
const Bgra kStripeA { 10, 20, 30, 255 };
const Bgra kStripeB { 200, 150, 100, 255 };

template <class T>
Kernel::CPtr<T> Stripes(double progress, double count, double angle = 0)
{
    Kernel::CPtr<T> set(new T);
    set->SetDIBFormat(CDIBFormat(kStripeFrame.Size()));
    set->SetProgress(progress);
    set->SetAngle(angle);
    // The two types name their count setter differently, and if constexpr drops the call that
    // would not compile for T. Any type but CBandsParams is taken to have SetBlindCount.
    if constexpr (std::is_same_v<T, CBandsParams>)
        set->SetBandCount(count);
    else
        set->SetBlindCount(count);
    return set;
}

// How many pixels of the frame show B, A, or something else.
struct Tally
{
    int a { 0 }, b { 0 }, other { 0 };
};

// Lets the set make its op and fill in the shape, runs it on solid A and B, and sorts the 32 x 16
// = 512 pixels by exact colour. Feathered or part-covered pixels land in other.
Tally Count(const CCompositorParams& set)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CPolygonTweenOp*>(target.Get());
    EXPECT_TRUE(op && set.SetIntoTarget(op));
    auto a = Solid(kStripeFrame, kStripeA);
    auto b = Solid(kStripeFrame, kStripeB);
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> out;
    EXPECT_EQ(op->ProcessFrames(out, a, b, &allocator, &kStripeFrame), CmdResult_Done);
    Tally tally;
    for (LONG y = 0; y < kStripeFrame.bottom; ++y)
        for (LONG x = 0; x < kStripeFrame.right; ++x) {
            const Bgra p = At(*out, x, y);
            (p == kStripeA ? tally.a : p == kStripeB ? tally.b : tally.other)++;
        }
    return tally;
}

} // namespace StripeTest

using namespace StripeTest;

TEST(StripeWipes, AtZeroAShowsAndAtOneBExactly)
{
    struct Case { const char* name; Kernel::CPtr<CCompositorParams> set; int b; };
    // Slanted stripes must reach the corners as well at progress 1, so 512 means there is no gap
    // anywhere. The refused counts leave A in full even at progress 1.
    const Case cases[] = {
        { "bands 0", Stripes<CBandsParams>(0, 3), 0 },
        { "bands 1", Stripes<CBandsParams>(1, 3), 512 },
        { "bands 1 at 30 degrees", Stripes<CBandsParams>(1, 4, std::numbers::pi / 6), 512 },
        { "bands 2.5, 1", Stripes<CBandsParams>(1, 2.5), 512 },
        { "blinds 0", Stripes<CBlindsParams>(0, 4), 0 },
        { "blinds 1", Stripes<CBlindsParams>(1, 4), 512 },
        { "blinds 1 at 45 degrees", Stripes<CBlindsParams>(1, 3, std::numbers::pi / 4), 512 },
        { "blinds 1 at 120 degrees", Stripes<CBlindsParams>(1, 2.5, 2 * std::numbers::pi / 3), 512 },
        // Counts no frame can hold draw nothing rather than loop on.
        { "bands 1e100", Stripes<CBandsParams>(1, 1e100), 0 },
        { "blinds -2", Stripes<CBlindsParams>(1, -2), 0 },
        // Fuzzing found a stored count of 41040 slits taking minutes.
        { "blinds 41040", Stripes<CBlindsParams>(1, 41040), 0 },
    };
    for (const Case& c : cases) {
        const Tally tally = Count(*c.set);
        EXPECT_EQ(tally.b, c.b) << c.name;
        EXPECT_EQ(tally.a + tally.b + tally.other, 512) << c.name;
        // At either end one picture has to show exactly: not a single edge pixel may be a mix.
        if (c.b == 0 || c.b == 512) {
            EXPECT_EQ(tally.other, 0) << c.name;
        }
    }
    // Half way, bands cover half of each band, blinds half of each slit's pitch.
    const Tally bands = Count(*Stripes<CBandsParams>(0.5, 4));
    // Four bands of 4 rows, each with 16 of the 32 columns: 4 * 4 * 16 = 256, with the edges on
    // pixel borders.
    EXPECT_EQ(bands.b, 256);
    const Tally blinds = Count(*Stripes<CBlindsParams>(0.5, 4));
    // Slit edges may cut through pixels; a mixed one counts as half B, and 8 pixels of slack take
    // up the error.
    EXPECT_NEAR(blinds.b + blinds.other / 2.0, 256, 8);
}

TEST(StripeWipes, BandsOfAFractionalCountAndTheirComb)
{
    auto set = Stripes<CBandsParams>(0.25, 2.5);
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    set->GetShape(polygons, transform);
    // Three rectangles, bands of 0.1, 0.4 and 0.5 of the height (16 x 750 units):
    // even bands from the left, the odd one from the right.
    ASSERT_EQ(polygons.GetPolygonCount(), 3);
    // At progress 0.25 a band is 0.25 * 24000 = 6000 units long, so the odd one starts at 24000 -
    // 6000 = 18000. The heights 1200, 4800 and 6000 add up to 12000, so no row is left out.
    const CRect want[] = { CRect(0, 0, 6000, 1200), CRect(18000, 1200, 24000, 6000), CRect(0, 6000, 6000, 12000) };
    for (int i = 0; i < 3; ++i) {
        Q2DArrayPoint ring;
        polygons.GetPolygon(i, ring);
        EXPECT_EQ(ring.GetBBox(), want[i]) << i;
    }
    // Past the middle the bands overlap: one comb.
    set->SetProgress(0.75);
    // At 0.75 the even bands reach 18000 and the odd one starts at 6000. The new shape has to
    // replace the three rectangles that polygons still holds.
    set->GetShape(polygons, transform);
    EXPECT_EQ(polygons.GetPolygonCount(), 1);
    // The shape maps onto the frame: the whole rotated box is the project.
    CRect box(0, 0, 24000, 12000);
    transform.ApplyToMaxRect(box);
    EXPECT_EQ(box, kStripeFrame);
}

TEST(StripeWipes, BlindAnglesFoldIntoHalfATurn)
{
    const auto shape = [](double angle) {
        Q2DPolyPolygon polygons;
        Q2DLtGeneral transform;
        Stripes<CBlindsParams>(0.4, 3, angle)->GetShape(polygons, transform);
        return polygons;
    };
    const auto same = [](const Q2DPolyPolygon& p, const Q2DPolyPolygon& q) {
        // The sizes are compared first so that the loop cannot index past the end of q. The slack
        // of 1 unit allows for rounding in angles that reach the same direction by different sums.
        if (p.GetPolygonCount() != q.GetPolygonCount() || p.GetPoints().GetSize() != q.GetPoints().GetSize())
            return false;
        for (INT_PTR i = 0; i < p.GetPoints().GetSize(); ++i)
            if (std::abs(p.GetPoints()[i].x - q.GetPoints()[i].x) > 1 || std::abs(p.GetPoints()[i].y - q.GetPoints()[i].y) > 1)
                return false;
        return true;
    };
    // A stripe looks the same after half a turn: 3 pi / 2 - pi = pi / 2, and in the next check -pi
    // / 4 + pi = 3 pi / 4.
    EXPECT_TRUE(same(shape(3 * std::numbers::pi / 2), shape(std::numbers::pi / 2)));
    EXPECT_TRUE(same(shape(-std::numbers::pi / 4), shape(3 * std::numbers::pi / 4)));
    // Angles a quarter turn apart must differ, or same could pass by accepting everything.
    EXPECT_FALSE(same(shape(std::numbers::pi / 4), shape(3 * std::numbers::pi / 4)));
    // ceil(3) + 1 slits.
    EXPECT_EQ(shape(0).GetPolygonCount(), 4);
}

TEST(StripeWipes, TweensScalesAndEquality)
{
    auto from = Stripes<CBandsParams>(0, 2);
    auto to = Stripes<CBandsParams>(0, 6);
    from->SetFeather(10);
    to->SetFeather(2000);
    to->SetAngle(1.0);
    std::unique_ptr<CParams> end(from->TweenParams(1.0, to));
    auto* bands = dynamic_cast<CBandsParams*>(end.get());
    ASSERT_TRUE(bands);
    EXPECT_EQ(bands->GetFeather(), 1000.0);
    EXPECT_EQ(bands->GetBandCount(), 6.0);
    EXPECT_EQ(bands->GetAngle(), 1.0);
    std::unique_ptr<CParams> quarter(from->TweenParams(0.25, to));
    // A quarter of the way from 2 to 6 bands: 2 + 0.25 * 4 = 3.
    EXPECT_EQ(static_cast<CBandsParams*>(quarter.get())->GetBandCount(), 3.0);
    EXPECT_EQ(from->TweenParams(0.5, Stripes<CBlindsParams>(0, 2)), nullptr);

    // The uneven scale is refused and leaves the feather at 10, as the next call shows with 10 * 3
    // = 30. The blinds below, whose feather was never set, accept it.
    EXPECT_FALSE(from->Scale(2.0, 1.0));
    EXPECT_TRUE(from->Scale(3.0));
    EXPECT_EQ(from->GetFeather(), 30.0);
    auto plain = Stripes<CBlindsParams>(0, 2);
    EXPECT_TRUE(plain->Scale(2.0, 1.0));

    auto twin = Stripes<CBlindsParams>(0.9, 2.0000005);
    // Counts 5e-7 apart still compare equal, and progress, 0 against 0.9, is not compared.
    EXPECT_TRUE(plain->operator==(static_cast<const CCompositorParams&>(*twin)));
    twin->SetBlindCount(2.1);
    EXPECT_FALSE(plain->operator==(static_cast<const CCompositorParams&>(*twin)));
    EXPECT_FALSE(plain->operator==(static_cast<const CCompositorParams&>(*Stripes<CBandsParams>(0, 2))));
}

TEST(StripeWipes, PolygonWipeWithoutPolygonsLeavesA)
{
    CPolygonTweenOp op;
    op.SetProjectRect(kStripeFrame);
    auto a = Solid(kStripeFrame, kStripeA);
    auto b = Solid(kStripeFrame, kStripeB);
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> out;
    // No shape was set, yet the op reports Done with A as the picture, not Nothing.
    EXPECT_EQ(op.ProcessFrames(out, a, b, &allocator, &kStripeFrame), CmdResult_Done);
    EXPECT_EQ(At(*out, 5, 5), kStripeA);
}
