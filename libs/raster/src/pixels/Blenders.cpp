/*
 * Blends one source pixel with one destination pixel in integers, both with straight colour. Where
 * the result may be translucent, colours are weighted by their alpha, summed, and divided back by
 * Unpremultiply; opaque cases skip that division. Callers pick a function by number through
 * BlenderFunction.
 */
#include "pixels/Pixels.h"

namespace Raster::Pixels {

namespace {

// Straight colour from a premultiplied sum carrying a scale of 255 * 255 and the
// resulting alpha.
inline int Unpremultiply(int premultiplied, int alpha)
{
    if (alpha <= 0)
        return 0;
    const int scale = alpha * 255;
    // The alpha was rounded before this division, so the quotient can pass 255: a sum of 91800 at
    // alpha 1 gives 360, cut to 255.
    return std::min(255, (premultiplied + scale / 2) / scale);
}

} // namespace

Px BlendCopy(const Px&, const Px& s, int o)
{
    return Px { s.b, s.g, s.r, Div255(s.a * o) };
}

Px BlendOver(const Px& d, const Px& s, int o)
{
    const int a = Div255(s.a * o);
    if (a == 0)
        return d;
    if (d.a == 255 || a == 255) {
        const int na = 255 - a;
        if (d.a == 255)
            return Px { Div255(s.b * a + d.b * na), Div255(s.g * a + d.g * na), Div255(s.r * a + d.r * na), 255 };
        return Px { s.b, s.g, s.r, 255 };
    }
    // White at a = 128 over black of alpha 128: keep is 16256, ra is 128 + 64 = 192 and the colour
    // comes to 170.
    const int keep = d.a * (255 - a); // the destination's share, scale 255 * 255
    const int ra = a + Div255(keep);
    const int sa = a * 255;
    return Px { Unpremultiply(s.b * sa + d.b * keep, ra), Unpremultiply(s.g * sa + d.g * keep, ra),
                Unpremultiply(s.r * sa + d.r * keep, ra), ra };
}

// Fades from d at 0 to s at 255, alpha included, so a clear source at full opacity clears the
// pixel, where BlendOver would leave it.
Px BlendMix(const Px& d, const Px& s, int o)
{
    const int no = 255 - o;
    if (d.a == 255 && s.a == 255)
        return Px { Div255(s.b * o + d.b * no), Div255(s.g * o + d.g * no), Div255(s.r * o + d.r * no), 255 };
    const int ws = s.a * o, wd = d.a * no;
    const int ra = Div255(ws + wd);
    return Px { Unpremultiply(s.b * ws + d.b * wd, ra), Unpremultiply(s.g * ws + d.g * wd, ra),
                Unpremultiply(s.r * ws + d.r * wd, ra), ra };
}

Px BlendIn(const Px& d, const Px& s, int o)
{
    Px inside = s;
    inside.a = Div255(s.a * d.a);
    return BlendMix(d, inside, o);
}

Px BlendAdd(const Px& d, const Px& s, int o)
{
    const int a = Div255(s.a * o);
    const int ra = std::min(255, d.a + a);
    // The cap stands for 255 at full alpha: opaque 200 and 100 add up past it and give 255.
    auto channel = [&](int dc, int sc) { return Unpremultiply(std::min(255 * 255 * 255, (dc * d.a + sc * a) * 255), ra); };
    return Px { channel(d.b, s.b), channel(d.g, s.g), channel(d.r, s.r), ra };
}

BlendFn BlenderFunction(int blender)
{
    switch (blender) {
    case 0: return BlendCopy;
    case 1: return BlendOver;
    case 2: return BlendMix;
    case 3: return BlendIn;
    case 4: return BlendAdd;
    default: return nullptr;
    }
}

} // namespace Raster::Pixels
