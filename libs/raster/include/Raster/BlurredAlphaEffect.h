// A layer effect that is the object's alpha (or, for an inner effect, what
// lies outside the object), moved and slanted, blurred, strengthened by a gain
// and filled with one colour. Outer kinds lie beneath the object; inner kinds
// lie over it, within its alpha.
#pragma once

#include "LayerEffect.h"

#include <Raster/BlendMode.h>

#include <Kernel/BaseBitmap.h>

namespace Raster {

class CBlurredAlphaEffect : public CLayerEffect
{
public:
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    // 0 to 255.
    LONG GetOpacity() const { return m_opacity; }
    void SetOpacity(LONG opacity) { m_opacity = opacity; }
    // The standard deviation of the blur, in units.
    double GetBlur() const { return m_blur; }
    void SetBlur(double blur) { m_blur = blur; }

    bool IsDrawnOverObject() const override { return IsInner(); }
    void ScaleBy(double factor) override;
    bool Equals(const CLayerEffect& other) const override;
    CLayerEffect* Tween(const CLayerEffect& other, double t) const override;
    CRect GetOutputRect(const CRect& rect, double scale) const override;
    CRect GetInputRect(const CRect& rect, double scale) const override;
    void Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
              const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale, BYTE opacity) const override;
    void Serialize(CArchive& ar, LONG schema) override;

    // The offset of the effect from the object, in units.
    virtual double GetOffsetX() const { return 0.0; }
    virtual double GetOffsetY() const { return 0.0; }
    // The linear part of the map from the object to the effect (a, b, c, d:
    // x' = a x + b y, y' = c x + d y, about the effect-space origin); false
    // when it is the identity.
    virtual bool GetSlant(double m[4]) const { return false; }
    // How much the blurred alpha is strengthened before it is drawn.
    virtual double GetGain() const { return 1.0; }
    // How the effect's colour combines with what lies beneath it.
    virtual BlendMode::Type GetBlendMode() const { return BlendMode::Normal; }
    // Made from what lies outside the object and drawn within it.
    virtual bool IsInner() const { return false; }

protected:
    CBlurredAlphaEffect() = default;
    CBlurredAlphaEffect(const CBlurredAlphaEffect&) = default;
    CBlurredAlphaEffect& operator=(const CBlurredAlphaEffect&) = default;

    // The offset in whole pixels at a scale.
    CPoint PixelOffset(double scale) const;
    int PixelRadius(double scale) const;
    // Sets the kind's own fields between two effects.
    virtual void TweenOwn(const CBlurredAlphaEffect& a, const CBlurredAlphaEffect& b, double t) {}

    COLORREF m_colour { 0 };
    LONG m_opacity { 191 };
    double m_blur { 5.0 };
};

} // namespace Raster
