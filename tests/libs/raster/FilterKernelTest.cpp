// The filter kernel shapes and the sampled bins built from them.
#include <Raster/FilterKernel.h>
#include <Raster/ResampleKernelBins.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

using namespace Raster;

TEST(FilterKernel, ShapesSupportsAndScale)
{
    struct Case {
        FilterKernelType type;
        // The full width, not the reach to one side: the tent has support 2 and falls to 0 at
        // distance 1.
        double support;
        double at0, atQuarter, atHalf, atOne;
    } cases[] = {
        { FilterKernel_None, 1.0, 1.0, 1.0, 0.5, 0.0 },
        { FilterKernel_Box, 1.0, 1.0, 1.0, 0.5, 0.0 },
        { FilterKernel_SlopedBox, 1.5, 1.0, 1.0, 0.5, 0.0 },
        { FilterKernel_Tent, 2.0, 1.0, 0.75, 0.5, 0.0 },
        { FilterKernel_Cubic, 4.0, 1.0, 0.8671875, 0.5625, 0.0 },
    };
    for (const Case& c : cases) {
        // The kernel is released through _Destroy_, also when a failed ASSERT leaves the loop
        // early.
        std::unique_ptr<CFilterKernel, void (*)(CFilterKernel*)> k(CFilterKernel::_Create_(c.type),
                                                                   &CFilterKernel::_Destroy_);
        ASSERT_TRUE(k) << c.type;
        k->SetScale(1.0);
        EXPECT_DOUBLE_EQ(k->GetSupport(), c.support) << c.type;
        EXPECT_DOUBLE_EQ(k->GetValue(0.0), c.at0) << c.type;
        // The negative argument checks that the shape is symmetrical about 0.
        EXPECT_DOUBLE_EQ(k->GetValue(-0.25), c.atQuarter) << c.type;
        EXPECT_DOUBLE_EQ(k->GetValue(0.5), c.atHalf) << c.type;
        EXPECT_DOUBLE_EQ(k->GetValue(1.0), c.atOne) << c.type;
        // Twice as wide, half as high.
        k->SetScale(2.0);
        EXPECT_DOUBLE_EQ(k->GetSupport(), 2 * c.support) << c.type;
        // Doubling the scale reads the shape at half the distance and halves the height: the tent
        // at 0.5 becomes 0.75 / 2 = 0.375.
        EXPECT_DOUBLE_EQ(k->GetValue(0.5), c.atQuarter / 2) << c.type;
    }
    // An unknown type yields null, not some default shape.
    EXPECT_EQ(CFilterKernel::_Create_(FilterKernelType(9)), nullptr);
}

TEST(ResampleKernelBins, BinsHoldNormalisedTapsAroundEachPhase)
{
    CResampleKernel_Bins bins;
    // With 8 samples per point the phases run from -4 to 4, half a sample either way. The settings
    // come first, then Init, then SampleBins, and only then are bins read.
    bins.SetSamplesPerPoint(8);
    bins.SetScaleFactor(1.0);
    bins.SetFilterKernel(FilterKernel_Tent, 0.0, 1e300);
    ASSERT_TRUE(bins.Init());
    bins.SampleBins();
    // Phase 0: the sample itself.
    const auto& centre = bins.GetBin(0);
    EXPECT_EQ(centre.first, 0);
    // The tent is 0 at distance 1, so both neighbours drop out and a single tap remains.
    EXPECT_EQ(centre.last, 0);
    EXPECT_FLOAT_EQ(centre.coefficients[0], 1.0f);
    // Phase +2 of 8 (a quarter past): taps 0 and 1 at 3/4 and 1/4.
    const auto& quarter = bins.GetBin(2);
    EXPECT_EQ(quarter.first, 0);
    EXPECT_EQ(quarter.last, 1);
    EXPECT_FLOAT_EQ(quarter.coefficients[0], 0.75f);
    EXPECT_FLOAT_EQ(quarter.coefficients[1], 0.25f);
    // Phases beyond the ends are held to them.
    EXPECT_EQ(&bins.GetBin(100), &bins.GetBin(4));

    // Downsampling by 4 widens the kernel: more taps, still summing to 1.
    bins.SetScaleFactor(0.25);
    bins.SetFilterKernel(FilterKernel_Cubic, 0.0, 1e300);
    ASSERT_TRUE(bins.Init());
    bins.SampleBins();
    for (int phase = -4; phase <= 4; ++phase) {
        const auto& bin = bins.GetBin(phase);
        EXPECT_EQ(int(bin.coefficients.size()), bin.last - bin.first + 1);
        // The cubic's width of 4 becomes 4 / 0.25 = 16 source samples; the bound of 14 leaves room
        // for end taps of no weight.
        EXPECT_GE(bin.coefficients.size(), 14u) << phase;
        EXPECT_NEAR(std::accumulate(bin.coefficients.begin(), bin.coefficients.end(), 0.0), 1.0, 1e-5) << phase;
    }
    bins.SetScaleFactor(2.0);
    // A scale factor of 2 is refused by Init, so no bins are sampled after it.
    EXPECT_FALSE(bins.Init());
}
