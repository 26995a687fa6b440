/*
 * Draws an object with its layer effects and keeps, copies, tweens and stores their settings.
 * Render calls RenderEffects, which draws the owner into an alpha bitmap, runs the effects over it
 * and keeps the result in m_cached for later draws. Effect sizes are in document units and follow
 * the owner's scaling when m_scaleWithObject is set. A shadow from an older document is placed
 * before bounds are measured, before drawing and before saving. Changes to the settings must be
 * followed by InvalidateCache.
 */
#include "model/effects/DoFX.h"

#include "model/effects/Do3dBaseEffects.h"
#include "model/objects/BaseDo.h"
#include "model/settings/Preferences.h"
#include "model/tables/legacy/ConvertOldShadows.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>
#include <Common/Interpolater.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>

#include <algorithm>
#include <cmath>

namespace {

// The length to which a transform maps a distance of 1.
double MeanScale(const Q2DLtGeneral& t)
{
    return t.GetScale().GetMeanScale();
}

// Effect bitmaps larger than this a side are not made: the object is drawn
// without its effects instead.
constexpr LONG kMaxCacheSide = 16384;

} // namespace

CDoFX::CDoFX(CBaseDo* pOwner) : m_pOwner(pOwner) {}

// The copy has an effects object of its own. The cached bitmap and a loaded transform still
// waiting are not taken over.
CDoFX::CDoFX(const CDoFX& other, CBaseDo* pOwner)
    : m_pOwner(pOwner), m_scaleWithObject(other.m_scaleWithObject), m_legacyShadowMode(other.m_legacyShadowMode)
{
    if (other.m_pEffects) {
        m_pEffects = std::make_unique<Raster::CLayerEffects>(*other.m_pEffects);
        m_pEffects->SetCacheMode(3);
    }
}

CDoFX::~CDoFX() = default;

std::unique_ptr<Raster::CLayerEffects> CDoFX::NewEffects()
{
    auto effects = std::make_unique<Raster::CLayerEffects>();
    effects->SetCacheMode(3);
    // Every slot with its kind's defaults, which are pixels at 96 dots an inch.
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        effects->GetEffect(slot);
    // Comes after the loop, so that the defaults are there to be turned from pixels into document
    // units.
    effects->ScaleBy(s_dPixelUnits);
    return effects;
}

bool CDoFX::HasEffects() const
{
    return m_pEffects && m_pEffects->IsAnyEnabled();
}

bool CDoFX::HasInnerEffects() const
{
    return HasEffects() && m_pEffects->HasInnerEffects();
}

bool CDoFX::IsEffectEnabled(int index) const
{
    const Raster::CLayerEffect* effect = m_pEffects ? m_pEffects->GetEffect(index) : nullptr;
    return effect != nullptr && effect->IsEnabled();
}

// The object made here stays even if nothing is enabled in it; the const queries above look
// without making one.
Raster::CLayerEffects& CDoFX::GetLayerEffects()
{
    if (!m_pEffects)
        m_pEffects = NewEffects();
    return *m_pEffects;
}

// A change made through the returned pointer does not drop the cached bitmap, so the caller has to
// call InvalidateCache.
Raster::CLayerEffect* CDoFX::GetEffect(int index)
{
    return GetLayerEffects().GetEffect(index);
}

// The pointer belongs to m_pEffects and dies with it, for example in DropIfEmpty.
Raster::CDropShadowEffect* CDoFX::GetDropShadow() const
{
    if (!m_pEffects || !IsEffectEnabled(Raster::CDropShadowEffect::s_nSlot))
        return nullptr;
    return dynamic_cast<Raster::CDropShadowEffect*>(m_pEffects->GetEffect(Raster::CDropShadowEffect::s_nSlot));
}

// Settings of disabled effects are lost here too when no effect is enabled.
void CDoFX::DropIfEmpty()
{
    if (!HasEffects())
        m_pEffects.reset();
}

void CDoFX::SetEffects(const Raster::CLayerEffects& effects)
{
    GetLayerEffects().SetEffects(effects);
    InvalidateCache();
}

void CDoFX::SetEffect(const Raster::CLayerEffect& effect)
{
    GetLayerEffects().SetEffect(effect);
    // RenderEffects compares just the bitmap's size, so without this a changed effect would go on
    // showing the old picture.
    InvalidateCache();
}

void CDoFX::CopyFrom(const CDoFX& other)
{
    if (&other == this)
        return;
    if (!other.m_pEffects) {
        m_pEffects.reset();
    } else if (m_pEffects) {
        *m_pEffects = *other.m_pEffects;
    } else {
        m_pEffects = std::make_unique<Raster::CLayerEffects>(*other.m_pEffects);
        m_pEffects->SetCacheMode(3);
    }
    m_scaleWithObject = other.m_scaleWithObject;
    InvalidateCache();
}

// Returns a raw pointer that the caller owns: a clone of the enabled shadow, or a new one with a
// default blur and about half opacity. Changing it does not touch this object's effects.
Raster::CDropShadowEffect* CDoFX::MakeShadowEffect(const Q2DLtBase& transform) const
{
    Raster::CDropShadowEffect* shadow = nullptr;
    if (const Raster::CDropShadowEffect* enabled = GetDropShadow()) {
        shadow = enabled->Clone();
    } else {
        shadow = new Raster::CDropShadowEffect;
        shadow->SetBlur(6000.0);
        shadow->SetOpacity(127);
    }
    shadow->SetTransform(transform);
    shadow->SetEnabled(true);
    return shadow;
}

// The caller owns the result, which has no owner object and so draws nothing by itself. The scale
// flag cannot be mixed, so it comes from this side up to and including a fraction of 0.5.
CDoFX* CDoFX::Tween(const CDoFX& other, const QCInterpolater& interpolater) const
{
    auto* result = new CDoFX(nullptr);
    result->m_scaleWithObject =
        interpolater.GetFraction() <= 0.5 ? m_scaleWithObject : other.m_scaleWithObject;
    if (!HasEffects() && !other.HasEffects())
        return result;
    // A side without effects tweens from an effects object of its own.
    const Raster::CLayerEffects first = m_pEffects ? *m_pEffects : *NewEffects();
    // Both sides are held as copies, because an object from NewEffects is gone at the end of its
    // statement.
    const Raster::CLayerEffects second = other.m_pEffects ? *other.m_pEffects : *NewEffects();
    result->GetLayerEffects().SetTween(first, second, &interpolater);
    return result;
}

CRect CDoFX::GetOutputRect(const CRect& rect) const
{
    if (!HasEffects())
        return CRect(0, 0, 0, 0);
    // The shadow must be placed first, since it counts towards the reach measured below.
    FinishLegacyShadow();
    const CPoint a = m_pOwner != nullptr ? m_pOwner->GetAnchorPoint() : CPoint(0, 0);
    const double scale = m_pEffects->GetScale();
    // Written as a negated comparison so that a NaN scale is caught as well as zero and negative
    // ones.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return rect;
    // Sizes are document units: the reach at the scale times 1 / scale.
    const CRect out = m_pEffects->GetOutputRect(rect - a, nullptr, 1.0 / scale);
    return out + a;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> CDoFX::RenderObjectToBitmap(const CSize& size, const CRect& rect,
                                                              QuarnGDI::CRenderContextStack* pStack) const
{
    if (size.cx <= 0 || size.cy <= 0 || rect.Width() <= 0)
        return nullptr;
    QuarnGDI::CAlphaBitmapRC target;
    if (!target.Create(size, rect))
        return nullptr;
    // There are 72000 document units to an inch: 100 pixels across 36000 units is 100 * 72000 /
    // 36000 = 200 dots an inch.
    target.SetRasterDpi(int(std::floor(double(size.cx) * 72000.0 / rect.Width() + 0.5)));
    if (const QuarnGDI::CRenderContext* pContext = pStack != nullptr ? pStack->GetContext() : nullptr)
        target.SetDrawQuality(pContext->GetDrawQuality());
    QuarnGDI::CRenderContextStack inner(&target);
    const CDo3dBaseEffects* p3d = m_pOwner->Get3dEffects();
    // An enabled 3-D effect stands in for the object, so the layer effects are then applied to the
    // 3-D picture.
    if (m_pOwner->Has3dEffects() && p3d != nullptr && p3d->IsEnabled())
        p3d->Draw(&inner);
    else
        m_pOwner->Render(&inner);
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    bitmap.Attach(target.GetAlphaBitmap());
    return bitmap;
}

// True tells Render that the object needs no drawing of its own. False covers effects that leave
// the object to be drawn as well as missing effects and failures on the way.
bool CDoFX::RenderEffects(QuarnGDI::CRenderContextStack* pStack)
{
    if (!HasEffects() || m_pOwner == nullptr || !m_pOwner->SupportsEffects() || pStack == nullptr)
        return false;
    if (m_legacyShadowMode != 0) {
        // Bounds measured before the shadow was placed do not hold it.
        FinishLegacyShadow();
        m_pOwner->InvalidateCaches();
    }
    QuarnGDI::CRenderContext* pContext = pStack->GetContext();
    if (pContext == nullptr)
        return false;
    // The preference holds back effects in draw mode 0; in other modes they are drawn regardless.
    if (!CPreferences::View().IsDrawFilterEffects() && pStack->GetDrawMode() == 0)
        return false;

    // The effect bitmap is never made finer than the device's resolution.
    Q2DLtGeneral t = pStack->GetDeviceTransform();
    const double limit = pContext->GetRasterDpi() / 72000.0;
    // At 96 dots an inch the limit is 96 / 72000, about 0.00133 pixels a unit, and scales up to 5
    // percent above it pass. Beyond that a plain scale replaces the transform; its lost offset and
    // rotation do not matter to the final DrawBitmap, which takes document units.
    if (MeanScale(t) > limit * 1.05)
        t = Q2DLtGeneral(limit, 0, 0, 0, limit, 0);
    const double scale = MeanScale(t);
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;

    const CRect bounds = m_pOwner->GetBoundsRect(2);
    CRect r = bounds;
    t.ApplyToMaxRect(r);
    r.NormalizeRect();
    if (r.IsRectEmpty() || r.Width() > kMaxCacheSide || r.Height() > kMaxCacheSide)
        return false;

    // Just the pixel size is compared: a move that keeps the size reuses the bitmap, a zoom that
    // changes it makes a new one. m_cached is set at the very end, so a failure leaves it null and
    // the next draw tries again.
    if (!m_cached || r.Size() != m_cachedSize) {
        m_cachedSize = r.Size();
        m_cached = nullptr;
        const Kernel::CPtr<QuarnGDI::CLtBitmap> object = RenderObjectToBitmap(r.Size(), bounds, pStack);
        if (!object)
            return false;
        CRect e = r;
        // One pixel of margin on each side, so 100 by 50 becomes 102 by 52; the rectangle drawn at
        // the end is grown to match.
        e.InflateRect(1, 1);
        Kernel::CPtr<QuarnGDI::CLtBitmap> cached(new QuarnGDI::CLtBitmap);
        if (!cached->Create(e.Width(), e.Height(), 32))
            return false;
        // Transparent white: what the effects leave uncovered blends to nothing.
        for (LONG y = 0; y < e.Height(); ++y) {
            BYTE* p = cached->GetBits(CPoint(0, y));
            for (LONG x = 0; x < e.Width(); ++x, p += 4)
                p[0] = p[1] = p[2] = 255;
        }
        cached->SetTransparent(true);
        // The device's scale is the drawing's alone: the effects keep their
        // own, so that drawing at a zoom does not change what is saved.
        const double kept = m_pEffects->GetScale();
        m_pEffects->SetScale(scale);
        CPoint p = m_pOwner->GetAnchorPoint();
        t.ApplyTo(p);
        // Positions are given relative to the anchor in pixels: a left edge at 300 with the anchor
        // at 320 is passed as -20.
        m_pEffects->Open(object, r - p, r.TopLeft() - p);
        m_pEffects->SetDrawNoObject(true);
        m_pEffects->PreProcess(object);
        m_pEffects->Draw(cached, Q2DLtTranslate(double(e.left - p.x), double(e.top - p.y)), 255, 0, false, nullptr);
        m_pEffects->Close();
        m_pEffects->SetScale(kept);
        m_cached = cached;
    }
    if (!m_cached)
        return false;
    CRect grown = bounds;
    // One pixel in document units, rounded up: a scale of 0.003 gives 333.3 and so 334.
    const int pixel = int(std::ceil(1.0 / scale));
    grown.InflateRect(pixel, pixel);
    pStack->DrawBitmap(*m_cached, grown);
    return m_pEffects->IsObjectDrawn();
}

void CDoFX::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (m_pOwner == nullptr || !m_pOwner->IsVisibleIn(pStack))
        return;
    // RenderEffects must stay first in this condition: placed after the other tests it would be
    // skipped whenever one of them settled the result.
    if (!RenderEffects(pStack) && !m_pOwner->Has3dEffects() && !HasInnerEffects())
        m_pOwner->Render(pStack);
    m_pOwner->RenderText(pStack);
}

void CDoFX::InvalidateCache()
{
    // RenderEffects refuses empty rectangles, so a size of -1 never matches a real one.
    m_cachedSize = CSize(-1, -1);
    m_cached = nullptr;
}

void CDoFX::Transform(const Q2DLtGeneral& t)
{
    if (!HasEffects() || !m_scaleWithObject)
        return;
    // A transform that doubles the object gives 2 and doubles the effect sizes; a pure move gives
    // 1 and keeps the cache.
    const double m = MeanScale(t);
    if (m != 1.0 && std::isfinite(m)) {
        m_pEffects->ScaleBy(m);
        InvalidateCache();
    }
}

void CDoFX::ApplyLoadedTransform(const Q2DLtGeneral& ownerTransform)
{
    if (!m_pLoadedTransform)
        return;
    if (m_pEffects && m_scaleWithObject && m_pLoadedTransform->HasInverse()) {
        Q2DLtGeneral change = ownerTransform;
        // Leaves the scaling that came after the stored transform: if that scaled by 2 and the
        // owner's now scales by 3, the effects grow by 1.5.
        change += m_pLoadedTransform->GetInverse();
        const double m = MeanScale(change);
        if (std::isfinite(m))
            m_pEffects->ScaleBy(m);
        InvalidateCache();
    }
    // Dropped even when it was not used, so that a second call cannot scale the effects again.
    m_pLoadedTransform.reset();
}

void CDoFX::FinishLegacyShadow() const
{
    // The shadow an older document gave waits for its owner's bounds; placing
    // it changes what the effects are, not what they show.
    if (m_legacyShadowMode != 0)
        FinishOldShadow(const_cast<CDoFX&>(*this));
}

void CDoFX::Serialize(CArchive& ar)
{
    // A shadow still waiting is written placed: the wait is not stored.
    if (ar.IsStoring())
        FinishLegacyShadow();
    // Three layouts are read: 10 has no scale flag, 11 adds the flag and a transform, 12 has the
    // flag without the transform. The order of the reads below must stay as it is.
    const int schema = QCFF::SerializeSchema(ar, 10, 12);
    bool hasEffects = HasEffects();
    QCFF::SerializeAsBool(ar, hasEffects);
    if (schema >= 11)
        QCFF::SerializeAsBool(ar, m_scaleWithObject);
    if (ar.IsStoring()) {
        if (hasEffects)
            m_pEffects->Serialize(ar);
        return;
    }
    if (schema == 11) {
        // Kept for ApplyLoadedTransform, which needs the owner's transform to compare it with.
        m_pLoadedTransform = std::make_unique<Q2DLtGeneral>();
        ReadOldTransform(ar, m_pLoadedTransform.get(), 2);
    }
    if (hasEffects) {
        Raster::CLayerEffects& effects = GetLayerEffects();
        effects.Serialize(ar);
        effects.SetCacheMode(3);
        // Older files kept effect sizes in pixels.
        if (schema < 12)
            effects.ScaleBy(s_dPixelUnits);
    } else {
        m_pEffects.reset();
    }
    InvalidateCache();
}
