// One layer effect of an object: a picture made from the object's alpha and
// drawn with it (a shadow, a glow, a bevel). Sizes are in the effects' own
// units, which the owning CLayerEffects turns into pixels by its scale. Each
// kind has a slot of its own in the set.
#pragma once

#include <afx.h>
#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

namespace Raster {

class CLayerEffect
{
public:
    virtual ~CLayerEffect() = default;

    // The slot of the kind in a CLayerEffects.
    virtual int GetSlot() const = 0;
    virtual CLayerEffect* Clone() const = 0;
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // Drawn over the object (inner shadows and glows, bevels) rather than
    // beneath it.
    virtual bool IsDrawnOverObject() const { return false; }
    // Multiplies the effect's sizes.
    virtual void ScaleBy(double factor) = 0;
    // The same kind with the same values.
    virtual bool Equals(const CLayerEffect& other) const = 0;
    // Between this effect (t = 0) and another of the same kind (t = 1); a side
    // that is off counts as the other side faded out. Null for another kind.
    virtual CLayerEffect* Tween(const CLayerEffect& other, double t) const = 0;
    // The area the effect covers for an object over rect, and the object area it
    // needs for a rect, at scale pixels per unit.
    virtual CRect GetOutputRect(const CRect& rect, double scale) const = 0;
    virtual CRect GetInputRect(const CRect& rect, double scale) const = 0;
    // Lays the effect over the target's rectangle (target pixels), where target
    // pixel q shows the effect point q + shift; alpha is the object's alpha over
    // the effect-space rectangle alphaRect (nothing of the object outside it).
    virtual void Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                      const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale,
                      BYTE opacity) const = 0;
    // The effect's part of a set's record of the given schema.
    virtual void Serialize(CArchive& ar, LONG schema);

protected:
    CLayerEffect() = default;
    CLayerEffect(const CLayerEffect&) = default;
    CLayerEffect& operator=(const CLayerEffect&) = default;

    bool m_enabled { false };
};

} // namespace Raster
