// The layer effects of an object or a video frame: eight slots of effects drawn
// from the object's alpha: 0 the drop shadow, 1 the outer glow, 2 the inner
// shadow, 3 the inner glow, 4 the inner bevel, 5 the outer bevel, 6 the emboss,
// 7 the cast shadow. Sizes are in the set's units; the scale turns them into
// pixels.
//
// Drawing: Open on the object's bitmap, optionally PreProcess, Draw into a
// target, Close. The effects beneath the object come first (the cast shadow,
// the drop shadow, the outer glow, the outer bevel), then the object, then
// those over it (the inner shadow, the inner glow, the inner bevel, the emboss).
#pragma once

#include "LayerEffect.h"

#include <Kernel/BaseBitmap.h>

#include <memory>

class Q2DLtBase;
class QCInterpolater;

namespace Raster {

class CLayerEffects
{
public:
    static constexpr int s_nSlots = 8;
    static constexpr LONG s_nSchema = 12;

    // Every slot empty; scale 1.
    CLayerEffects();
    CLayerEffects(const CLayerEffects& other);
    CLayerEffects& operator=(const CLayerEffects& other);
    ~CLayerEffects();

    bool operator==(const CLayerEffects& other) const;
    bool operator!=(const CLayerEffects& other) const { return !(*this == other); }

    bool IsAnyEnabled() const;
    // Whether an enabled effect is drawn over the object.
    bool HasInnerEffects() const;
    // Whether Draw draws the object as well as its effects: unless told not
    // to, and always under effects drawn over it, which need it beneath them.
    bool IsObjectDrawn() const { return !m_drawNoObject || HasInnerEffects(); }
    void SetDrawNoObject(bool noObject) { m_drawNoObject = noObject; }
    // Whether the source must be prepared with PreProcess before drawing; the
    // kinds here read the object as it is.
    bool NeedsPreProcess() const { return false; }
    // The cache mode the owner asks for; these kinds keep nothing between draws.
    void SetCacheMode(int mode) { m_cacheMode = mode; }
    int GetCacheMode() const { return m_cacheMode; }

    // Pixels per unit.
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }

    // The effect in a slot (null when empty); Get makes the slot's kind when
    // empty.
    const CLayerEffect* GetEffect(int slot) const;
    CLayerEffect* GetEffect(int slot);
    // Puts a copy of the effect into its kind's slot.
    void SetEffect(const CLayerEffect& effect);
    // Copies all eight slots.
    void SetEffects(const CLayerEffects& effects);
    // Multiplies every effect's sizes.
    void ScaleBy(double factor);

    // The area that an object over rect covers with its effects (the sizes at
    // the scale times factor), within clip when given.
    CRect GetOutputRect(const CRect& rect, const CRect* clip, double factor) const;
    // The object area the effects read to draw rect, within clip when given.
    CRect GetInputRect(const CRect& rect, const CRect* clip) const;

    // The object's pixels: its bitmap, the area of the object in effect space and
    // the effect-space position of the bitmap's pixel (0, 0). The bitmap must
    // stay until Close.
    void Open(const Kernel::CBaseBitmap* source, const CRect& rect, const CPoint& origin);
    void PreProcess(Kernel::CBaseBitmap* source) {}
    // Draws the effects, then the object unless told not to, over a 32-bit
    // target: target pixel q shows effect point q moved by the transform's
    // translation. Only the normal blend mode (0) is drawn; the flag and blend
    // ranges are taken for the callers' sake and not used. False when nothing
    // is open or the target is not 32-bit.
    bool Draw(Kernel::CBaseBitmap* target, const Q2DLtBase& transform, BYTE opacity, int blendMode, bool flag,
              const void* blendRanges);
    void Close();

    // This set becomes the one between first (t = 0) and second (t = 1).
    void SetTween(const CLayerEffects& first, const CLayerEffects& second, const QCInterpolater* interpolater);

    // Schema, scale, then per slot a presence byte and the effect. Schema 10
    // knew slots 0 and 1 and no slant.
    void Serialize(CArchive& ar);

private:
    static CLayerEffect* MakeKind(int slot);
    // The enabled effects on one side of the object, in drawing order.
    void DrawEffects(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                     const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, BYTE opacity, bool overObject) const;

    std::unique_ptr<CLayerEffect> m_effects[s_nSlots];
    double m_scale { 1.0 };
    int m_cacheMode { 0 };
    bool m_drawNoObject { false };
    const Kernel::CBaseBitmap* m_source { nullptr };
    CRect m_sourceRect { 0, 0, 0, 0 };
    CPoint m_sourceOrigin { 0, 0 };
};

} // namespace Raster
