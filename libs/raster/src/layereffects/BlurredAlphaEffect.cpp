/*
 * Draws the effects that are a blurred, single-coloured copy of the object's alpha, such as a
 * shadow or a glow. Draw builds a plane from the alpha, moved by the offset and optionally
 * slanted, or inverted for an inner effect, then blurs it and lays the colour on the target
 * through it. The virtual getters for offset, slant, gain, blend mode and inner side supply what
 * differs between kinds. GetOutputRect and GetInputRect follow the same geometry forwards and
 * backwards, so a change to one step in Draw affects both.
 */
#include <Raster/BlurredAlphaEffect.h>

#include <Raster/Convolver.h>

#include "layer/LayerModes.h"
#include "layereffects/AlphaPlane.h"
#include "layereffects/LayerPixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Raster {

namespace {

// The inverse of the slant, false when it has none (flat or not a number).
bool Invert(const double m[4], double inv[4])
{
    // A determinant near zero would blow the divisions up. For the slant {1, 0.5, 0, 1} it is 1
    // and the inverse is {1, -0.5, 0, 1}.
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!std::isfinite(det) || std::fabs(det) < 1e-6)
        return false;
    inv[0] = m[3] / det;
    inv[1] = -m[1] / det;
    inv[2] = -m[2] / det;
    inv[3] = m[0] / det;
    return std::isfinite(inv[0]) && std::isfinite(inv[1]) && std::isfinite(inv[2]) && std::isfinite(inv[3]);
}

// The bounds of a rectangle's corners under a linear map and a shift, in
// whole pixels.
CRect MapRect(const CRect& r, const double m[4], double dx, double dy)
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double xs[2] = { double(r.left), double(r.right) }, ys[2] = { double(r.top), double(r.bottom) };
    for (double x : xs)
        for (double y : ys) {
            // A slant can push any corner outermost, so all four are tried. With {1, -0.5, 0, 1},
            // a rectangle 10 wide and 20 high at the origin spans -10 to 10 in x.
            const double u = m[0] * x + m[1] * y + dx, v = m[2] * x + m[3] * y + dy;
            minX = std::min(minX, u);
            maxX = std::max(maxX, u);
            minY = std::min(minY, v);
            maxY = std::max(maxY, v);
        }
    // Rounding outwards keeps partly covered pixels inside the bounds.
    return CRect(LayerPixels::ToPixels(std::floor(minX)), LayerPixels::ToPixels(std::floor(minY)),
                 LayerPixels::ToPixels(std::ceil(maxX)), LayerPixels::ToPixels(std::ceil(maxY)));
}


} // namespace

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
    // The sides are clones so that an opacity can be set to 0 without touching the originals; the
    // pointers free them on return.
    std::unique_ptr<CBlurredAlphaEffect> b(static_cast<CBlurredAlphaEffect*>(to->m_enabled ? to->Clone() : Clone()));
    if (!m_enabled)
        a->m_opacity = 0;
    if (!to->m_enabled)
        b->m_opacity = 0;
    auto* result = static_cast<CBlurredAlphaEffect*>(Clone());
    result->m_enabled = m_enabled || to->m_enabled;
    // The subtraction is done in double because the difference of two LONG opacities may not fit a
    // LONG.
    const double opacity = double(a->m_opacity) + (double(b->m_opacity) - double(a->m_opacity)) * t;
    result->m_opacity = opacity == opacity ? LONG(std::clamp(std::floor(opacity + 0.5), -2147483648.0, 2147483647.0)) : 0;
    result->m_blur = a->m_blur + (b->m_blur - a->m_blur) * t;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = double((a->m_colour >> shift) & 0xFF), to8 = double((b->m_colour >> shift) & 0xFF);
        const auto v = COLORREF(std::clamp(std::lround(from + (to8 - from) * t), 0L, 255L));
        // One byte is replaced at a time and the others are kept. A byte going from 0x20 to 0x40
        // at t = 0.5 becomes 0x30.
        result->m_colour = (result->m_colour & ~(COLORREF(0xFF) << shift)) | (v << shift);
    }
    // The derived kind mixes its own fields from the substituted sides, so it too sees the enabled
    // side's values in place of those of a side that is off. The clones live only until this
    // method returns.
    result->TweenOwn(*a, *b, t);
    return result;
}

// The offset is whole pixels, and the rectangles and Draw all take it from here so that they
// agree.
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
    // Inner effects stay within the object.
    if (IsInner())
        return rect;
    const LONG r = LayerPixels::BlurReach(m_blur * scale);
    double m[4], inv[4];
    CRect out;
    if (GetSlant(m)) {
        // Draw paints nothing for a slant without an inverse, so there is no growth to report.
        if (!Invert(m, inv))
            return rect;
        const CPoint offset = PixelOffset(scale);
        out = MapRect(rect, m, offset.x, offset.y);
    } else {
        out = rect + PixelOffset(scale);
    }
    // The blur spreads after the move. With an offset of 5 and a reach of 3, a rectangle from 0 to
    // 10 gives 2 to 18 in x.
    out.InflateRect(r, r);
    return out;
}

CRect CBlurredAlphaEffect::GetInputRect(const CRect& rect, double scale) const
{
    const int r = PixelRadius(scale);
    const CPoint offset = PixelOffset(scale);
    double m[4], inv[4];
    CRect in;
    if (GetSlant(m)) {
        if (!Invert(m, inv))
            return rect;
        // Undoes the drawing steps in reverse: room for the blur, then the offset, then the slant.
        // Growing after the inverse map would give the wrong reach, as the blur works on the
        // slanted shape.
        CRect reach = rect;
        reach.InflateRect(r, r);
        reach -= offset;
        in = MapRect(reach, inv, 0, 0);
        // Bilinear sampling reads a neighbour beyond the mapped position.
        in.InflateRect(1, 1);
    } else {
        in = rect - offset;
        in.InflateRect(r, r);
    }
    // An inner effect also reads the object where it is drawn.
    if (IsInner())
        in |= rect;
    return in;
}

void CBlurredAlphaEffect::Draw(Kernel::CBaseBitmap& target, const CRect& targetRect, const CPoint& shift,
                               const Kernel::CBaseBitmap& alpha, const CRect& alphaRect, double scale,
                               BYTE opacity) const
{
    // The effect's own alpha over the area, before the blur, with room for it:
    // the object's alpha moved by the offset (through the slant), or for an
    // inner effect what is not the object.
    const CRect area = targetRect + shift;
    // From here on, room is the area the plane covers in effect space and area is the part that is
    // finally painted. The margin of r pixels between them exists to feed the blur.
    const int r = PixelRadius(scale);
    CRect room = area;
    room.InflateRect(r, r);
    CAlphaPlane plane;
    if (area.IsRectEmpty() || !plane.Make(room.Width(), room.Height()))
        return;
    const bool inner = IsInner();
    const CPoint offset = PixelOffset(scale);
    double m[4], inv[4];
    if (GetSlant(m)) {
        if (!Invert(m, inv))
            return;
        for (LONG y = room.top; y < room.bottom; ++y) {
            BYTE* p = plane.GetBits(CPoint(0, y - room.top));
            for (LONG x = room.left; x < room.right; ++x, ++p) {
                // Pixel centres map through the inverse; the alpha between them is bilinear.
                const double ex = x + 0.5 - offset.x, ey = y + 0.5 - offset.y;
                // Taking off the 0.5 turns a position between centres back into a pixel index, so
                // an unslanted, unmoved pixel samples exactly itself.
                const double sx = inv[0] * ex + inv[1] * ey - 0.5, sy = inv[2] * ex + inv[3] * ey - 0.5;
                LONG value = 0;
                // Passes positions where at least one of the four neighbours can lie in the alpha.
                // It also keeps the casts to LONG in range, and a NaN fails it and leaves the
                // value at 0.
                if (sx > alphaRect.left - 1 && sy > alphaRect.top - 1 && sx < alphaRect.right && sy < alphaRect.bottom) {
                    const double fx = std::floor(sx), fy = std::floor(sy);
                    const LONG ix = LONG(fx), iy = LONG(fy);
                    const double wx = sx - fx, wy = sy - fy;
                    // Blends along x in two rows, then along y. With alphas 0 and 255 side by side
                    // in both rows and wx = 0.25, the value is 63.75, rounded to 64.
                    const double top = LayerPixels::AlphaAt(alpha, alphaRect, ix, iy) * (1 - wx) + LayerPixels::AlphaAt(alpha, alphaRect, ix + 1, iy) * wx;
                    const double bottom =
                        LayerPixels::AlphaAt(alpha, alphaRect, ix, iy + 1) * (1 - wx) + LayerPixels::AlphaAt(alpha, alphaRect, ix + 1, iy + 1) * wx;
                    value = LONG(std::lround(top * (1 - wy) + bottom * wy));
                }
                *p = BYTE(inner ? 255 - value : value);
            }
        }
    } else {
        // An inner effect spreads from what is not the object, so everything outside the copied
        // alpha has to start full. For the others the zeroes from Make are already right.
        if (inner)
            for (LONG y = 0; y < room.Height(); ++y)
                std::fill_n(plane.GetBits(CPoint(0, y)), room.Width(), BYTE(255));
        // The room is moved back by the offset to find which object pixels land in it; the offset
        // is added again for the position in the plane.
        const CRect copied = (room - offset) & alphaRect;
        for (LONG y = copied.top; y < copied.bottom; ++y) {
            const BYTE* s = alpha.GetBits(CPoint(copied.left - alphaRect.left, y - alphaRect.top));
            BYTE* d = plane.GetBits(CPoint(copied.left + offset.x - room.left, y + offset.y - room.top));
            if (inner)
                std::transform(s, s + copied.Width(), d, [](BYTE v) { return BYTE(255 - v); });
            else
                std::copy_n(s, copied.Width(), d);
        }
    }
    CConvolver convolver;
    // Only the painted area is blurred, in place. A radius of 0 leaves the plane sharp.
    if (r > 0 && convolver.SetGaussian(m_blur * scale))
        convolver.Convolve(&plane, &plane, area - room.TopLeft(), CPoint(-1, -1));

    const LONG strength = std::clamp<LONG>(m_opacity, 0, 255) * opacity;
    const double gain = GetGain();
    const BYTE colour[3] = { GetBValue(m_colour), GetGValue(m_colour), GetRValue(m_colour) };
    const bool targetAlpha = LayerPixels::HasAlpha(target);
    const BlendMode::Type mode = GetBlendMode();
    for (LONG y = targetRect.top; y < targetRect.bottom; ++y) {
        const BYTE* a = plane.GetBits(CPoint(area.left - room.left, y - targetRect.top + area.top - room.top));
        BYTE* d = target.GetBits(CPoint(targetRect.left, y));
        const LONG ey = y + shift.y;
        for (LONG x = targetRect.left; x < targetRect.right; ++x, ++a, d += 4) {
            // The gain thickens the blurred alpha and is capped at full: 100 at a gain of 2 gives
            // 200, and 200 gives 255.
            LONG boosted = std::min<LONG>(255, LONG(std::lround(*a * gain)));
            // The object's sharp alpha trims an inner effect to the object; adding 127 rounds the
            // division.
            if (inner)
                boosted = (boosted * LayerPixels::AlphaAt(alpha, alphaRect, x + shift.x, ey) + 127) / 255;
            // Divides by 255 twice at once, with 32512 as half of 65025 for rounding. A boosted
            // alpha of 200 with opacities 128 and 255 gives 200 * 32640 / 65025, about 100.
            const LONG level = (boosted * strength + 32512) / 65025;
            if (mode == BlendMode::Normal) {
                LayerPixels::Over(d, colour, BYTE(level), targetAlpha);
                continue;
            }
            // A target without alpha counts as opaque, whatever its fourth byte holds.
            const Pixels::Px under { d[0], d[1], d[2], targetAlpha ? d[3] : 255 };
            const Pixels::Px shade { colour[0], colour[1], colour[2], int(level) };
            // The opacity is 255 because the level already sits in the shade's alpha; passing it
            // again would weaken the effect twice.
            const Pixels::Px out = Layer::Composite(under, shade, 255, mode, int(x), int(y));
            d[0] = BYTE(out.b);
            d[1] = BYTE(out.g);
            d[2] = BYTE(out.r);
            d[3] = BYTE(out.a);
        }
    }
}

void CBlurredAlphaEffect::Serialize(CArchive& ar, LONG schema)
{
    CLayerEffect::Serialize(ar, schema);
    if (ar.IsStoring()) {
        ar << DWORD(m_colour) << m_opacity << m_blur;
    } else {
        DWORD colour = 0;
        ar >> colour >> m_opacity >> m_blur;
        // Keeps the three colour bytes and drops anything stored in the top one.
        m_colour = colour & 0x00FFFFFF;
    }
}

} // namespace Raster
