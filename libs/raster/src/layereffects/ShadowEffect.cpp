#include <Raster/ShadowEffect.h>

#include <Q2DLtBase.h>
#include <Q2DMatrix3x3.h>

namespace Raster {

void CShadowEffect::SetTransform(const Q2DLtBase& transform)
{
    Q2DMatrix3x3 m;
    transform.GetMatrix(m);
    SetOffset(m(0, 2), m(1, 2));
}

void CShadowEffect::ScaleBy(double factor)
{
    CBlurredAlphaEffect::ScaleBy(factor);
    m_offsetX *= factor;
    m_offsetY *= factor;
}

bool CShadowEffect::Equals(const CLayerEffect& other) const
{
    const auto* same = dynamic_cast<const CShadowEffect*>(&other);
    return same && CBlurredAlphaEffect::Equals(other) && m_offsetX == same->m_offsetX &&
           m_offsetY == same->m_offsetY;
}

void CShadowEffect::TweenOwn(const CBlurredAlphaEffect& a, const CBlurredAlphaEffect& b, double t)
{
    m_offsetX = a.GetOffsetX() + (b.GetOffsetX() - a.GetOffsetX()) * t;
    m_offsetY = a.GetOffsetY() + (b.GetOffsetY() - a.GetOffsetY()) * t;
}

void CShadowEffect::Serialize(CArchive& ar)
{
    CBlurredAlphaEffect::Serialize(ar);
    if (ar.IsStoring())
        ar << m_offsetX << m_offsetY;
    else
        ar >> m_offsetX >> m_offsetY;
}

} // namespace Raster
