// CDoFX: the effects holder every drawing object owns: its raster layer
// effects (drop shadow, glows, bevels: Raster::CLayerEffects), the area they
// cover, the cached bitmap of the object drawn with them, their scaling with
// the object and for blends, and their archive part.
//
// Effect sizes are document units. The cache is made at the device size of
// the object with its effects (never finer than the device resolution) and
// reused until that size or the effects change.
#pragma once

#include <Kernel/Ptr.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>

class CBaseDo;
class QCInterpolater;

namespace Raster {
class CLayerEffect;
class CLayerEffects;
class CDropShadowEffect;
}

class CDoFX
{
public:
    // Document units per pixel at 96 dots an inch: new effects' defaults and
    // sizes older files kept in pixels are multiplied by it.
    static constexpr double s_dPixelUnits = 750.0;

    explicit CDoFX(CBaseDo* pOwner);
    // A copy of another holder's effects for the given owner.
    CDoFX(const CDoFX& other, CBaseDo* pOwner);
    virtual ~CDoFX();
    CDoFX(const CDoFX&) = delete;
    CDoFX& operator=(const CDoFX&) = delete;

    virtual void SetEffects(const Raster::CLayerEffects& effects);
    // Puts the effect into its slot.
    virtual void SetEffect(const Raster::CLayerEffect& effect);
    virtual void SetScaleWithObject(bool on) { m_scaleWithObject = on; }
    // Draws the owner with its effects and text when it shows in the stack.
    virtual void Render(QuarnGDI::CRenderContextStack* pStack);
    virtual void CopyFrom(const CDoFX& other);

    CDoFX* Clone() const { return new CDoFX(*this, m_pOwner); }
    CBaseDo* GetOwner() const { return m_pOwner; }
    bool GetScaleWithObject() const { return m_scaleWithObject; }
    // Any effect enabled; and, second, one drawn over the object.
    bool HasEffects() const;
    bool HasInnerEffects() const;
    bool IsEffectEnabled(int index) const;
    // The effects, made when missing.
    Raster::CLayerEffects& GetLayerEffects();
    // Null when the object never had effects.
    const Raster::CLayerEffects* FindLayerEffects() const { return m_pEffects.get(); }
    Raster::CLayerEffect* GetEffect(int index);
    // The drop shadow when it is enabled, else null.
    Raster::CDropShadowEffect* GetDropShadow() const;
    // Forgets the effects object when nothing in it is enabled.
    void DropIfEmpty();
    // A new drop shadow (the caller's) placed by the transform: the enabled
    // one's copy, or a default one (blur 6000, opacity 127).
    Raster::CDropShadowEffect* MakeShadowEffect(const Q2DLtBase& transform) const;
    // The effects between this holder's (t = 0) and the other's (t = 1), for a
    // blend step; the result has no owner and is the caller's.
    CDoFX* Tween(const CDoFX& other, const QCInterpolater& interpolater) const;

    // The area the object over rect covers with its effects; empty without them.
    CRect GetOutputRect(const CRect& rect) const;
    // Whether the effects drew the object (false: the owner draws itself).
    bool RenderEffects(QuarnGDI::CRenderContextStack* pStack);
    void InvalidateCache();
    CSize GetCachedSize() const { return m_cachedSize; }
    const QuarnGDI::CLtBitmap* GetCachedBitmap() const { return m_cached.Get(); }
    // Effects grow and shrink with the object when it is scaled (by the
    // transform's mean scale).
    void Transform(const Q2DLtGeneral& t);
    // The owner's transform at load time rescales effects sized under the
    // transform an older record carried; the latter is then forgotten.
    void ApplyLoadedTransform(const Q2DLtGeneral& ownerTransform);
    bool HasLoadedTransform() const { return m_pLoadedTransform != nullptr; }
    // What an object without a holder of its own stands for: no effects,
    // scaled with the object, nothing read waiting.
    bool IsDefault() const
    {
        return !HasEffects() && m_scaleWithObject && !m_pLoadedTransform && m_legacyShadowMode == 0;
    }
    // 1 or 2 while an older document's shadow waits to become a drop shadow.
    int GetLegacyShadowMode() const { return m_legacyShadowMode; }
    void SetLegacyShadowMode(int mode) { m_legacyShadowMode = mode; }
    void AcceptVisitor(QuarnGDI::CColourVisitor&) {}
    void Serialize(CArchive& ar);

private:
    // Places a shadow read from an older document on the owner, once.
    void FinishLegacyShadow() const;
    // A new effects object as the holder keeps them.
    static std::unique_ptr<Raster::CLayerEffects> NewEffects();
    // The owner alone (or its 3-D effect) drawn into a bitmap of the size over
    // the document rectangle, with its coverage as alpha.
    Kernel::CPtr<QuarnGDI::CLtBitmap> RenderObjectToBitmap(const CSize& size, const CRect& rect,
                                                           QuarnGDI::CRenderContextStack* pStack) const;

    CBaseDo* m_pOwner;
    std::unique_ptr<Raster::CLayerEffects> m_pEffects;
    CSize m_cachedSize { -1, -1 };
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_cached;
    bool m_scaleWithObject { true };
    std::unique_ptr<Q2DLtGeneral> m_pLoadedTransform;
    int m_legacyShadowMode { 0 };
};
