// A blurred-alpha effect set off from its object by an offset, and slanted by
// a linear map about the effect-space origin (the owner puts its anchor
// there, so a slanted shadow pivots about the object's foot).
#pragma once

#include "BlurredAlphaEffect.h"

#include <Raster/BlendMode.h>

class Q2DLtBase;

namespace Raster {

class CShadowEffect : public CBlurredAlphaEffect
{
public:
    double GetOffsetX() const override { return m_offsetX; }
    double GetOffsetY() const override { return m_offsetY; }
    void SetOffset(double x, double y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    bool GetSlant(double m[4]) const override;
    // a, b, c, d as GetSlant gives them.
    void SetSlant(double a, double b, double c, double d);
    // The offset is the transform's translation, the slant its linear part.
    void SetTransform(const Q2DLtBase& transform);

    // How the shadow's colour combines with what lies beneath it.
    BlendMode::Type GetBlendMode() const override { return m_blendMode; }
    // A mode the shadow cannot draw with becomes Normal.
    void SetBlendMode(BlendMode::Type mode);

    void ScaleBy(double factor) override;
    bool Equals(const CLayerEffect& other) const override;
    void Serialize(CArchive& ar, LONG schema) override;

protected:
    CShadowEffect() = default;
    CShadowEffect(const CShadowEffect&) = default;
    CShadowEffect& operator=(const CShadowEffect&) = default;
    void TweenOwn(const CBlurredAlphaEffect& a, const CBlurredAlphaEffect& b, double t) override;

    double m_offsetX { 5.0 };
    double m_offsetY { 5.0 };
    double m_slant[4] { 1.0, 0.0, 0.0, 1.0 };
    BlendMode::Type m_blendMode { BlendMode::Normal };
};

} // namespace Raster
