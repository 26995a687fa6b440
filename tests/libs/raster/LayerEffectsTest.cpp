#include "RasterTestBitmap.h"

#include <Raster/BevelEffect.h>
#include <Raster/CastShadowEffect.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/InnerGlowEffect.h>
#include <Raster/InnerShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <Raster/OuterGlowEffect.h>

#include <Common/Interpolater.h>
#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtTranslate.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>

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
    EXPECT_EQ(LoadCause(Bytes().Dword(Raster::CLayerEffects::s_nSchema + 1),
                        [](CArchive& ar) { Raster::CLayerEffects().Serialize(ar); }),
              7);
    // Schema 10 knew only the first two slots.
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
    // Every slot has its kind, made when asked for and off.
    ASSERT_NE(copy.GetEffect(5), nullptr);
    EXPECT_FALSE(copy.GetEffect(5)->IsEnabled());
    EXPECT_EQ(copy.GetEffect(8), nullptr);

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

namespace {

// Every slot on, each with values of its own.
Raster::CLayerEffects EverySlot()
{
    Raster::CLayerEffects effects = ShadowAndGlow();
    for (int slot = 2; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        effects.GetEffect(slot)->SetEnabled(true);
    static_cast<Raster::CInnerShadowEffect*>(effects.GetEffect(2))->SetOffset(-2, 4);
    static_cast<Raster::CInnerGlowEffect*>(effects.GetEffect(3))->SetColour(RGB(9, 8, 7));
    auto* bevel = static_cast<Raster::CBevelEffect*>(effects.GetEffect(4));
    bevel->SetLight(100.0, 20.0);
    bevel->SetDepth(2.5);
    static_cast<Raster::CBevelEffect*>(effects.GetEffect(5))->SetSize(7.0);
    static_cast<Raster::CBevelEffect*>(effects.GetEffect(6))->SetHighlight(RGB(200, 201, 202));
    static_cast<Raster::CCastShadowEffect*>(effects.GetEffect(7))->SetSlant(1.0, -0.5, 0.25, 0.75);
    static_cast<Raster::CDropShadowEffect*>(effects.GetEffect(0))->SetSlant(1.0, 0.5, 0.0, 1.0);
    return effects;
}

// A 12 x 12 white square, opaque, drawn at (10, 10) of a 32 x 32 target
// (clear, or filled with a page colour) with the effects; the target's pixels.
std::unique_ptr<RasterTest::CTestBitmap> DrawSquare(Raster::CLayerEffects& effects,
                                                    const RasterTest::Pixel* page = nullptr)
{
    RasterTest::CTestBitmap object(12, 12, Kernel::PixelFormat_32Alpha);
    object.Clear(0xFFFFFFFF);
    auto target = std::make_unique<RasterTest::CTestBitmap>(32, 32, Kernel::PixelFormat_32Alpha);
    if (page != nullptr)
        target->Fill(*page);
    effects.Open(&object, CRect(10, 10, 22, 22), CPoint(10, 10));
    EXPECT_TRUE(effects.Draw(target.get(), Q2DLtTranslate(0, 0), 255, 0, false, nullptr));
    effects.Close();
    return target;
}

} // namespace

TEST(LayerEffects, EverySlotStoresAndLoadsAsItWas)
{
    Raster::CLayerEffects effects = EverySlot();
    const Bytes stored = StoreArchive([&](CArchive& ar) { effects.Serialize(ar); });
    Raster::CLayerEffects loaded;
    LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded == effects);
    EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { loaded.Serialize(ar); })), Hex(stored));
    for (size_t size = 0; size < stored.size(); size += 7)
        ASSERT_GT(LoadCause(Bytes(stored.begin(), stored.begin() + long(size)),
                            [](CArchive& ar) { Raster::CLayerEffects().Serialize(ar); }),
                  0)
            << size;
    // A copy, scaled and tweened with itself, keeps every slot's kind.
    Raster::CLayerEffects copy(effects);
    copy.ScaleBy(2.0);
    EXPECT_DOUBLE_EQ(static_cast<Raster::CBevelEffect*>(copy.GetEffect(5))->GetSize(), 14.0);
    EXPECT_DOUBLE_EQ(static_cast<Raster::CInnerShadowEffect*>(copy.GetEffect(2))->GetOffsetY(), 8.0);
    Raster::CLayerEffects between;
    Kernel::CPtr<QCInterpolater> half(new QCInterpolater(0.5));
    between.SetTween(effects, copy, half);
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        ASSERT_TRUE(between.GetEffect(slot) && between.GetEffect(slot)->IsEnabled()) << slot;
    EXPECT_DOUBLE_EQ(static_cast<Raster::CBevelEffect*>(between.GetEffect(5))->GetSize(), 10.5);
}

TEST(LayerEffects, SchemaTenShadowsAreUnslanted)
{
    // Written by hand: schema 10, scale 2, a drop shadow (enabled, colour,
    // opacity, blur, offset) and nothing else.
    Bytes old = Bytes().Dword(10).Double(2.0).Byte(1).Byte(1).Dword(0x00112233).Dword(100).Double(1.5).Double(4.0)
                    .Double(-3.0);
    for (int slot = 1; slot < 8; ++slot)
        old.Byte(0);
    Raster::CLayerEffects loaded;
    LoadArchive(old, [&](CArchive& ar) { loaded.Serialize(ar); });
    const auto* shadow = dynamic_cast<const Raster::CDropShadowEffect*>(loaded.GetEffect(0));
    ASSERT_TRUE(shadow);
    double m[4];
    EXPECT_FALSE(shadow->GetSlant(m));
    EXPECT_EQ(shadow->GetColour(), 0x00112233u);
    EXPECT_DOUBLE_EQ(shadow->GetOffsetY(), -3.0);
    EXPECT_EQ(loaded.GetOutputRect(CRect(0, 0, 10, 10), nullptr, 1.0), CRect(-1, -15, 27, 13));
}

TEST(LayerEffects, AShadowsBlendModeIsStoredAndCombinesWithWhatLiesBeneath)
{
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetOffset(4, 4);
    shadow.SetBlur(0.0);
    shadow.SetOpacity(255);
    shadow.SetColour(RGB(0, 0, 255));
    shadow.SetBlendMode(BlendMode::Multiply);
    effects.SetEffect(shadow);
    const Bytes stored = StoreArchive([&](CArchive& ar) { effects.Serialize(ar); });
    Raster::CLayerEffects loaded;
    LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_TRUE(loaded == effects);
    EXPECT_EQ(static_cast<const Raster::CDropShadowEffect*>(loaded.GetEffect(0))->GetBlendMode(), BlendMode::Multiply);

    // A mode from a damaged file that the shadow cannot draw with is Normal.
    Raster::CDropShadowEffect other;
    other.SetBlendMode(BlendMode::Type(99));
    EXPECT_EQ(other.GetBlendMode(), BlendMode::Normal);
    other.SetBlendMode(BlendMode::SourceIn);
    EXPECT_EQ(other.GetBlendMode(), BlendMode::Normal);

    // Over an opaque page of (128, 255, 255) an opaque red shadow laid over
    // normally is red, multiplied (128, 0, 0); blue screened leaves the page.
    auto pageUnder = [](const Raster::CLayerEffects& e, COLORREF colour, BlendMode::Type mode) {
        Raster::CLayerEffects copy = e;
        auto* s = static_cast<Raster::CDropShadowEffect*>(copy.GetEffect(0));
        s->SetColour(colour);
        s->SetBlendMode(mode);
        const RasterTest::Pixel page { 255, 255, 128, 255 };
        return DrawSquare(copy, &page);
    };
    const auto normal = pageUnder(effects, RGB(255, 0, 0), BlendMode::Normal);
    const auto multiplied = pageUnder(effects, RGB(255, 0, 0), BlendMode::Multiply);
    const auto screened = pageUnder(effects, RGB(0, 0, 255), BlendMode::Screen);
    // (24, 24) lies in the shadow, below and right of the object.
    const BYTE* n = normal->GetBits(CPoint(24, 24));
    const BYTE* m = multiplied->GetBits(CPoint(24, 24));
    const BYTE* s = screened->GetBits(CPoint(24, 24));
    EXPECT_EQ((std::array<int, 4> { n[2], n[1], n[0], n[3] }), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ((std::array<int, 4> { m[2], m[1], m[0], m[3] }), (std::array<int, 4> { 128, 0, 0, 255 }));
    EXPECT_EQ((std::array<int, 4> { s[2], s[1], s[0], s[3] }), (std::array<int, 4> { 128, 255, 255, 255 }));
}

TEST(LayerEffects, InnerEffectsStayWithinTheObjectAndDrawIt)
{
    Raster::CLayerEffects effects;
    Raster::CInnerShadowEffect inner;
    inner.SetEnabled(true);
    inner.SetOffset(3, 3);
    inner.SetBlur(1.0);
    inner.SetOpacity(255);
    effects.SetEffect(inner);
    effects.SetDrawNoObject(true);
    // Drawn over the object, which must be beneath: it is drawn after all.
    EXPECT_TRUE(effects.HasInnerEffects());
    EXPECT_TRUE(effects.IsObjectDrawn());
    EXPECT_EQ(effects.GetOutputRect(CRect(0, 0, 10, 10), nullptr, 1.0), CRect(0, 0, 10, 10));
    const auto target = DrawSquare(effects);
    const auto at = [&](LONG x, LONG y) { return target->GetBits(CPoint(x, y)); };
    EXPECT_EQ(at(5, 5)[3], 0);                  // nothing outside the object
    EXPECT_EQ(at(21, 21)[0], 255);              // white where the shadow does not reach
    EXPECT_LT(at(10, 10)[0], 128);              // dark along the top-left edge
    EXPECT_LT(at(10, 10)[0], at(14, 14)[0]);    // fading inwards
    EXPECT_EQ(at(10, 10)[3], 255);
}

TEST(LayerEffects, SlantedShadowPivotsAboutTheOrigin)
{
    // A shadow sheared right by half the height above the origin: an object
    // standing on y = 22 casts its shadow to the right of where it stands.
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetOffset(0, 0);
    shadow.SetBlur(0.0);
    shadow.SetOpacity(255);
    shadow.SetTransform(Q2DLtGeneral(1.0, -0.5, 0.0, 0.0, 1.0, 0.0));
    effects.SetEffect(shadow);
    effects.SetDrawNoObject(true);
    // The object (0..12 wide, y -12..0) reaches x 18 at its top.
    EXPECT_EQ(effects.GetOutputRect(CRect(0, -12, 12, 0), nullptr, 1.0), CRect(0, -12, 18, 0));
    RasterTest::CTestBitmap object(12, 12, Kernel::PixelFormat_32Alpha);
    object.Clear(0xFFFFFFFF);
    RasterTest::CTestBitmap target(32, 32, Kernel::PixelFormat_32Alpha);
    effects.Open(&object, CRect(0, -12, 12, 0), CPoint(0, -12));
    ASSERT_TRUE(effects.Draw(&target, Q2DLtTranslate(-5, -20), 255, 0, false, nullptr));
    effects.Close();
    const auto alphaAt = [&](LONG x, LONG y) { return int(target.GetBits(CPoint(x, y))[3]); };
    // Near the foot the shadow is where the object is; near the top it is 5 or so to the right.
    EXPECT_EQ(alphaAt(6, 19), 255);
    EXPECT_EQ(alphaAt(5 + 16, 9), 255);
    EXPECT_EQ(alphaAt(5 + 1, 9), 0);
}

TEST(LayerEffects, BevelLightsTheEdgeFacingTheLight)
{
    Raster::CLayerEffects effects;
    Raster::CInnerBevelEffect bevel;
    bevel.SetEnabled(true);
    bevel.SetSize(2.0);
    bevel.SetOpacity(255);
    bevel.SetLight(135.0, 30.0); // from the top left
    effects.SetEffect(bevel);
    const auto target = DrawSquare(effects);
    const auto at = [&](LONG x, LONG y) { return target->GetBits(CPoint(x, y)); };
    // The object is white: the lit edge stays white, the far edge darkens,
    // the flat middle is all but untouched and nothing shows outside.
    EXPECT_EQ(at(11, 11)[0], 255);
    EXPECT_LT(at(20, 20)[0], 200);
    EXPECT_GE(at(16, 16)[0], 240);
    EXPECT_EQ(at(4, 4)[3], 0);
}
