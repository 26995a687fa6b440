// The effects holder of drawing objects: its archive part (with every slot,
// and as older files wrote it), the cached effect bitmap, scaling with the
// object and the shadow and blend helpers.
#include "../objects/ObjectsTestSupport.h"
#include "../objects/quickshapes/QuickShapesTestSupport.h"

#include "model/effects/DoFX.h"
#include "model/settings/Preferences.h"

#include <Common/Interpolater.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Raster/BevelEffect.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <Raster/OuterGlowEffect.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace TestSupport;

namespace {

constexpr double kUnits = CDoFX::s_dPixelUnits;

// A rectangle object with a drop shadow and a glow (document units).
Kernel::CPtr<CPolyCurveDo> ShadowedRect()
{
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(72000, 72000, 144000, 144000));
    CDoFX fx(*object->GetEffectsHolder(), nullptr);
    auto* shadow = static_cast<Raster::CDropShadowEffect*>(fx.GetEffect(0));
    shadow->SetEnabled(true);
    shadow->SetOffset(7200, 7200);
    shadow->SetBlur(2000);
    shadow->SetOpacity(200);
    fx.GetEffect(1)->SetEnabled(true);
    object->SetEffects(&fx);
    return object;
}

Bytes StoreFX(CDoFX& fx)
{
    return StoreArchive([&](CArchive& ar) { fx.Serialize(ar); });
}

Bytes& Float(Bytes& bytes, float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, 4);
    return bytes.Dword(bits);
}

class LayerEffectsHolder : public ::testing::Test
{
protected:
    void SetUp() override { CPreferences::View().SetDrawFilterEffects(TRUE); }
};

} // namespace

TEST_F(LayerEffectsHolder, NewEffectsArePixelDefaultsTimes750)
{
    CDoFX fx(nullptr);
    EXPECT_FALSE(fx.HasEffects());
    const auto* shadow = static_cast<const Raster::CDropShadowEffect*>(fx.GetEffect(0));
    EXPECT_DOUBLE_EQ(shadow->GetBlur(), 5.0 * kUnits);
    EXPECT_DOUBLE_EQ(shadow->GetOffsetX(), 5.0 * kUnits);
    EXPECT_DOUBLE_EQ(static_cast<const Raster::CBevelEffect*>(fx.GetEffect(4))->GetSize(), 5.0 * kUnits);
    // Still nothing enabled: no area, and the holder can forget the object.
    EXPECT_EQ(fx.GetOutputRect(CRect(0, 0, 10, 10)), CRect(0, 0, 0, 0));
    fx.DropIfEmpty();
    EXPECT_EQ(fx.FindLayerEffects(), nullptr);
    // A new shadow where none is enabled.
    std::unique_ptr<Raster::CDropShadowEffect> made(fx.MakeShadowEffect(Q2DLtGeneral(1, 0, 3600, 0, 1, -3600)));
    EXPECT_DOUBLE_EQ(made->GetBlur(), 6000.0);
    EXPECT_EQ(made->GetOpacity(), 127);
    EXPECT_DOUBLE_EQ(made->GetOffsetY(), -3600.0);
    EXPECT_TRUE(made->IsEnabled());
}

TEST_F(LayerEffectsHolder, EverySlotGoesThroughTheObjectsArchive)
{
    Kernel::CPtr<CPolyCurveDo> object = ShadowedRect();
    CDoFX changed(*object->GetEffectsHolder(), nullptr);
    for (int slot = 2; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        changed.GetEffect(slot)->SetEnabled(true);
    static_cast<Raster::CBevelEffect*>(changed.GetEffect(6))->SetLight(45.0, 60.0);
    changed.SetScaleWithObject(false);
    object->SetEffects(&changed);
    const CDoFX& fx = *object->GetEffectsHolder();
    const Bytes stored = QuickShapesTest::StoreObject(object);
    const CBaseDoPtr loaded = QuickShapesTest::LoadObject(stored);
    ASSERT_TRUE(loaded);
    const CDoFX& back = *loaded->GetEffectsHolder();
    ASSERT_TRUE(back.FindLayerEffects());
    EXPECT_TRUE(*back.FindLayerEffects() == *fx.FindLayerEffects());
    EXPECT_FALSE(back.GetScaleWithObject());
    EXPECT_TRUE(back.HasInnerEffects());
    EXPECT_EQ(Hex(QuickShapesTest::StoreObject(loaded)), Hex(stored));
}

TEST_F(LayerEffectsHolder, DisabledEffectsAreSavedAsNone)
{
    CDoFX fx(nullptr);
    fx.GetEffect(1)->SetEnabled(false);
    // Schema 12, has effects 0, scale with object 1: nothing more.
    EXPECT_EQ(Hex(StoreFX(fx)), Hex(Bytes().Dword(12).Dword(0).Dword(1)));
    CDoFX loaded(nullptr);
    loaded.GetEffect(0)->SetEnabled(true);
    LoadArchive(StoreFX(fx), [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_FALSE(loaded.HasEffects());
    EXPECT_EQ(loaded.FindLayerEffects(), nullptr);
}

TEST_F(LayerEffectsHolder, OlderRecordsArePixelsAndCarryTheirTransform)
{
    // Schema 11, written by hand: has effects, scale with object, the older
    // transform (a scale of 2, kept with a further scale of 50), then the
    // effects as the raster library wrote them then: schema 10, a drop
    // shadow of blur 4 and offset (2, 3) in pixels.
    Bytes old = Bytes().Dword(11).Dword(1).Dword(1);
    Float(old, 2.0f);
    Float(old, 0.0f).Double(0.0);
    Float(old, 0.0f);
    Float(old, 2.0f).Double(0.0);
    old.Dword(10).Double(1.0).Byte(1).Byte(1).Dword(0).Dword(191).Double(4.0).Double(2.0).Double(3.0);
    for (int slot = 1; slot < 8; ++slot)
        old.Byte(0);

    CDoFX fx(nullptr);
    LoadArchive(old, [&](CArchive& ar) { fx.Serialize(ar); });
    ASSERT_TRUE(fx.HasEffects());
    ASSERT_TRUE(fx.HasLoadedTransform());
    const auto* shadow = fx.GetDropShadow();
    ASSERT_TRUE(shadow);
    EXPECT_DOUBLE_EQ(shadow->GetBlur(), 4.0 * kUnits);
    EXPECT_DOUBLE_EQ(shadow->GetOffsetY(), 3.0 * kUnits);
    // The owner is now twice as large as when the effects were sized.
    fx.ApplyLoadedTransform(Q2DLtGeneral(200, 0, 0, 0, 200, 0));
    EXPECT_FALSE(fx.HasLoadedTransform());
    EXPECT_DOUBLE_EQ(fx.GetDropShadow()->GetBlur(), 8.0 * kUnits);
    // Stored again, it is schema 12 in document units.
    CDoFX again(nullptr);
    LoadArchive(StoreFX(fx), [&](CArchive& ar) { again.Serialize(ar); });
    EXPECT_DOUBLE_EQ(again.GetDropShadow()->GetBlur(), 8.0 * kUnits);
    // Every truncation is refused.
    for (size_t size = 0; size < old.size(); size += 3)
        EXPECT_GT(LoadCause(Bytes(old.begin(), old.begin() + long(size)),
                            [](CArchive& ar) { CDoFX(nullptr).Serialize(ar); }),
                  0)
            << size;
}

TEST_F(LayerEffectsHolder, ScalingWithTheObjectDoublesEffectSizes)
{
    for (const bool with : { true, false }) {
        Kernel::CPtr<CPolyCurveDo> object = ShadowedRect();
        object->SetEffectsOption(with);
        object->Transform(Q2DLtGeneral(CRect(72000, 72000, 216000, 216000), CRect(72000, 72000, 144000, 144000)));
        const auto* shadow = object->GetEffectsHolder()->GetDropShadow();
        EXPECT_DOUBLE_EQ(shadow->GetBlur(), with ? 4000.0 : 2000.0) << with;
        EXPECT_DOUBLE_EQ(shadow->GetOffsetX(), with ? 14400.0 : 7200.0) << with;
    }
}

TEST_F(LayerEffectsHolder, TweenTakesTheFlagOfTheNearerSide)
{
    CDoFX a(nullptr), b(nullptr);
    a.SetScaleWithObject(true);
    b.SetScaleWithObject(false);
    b.GetEffect(0)->SetEnabled(true);
    const std::unique_ptr<CDoFX> half(a.Tween(b, QCInterpolater(0.5)));
    const std::unique_ptr<CDoFX> past(a.Tween(b, QCInterpolater(0.5000001)));
    EXPECT_TRUE(half->GetScaleWithObject());
    EXPECT_FALSE(past->GetScaleWithObject());
    // The shadow fades in from the side that had none.
    ASSERT_TRUE(half->GetDropShadow());
    EXPECT_EQ(half->GetDropShadow()->GetOpacity(), 96);
    EXPECT_EQ(half->GetOwner(), nullptr);
}

TEST_F(LayerEffectsHolder, CachedBitmapIsMadeOncePerZoom)
{
    Kernel::CPtr<CPolyCurveDo> object = ShadowedRect();
    const CDoFX& fx = *object->GetEffectsHolder();
    const CRect bounds = object->GetBoundsRect(2);
    // The shadow and the glow reach past the object.
    EXPECT_GT(bounds.right, 144000 + 7200);
    EXPECT_LT(bounds.left, 72000);
    const Bytes before = QuickShapesTest::StoreObject(object);
    const CRect area(0, 0, 288000, 288000);
    auto render = [&](int unitsPerPixel) {
        QuarnGDI::CBitmapRC target;
        EXPECT_TRUE(target.Create(area.Width() / unitsPerPixel, area.Height() / unitsPerPixel, &area));
        target.Clear(RGB(255, 255, 255));
        target.SetRasterDpi(720);
        QuarnGDI::CRenderContextStack stack(&target);
        object->RenderEffects(&stack);
        // Below the object's bottom right corner: the shadow; the object itself red.
        const DWORD shadow = target.GetPixel(150000 / unitsPerPixel, 150000 / unitsPerPixel);
        const DWORD inside = target.GetPixel(100000 / unitsPerPixel, 100000 / unitsPerPixel);
        EXPECT_LT(shadow & 0xFF, 0xC0) << unitsPerPixel;
        EXPECT_EQ(inside & 0xFFFFFF, 0xC82828u) << unitsPerPixel;
        // Held, so that a new cache cannot reuse the old one's address.
        return Kernel::CPtr<QuarnGDI::CLtBitmap>(const_cast<QuarnGDI::CLtBitmap*>(fx.GetCachedBitmap()));
    };
    const Kernel::CPtr<QuarnGDI::CLtBitmap> first = render(200);
    ASSERT_TRUE(first);
    const CSize size = fx.GetCachedSize();
    EXPECT_EQ(render(200).Get(), first.Get());
    const Kernel::CPtr<QuarnGDI::CLtBitmap> zoomed = render(100);
    EXPECT_NE(zoomed.Get(), first.Get());
    EXPECT_NEAR(fx.GetCachedSize().cx, size.cx * 2, 2);
    EXPECT_EQ(render(100).Get(), zoomed.Get());
    // Beyond the device's resolution the cache is not made finer.
    const CSize capped = fx.GetCachedSize();
    render(50);
    EXPECT_EQ(fx.GetCachedSize(), capped);
    // Drawing at any zoom leaves the object's record as it was.
    EXPECT_EQ(Hex(QuickShapesTest::StoreObject(object)), Hex(before));
}

TEST_F(LayerEffectsHolder, ViewsWithoutFilterEffectsDrawTheObjectAlone)
{
    Kernel::CPtr<CPolyCurveDo> object = ShadowedRect();
    CPreferences::View().SetDrawFilterEffects(FALSE);
    const CRect area(0, 0, 288000, 288000);
    for (const int mode : { 0, 1 }) {
        QuarnGDI::CBitmapRC target;
        ASSERT_TRUE(target.Create(288, 288, &area));
        target.Clear(RGB(255, 255, 255));
        target.SetDrawMode(mode);
        QuarnGDI::CRenderContextStack stack(&target);
        object->RenderEffects(&stack);
        EXPECT_EQ((target.GetPixel(150, 150) & 0xFF) == 0xFF, mode == 0) << mode;
        EXPECT_EQ(target.GetPixel(100, 100) & 0xFFFFFF, 0xC82828u) << mode;
    }
}
