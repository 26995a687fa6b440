// A layer effect that is the object's alpha, blurred, moved, strengthened by a
// gain and filled with one colour, drawn beneath the object.
#pragma once

#include "LayerEffect.h"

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

    void ScaleBy(double factor) override;
    bool Equals(const CLayerEffect& other) const override;
    CLayerEffect* Tween(const CLayerEffect& other, double t) const override;
    CRect GetOutputRect(const CRect& rect, double scale) const override;
    CRect GetInputRect(const CRect& rect, double scale) const override;
    void Serialize(CArchive& ar) override;

    // The offset of the effect from the object, in units.
    virtual double GetOffsetX() const { return 0.0; }
    virtual double GetOffsetY() const { return 0.0; }
    // How much the blurred alpha is strengthened before it is drawn.
    virtual double GetGain() const { return 1.0; }
    // Lays the effect over the target's rectangle (target pixels), where target
    // pixel q shows the effect point q + shift; alpha is the object's alpha over
    // the effect-space rectangle alphaRect.
    void Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
              const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale, BYTE opacity) const;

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
