#include <Raster/BlurredAlphaEffect.h>

#include <Raster/Convolver.h>

#include "layereffects/AlphaPlane.h"
#include "layereffects/LayerPixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Raster {

void CBlurredAlphaEffect::ScaleBy(double factor)
{
    m_blur *= factor;
}

bool CBlurredAlphaEffect::Equals(const CLayerEffect& other) const
{
    const auto* same = dynamic_cast<const CBlurredAlphaEffect*>(&other);
    return same && same->GetSlot() == GetSlot() && m_enabled == same->m_enabled && m_colour == same->m_colour &&
           m_opacity == same->m_opacity && m_blur == same->m_blur;
}

CLayerEffect* CBlurredAlphaEffect::Tween(const CLayerEffect& other, double t) const
{
    const auto* to = dynamic_cast<const CBlurredAlphaEffect*>(&other);
    if (!to || to->GetSlot() != GetSlot())
        return nullptr;
    // A side that is off is the other side faded out, so an effect fades in or
    // out across the tween instead of jumping.
    std::unique_ptr<CBlurredAlphaEffect> a(static_cast<CBlurredAlphaEffect*>(m_enabled ? Clone() : to->Clone()));
    std::unique_ptr<CBlurredAlphaEffect> b(static_cast<CBlurredAlphaEffect*>(to->m_enabled ? to->Clone() : Clone()));
    if (!m_enabled)
        a->m_opacity = 0;
    if (!to->m_enabled)
        b->m_opacity = 0;
    auto* result = static_cast<CBlurredAlphaEffect*>(Clone());
    result->m_enabled = m_enabled || to->m_enabled;
    const double opacity = double(a->m_opacity) + (double(b->m_opacity) - double(a->m_opacity)) * t;
    result->m_opacity = opacity == opacity ? LONG(std::clamp(std::floor(opacity + 0.5), -2147483648.0, 2147483647.0)) : 0;
    result->m_blur = a->m_blur + (b->m_blur - a->m_blur) * t;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = double((a->m_colour >> shift) & 0xFF), to8 = double((b->m_colour >> shift) & 0xFF);
        const auto v = COLORREF(std::clamp(std::lround(from + (to8 - from) * t), 0L, 255L));
        result->m_colour = (result->m_colour & ~(COLORREF(0xFF) << shift)) | (v << shift);
    }
    result->TweenOwn(*a, *b, t);
    return result;
}

CPoint CBlurredAlphaEffect::PixelOffset(double scale) const
{
    return CPoint(LayerPixels::ToPixels(GetOffsetX() * scale), LayerPixels::ToPixels(GetOffsetY() * scale));
}

int CBlurredAlphaEffect::PixelRadius(double scale) const
{
    return CConvolver::GetGaussianRadius(m_blur * scale);
}

CRect CBlurredAlphaEffect::GetOutputRect(const CRect& rect, double scale) const
{
    CRect out = rect + PixelOffset(scale);
    out.InflateRect(PixelRadius(scale), PixelRadius(scale));
    return out;
}

CRect CBlurredAlphaEffect::GetInputRect(const CRect& rect, double scale) const
{
    CRect in = rect - PixelOffset(scale);
    in.InflateRect(PixelRadius(scale), PixelRadius(scale));
    return in;
}

void CBlurredAlphaEffect::Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                               const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale,
                               BYTE opacity) const
{
    // The object's alpha under the area, moved back by the offset, with room for
    // the blur: transparent wherever the object is not.
    const CRect area = targetRect + shift - PixelOffset(scale);
    const int r = PixelRadius(scale);
    CRect room = area;
    room.InflateRect(r, r);
    CAlphaPlane plane;
    if (area.IsRectEmpty() || !plane.Make(room.Width(), room.Height()))
        return;
    const CRect copied = room & alphaRect;
    for (LONG y = copied.top; y < copied.bottom; ++y)
        std::copy_n(alpha.GetBits(CPoint(copied.left - alphaRect.left, y - alphaRect.top)), copied.Width(),
                    plane.GetBits(CPoint(copied.left - room.left, y - room.top)));
    CConvolver convolver;
    if (r > 0 && convolver.SetGaussian(m_blur * scale))
        convolver.Convolve(&plane, &plane, area - room.TopLeft(), CPoint(-1, -1));

    const LONG strength = std::clamp<LONG>(m_opacity, 0, 255) * opacity;
    const double gain = GetGain();
    const BYTE colour[3] = { GetBValue(m_colour), GetGValue(m_colour), GetRValue(m_colour) };
    const bool targetAlpha = LayerPixels::HasAlpha(target);
    for (LONG y = targetRect.top; y < targetRect.bottom; ++y) {
        const BYTE* a = plane.GetBits(CPoint(area.left - room.left, y - targetRect.top + area.top - room.top));
        BYTE* d = target.GetBits(CPoint(targetRect.left, y));
        for (LONG x = targetRect.left; x < targetRect.right; ++x, ++a, d += 4) {
            const LONG boosted = std::min<LONG>(255, LONG(std::lround(*a * gain)));
            const LONG level = (boosted * strength + 32512) / 65025;
            LayerPixels::Over(d, colour, BYTE(level), targetAlpha);
        }
    }
}

void CBlurredAlphaEffect::Serialize(CArchive& ar)
{
    CLayerEffect::Serialize(ar);
    if (ar.IsStoring()) {
        ar << DWORD(m_colour) << m_opacity << m_blur;
    } else {
        DWORD colour = 0;
        ar >> colour >> m_opacity >> m_blur;
        m_colour = colour & 0x00FFFFFF;
    }
}

} // namespace Raster
