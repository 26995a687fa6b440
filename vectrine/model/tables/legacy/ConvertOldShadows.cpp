/*
 * Stores an older shadow as a drop-shadow effect in two stages. ConvertOldShadow keeps offsets,
 * scales and shears as they were and records a nonzero mode, which marks the effect as waiting.
 * FinishOldShadow later measures the owner, composes the real transform and sets the mode back to
 * 0, so the placement is done once.
 */
#include "model/tables/legacy/ConvertOldShadows.h"

#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/tables/legacy/ConvertOldColours.h"
#include "model/tables/oldstyles/OldShadowStyles.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>
#include <Q2DLtShear.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/colour/Colour.h>
#include <Raster/DropShadowEffect.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The angle is taken as an unsigned 16-bit number of hundredths of a degree: 4500 gives 1 and
// 31500 gives -1.
double Tangent(int angle)
{
    return std::tan(static_cast<unsigned short>(angle) * M_PI / 18000.0);
}

} // namespace

void ConvertOldShadow(CDoFX& effects, const CSsSimple& shadow, int mode, int angleX, int angleY)
{
    Raster::CDropShadowEffect effect;
    effect.SetEnabled(true);
    // Scales become factors, 150 giving 1.5, but the offsets go in unchanged, still as
    // percentages. FinishOldShadow turns them into lengths.
    effect.SetTransform(Q2DLtGeneral(shadow.GetScaleX() * 0.01, Tangent(angleX), shadow.GetOffsetX(), Tangent(angleY),
                                     shadow.GetScaleY() * 0.01, shadow.GetOffsetY()));
    const std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(shadow.GetColour()));
    // The effect keeps a Windows colour value, red in the low byte.
    effect.SetColour(colour->GetRGB());
    effect.SetOpacity(shadow.GetOpacity());
    effect.SetBlur(shadow.GetBlur() * CDoFX::s_dPixelUnits);
    effects.SetEffect(effect);
    effects.SetLegacyShadowMode(mode);
}

void ReadOldShadow(CArchive& ar, CDoFX& effects)
{
    // An absent shadow is a normal case here and leaves the effects as they are.
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CSsBase));
    if (pObject == nullptr)
        return;
    // Converted and dropped: only a first reading is taken.
    if (!ar.IsUnsharedRead(pObject))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    const std::unique_ptr<CSsBase> old(static_cast<CSsBase*>(pObject));
    // The slanted style is also a simple one, so it has to be tested first; the other order would
    // drop its shears.
    if (const auto* slanted = dynamic_cast<const CSsSlanted*>(old.get()))
        ConvertOldShadow(effects, *slanted, 2, slanted->GetShearX(), slanted->GetShearY());
    else if (const auto* simple = dynamic_cast<const CSsSimple*>(old.get()))
        ConvertOldShadow(effects, *simple, 1, 0, 0);
}

void FinishOldShadow(CDoFX& effects)
{
    const int mode = effects.GetLegacyShadowMode();
    CBaseDo* pOwner = effects.GetOwner();
    const Raster::CDropShadowEffect* pShadow = effects.GetDropShadow();
    // With no owner or no shadow there is nothing to place, and the wait is ended all the same.
    if (mode == 0 || pOwner == nullptr || pShadow == nullptr) {
        effects.SetLegacyShadowMode(0);
        return;
    }
    // Measuring the owner can finish the shadow on the way.
    const CRect bounds = pOwner->GetBoundsRect(1);
    if (effects.GetLegacyShadowMode() == 0)
        return;
    // The transform is worked out on a copy, since the effect held by the effects object is
    // reached through a const pointer.
    const std::unique_ptr<Raster::CLayerEffect> copy(pShadow->Clone());
    auto* shadow = static_cast<Raster::CDropShadowEffect*>(copy.get());
    double slant[4];
    shadow->GetSlant(slant);
    const double offsetX = shadow->GetOffsetX(), offsetY = shadow->GetOffsetY();

    const CPoint anchor = pOwner->GetAnchorPoint();
    const double shiftX = double(bounds.left) - anchor.x;
    // One percent of the smaller side: bounds of 2000 by 1000 give 10, so an offset of 5 becomes
    // 50 units.
    const double k = 0.01 * std::min<double>(bounds.Width(), bounds.Height());
    Q2DLtGeneral g;
    g += Q2DLtTranslate(shiftX, 0);
    // A slanted shadow is moved after scaling and shearing, so its offset keeps its length. A
    // plain one is moved first and its offset is scaled too: 50 at a scale of 2 ends as 100.
    if (mode == 2) {
        g += Q2DLtScale(slant[0], slant[3]);
        g += Q2DLtShearX(slant[1]);
        g += Q2DLtShearY(slant[2]);
        g += Q2DLtTranslate(offsetX * k, offsetY * k);
    } else {
        g += Q2DLtTranslate(offsetX * k, offsetY * k);
        g += Q2DLtScale(slant[0], slant[3]);
    }
    g += Q2DLtTranslate(-shiftX, 0);
    shadow->SetTransform(g);
    // The mode is cleared before the effect is stored, so a call that comes back here from
    // SetEffect finds nothing waiting.
    effects.SetLegacyShadowMode(0);
    effects.SetEffect(*shadow);
}
