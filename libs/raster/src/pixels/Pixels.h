// Pixel access and the integer blenders shared by texture blending and layer
// compositing. Colours are straight (not premultiplied), 0 to 255.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <algorithm>

namespace Raster::Pixels {

struct Px {
    int b { 0 }, g { 0 }, r { 0 }, a { 0 };
};

inline int Div255(int v)
{
    return ((v >> 8) + v + 128) >> 8;
}

inline bool FormatHasAlpha(Kernel::PixelFormat f)
{
    return f == Kernel::PixelFormat_32Alpha || f == Kernel::PixelFormat_32Transparent ||
           f == Kernel::PixelFormat_32PartAlpha;
}

// How one bitmap's pixels are read and written.
struct Layout {
    int bytes { 0 };      // 3 or 4; 0 for a depth the blenders do not take
    bool alpha { false }; // the fourth byte is alpha

    explicit Layout(const Kernel::CBaseBitmap& bitmap)
    {
        const LONG bpp = bitmap.GetBitsPerPixel();
        if ((bpp == 24 || bpp == 32) && bitmap.GetBits())
            bytes = bpp / 8;
        alpha = bytes == 4 && FormatHasAlpha(bitmap.GetPixelFormat());
    }
    bool Usable() const { return bytes != 0; }

    Px Load(const BYTE* p) const { return Px { p[0], p[1], p[2], alpha ? p[3] : 255 }; }
    void Store(BYTE* p, const Px& px) const
    {
        p[0] = BYTE(px.b);
        p[1] = BYTE(px.g);
        p[2] = BYTE(px.r);
        if (bytes == 4)
            p[3] = BYTE(px.a);
    }
};

// The rectangle clipped to the bitmap.
inline CRect ClipToBitmap(const CRect& rect, const Kernel::CBaseBitmap& bitmap)
{
    CRect clipped;
    clipped.IntersectRect(rect, CRect(0, 0, bitmap.Width(), std::abs(bitmap.Height())));
    return clipped;
}

// A transparent pixel; what lies outside a source.
constexpr Px kClear {};

// o is the opacity 0 to 255.
Px BlendCopy(const Px& d, const Px& s, int o);
Px BlendOver(const Px& d, const Px& s, int o);
Px BlendMix(const Px& d, const Px& s, int o);
Px BlendIn(const Px& d, const Px& s, int o);
Px BlendAdd(const Px& d, const Px& s, int o);

using BlendFn = Px (*)(const Px&, const Px&, int);
// Null for a blender the library does not have.
BlendFn BlenderFunction(int blender);

} // namespace Raster::Pixels
