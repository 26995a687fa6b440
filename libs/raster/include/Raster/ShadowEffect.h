// A blurred-alpha effect set off from its object by an offset.
#pragma once

#include "BlurredAlphaEffect.h"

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
    // Places the shadow by a transform's translation; a slant is not drawn.
    void SetTransform(const Q2DLtBase& transform);

    void ScaleBy(double factor) override;
    bool Equals(const CLayerEffect& other) const override;
    void Serialize(CArchive& ar) override;

protected:
    CShadowEffect() = default;
    CShadowEffect(const CShadowEffect&) = default;
    CShadowEffect& operator=(const CShadowEffect&) = default;
    void TweenOwn(const CBlurredAlphaEffect& a, const CBlurredAlphaEffect& b, double t) override;

    double m_offsetX { 5.0 };
    double m_offsetY { 5.0 };
};

} // namespace Raster
