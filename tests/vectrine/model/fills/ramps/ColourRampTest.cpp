// Ramps, shading, whole-bitmap colour operations and transfer curves.
#include "../../RasterTestSupport.h"

#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"

#include <TestSupport/ArchiveBytes.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

using RasterTest::EntryColour;
using RasterTest::MakeBitmap;

namespace {

const Kernel::ColourOrder BGR = Kernel::ColourOrder_BGR;

// A ramp of n steps has n + 1 entries, so both ends have an entry of their own: 256 steps give
// indices 0 to 256. Even the last entry stays one below full, since (255 * 255) >> 8 is 254, which
// is 0xFE in each channel.
TEST(ColourRamp, TwoStopsBlendWithTheTopChannelAt254)
{
    const COLORREF colours[] = { RGB(0, 0, 0), RGB(255, 255, 255) };
    const int positions[] = { 0, 100 };
    const auto ramp = BuildColourRamp(2, colours, positions, BGR, 256);
    ASSERT_EQ(ramp.size(), 257u);
    EXPECT_EQ(ramp[0], 0u);
    EXPECT_EQ(ramp[256], 0x00FEFEFEu);
    // (255 * 127) >> 8 at the middle.
    EXPECT_EQ(EntryColour(ramp[128]), RGB(126, 126, 126));
    // The other colour order keeps the COLORREF layout.
    const COLORREF red[] = { RGB(255, 0, 0), RGB(255, 0, 0) };
    // Both stops are red, so the middle of a 4-step ramp shows only where the channel lands: the
    // low byte for the RGB order, bits 16 to 23 for BGR.
    EXPECT_EQ(BuildColourRamp(2, red, positions, Kernel::ColourOrder_RGB, 4)[2], 0x000000FEu);
    EXPECT_EQ(BuildColourRamp(2, red, positions, BGR, 4)[2], 0x00FE0000u);
    // No stops gives an empty vector, so a caller has to check before indexing.
    EXPECT_TRUE(BuildColourRamp(0, colours, positions, BGR, 256).empty());
}

TEST(ColourRamp, StopsSharingAPositionMakeAHardEdge)
{
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255) };
    const int positions[] = { 0, 50, 50, 100 };
    // With 100 steps an index equals a percent. Entry 50 still belongs to the interval that ends
    // there and 51 is the first of the next, so the zero-width interval between the two middle
    // stops yields no blended entry.
    const auto ramp = BuildColourRamp(4, colours, positions, BGR, 100);
    EXPECT_EQ(EntryColour(ramp[50]), RGB(254, 0, 0));
    EXPECT_EQ(EntryColour(ramp[51]), RGB(0, 0, 254));

    // Two stops at 0: no division by zero, the later stop from the start.
    const int atZero[] = { 0, 0, 60, 100 };
    const COLORREF three[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 255) };
    EXPECT_EQ(EntryColour(BuildColourRamp(4, three, atZero, BGR, 100)[0]), RGB(0, 254, 0));
}

TEST(ColourRamp, PastALastStopBelow100PaintsTheLastColour)
{
    const COLORREF colours[] = { RGB(0, 0, 0), RGB(255, 255, 255) };
    const int positions[] = { 0, 40 };
    // The last stop is at 40, and entries 41 to 100 repeat the value of entry 40 instead of
    // blending on.
    const auto ramp = BuildColourRamp(2, colours, positions, BGR, 100);
    for (int i : { 40, 41, 70, 100 })
        EXPECT_EQ(EntryColour(ramp[i]), RGB(254, 254, 254)) << i;
    // Half way to the stop at 40 the weight is 20 * 255 / 40 = 127, and (255 * 127) >> 8 is 126.
    EXPECT_EQ(EntryColour(ramp[20]), RGB(126, 126, 126));
}

// A negative percent scales each channel towards 0, a positive one moves it towards 255, with
// halves rounded up: at -50, 10 becomes 5; at 50, 10 becomes 10 + 245 / 2 = 132.5, so 133.
TEST(ColourRamp, ShadeDarkensAndLightens)
{
    struct Case {
        int percent;
        COLORREF expected;
    } cases[] = {
        { -100, RGB(0, 0, 0) }, { -50, RGB(64, 5, 100) }, { 0, RGB(128, 10, 200) },
        { 50, RGB(192, 133, 228) }, { 100, RGB(255, 255, 255) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadeColour(RGB(128, 10, 200), c.percent), c.expected) << c.percent;
}

TEST(ColourRamp, WholeBitmapOperationsKeepTheFourthByte)
{
    // The fourth byte starts as 0x7F so that a write of the whole pixel, rather than of its three
    // colour bytes, would show.
    auto bitmap = MakeBitmap(7, 3, 0x7F000000);
    FillBitmapWithColour(bitmap.get(), RGB(10, 20, 30));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(RasterTest::Raw(*bitmap, x, y), 0x7F0A141Eu);

    // The right and bottom edges are excluded, so the clip holds just the pixels (1, 1) and (2,
    // 1). Halving 10, 20, 30 there gives 5, 10, 15, while (0, 1) keeps the fill colour.
    bitmap->SetClipRect(CRect(1, 1, 3, 2));
    ShadeBitmap(bitmap.get(), -50);
    EXPECT_EQ(RasterTest::Raw(*bitmap, 1, 1), 0x7F050A0Fu);
    EXPECT_EQ(RasterTest::Raw(*bitmap, 0, 1), 0x7F0A141Eu);
}

TEST(ColourRamp, LuminanceColouringPicksTheGreyLevelsEntry)
{
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(0, 0, 255) };
    const int positions[] = { 0, 100 };
    // 255 steps make 256 entries, one for each grey level, so a level is used directly as the
    // index.
    const auto ramp = BuildColourRamp(2, colours, positions, BGR, 255);
    auto bitmap = MakeBitmap(4, 1);
    const BYTE levels[] = { 0, 77, 200, 255 };
    // Equal channels make the luminance the level itself. The write also zeroes the fourth byte,
    // which lets the whole pixel be compared with a ramp entry below.
    for (int x = 0; x < 4; ++x)
        *reinterpret_cast<DWORD*>(bitmap->GetBits(CPoint(x, 0))) = levels[x] * 0x010101u;
    ColouriseByLuminance(bitmap.get(), colours, positions, 2);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(RasterTest::Raw(*bitmap, x, 0), ramp[levels[x]]) << int(levels[x]);
}

TEST(ColourCurve, AnIntervalAtFullShareIsTheEndColour)
{
    const COLORREF stops[] = { RGB(0, 0, 0), RGB(200, 100, 50) };
    CColourCurve curves[2];
    // The first curve has a single sample at 0. The second covers 0 to 100 and gives its end stop
    // a share of 100 everywhere, so the black first stop must not show in the table.
    curves[0].SetSamples(0, 0, [](int) { return 0; });
    curves[1].SetSamples(0, 100, [](int) { return 100; });
    int positions[100];
    COLORREF table[100];
    ExpandColourCurves(stops, curves, 2, positions, table);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(table[i], RGB(200, 100, 50)) << i;
        ASSERT_EQ(positions[i], i);
    }
    const auto ramp = ResampleColourTable(table, BGR, 256);
    // Resampling returns exactly the number of entries asked for, unlike BuildColourRamp, which
    // adds one.
    ASSERT_EQ(ramp.size(), 256u);
    // Each blended channel is the sum of two truncated products: one low at most.
    for (DWORD entry : ramp) {
        const COLORREF c = EntryColour(entry);
        ASSERT_NEAR(GetRValue(c), 200, 1);
        ASSERT_NEAR(GetGValue(c), 100, 1);
        ASSERT_NEAR(GetBValue(c), 50, 1);
    }

    // A straight curve runs from the first stop to the second.
    curves[1].SetSamples(0, 100, [](int x) { return x; });
    ExpandColourCurves(stops, curves, 2, positions, table);
    EXPECT_EQ(table[0], RGB(0, 0, 0));
    // At 50 the share is 50, so the black stop adds nothing and (200, 100, 50) is halved.
    EXPECT_EQ(table[50], RGB(100, 50, 25));
}

TEST(ColourCurve, SavesAndLoadsItsSamplesAndHandles)
{
    CColourCurve curve;
    // The range includes both ends: samples 30 to 33 with the values 10 to 13, which is why the
    // end position is 33 after loading.
    curve.SetSamples(30, 33, [](int x) { return x - 20; });
    // Set after SetSamples, so the equality check covers a handle that was placed separately from
    // the samples.
    curve.m_second = Grabba(60, 10);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(&curve); });
    CColourCurve* loaded = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { loaded = static_cast<CColourCurve*>(ar.ReadObject(RUNTIME_CLASS(CColourCurve))); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(*loaded == curve);
    EXPECT_EQ(loaded->GetEndPosition(), 33);
    // ReadObject creates the object on the heap and the caller owns it.
    delete loaded;

    // Samples must be one per consecutive percent.
    TestSupport::Bytes gap;
    // Two samples follow the count. The second refers back to the first one's class with 0x8001,
    // the tag MFC writes for a class already in the archive.
    gap.Dword(10).Word(2).NewClass(10, "PPt").Dword(10).Dword(5).Dword(0).Word(0x8001).Dword(10).Dword(9).Dword(0);
    CColourCurve bad;
    EXPECT_EQ(TestSupport::LoadCause(gap, [&](CArchive& ar) { bad.Serialize(ar); }), CArchiveException::badIndex);
}

} // namespace
