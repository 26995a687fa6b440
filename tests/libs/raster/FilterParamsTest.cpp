// Image adjustments: the colour tables of brightness and contrast and of
// levels, the alpha filter's need of 32-bit pixels, lists applied in order,
// cancelling between rows, and parameters through an archive.
#include "RasterTestBitmap.h"

#include <Kernel/Gradient.h>
#include <Raster/AlphaLevelParams.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/EffectFilter.h>
#include <Raster/EffectFilterProgress.h>
#include <Raster/GradientMapParams.h>
#include <Raster/LevelsEffect.h>
#include <Raster/LevelsParams.h>
#include <Raster/RedEyeParams.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

using RasterTest::CTestBitmap;
using RasterTest::Pixel;

namespace {

// Runs the parameters' filter over the bitmap in place and returns its result code. The filter
// made by CreateFilter belongs to the caller, and a null pProgress is handed on as it is.
int Apply(const CFilterParams& params, Kernel::CBaseBitmap& bitmap, CEffectFilterProgress* pProgress = nullptr)
{
    std::unique_ptr<CEffectFilter> filter(params.CreateFilter());
    filter->SetProgress(pProgress);
    return filter->Apply(bitmap);
}

}  // namespace

TEST(FilterParams, BrightnessAndContrastTables)
{
    // Brightness moves a value by its percentage of 255, so 50 takes 100 to 227.5, rounded to 228.
    // Contrast stretches about 128: 50 doubles the distance from it, -50 halves it, -100 removes
    // it, and 100 leaves only black and white on either side.
    struct Case {
        int brightness, contrast;
        int in, out;
    } cases[] = {
        { 0, 0, 37, 37 },        // both 0: unchanged
        { 50, 0, 100, 228 },     // + 127.5
        { -100, 0, 200, 0 },     // clamped at black
        { 100, 0, 10, 255 },     // clamped at white
        { 0, 50, 100, 72 },      // (100 - 128) x 2 + 128
        { 0, 50, 160, 192 },
        { 0, -50, 0, 64 },       // (0 - 128) x 0.5 + 128
        { 0, -100, 255, 128 },   // all mid-grey
        { 0, 100, 127, 0 },      // thresholds at mid-grey
        { 0, 100, 129, 255 },
        { 0, 400, 129, 255 },    // kept within -100..100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << " " << c.contrast << " " << c.in);
        const CBrightnessContrastParams params(c.brightness, c.contrast);
        unsigned char table[256];
        params.MakeTable(table);
        EXPECT_EQ(table[c.in], c.out);
    }
}

TEST(FilterParams, TableFiltersChangeColoursAndKeepAlpha)
{
    for (Kernel::PixelFormat format : { Kernel::PixelFormat_24, Kernel::PixelFormat_32Alpha }) {
        CTestBitmap bitmap(5, 3, format);
        bitmap.Fill({ 100, 150, 200, 77 });
        ASSERT_EQ(Apply(CBrightnessContrastParams(20, 0), bitmap), CEffectFilter::Success);
        // 20 percent of 255 is 51, added to each colour. The 24-bit bitmap has no place for the
        // 77, so its alpha reads as 255. The pixel checked is the last of the last row, so the
        // filter has to cover the full size.
        const Pixel expected { 151, 201, 251, bitmap.GetBitsPerPixel() == 32 ? 77 : 255 };
        EXPECT_EQ(bitmap.At(4, 2), expected);
    }
    // Levels: input 50..200 onto the whole range, gamma 1.
    CLevelsParams levels(50, 200, 1.0, 0, 255);
    unsigned char table[256];
    levels.MakeTable(table);
    EXPECT_EQ(table[50], 0);
    // (125 - 50) / 150 is one half, and 127.5 rounds up to 128. The value 220 below lies past the
    // white point and is held at 255.
    EXPECT_EQ(table[125], 128);
    EXPECT_EQ(table[220], 255);
    // Points given upside down and a gamma of 0 still make a table.
    CLevelsParams odd(200, 100, 0.0, 0, 255);
    odd.MakeTable(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}

TEST(FilterParams, AutomaticContrastGoesByBrightnessWhereLevelsGoByChannel)
{
    // Pure blue beside pure yellow: each channel already spans 0..255, but
    // the pixels' brightness runs only from 29 to 226.
    CTestBitmap bitmap(8, 2, Kernel::PixelFormat_24);
    // Pixels list blue, green, red, alpha, so the left half is blue and the right half yellow.
    // With the usual weights 0.299, 0.587 and 0.114, blue has brightness 0.114 x 255 = 29 and
    // yellow the remaining 226.
    for (LONG x = 0; x < 8; ++x)
        for (LONG y = 0; y < 2; ++y)
            bitmap.Set(x, y, x < 4 ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 255, 255, 255 });
    CLevelsEffect levels;
    ASSERT_TRUE(levels.AutoLevels(bitmap));
    EXPECT_EQ(std::make_pair(levels.GetInputBlack(), levels.GetInputWhite()), std::make_pair(0, 255));
    ASSERT_TRUE(levels.AutoContrast(bitmap));
    EXPECT_EQ(std::make_pair(levels.GetInputBlack(), levels.GetInputWhite()), std::make_pair(29, 226));
    // One colour throughout has nothing to stretch.
    bitmap.Fill({ 40, 90, 200, 255 });
    // Equal darkest and brightest values would leave no range to stretch. The call still succeeds
    // and puts the points back to 0 and 255 instead of keeping 29 and 226 from the call before.
    ASSERT_TRUE(levels.AutoContrast(bitmap));
    EXPECT_EQ(std::make_pair(levels.GetInputBlack(), levels.GetInputWhite()), std::make_pair(0, 255));
}

TEST(FilterParams, TheAlphaFilterWantsThirtyTwoBits)
{
    CTestBitmap rgb(2, 2, Kernel::PixelFormat_24);
    EXPECT_EQ(Apply(CAlphaLevelParams(128), rgb), CEffectFilter::UnsupportedDepth);
    CTestBitmap argb(2, 2, Kernel::PixelFormat_32Alpha);
    argb.Fill({ 10, 20, 30, 255 });
    ASSERT_EQ(Apply(CAlphaLevelParams(128), argb), CEffectFilter::Success);
    EXPECT_EQ(argb.At(1, 1), (Pixel { 10, 20, 30, 128 }));
}

TEST(FilterParams, ListsApplyInOrderAndStopAtAFailure)
{
    // The test never deletes what it adds, so the list has to own its entries, the nested list
    // included.
    CCompositeFilterParams list;
    list.Add(new CBrightnessContrastParams(0, -100));  // everything mid-grey
    auto* pInner = new CCompositeFilterParams;
    pInner->Add(new CBrightnessContrastParams(10, 0));
    list.Add(pInner);
    EXPECT_TRUE(list.CanApplyAtDrawTime());
    CTestBitmap bitmap(3, 3, Kernel::PixelFormat_24);
    bitmap.Fill({ 0, 90, 255, 0 });
    ASSERT_EQ(Apply(list, bitmap), CEffectFilter::Success);
    // Contrast -100 first makes every channel 128, then brightness 10 adds 25.5 to give 153.5,
    // rounded to 154. In the opposite order the result would be 128, so this value proves the
    // order.
    EXPECT_EQ(bitmap.At(0, 0), (Pixel { 154, 154, 154, 255 }));

    list.Add(new CAlphaLevelParams(5));
    // One entry that cannot be applied at draw time is enough to make the whole list answer false.
    EXPECT_FALSE(list.CanApplyAtDrawTime());
    // The bitmap still has 24 bits, so the last entry fails and its code becomes the result of the
    // list.
    EXPECT_EQ(Apply(list, bitmap), CEffectFilter::UnsupportedDepth);
}

TEST(FilterParams, ACancelledFilterStopsBetweenRows)
{
    class CCancelAfter : public CEffectFilterProgress
    {
    public:
        // Cancels by the progress already reported, which makes the stopping row predictable
        // without a second thread.
        bool IsCancelled() const override { return GetProgress() >= 50; }
    } progress;
    // Ten rows over a range of 100 make 10 a row. After rows 0 to 4 the progress is 50,
    // IsCancelled answers true, and row 5 is never touched.
    progress.SetProgressDesiredRange(0, 100);
    CTestBitmap bitmap(4, 10, Kernel::PixelFormat_24);
    bitmap.Fill({ 0, 0, 0, 0 });
    EXPECT_EQ(Apply(CBrightnessContrastParams(100, 0), bitmap, &progress), CEffectFilter::Cancelled);
    EXPECT_EQ(progress.GetProgress(), 50);
    EXPECT_EQ(bitmap.At(0, 4)[0], 255);  // rows done stay done
    EXPECT_EQ(bitmap.At(0, 5)[0], 0);
}

TEST(FilterParams, ListsGoThroughAnArchiveAndOnlyParametersComeBack)
{
    CCompositeFilterParams list;
    list.Add(new CBrightnessContrastParams(-30, 45));
    list.Add(new CLevelsParams(10, 240, 1.5, 5, 250));
    list.Add(new CAlphaLevelParams(200));
    auto* pRedEye = new CRedEyeParams;
    pRedEye->AddPoint(CPoint(3, 4));
    pRedEye->AddRect(CRect(9, 8, 1, 2));
    list.Add(pRedEye);
    // Storing through a CObject pointer writes the class along with the data, so the load below
    // can create the right class knowing only the base type.
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&list); });
    CFilterParams* pLoaded = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ar >> pLoaded; });
    // Loading creates the object on the heap, and the caller has to delete it.
    std::unique_ptr<CFilterParams> loaded(pLoaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(list));

    // A serial object of another class where parameters belong is damage.
    CObArray other;
    const TestSupport::Bytes wrong = TestSupport::StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&other); });
    // LoadCause gives -1 when nothing was thrown, so any other value means the load was refused.
    // The delete is reached only if the load went through.
    EXPECT_NE(TestSupport::LoadCause(wrong, [](CArchive& ar) {
                  CFilterParams* p = nullptr;
                  ar >> p;
                  delete p;
              }),
              -1);
    // A list whose count runs past its bytes ends at the archive's end.
    TestSupport::Bytes truncated(bytes.begin(), bytes.end() - 8);
    EXPECT_NE(TestSupport::LoadCause(truncated, [](CArchive& ar) {
                  CFilterParams* p = nullptr;
                  ar >> p;
                  delete p;
              }),
              -1);
}

TEST(FilterParams, RedEyeTakesOutStrongRedOnlyInItsPlaces)
{
    CRedEyeParams params;
    params.AddRect(CRect(10, 10, 2, 2));  // normalised: 2..9 both ways
    params.AddPoint(CPoint(30, 30));      // 22..38 both ways
    // Adding the reach of 8 to INT_MAX, or taking it from INT_MIN, does not fit in an int, so such
    // a point tests the arithmetic at the limits as well as the clipping.
    params.AddPoint(CPoint(INT_MAX, INT_MIN));  // a damaged place far outside changes nothing
    EXPECT_EQ(params.GetRects().front(), CRect(2, 2, 10, 10));
    // Where red is strong, it is replaced by the mean of the other two channels: (40 + 60) / 2 =
    // 50, and 0 where both are 0. Blue, green and alpha stay. The rectangle leaves out its right
    // edge at 10, whereas a point's reach includes 38.
    struct Case {
        const char* what;
        int x, y;
        Pixel in, out;
    } cases[] = {
        { "red in the rectangle", 5, 5, { 40, 60, 200, 255 }, { 40, 60, 50, 255 } },
        { "red at the rectangle's right edge", 10, 5, { 40, 60, 200, 255 }, { 40, 60, 200, 255 } },
        { "red at the point's reach", 38, 22, { 0, 0, 255, 255 }, { 0, 0, 0, 255 } },
        { "red beyond the point's reach", 39, 30, { 0, 0, 255, 255 }, { 0, 0, 255, 255 } },
        { "dark red stays", 5, 6, { 0, 0, 60, 255 }, { 0, 0, 60, 255 } },
        { "orange stays", 6, 5, { 0, 150, 220, 255 }, { 0, 150, 220, 255 } },
        { "skin stays", 6, 6, { 120, 150, 220, 7 }, { 120, 150, 220, 7 } },
    };
    CTestBitmap bitmap(40, 40, Kernel::PixelFormat_32Alpha);
    bitmap.Fill({ 0, 0, 0, 255 });
    // All the cases share one bitmap and one Apply, so each needs a position of its own.
    for (const Case& c : cases)
        bitmap.Set(c.x, c.y, c.in);
    ASSERT_EQ(Apply(params, bitmap), CEffectFilter::Success);
    for (const Case& c : cases)
        EXPECT_EQ(bitmap.At(c.x, c.y), c.out) << c.what;

    CTestBitmap grey(4, 4, Kernel::PixelFormat_8);
    EXPECT_EQ(Apply(params, grey), CEffectFilter::UnsupportedDepth);

    // Points and rectangles make the comparison.
    CRedEyeParams other(params);
    EXPECT_TRUE(other.IsEqual(params));
    // Adding to the copy must leave the original alone, or the two would still compare equal.
    other.AddPoint(CPoint(1, 1));
    EXPECT_FALSE(other.IsEqual(params));
}

// A gradient map: luminance picks the colour, hard steps and ends hold,
// no stops is the grey ramp, and the stops survive an archive while a
// count past the limit is damage.
TEST(FilterParams, GradientMapsColourEachPixelByItsLuminance)
{
    CGradientMapParams params;
    COLORREF table[256];
    params.MakeTable(table);
    EXPECT_EQ(table[0], RGB(0, 0, 0));
    EXPECT_EQ(table[128], RGB(128, 128, 128));
    EXPECT_EQ(table[255], RGB(255, 255, 255));
    // Red to blue over the first half, a hard step to yellow at the middle.
    params.SetGradient({ { RGB(0, 0, 255), 5000 }, { RGB(255, 0, 0), 0 }, { RGB(255, 255, 0), 5000 } });
    // Positions count ten-thousandths, so 5000 is the middle. The stops were given out of order
    // and come back sorted, while the two at 5000 keep the order they were given in; that order
    // decides which side of the hard step is blue and which yellow.
    ASSERT_EQ(params.GetGradient().size(), 3u);
    EXPECT_EQ(params.GetGradient()[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(params.GetGradient()[1].colour, RGB(0, 0, 255));
    params.MakeTable(table);
    EXPECT_EQ(table[0], RGB(255, 0, 0));
    // 64 / 255 is 0.251, just over half way to the stop at 0.5, so blue has reached 128 and red
    // has fallen to 127.
    EXPECT_EQ(table[64], RGB(127, 0, 128));
    // 128 / 255 is 0.502, the first entry past the step. No stop follows, so yellow holds up to
    // 255.
    EXPECT_EQ(table[128], RGB(255, 255, 0));
    EXPECT_EQ(table[255], RGB(255, 255, 0));
    CGradientMapParams none;
    none.SetGradient({});
    none.MakeTable(table);
    EXPECT_EQ(table[77], RGB(77, 77, 77));

    CTestBitmap bitmap(2, 1, Kernel::PixelFormat_32Alpha);
    bitmap.Set(0, 0, { 0, 0, 0, 90 });
    bitmap.Set(1, 0, { 255, 255, 255, 200 });
    EXPECT_EQ(Apply(params, bitmap), CEffectFilter::Success);
    // The table holds COLORREF values with red in the lowest byte, while a pixel starts with blue,
    // so red appears here as 0, 0, 255. Alpha is not mapped.
    EXPECT_EQ(bitmap.At(0, 0), (Pixel { 0, 0, 255, 90 }));
    EXPECT_EQ(bitmap.At(1, 0), (Pixel { 0, 255, 255, 200 }));

    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&params); });
    CFilterParams* pLoaded = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ar >> pLoaded; });
    std::unique_ptr<CFilterParams> loaded(pLoaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), CFilterParams::TypeGradientMap);
    EXPECT_TRUE(loaded->IsEqual(params));
    EXPECT_FALSE(loaded->IsEqual(none));
    // Two bare integers stand in for a stored object, the second being a count one above the
    // limit. Serialize is called directly because no class was written ahead of them.
    const TestSupport::Bytes huge = TestSupport::StoreArchive([](CArchive& ar) { ar << 1 << (CGradientMapParams::MaxStops + 1); });
    EXPECT_NE(TestSupport::LoadCause(huge, [](CArchive& ar) { CGradientMapParams().Serialize(ar); }), -1);
}

// A kernel gradient's stops: a two-colour one its ends with all four bytes,
// another kind its colour at every hundredth, none the grey ramp.
TEST(FilterParams, GradientMapsTakeAKernelGradientsStops)
{
    CGradientMapParams params;
    // The top bytes 0x80 and 0xff are set on purpose: RGB() would leave them 0, and the checks
    // below show that they survive in both the stops and the table.
    const Kernel::CGradientSolid solid(0x80102030u, 0xff405060u);
    params.SetGradientFrom(&solid);
    ASSERT_EQ(params.GetGradient().size(), 2u);
    EXPECT_EQ(params.GetGradient()[0], (CGradientMapParams::Stop { 0x80102030u, 0 }));
    EXPECT_EQ(params.GetGradient()[1], (CGradientMapParams::Stop { 0xff405060u, 10000 }));
    COLORREF table[256];
    params.MakeTable(table);
    EXPECT_EQ(table[0], 0x80102030u);
    EXPECT_EQ(table[255], 0xff405060u);

    // Red up to the middle, blue from there.
    class CHalves : public Kernel::CGradient
    {
    public:
        CGradient* Clone() const override { return new CHalves; }
        // As a COLORREF 0x0000FF is red and 0xFF0000 blue; position 0.5 itself is already blue.
        DWORD GetQuadValueDword(double position) const override { return position < 0.5 ? 0x0000FFu : 0xFF0000u; }
        bool operator==(const CGradient& other) const override { return dynamic_cast<const CHalves*>(&other) != nullptr; }
    };
    const CHalves halves;
    params.SetGradientFrom(&halves);
    // Sampling at 0, 1, ... 100 hundredths includes both ends, which makes 101 stops, each 100
    // units after the last.
    ASSERT_EQ(params.GetGradient().size(), 101u);
    EXPECT_EQ(params.GetGradient()[37].position, 3700);
    params.MakeTable(table);
    // 100 / 255 = 0.39 and 200 / 255 = 0.78 each fall between two stops of one colour. Only
    // between the stops at 4900 and 5000 do red and blue mix, so entries near the middle are not
    // checked.
    EXPECT_EQ(table[100], 0x0000FFu);
    EXPECT_EQ(table[200], 0xFF0000u);

    // A null gradient clears the 101 stops set before it, which brings back the grey ramp.
    params.SetGradientFrom(nullptr);
    EXPECT_TRUE(params.GetGradient().empty());
    params.MakeTable(table);
    EXPECT_EQ(table[77], RGB(77, 77, 77));
}
