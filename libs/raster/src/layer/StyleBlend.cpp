/*
 * Lays a flat colour or a fill bitmap over a source image through 8-bit maps and writes the result
 * to a destination of the same size. The blend functions just describe their layer in a StyleLayer
 * and hand it to LayStyle, which checks the bitmaps and then composites pixel by pixel through
 * Layer::Composite. The maps and the fill start at the top left of the destination's clip area,
 * not of the bitmap. Combine32BitAlphaWith8BitBitmap stands apart: it scales an 8-bit map by
 * another bitmap's alpha.
 */
#include <Raster/StyleBlend.h>

#include "layer/LayerModes.h"

namespace Raster {

namespace {

using Pixels::Layout;
using Pixels::Px;

bool IsStyleMap8Bit(const Kernel::CBaseBitmap* bitmap)
{
    return bitmap && bitmap->GetBitsPerPixel() == 8 && bitmap->GetBits();
}

// A null map passes, since the fill and the transparency map are optional. The height is compared
// without its sign because a bitmap may report it as negative.
bool StyleMapCovers(const Kernel::CBaseBitmap* map, const CRect& area)
{
    return !map || (map->Width() >= area.Width() && std::abs(map->Height()) >= area.Height());
}

// What one call lays on: a colour or a fill map, a level or a transparency map.
struct StyleLayer {
    COLORREF colour { 0 };
    const Kernel::CBaseBitmap* fill { nullptr };
    int level { 255 };
    const Kernel::CBaseBitmap* transparency { nullptr };
    BlendMode::Type mode { BlendMode::Normal };
    int amount { 255 };
};

bool LayStyle(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& intensity,
         const StyleLayer& layer)
{
    const Layout dl(dst), sl(src);
    if (!dl.Usable() || !sl.Usable() || src.Width() != dst.Width() || src.Height() != dst.Height() ||
        !IsStyleMap8Bit(&intensity) || (layer.transparency && !IsStyleMap8Bit(layer.transparency)))
        return false;
    // Without a fill the destination's layout merely takes the place; fl is used only where there
    // are fill pixels.
    const Layout fl = layer.fill ? Layout(*layer.fill) : Layout(dst);
    if (layer.fill && !fl.Usable())
        return false;
    const CRect area = Pixels::ClipToBitmap(dst.GetClipRect(), dst);
    // Rows are read from the left edge of each map for the size of the clip area, so a smaller map
    // would be read past its end. A larger one is fine.
    if (!StyleMapCovers(&intensity, area) || !StyleMapCovers(layer.transparency, area) || !StyleMapCovers(layer.fill, area))
        return false;
    // Colours in the destination's byte order.
    const bool rgb = dst.GetColourOrder() != Kernel::ColourOrder_BGR;
    const auto order = [rgb](Px p) {
        if (rgb)
            std::swap(p.b, p.r);
        return p;
    };
    const Px solid = order(Px { GetBValue(layer.colour), GetGValue(layer.colour), GetRValue(layer.colour), 255 });
    const bool fillRgb = layer.fill && layer.fill->GetColourOrder() != Kernel::ColourOrder_BGR;
    for (LONG y = 0; y < area.Height(); ++y) {
        const BYTE* cover = intensity.GetBits(CPoint(0, y));
        const BYTE* levels = layer.transparency ? layer.transparency->GetBits(CPoint(0, y)) : nullptr;
        const BYTE* colours = layer.fill ? layer.fill->GetBits(CPoint(0, y)) : nullptr;
        BYTE* d = dst.GetBits(CPoint(area.left, area.top + y));
        const BYTE* s = src.GetBits(CPoint(area.left, area.top + y));
        for (LONG x = 0; x < area.Width(); ++x, d += dl.bytes, s += sl.bytes) {
            // The intensity is scaled by the transparency map, or by the single level when there
            // is none: an intensity of 128 at level 128 gives 16384 / 255, about 64.
            const int a = Pixels::Div255(cover[x] * (levels ? levels[x] : layer.level));
            if (a == 0) {
                // An uncovered pixel must still carry the source across, converted to the
                // destination's layout, unless both pointers name the same pixel in an in-place
                // call.
                if (d != s)
                    dl.Store(d, sl.Load(s));
                continue;
            }
            Px p = solid;
            if (colours) {
                p = fl.Load(colours + x * fl.bytes);
                if (fillRgb != rgb)
                    std::swap(p.b, p.r);
            }
            // The coverage replaces the alpha loaded from the fill, so a fill's own alpha plays no
            // part.
            p.a = a;
            // The source pixel lies underneath and the style on top. The amount goes in as an
            // opacity separate from the coverage, and the position is counted from the bitmap's
            // corner so a dissolve pattern stays put when the clip moves.
            dl.Store(d, Layer::Composite(sl.Load(s), p, layer.amount, layer.mode, area.left + x, area.top + y));
        }
    }
    return true;
}

} // namespace

bool BlendSFNT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour,
               const Kernel::CBaseBitmap& intensity)
{
    // The defaults left standing mean normal mode at full level and full amount.
    StyleLayer layer;
    layer.colour = colour;
    return LayStyle(dst, src, intensity, layer);
}

bool BlendSFFT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour, BYTE level,
               const Kernel::CBaseBitmap& intensity)
{
    StyleLayer layer;
    layer.colour = colour;
    layer.level = level;
    return LayStyle(dst, src, intensity, layer);
}

bool BlendSF(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, COLORREF colour,
             const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity)
{
    StyleLayer layer;
    layer.colour = colour;
    layer.transparency = &transparency;
    return LayStyle(dst, src, intensity, layer);
}

bool BlendNT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
             const Kernel::CBaseBitmap& intensity)
{
    StyleLayer layer;
    layer.fill = &fill;
    return LayStyle(dst, src, intensity, layer);
}

bool BlendFT(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill, BYTE level,
             const Kernel::CBaseBitmap& intensity)
{
    StyleLayer layer;
    layer.fill = &fill;
    layer.level = level;
    return LayStyle(dst, src, intensity, layer);
}

bool Blend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
           const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity)
{
    StyleLayer layer;
    layer.fill = &fill;
    layer.transparency = &transparency;
    return LayStyle(dst, src, intensity, layer);
}

bool Blend32(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Kernel::CBaseBitmap& fill,
             const Kernel::CBaseBitmap& transparency, const Kernel::CBaseBitmap& intensity, BlendMode::Type mode,
             BYTE amount)
{
    StyleLayer layer;
    layer.fill = &fill;
    layer.transparency = &transparency;
    layer.mode = mode;
    layer.amount = amount;
    return LayStyle(dst, src, intensity, layer);
}

// Multiplies the levels in place by byte 3 of each 32-bit pixel, over the size both bitmaps share
// from the top left; levels beyond it keep their values. A level of 200 under an alpha of 128
// becomes 25600 / 255, about 100.
bool Combine32BitAlphaWith8BitBitmap(const Kernel::CBaseBitmap& alpha, Kernel::CBaseBitmap& levels)
{
    if (alpha.GetBitsPerPixel() != 32 || !alpha.GetBits() || !IsStyleMap8Bit(&levels))
        return false;
    const LONG width = std::min(alpha.Width(), levels.Width());
    const LONG height = std::min(std::abs(alpha.Height()), std::abs(levels.Height()));
    for (LONG y = 0; y < height; ++y) {
        const BYTE* a = alpha.GetBits(CPoint(0, y));
        BYTE* l = levels.GetBits(CPoint(0, y));
        for (LONG x = 0; x < width; ++x)
            l[x] = BYTE(Pixels::Div255(l[x] * a[4 * x + 3]));
    }
    return true;
}

} // namespace Raster
