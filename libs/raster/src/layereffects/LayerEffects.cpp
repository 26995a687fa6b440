/*
 * Owns up to one effect per slot and draws them together with an object bitmap. Open lends the
 * object, Draw extracts its alpha once, paints the effects beneath it, then the object, then the
 * effects over it, and Close ends the loan. The rectangle methods join what the enabled effects
 * paint or read, and Draw relies on GetInputRect to size the alpha plane. Sets can also be
 * compared, scaled, blended into a tween and archived, mostly by passing the work to each effect.
 */
#include <Raster/LayerEffects.h>

#include <Raster/BevelEffect.h>
#include <Raster/CastShadowEffect.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/InnerGlowEffect.h>
#include <Raster/InnerShadowEffect.h>
#include <Raster/OuterGlowEffect.h>

#include "layereffects/AlphaPlane.h"
#include "layereffects/LayerPixels.h"

#include <Common/Interpolater.h>
#include <Q2DLtBase.h>
#include <Q2DMatrix3x3.h>

#include <algorithm>

namespace Raster {

namespace {

// The order the slots are drawn in: shadows lowest, and each effect's side of
// the object decides whether it comes before the object or after it.
constexpr int kDrawOrder[CLayerEffects::s_nSlots] = { 7, 0, 1, 5, 2, 3, 4, 6 };

} // namespace

CLayerEffects::CLayerEffects() = default;

CLayerEffects::CLayerEffects(const CLayerEffects& other)
{
    *this = other;
}

// The effects are cloned, so the two sets share nothing. A source lent by Open is not carried
// over; the copy needs its own Open before it can draw.
CLayerEffects& CLayerEffects::operator=(const CLayerEffects& other)
{
    if (this == &other)
        return *this;
    SetEffects(other);
    m_scale = other.m_scale;
    m_cacheMode = other.m_cacheMode;
    m_drawNoObject = other.m_drawNoObject;
    return *this;
}

CLayerEffects::~CLayerEffects() = default;

// Compares the scale and the effects, but not the cache mode or whether the object is drawn. An
// absent effect differs from one that is present and switched off.
bool CLayerEffects::operator==(const CLayerEffects& other) const
{
    if (m_scale != other.m_scale)
        return false;
    for (int s = 0; s < s_nSlots; ++s) {
        const CLayerEffect* a = m_effects[s].get();
        const CLayerEffect* b = other.m_effects[s].get();
        if (!a != !b || (a && !a->Equals(*b)))
            return false;
    }
    return true;
}

// The caller owns the new effect. Null means the slot has no kind, which Serialize treats as an
// error.
CLayerEffect* CLayerEffects::MakeKind(int slot)
{
    switch (slot) {
    case CDropShadowEffect::s_nSlot:
        return new CDropShadowEffect;
    case COuterGlowEffect::s_nSlot:
        return new COuterGlowEffect;
    case CInnerShadowEffect::s_nSlot:
        return new CInnerShadowEffect;
    case CInnerGlowEffect::s_nSlot:
        return new CInnerGlowEffect;
    case CInnerBevelEffect::s_nSlot:
        return new CInnerBevelEffect;
    case COuterBevelEffect::s_nSlot:
        return new COuterBevelEffect;
    case CEmbossEffect::s_nSlot:
        return new CEmbossEffect;
    case CCastShadowEffect::s_nSlot:
        return new CCastShadowEffect;
    default:
        return nullptr;
    }
}

bool CLayerEffects::IsAnyEnabled() const
{
    return std::any_of(std::begin(m_effects), std::end(m_effects), [](const auto& e) { return e && e->IsEnabled(); });
}

bool CLayerEffects::HasInnerEffects() const
{
    return std::any_of(std::begin(m_effects), std::end(m_effects),
                       [](const auto& e) { return e && e->IsEnabled() && e->IsDrawnOverObject(); });
}

const CLayerEffect* CLayerEffects::GetEffect(int slot) const
{
    return slot >= 0 && slot < s_nSlots ? m_effects[slot].get() : nullptr;
}

// Unlike the const overload, this creates a missing effect, so merely asking for it can change a
// comparison or what is archived. The set keeps ownership.
CLayerEffect* CLayerEffects::GetEffect(int slot)
{
    if (slot < 0 || slot >= s_nSlots)
        return nullptr;
    if (!m_effects[slot])
        m_effects[slot].reset(MakeKind(slot));
    return m_effects[slot].get();
}

void CLayerEffects::SetEffect(const CLayerEffect& effect)
{
    const int slot = effect.GetSlot();
    if (slot >= 0 && slot < s_nSlots)
        m_effects[slot].reset(effect.Clone());
}

void CLayerEffects::SetEffects(const CLayerEffects& effects)
{
    for (int s = 0; s < s_nSlots; ++s)
        m_effects[s].reset(effects.m_effects[s] ? effects.m_effects[s]->Clone() : nullptr);
}

// Changes the measures inside the effects, including disabled ones, and leaves m_scale alone.
void CLayerEffects::ScaleBy(double factor)
{
    for (auto& e : m_effects)
        if (e)
            e->ScaleBy(factor);
}

// The rectangle itself is part of the result even with no effect enabled. The clip is applied
// last, so each effect works from the unclipped rectangle.
CRect CLayerEffects::GetOutputRect(const CRect& rect, const CRect* clip, double factor) const
{
    CRect out = rect;
    for (const auto& e : m_effects)
        if (e && e->IsEnabled())
            out |= e->GetOutputRect(rect, m_scale * factor);
    if (clip)
        out &= *clip;
    return out;
}

CRect CLayerEffects::GetInputRect(const CRect& rect, const CRect* clip) const
{
    CRect in = rect;
    for (const auto& e : m_effects)
        if (e && e->IsEnabled())
            in |= e->GetInputRect(rect, m_scale);
    if (clip)
        in &= *clip;
    return in;
}

// The bitmap is borrowed, not copied, and must live until Close. The origin is where its first
// pixel lies in effect space.
void CLayerEffects::Open(const Kernel::CBaseBitmap* source, const CRect& rect, const CPoint& origin)
{
    m_source = source;
    m_sourceRect = rect;
    m_sourceOrigin = origin;
}

void CLayerEffects::Close()
{
    m_source = nullptr;
    m_sourceRect.SetRectEmpty();
}

bool CLayerEffects::Draw(Kernel::CBaseBitmap* target, const Q2DLtBase& transform, BYTE opacity, int, bool,
                         const void*)
{
    if (!m_source || !target || target->GetBitsPerPixel() != 32 || !target->GetBits() || !m_source->GetBits())
        return false;
    Q2DMatrix3x3 m;
    transform.GetMatrix(m);
    // Only the translation of the matrix is used. Adding the shift takes a target position to
    // effect space.
    const CPoint shift(LayerPixels::ToPixels(m(0, 2)), LayerPixels::ToPixels(m(1, 2)));
    const CRect targetRect = target->GetClipRect() & CRect(0, 0, target->Width(), target->Height());
    if (targetRect.IsRectEmpty())
        return true;

    // The object in effect space, read only where its bitmap has pixels.
    const CRect sourceBits = CRect(0, 0, m_source->Width(), m_source->Height()) + m_sourceOrigin;
    const CRect object = m_sourceRect & sourceBits;
    const LONG sourceStep = m_source->GetBytesPerPixel();
    // A source without alpha counts as fully opaque throughout.
    const bool sourceAlpha = sourceStep == 4 && LayerPixels::HasAlpha(*m_source);

    // The object's alpha over everything the effects read.
    const CRect alphaRect = GetInputRect(targetRect + shift, &object);
    CAlphaPlane alpha;
    if (!alphaRect.IsRectEmpty() && alpha.Make(alphaRect.Width(), alphaRect.Height())) {
        for (LONG y = alphaRect.top; y < alphaRect.bottom; ++y) {
            const BYTE* s = m_source->GetBits(CPoint(alphaRect.left, y) - m_sourceOrigin);
            BYTE* a = alpha.GetBits(CPoint(0, y - alphaRect.top));
            for (LONG x = alphaRect.left; x < alphaRect.right; ++x, s += sourceStep)
                *a++ = sourceAlpha ? s[3] : 255;
        }
        // The false pass paints what belongs beneath, so it has to come before the object.
        DrawEffects(*target, targetRect, shift, alpha, alphaRect, opacity, false);
    }

    // At least three bytes are needed to read a colour. A source with fewer still casts its
    // effects but is not drawn itself.
    if (IsObjectDrawn() && sourceStep >= 3) {
        const CRect drawn = (object - shift) & targetRect;
        const bool targetAlpha = LayerPixels::HasAlpha(*target);
        for (LONG y = drawn.top; y < drawn.bottom; ++y) {
            const BYTE* s = m_source->GetBits(CPoint(drawn.left, y) + shift - m_sourceOrigin);
            BYTE* d = target->GetBits(CPoint(drawn.left, y));
            for (LONG x = drawn.left; x < drawn.right; ++x, s += sourceStep, d += 4) {
                // Scales alpha by opacity with rounding: 128 at opacity 128 gives (16384 + 127) /
                // 255 = 64.
                const LONG a = ((sourceAlpha ? s[3] : 255) * LONG(opacity) + 127) / 255;
                LayerPixels::Over(d, s, BYTE(a), targetAlpha);
            }
        }
    }
    // No plane was made because nothing was in reach or the size was refused, so there is nothing
    // for the effects to read.
    if (!alpha.GetBits())
        return true;
    DrawEffects(*target, targetRect, shift, alpha, alphaRect, opacity, true);
    return true;
}

// Called twice per drawing with opposite values of overObject, so each enabled effect is painted
// in one of the passes. Both walk the same order table.
void CLayerEffects::DrawEffects(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                                const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, BYTE opacity,
                                bool overObject) const
{
    for (int slot : kDrawOrder) {
        const CLayerEffect* effect = m_effects[slot].get();
        if (effect && effect->IsEnabled() && effect->IsDrawnOverObject() == overObject)
            effect->Draw(target, targetRect, shift, alpha, alphaRect, m_scale, opacity);
    }
}

void CLayerEffects::SetTween(const CLayerEffects& first, const CLayerEffects& second,
                             const QCInterpolater* interpolater)
{
    // Without an interpolater the result is the midpoint.
    const double t = interpolater ? interpolater->GetFraction() : 0.5;
    m_scale = first.m_scale + (second.m_scale - first.m_scale) * t;
    for (int s = 0; s < s_nSlots; ++s) {
        const CLayerEffect* a = first.m_effects[s].get();
        const CLayerEffect* b = second.m_effects[s].get();
        if (!a && !b) {
            m_effects[s].reset();
            continue;
        }
        // A missing side is the other side switched off.
        std::unique_ptr<CLayerEffect> off;
        if (!a || !b) {
            // The clone makes both sides the same kind, so Tween can fade the effect instead of
            // returning null. It must outlive the Tween call below, as a or b points at it.
            off.reset((a ? a : b)->Clone());
            off->SetEnabled(false);
            (a ? b : a) = off.get();
        }
        // Tween finishes before reset frees the slot's old effect, so either side may be this very
        // set. A null result empties the slot.
        m_effects[s].reset(a->Tween(*b, t));
    }
}

void CLayerEffects::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The layout is the schema, the scale, then for each slot a presence byte followed by the
        // effect if there is one.
        ar << s_nSchema << m_scale;
        for (const auto& e : m_effects) {
            ar << BYTE(e ? 1 : 0);
            if (e)
                e->Serialize(ar, s_nSchema);
        }
        return;
    }
    LONG schema = 0;
    ar >> schema;
    // Refuses schemas newer than this code writes as well as those before 10, before anything in
    // the set is changed.
    if (schema > s_nSchema || schema < 10)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar >> m_scale;
    for (int s = 0; s < s_nSlots; ++s) {
        BYTE present = 0;
        ar >> present;
        if (!present) {
            m_effects[s].reset();
            continue;
        }
        // Schema 10 had kinds in the first two slots only; an effect in any
        // other cannot be read past.
        std::unique_ptr<CLayerEffect> effect(schema >= 11 || s < 2 ? MakeKind(s) : nullptr);
        if (!effect)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        // The effect gets the schema read from the archive, not the current one. It is stored only
        // once fully read, so a throw here frees it and leaves this slot as it was, though earlier
        // slots are already replaced.
        effect->Serialize(ar, schema);
        m_effects[s] = std::move(effect);
    }
}

} // namespace Raster
