/*
 * Computes the result of one source pixel over one destination pixel for each blend mode.
 * Composite passes some modes to the Pixels helpers and handles dissolve and destination-in
 * itself; the rest are worked out in doubles from 0 to 1, where Mixed picks a per-channel formula
 * or one that exchanges hue, saturation or luminosity. The blended colour is then weighted by both
 * alphas and rounded back to bytes.
 */
#include "layer/LayerModes.h"

#include <algorithm>
#include <cmath>

namespace Raster::Layer {

using Pixels::Px;

namespace {

struct Rgb {
    double r, g, b;
};

double Lum(const Rgb& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

Rgb ClipColour(Rgb c)
{
    const double l = Lum(c);
    // The extremes are taken before any channel changes, since all three must be pulled towards l
    // by the same factor to keep hue and luminosity.
    const double n = std::min({ c.r, c.g, c.b }), x = std::max({ c.r, c.g, c.b });
    auto fix = [&](double& v) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    };
    fix(c.r);
    fix(c.g);
    fix(c.b);
    return c;
}

Rgb SetLum(Rgb c, double l)
{
    const double d = l - Lum(c);
    return ClipColour({ c.r + d, c.g + d, c.b + d });
}

double Sat(const Rgb& c)
{
    return std::max({ c.r, c.g, c.b }) - std::min({ c.r, c.g, c.b });
}

Rgb SetSat(Rgb c, double s)
{
    double* v[3] = { &c.r, &c.g, &c.b };
    // Sorting pointers lets the new values land in c's own channels. The middle one is computed
    // first because it needs the old extremes: (0.2, 0.6, 0.4) at saturation 0.8 becomes (0, 0.8,
    // 0.4). A grey has no spread to divide by and turns to zeros.
    std::sort(v, v + 3, [](double* a, double* b) { return *a < *b; });
    if (*v[2] > *v[0]) {
        *v[1] = (*v[1] - *v[0]) * s / (*v[2] - *v[0]);
        *v[2] = s;
    } else {
        *v[1] = *v[2] = 0;
    }
    *v[0] = 0;
    return c;
}

double Separable(BlendMode::Type mode, double b, double s)
{
    switch (mode) {
    case BlendMode::Multiply: return b * s;
    case BlendMode::Screen: return b + s - b * s;
    // The early cases for b and s keep the division from meeting zero, here and in the burn below.
    case BlendMode::ColourDodge: return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case BlendMode::ColourBurn: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case BlendMode::Lighten: return std::max(b, s);
    case BlendMode::Darken: return std::min(b, s);
    case BlendMode::Difference: return std::fabs(b - s);
    case BlendMode::Exclusion: return b + s - 2 * b * s;
    case BlendMode::HardLight: return s <= 0.5 ? b * 2 * s : Separable(BlendMode::Screen, b, 2 * s - 1);
    case BlendMode::Overlay: return Separable(BlendMode::HardLight, s, b);
    case BlendMode::SoftLight: {
        if (s <= 0.5)
            return b - (1 - 2 * s) * b * (1 - b);
        // The two curves meet at b = 0.25, where both give 0.5, so there is no jump in tone.
        const double dd = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (dd - b);
    }
    default: return s;
    }
}

Rgb Mixed(BlendMode::Type mode, const Rgb& b, const Rgb& s)
{
    switch (mode) {
    // Saturation is set before luminosity because SetSat moves the lowest channel to 0 and so
    // shifts the luminosity.
    case BlendMode::Hue: return SetLum(SetSat(s, Sat(b)), Lum(b));
    case BlendMode::Saturation: return SetLum(SetSat(b, Sat(s)), Lum(b));
    case BlendMode::Colour: return SetLum(s, Lum(b));
    case BlendMode::Luminosity: return SetLum(b, Lum(s));
    default: return { Separable(mode, b.r, s.r), Separable(mode, b.g, s.g), Separable(mode, b.b, s.b) };
    }
}

// A fixed pattern of thresholds in 0..254 for the dissolve.
int DissolveThreshold(int x, int y)
{
    unsigned h = unsigned(x) * 0x9E3779B1u ^ unsigned(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h % 255u);
}

int ToByte(double v)
{
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

bool ActsOnWholeArea(BlendMode::Type mode)
{
    return mode == BlendMode::Mix || mode == BlendMode::SourceIn || mode == BlendMode::DestinationIn;
}

Px Composite(const Px& d, const Px& s, int o, BlendMode::Type mode, int x, int y)
{
    switch (mode) {
    case BlendMode::Add: return Pixels::BlendAdd(d, s, o);
    case BlendMode::SourceIn: return Pixels::BlendIn(d, s, o);
    case BlendMode::Mix: return Pixels::BlendMix(d, s, o);
    case BlendMode::DestinationIn: {
        Px kept = d;
        // Destination alpha is scaled by the source's, as far as opacity allows: alpha 200 under
        // source alpha 128 at full opacity becomes 100, while opacity 0 keeps 200.
        kept.a = Pixels::Div255(d.a * (255 - o + Pixels::Div255(s.a * o)));
        return kept;
    }
    case BlendMode::Normal: return Pixels::BlendOver(d, s, o);
    case BlendMode::Dissolve: {
        Px solid = s;
        // Each pixel is drawn fully or not at all. Thresholds stop at 254, so an alpha of 255
        // passes everywhere and 0 nowhere.
        solid.a = Pixels::Div255(s.a * o) > DissolveThreshold(x, y) ? 255 : 0;
        return Pixels::BlendOver(d, solid, 255);
    }
    default: break;
    }
    const double as = Pixels::Div255(s.a * o) / 255.0;
    // Leaving here when the source adds nothing also keeps ao above zero for the division in over.
    if (as <= 0.0)
        return d;
    const double ab = d.a / 255.0;
    const Rgb cb { d.r / 255.0, d.g / 255.0, d.b / 255.0 }, cs { s.r / 255.0, s.g / 255.0, s.b / 255.0 };
    const Rgb m = Mixed(mode, cb, cs);
    // Where the destination is clear the source shows as it is.
    const Rgb c { (1 - ab) * cs.r + ab * m.r, (1 - ab) * cs.g + ab * m.g, (1 - ab) * cs.b + ab * m.b };
    // Colours are stored unmultiplied, so the weighted sum is divided by the combined alpha.
    // Source alpha 0.5 on an opaque destination gives ao = 1 and an even mix of the blended and
    // old colours.
    const double ao = as + ab * (1 - as);
    auto over = [&](double sc, double bc) { return (as * sc + ab * (1 - as) * bc) / ao; };
    return Px { ToByte(over(c.b, cb.b)), ToByte(over(c.g, cb.g)), ToByte(over(c.r, cb.r)), ToByte(ao) };
}

} // namespace Raster::Layer
