#include "RasterTestBitmap.h"

#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <Raster/OuterGlowEffect.h>

#include <Common/Interpolater.h>
#include <Kernel/Ptr.h>
#include <Q2DLtTranslate.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

Raster::CLayerEffects ShadowAndGlow()
{
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetOffset(3, -2);
    shadow.SetBlur(1.5);
    shadow.SetColour(RGB(1, 2, 3));
    effects.SetEffect(shadow);
    Raster::COuterGlowEffect glow;
    glow.SetEnabled(true);
    glow.SetOpacity(100);
    effects.SetEffect(glow);
    effects.SetScale(1.25);
    return effects;
}

} // namespace

TEST(LayerEffects, StoreLoadStoreGivesTheSameBytes)
{
    const Raster::CLayerEffects effects = ShadowAndGlow();
    const Bytes stored = StoreArchive([&](CArchive& ar) { const_cast<Raster::CLayerEffects&>(effects).Serialize(ar); });
    Raster::CLayerEffects loaded;
    LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded == effects);
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { loaded.Serialize(ar); })), Hex(stored));
    // Every truncation and a newer schema are refused; so is an effect in a
    // slot without a kind.
    for (size_t size = 0; size < stored.size(); ++size)
        ASSERT_GT(LoadCause(Bytes(stored.begin(), stored.begin() + long(size)),
                            [](CArchive& ar) { Raster::CLayerEffects().Serialize(ar); }),
                  0)
            << size;
    EXPECT_EQ(LoadCause(Bytes().Dword(11), [](CArchive& ar) { Raster::CLayerEffects().Serialize(ar); }), 7);
    Bytes strange = Bytes().Dword(10).Double(1.0).Byte(0).Byte(0).Byte(1).Byte(1);
    EXPECT_GT(LoadCause(strange, [](CArchive& ar) { Raster::CLayerEffects().Serialize(ar); }), 0);
}

TEST(LayerEffects, CopiesCompareAndScale)
{
    Raster::CLayerEffects effects = ShadowAndGlow();
    Raster::CLayerEffects copy(effects);
    EXPECT_TRUE(copy == effects);
    EXPECT_TRUE(copy.IsAnyEnabled());
    copy.GetEffect(1)->SetEnabled(false);
    EXPECT_FALSE(copy == effects);
    copy.GetEffect(0)->SetEnabled(false);
    EXPECT_FALSE(copy.IsAnyEnabled());
    // The slots without a kind stay empty.
    EXPECT_EQ(copy.GetEffect(5), nullptr);

    // The shadow reaches its offset plus its blur's radius (1.5 x 1.25 -> 5),
    // the glow its radius (6 x 1.25 -> 22).
    const CRect out = effects.GetOutputRect(CRect(0, 0, 10, 10), nullptr, 1.0);
    EXPECT_EQ(out, CRect(-22, -22, 32, 32));
    effects.GetEffect(1)->SetEnabled(false);
    EXPECT_EQ(effects.GetOutputRect(CRect(0, 0, 10, 10), nullptr, 1.0), CRect(-1, -7, 19, 13));
    const CRect clip(0, 0, 12, 12);
    EXPECT_EQ(effects.GetOutputRect(CRect(0, 0, 10, 10), &clip, 1.0), CRect(0, 0, 12, 12));
    effects.ScaleBy(2.0);
    EXPECT_EQ(effects.GetInputRect(CRect(0, 0, 10, 10), nullptr), CRect(-19, -6, 13, 26));
}

TEST(LayerEffects, GlowSurroundsTheObjectAndFadesOutwards)
{
    RasterTest::CTestBitmap object(4, 4, Kernel::PixelFormat_32Alpha);
    object.Clear(0xFFFFFFFF);
    RasterTest::CTestBitmap target(24, 24, Kernel::PixelFormat_32Alpha);
    Raster::CLayerEffects effects;
    Raster::COuterGlowEffect glow;
    glow.SetEnabled(true);
    glow.SetBlur(2.0);
    glow.SetOpacity(255);
    effects.SetEffect(glow);
    effects.Open(&object, CRect(10, 10, 14, 14), CPoint(10, 10));
    ASSERT_TRUE(effects.Draw(&target, Q2DLtTranslate(0, 0), 255, 0, false, nullptr));
    effects.Close();
    const auto alphaAt = [&](LONG x, LONG y) { return int(target.GetBits(CPoint(x, y))[3]); };
    EXPECT_EQ(alphaAt(11, 11), 255);
    EXPECT_EQ(target.GetBits(CPoint(11, 11))[0], 255); // the object, white, on top
    EXPECT_GT(alphaAt(14, 12), alphaAt(16, 12));
    EXPECT_GT(alphaAt(16, 12), alphaAt(19, 12));
    EXPECT_GT(alphaAt(16, 12), 0);
    EXPECT_EQ(alphaAt(0, 0), 0);
    // Glow colour (yellow by default) where only the glow is.
    EXPECT_EQ(target.GetBits(CPoint(16, 12))[0], 0);
    EXPECT_EQ(target.GetBits(CPoint(16, 12))[2], 255);
}

TEST(LayerEffects, TweenFadesAnEffectInFromAMissingSlot)
{
    const Raster::CLayerEffects a = ShadowAndGlow();
    Raster::CLayerEffects b;
    b.SetScale(2.25);
    Raster::CLayerEffects between;
    Kernel::CPtr<QCInterpolater> quarter(new QCInterpolater(0.25));
    between.SetTween(b, a, quarter);
    EXPECT_DOUBLE_EQ(between.GetScale(), 2.0);
    const auto* shadow = dynamic_cast<const Raster::CDropShadowEffect*>(between.GetEffect(0));
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->IsEnabled());
    EXPECT_EQ(shadow->GetOpacity(), 48); // 191 x 0.25, rounded
    EXPECT_DOUBLE_EQ(shadow->GetOffsetX(), 3.0);
}
