/*
 * Holds a shadow's offset, 2 x 2 slant and blend mode on top of the state of the blurred-alpha
 * base. A planar transform is split between them: its translation becomes the offset and its
 * upper-left 2 x 2 part the slant, kept row by row. Scaling, comparing and archiving call the base
 * first and then deal with these values.
 */
#include <Raster/ShadowEffect.h>

#include <Q2DLtBase.h>
#include <Q2DMatrix3x3.h>

#include <algorithm>

namespace Raster {

// The four values are copied out whatever the result, which only tells whether they differ,
// compared exactly, from the identity 1, 0, 0, 1. TweenOwn ignores the result for that reason.
bool CShadowEffect::GetSlant(double m[4]) const
{
    std::copy_n(m_slant, 4, m);
    return !(m_slant[0] == 1.0 && m_slant[1] == 0.0 && m_slant[2] == 0.0 && m_slant[3] == 1.0);
}

void CShadowEffect::SetSlant(double a, double b, double c, double d)
{
    m_slant[0] = a;
    m_slant[1] = b;
    m_slant[2] = c;
    m_slant[3] = d;
}

void CShadowEffect::SetTransform(const Q2DLtBase& transform)
{
    Q2DMatrix3x3 m;
    transform.GetMatrix(m);
    SetOffset(m(0, 2), m(1, 2));
    SetSlant(m(0, 0), m(0, 1), m(1, 0), m(1, 1));
}

void CShadowEffect::SetBlendMode(BlendMode::Type mode)
{
    // The colour-combining modes; the compositing operators are the engine's own.
    m_blendMode = mode >= BlendMode::Normal && mode <= BlendMode::Luminosity ? mode : BlendMode::Normal;
}

// The slant is a ratio without a unit, so it stays as it is while the offsets grow with the
// factor.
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
           m_offsetY == same->m_offsetY && std::equal(m_slant, m_slant + 4, same->m_slant) &&
           m_blendMode == same->m_blendMode;
}

void CShadowEffect::TweenOwn(const CBlurredAlphaEffect& a, const CBlurredAlphaEffect& b, double t)
{
    m_offsetX = a.GetOffsetX() + (b.GetOffsetX() - a.GetOffsetX()) * t;
    m_offsetY = a.GetOffsetY() + (b.GetOffsetY() - a.GetOffsetY()) * t;
    double ma[4], mb[4];
    a.GetSlant(ma);
    b.GetSlant(mb);
    for (int i = 0; i < 4; ++i)
        m_slant[i] = ma[i] + (mb[i] - ma[i]) * t;
    // A mode cannot be part-way between two: it changes half-way.
    m_blendMode = (t < 0.5 ? a : b).GetBlendMode();
}

void CShadowEffect::Serialize(CArchive& ar, LONG schema)
{
    CBlurredAlphaEffect::Serialize(ar, schema);
    if (ar.IsStoring()) {
        ar << m_offsetX << m_offsetY;
        for (double v : m_slant)
            ar << v;
        if (schema >= 12)
            ar << LONG(m_blendMode);
        return;
    }
    ar >> m_offsetX >> m_offsetY;
    // Schema 10 shadows were never slanted.
    SetSlant(1.0, 0.0, 0.0, 1.0);
    if (schema >= 11)
        for (double& v : m_slant)
            ar >> v;
    // Shadows before schema 12 were always laid over normally.
    LONG mode = BlendMode::Normal;
    if (schema >= 12)
        ar >> mode;
    // The stored number passes through the setter, so one outside Normal to Luminosity loads as
    // Normal.
    SetBlendMode(BlendMode::Type(mode));
}

} // namespace Raster
