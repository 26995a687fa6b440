/*
 * Draws a lit edge by treating the object's blurred alpha as a height field and shading its slopes
 * with one light. Slopes facing the light take the highlight colour and those facing away the
 * shadow colour, inside the object, outside it or on both sides depending on the style. The input
 * and output rectangles tell the caller how much alpha Draw reads and how far it paints, so they
 * must change together with the blur in Draw. Sizes are kept unscaled and multiplied by the scale
 * at each use.
 */
#include <Raster/BevelEffect.h>

#include <Raster/Convolver.h>

#include "layereffects/AlphaPlane.h"
#include "layereffects/LayerPixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Raster {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;


// Mixes the three colour bytes separately and leaves the top byte zero. A byte going from 0 to 255
// at t = 0.5 gives 127.5, rounded to 128; a t outside 0 to 1 is held by the clamp.
COLORREF MixColour(COLORREF a, COLORREF b, double t)
{
    COLORREF result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = double((a >> shift) & 0xFF), to = double((b >> shift) & 0xFF);
        result |= COLORREF(std::clamp(std::lround(from + (to - from) * t), 0L, 255L)) << shift;
    }
    return result;
}

} // namespace

bool CBevelEffect::Equals(const CLayerEffect& other) const
{
    const auto* same = dynamic_cast<const CBevelEffect*>(&other);
    // The slot must match as well as the class, since inner and outer styles share these fields.
    return same && same->GetSlot() == GetSlot() && m_enabled == same->m_enabled &&
           m_highlight == same->m_highlight && m_shadow == same->m_shadow && m_opacity == same->m_opacity &&
           m_size == same->m_size && m_depth == same->m_depth && m_angle == same->m_angle &&
           m_elevation == same->m_elevation;
}

CLayerEffect* CBevelEffect::Tween(const CLayerEffect& other, double t) const
{
    const auto* to = dynamic_cast<const CBevelEffect*>(&other);
    if (!to || to->GetSlot() != GetSlot())
        return nullptr;
    // When just one side is enabled, both a and b are that side, so colours and measures hold
    // still and only the opacity moves. An opacity of 200 fading to an effect that is off stands
    // at 150 at t = 0.25.
    const CBevelEffect& a = m_enabled ? *this : *to;
    const CBevelEffect& b = to->m_enabled ? *to : *this;
    auto* result = static_cast<CBevelEffect*>(Clone());
    result->m_enabled = m_enabled || to->m_enabled;
    const double opacityA = m_enabled ? a.m_opacity : 0.0, opacityB = to->m_enabled ? b.m_opacity : 0.0;
    const double opacity = opacityA + (opacityB - opacityA) * t;
    // The self-comparison fails for a NaN, which becomes 0 because it has no defined conversion to
    // LONG. The clamp keeps the other values within LONG's range for the same reason.
    result->m_opacity = opacity == opacity ? LONG(std::clamp(std::floor(opacity + 0.5), -2147483648.0, 2147483647.0)) : 0;
    result->m_highlight = MixColour(a.m_highlight, b.m_highlight, t);
    result->m_shadow = MixColour(a.m_shadow, b.m_shadow, t);
    result->m_size = a.m_size + (b.m_size - a.m_size) * t;
    result->m_depth = a.m_depth + (b.m_depth - a.m_depth) * t;
    result->m_angle = a.m_angle + (b.m_angle - a.m_angle) * t;
    result->m_elevation = a.m_elevation + (b.m_elevation - a.m_elevation) * t;
    return result;
}

int CBevelEffect::PixelRadius(double scale) const
{
    return CConvolver::GetGaussianRadius(m_size * scale);
}

CRect CBevelEffect::GetOutputRect(const CRect& rect, double scale) const
{
    if (GetStyle() == Style_Inner)
        return rect;
    CRect out = rect;
    const LONG r = LayerPixels::BlurReach(m_size * scale);
    // The extra pixel is for the slope, which looks one pixel past the blurred edge.
    out.InflateRect(r + 1, r + 1);
    return out;
}

CRect CBevelEffect::GetInputRect(const CRect& rect, double scale) const
{
    CRect in = rect;
    in.InflateRect(PixelRadius(scale) + 1, PixelRadius(scale) + 1);
    return in;
}

void CBevelEffect::Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                        const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale, BYTE opacity) const
{
    // The height field: the object's alpha blurred over the area and one pixel
    // around it, for the slopes at its edge.
    const CRect area = targetRect + shift;
    const int r = PixelRadius(scale);
    CRect room = area;
    // The blur needs r pixels around what it computes, and the slopes need one computed pixel
    // around the area, hence r + 1.
    room.InflateRect(r + 1, r + 1);
    CAlphaPlane plane;
    if (area.IsRectEmpty() || !plane.Make(room.Width(), room.Height()))
        return;
    // Make has zeroed the plane, so whatever lies outside the given alpha counts as clear.
    const CRect copied = room & alphaRect;
    for (LONG y = copied.top; y < copied.bottom; ++y)
        std::copy_n(alpha.GetBits(CPoint(copied.left - alphaRect.left, y - alphaRect.top)), copied.Width(),
                    plane.GetBits(CPoint(copied.left - room.left, y - room.top)));
    CConvolver convolver;
    CRect blurred = area;
    blurred.InflateRect(1, 1);
    // With a radius of 0 the plane keeps the unblurred alpha and the slopes are taken from that.
    if (r > 0 && convolver.SetGaussian(m_size * scale))
        convolver.Convolve(&plane, &plane, blurred - room.TopLeft(), CPoint(-1, -1));

    // Slopes are measured across the slope's width, so the look does not
    // change with the scale.
    const double width = std::max(1.0, std::isfinite(m_size * scale) ? m_size * scale : 1.0);
    const double depth = std::isfinite(m_depth) ? m_depth : 1.0;
    const double angle = std::isfinite(m_angle) ? m_angle * kDegrees : 0.0;
    const double elevation = std::isfinite(m_elevation) ? std::clamp(m_elevation, 0.0, 90.0) * kDegrees : 0.0;
    // The direction towards the light. Y is negated because rows run downwards: at 90 degrees the
    // light comes from the top.
    const double lx = std::cos(elevation) * std::cos(angle), ly = -std::cos(elevation) * std::sin(angle),
                 lz = std::sin(elevation);
    const LONG strength = std::clamp<LONG>(m_opacity, 0, 255) * opacity;
    const BYTE light[3] = { GetBValue(m_highlight), GetGValue(m_highlight), GetRValue(m_highlight) };
    const BYTE dark[3] = { GetBValue(m_shadow), GetGValue(m_shadow), GetRValue(m_shadow) };
    const bool targetAlpha = LayerPixels::HasAlpha(target);
    const Style style = GetStyle();
    const LONG stride = plane.GetRowByteInc();
    for (LONG y = targetRect.top; y < targetRect.bottom; ++y) {
        const LONG ey = y + shift.y;
        const BYTE* h = plane.GetBits(CPoint(area.left - room.left, ey - room.top));
        BYTE* d = target.GetBits(CPoint(targetRect.left, y));
        for (LONG x = targetRect.left; x < targetRect.right; ++x, ++h, d += 4) {
            // The two neighbours are two pixels apart and alpha runs to 255, hence 510. A ramp
            // over 10 pixels at width 10 differs by 51 across them, and 51 / 510 * 10 gives a
            // slope of 1. The one-pixel rim of the plane keeps these reads inside it.
            const double gx = (double(h[1]) - double(h[-1])) / 510.0 * width;
            const double gy = (double(h[stride]) - double(h[-stride])) / 510.0 * width;
            const double nx = -gx * depth, ny = -gy * depth;
            // The light's dot product with the unit surface normal, less what a flat surface gets.
            // Flat parts thus come to 0 and stay unpainted.
            const double shade = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0) - lz;
            double amount = std::min(1.0, std::fabs(shade) * 2.0);
            if (!(amount > 0.0))
                continue;
            // The sharp alpha, not the blurred one, confines the inner and outer styles to their
            // side; the remaining style paints on both.
            const LONG a = LayerPixels::AlphaAt(alpha, alphaRect, x + shift.x, ey);
            if (style == Style_Inner)
                amount *= a / 255.0;
            else if (style == Style_Outer)
                amount *= (255 - a) / 255.0;
            // Strength is a product of two bytes, so one division by 255 returns to byte range: an
            // amount of 0.5 with opacities 200 and 255 gives 0.5 * 51000 / 255 = 100.
            const LONG level = LONG(std::lround(amount * strength / 255.0));
            LayerPixels::Over(d, shade > 0 ? light : dark, BYTE(std::clamp<LONG>(level, 0, 255)), targetAlpha);
        }
    }
}

void CBevelEffect::Serialize(CArchive& ar, LONG schema)
{
    CLayerEffect::Serialize(ar, schema);
    if (ar.IsStoring()) {
        ar << DWORD(m_highlight) << DWORD(m_shadow) << m_opacity << m_size << m_depth << m_angle << m_elevation;
        return;
    }
    DWORD highlight = 0, shadow = 0;
    // The reading order must mirror the writing order above. Opacity is taken as stored, since
    // Draw clamps it.
    ar >> highlight >> shadow >> m_opacity >> m_size >> m_depth >> m_angle >> m_elevation;
    m_highlight = highlight & 0x00FFFFFF;
    m_shadow = shadow & 0x00FFFFFF;
}

} // namespace Raster
