// Painting of every fill kind at device pixels. Each painter maps a pixel
// centre back into the fill's own frame through one affine map made at
// creation (device -> document -> frame), so non-uniform scaling, shear and
// rotation of the view are all exact, and a span costs a few additions and a
// table look-up per pixel.
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillBitmapMesh.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/colour/GDIColourTransform.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/MeshNet.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include "GDIInternal.h"
#include "Painters.h"
#include <algorithm>
#include <array>

namespace QuarnGDI {

using namespace Detail;

namespace {

// u = a x + b y + c, v = d x + e y + f.
struct Affine {
    // These defaults map every pixel to (0, 0) until DeviceToFrame fills them in; when that
    // function returns false it has written none of them.
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// The map from device pixels to the frame in which origin + u * U + v * V
// is a document point. False when the frame or the view is degenerate.
bool DeviceToFrame(const Q2DLtGeneral &toDevice, const Q2DDblPoint &origin, const Q2DDblPoint &U,
                   const Q2DDblPoint &V, Affine &out)
{
    // frame -> device: D (O + u U + v V).
    const double m11 = toDevice.GetM11(), m12 = toDevice.GetM12(), m13 = toDevice.GetM13();
    const double m21 = toDevice.GetM21(), m22 = toDevice.GetM22(), m23 = toDevice.GetM23();
    const double ux = m11 * U.x + m12 * U.y, uy = m21 * U.x + m22 * U.y;
    const double vx = m11 * V.x + m12 * V.y, vy = m21 * V.x + m22 * V.y;
    const double ox = m11 * origin.x + m12 * origin.y + m13, oy = m21 * origin.x + m22 * origin.y + m23;
    const double det = ux * vy - vx * uy;
    // The determinant is compared with the product of the axis lengths, so the test measures the
    // angle between the axes and not their size: a tiny but well-shaped frame passes. An axis of
    // zero length gives 0 > 0 and is refused, and the negated comparison refuses NaN as well.
    const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
    if (!(std::abs(det) > 1e-12 * scale) || !std::isfinite(det)) return false;
    const double inv = 1 / det;
    out.a = vy * inv;
    out.b = -vx * inv;
    out.d = -uy * inv;
    out.e = ux * inv;
    // The offsets come last because they use the inverted coefficients: they are chosen so that
    // the device position of the origin maps to (0, 0).
    out.c = -(out.a * ox + out.b * oy);
    out.f = -(out.d * ox + out.e * oy);
    return true;
}

// A quarter turn that keeps the length. Used as V beside U, it makes a frame that is square in
// document space, so only the view can stretch or skew it.
Q2DDblPoint Perp(const Q2DDblPoint &v)
{
    return Q2DDblPoint(-v.y, v.x);
}

// |atan2(y, x)| / pi, within 4e-6: the conical fill's parameter,
// without a library arctangent per pixel.
inline double HalfTurns(double y, double x)
{
    // The signs are dropped here, so the angle is first found in the quadrant where both are
    // positive. As the sign of y is not used again, the two sides of the x axis give the same
    // value.
    const double ax = std::abs(x), ay = std::abs(y);
    // At the centre the angle is undefined and the quotient below would be 0 / 0, so the start of
    // the ramp is taken.
    if (ax == 0 && ay == 0) return 0;
    // Dividing the smaller by the larger keeps the quotient within 0..1, the range the polynomial
    // holds for; the two corrections after it unfold the result. For x = -1, y = 1 the quotient is
    // 1, the polynomial gives about pi / 4, x < 0 turns that into 3 pi / 4, and the result is
    // about 0.75.
    const double a = std::min(ax, ay) / std::max(ax, ay);
    const double s = a * a;
    // A polynomial for atan on [0, 1], within 1.2e-5 radians.
    double r = a * (0.9998660 + s * (-0.3302995 + s * (0.1801410 + s * (-0.0851330 + s * 0.0208351))));
    if (ay > ax) r = 1.57079632679489662 - r;
    if (x < 0) r = 3.14159265358979324 - r;
    return r * (1 / 3.14159265358979324);
}

// The weights add up to 256, so the shift by 8 returns a neutral grey exactly as it came, and
// white gives 255. The top byte, alpha, takes no part.
inline BYTE PixelGrey(DWORD p)
{
    return BYTE((((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8);
}

// ---- one value everywhere -----------------------------------------------------

class CUniformPainter : public CFillPainter {
public:
    // Pixel and level are given separately because the level cannot always be derived from the
    // pixel: the fully transparent painters pass 0 for both, the others a level matching their
    // colour.
    CUniformPainter(DWORD pixel, BYTE level) : m_pixel(pixel), m_level(level) {}
    void PaintSpan(int, int, int count, DWORD *out) override { std::fill(out, out + count, m_pixel); }
    void PaintLevels(int, int, int count, BYTE *out) override { std::fill(out, out + count, m_level); }
    bool IsOpaque() const override { return (m_pixel >> 24) == 255; }
    bool GetUniform(DWORD &pixel) const override
    {
        pixel = m_pixel;
        return true;
    }

private:
    DWORD m_pixel;
    BYTE m_level;
};

// ---- graded kinds: a parameter 0..1 per pixel picks from a ramp ------------------

constexpr int kRamp = 1024;

enum class Shape { Linear, Radial, Conical, Square };

// Paints the gradients whose colour depends on a single number. The whole ramp is worked out once
// in the constructor, both as pixels and as grey levels, so that PaintSpan and PaintLevels share
// Run and differ only in the table they read.
class CRampPainter : public CFillPainter {
public:
    CRampPainter(const CFillGradient &fill, const CPaintSetup &setup, Shape shape, const Affine &map)
        : m_shape(shape), m_map(map)
    {
        BuildRampOf(fill, setup);
    }

    void PaintSpan(int x, int y, int count, DWORD *out) override
    {
        Run(x, y, count, [&](int i, int k) { out[i] = m_ramp[size_t(k)]; });
    }
    void PaintLevels(int x, int y, int count, BYTE *out) override
    {
        Run(x, y, count, [&](int i, int k) { out[i] = m_levels[size_t(k)]; });
    }

private:
    void BuildRampOf(const CFillGradient &fill, const CPaintSetup &setup)
    {
        // BuildRamp is given the last index and not the number of entries, which is why the arrays
        // hold kRamp + 1 elements. The same holds wherever it is called here with 1 or 255.
        fill.GetColourIntPairs().BuildRamp(m_ramp.data(), kRamp, fill.GetShade(), setup.pColourTransform);
        for (size_t i = 0; i < m_ramp.size(); ++i) m_levels[i] = PixelGrey(m_ramp[i]);
    }

    // Walks a span from left to right and hands each pixel's offset and ramp index to put. The
    // shape is chosen once, outside the loops, so that no pixel pays for the choice.
    template <class Put> void Run(int x, int y, int count, Put &&put) const
    {
        // Samples are taken at pixel centres. Along a row only x changes, so u grows by a and v by
        // d with each pixel, and the full map is needed just for the first one.
        const double px = x + 0.5, py = y + 0.5;
        double u = m_map.a * px + m_map.b * py + m_map.c;
        double v = m_map.d * px + m_map.e * py + m_map.f;
        const double du = m_map.a, dv = m_map.d;
        // Rounds to the nearest entry: t = 0.25 gives 256. Values of 1 and more are caught before
        // the conversion to int, so a pixel far outside the gradient cannot overflow it, and the
        // largest result is kRamp, the last valid index.
        const auto index = [](double t) {
            // NaN and anything below 0 give the first entry.
            return t >= 1.0 ? kRamp : t > 0 ? int(t * kRamp + 0.5) : 0;
        };
        switch (m_shape) {
        // Here v is not needed: colours are constant along V, which is what makes the direction of
        // V matter even for this shape.
        case Shape::Linear:
            for (int i = 0; i < count; ++i, u += du) put(i, index(u));
            break;
        case Shape::Radial:
            for (int i = 0; i < count; ++i, u += du, v += dv) put(i, index(std::sqrt(u * u + v * v)));
            break;
        // The larger of the two distances is constant along parallelograms around the origin, and
        // reaches 1 on the one whose sides pass through origin ± U and origin ± V.
        case Shape::Square:
            for (int i = 0; i < count; ++i, u += du, v += dv) put(i, index(std::max(std::abs(u), std::abs(v))));
            break;
        // Only the direction from the origin counts: the ramp starts along U and ends on the
        // opposite side, running the same way round both halves.
        case Shape::Conical:
            for (int i = 0; i < count; ++i, u += du, v += dv)
                put(i, index(HalfTurns(v, u)));
            break;
        }
    }

    Shape m_shape;
    Affine m_map;
    // One entry more than kRamp, since both the index 0 and the index kRamp are used.
    std::array<DWORD, kRamp + 1> m_ramp {};
    std::array<BYTE, kRamp + 1> m_levels {};
};

// Stands in for a gradient whose frame has collapsed. With no extent left, the whole area counts
// as lying beyond the end of the gradient, so it takes the end colour. A ramp with last index 1
// has just the two ends, and ramp[1] is the final one.
std::unique_ptr<CFillPainter> LastColour(const CFillGradient &fill, const CPaintSetup &setup)
{
    DWORD ramp[2];
    fill.GetColourIntPairs().BuildRamp(ramp, 1, fill.GetShade(), setup.pColourTransform);
    return std::make_unique<CUniformPainter>(ramp[1], PixelGrey(ramp[1]));
}

// Common last step of the five single-parameter kinds: they differ in the shape and in the V they
// pass. A frame that cannot be inverted still gives a painter, never null.
std::unique_ptr<CFillPainter> MakeRamp(const CFillGradient &fill, const CPaintSetup &setup, Shape shape,
                                       const Q2DDblPoint &o, const Q2DDblPoint &U, const Q2DDblPoint &V)
{
    Affine map;
    if (!DeviceToFrame(setup.toDevice, o, U, V, map)) return LastColour(fill, setup);
    return std::make_unique<CRampPainter>(fill, setup, shape, map);
}

// ---- corner colours ---------------------------------------------------------

struct Rgb {
    float r, g, b;
};

Rgb ToRgb(DWORD p)
{
    return { float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF) };
}

// Rounds each channel to the nearest integer, holds it within 0..255 and sets alpha to 255.
// Without the limits a channel slightly out of range after float arithmetic would spill into its
// neighbour.
inline DWORD Pack(float r, float g, float b)
{
    const auto ch = [](float v) { return DWORD(v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5f)); };
    return 0xFF000000u | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// Mirrored tiling of the unit interval: 0..1 then back to 0, period 2.
inline double Mirror(double t)
{
    // The pattern is symmetric about 0, so the sign can go first; fmod would otherwise return
    // negative remainders. For example, -0.25 gives 0.25 and 1.25 gives 0.75.
    t = std::abs(t);
    const double m = std::fmod(t, 2.0);
    return m > 1 ? 2 - m : m;
}

// Blends three or four corner colours directly for each pixel, without a ramp. Positions outside
// the unit square are brought back into it first, by mirroring when tiled and by clamping
// otherwise, so the weights that follow are not negative beyond rounding.
class CCornerPainter : public CFillPainter {
public:
    // Three corners (triangle) or four (parallelogram) in the frame's unit square.
    CCornerPainter(const Affine &map, const std::vector<DWORD> &corners, bool triangle, bool tiled)
        : m_map(map), m_triangle(triangle), m_tiled(tiled)
    {
        // Corners that are not supplied keep the zero value of m_c, which is black.
        for (size_t i = 0; i < 4 && i < corners.size(); ++i) m_c[i] = ToRgb(corners[i]);
    }

    void PaintSpan(int x, int y, int count, DWORD *out) override
    {
        const double px = x + 0.5, py = y + 0.5;
        double u = m_map.a * px + m_map.b * py + m_map.c;
        double v = m_map.d * px + m_map.e * py + m_map.f;
        for (int i = 0; i < count; ++i, u += m_map.a, v += m_map.d) {
            double s = u, t = v;
            if (m_tiled) {
                s = Mirror(s);
                t = Mirror(t);
            } else {
                s = ClampDbl(s, 0, 1);
                t = ClampDbl(t, 0, 1);
            }
            if (m_triangle) {
                // Points past the long side s + t = 1 belong to the other half of the square and
                // would give c0 a negative weight.
                if (s + t > 1) {
                    if (m_tiled) {
                        // The far half of the square mirrors the triangle.
                        const double ns = 1 - t, nt = 1 - s;
                        // Both new values are computed before either is stored, since each depends
                        // on the other. The point (0.9, 0.6) becomes (0.4, 0.1), its reflection in
                        // the line s + t = 1.
                        s = ns;
                        t = nt;
                    } else {
                        // The nearest point of the long side.
                        const double d = (s + t - 1) / 2;
                        // Half of the excess is taken off each coordinate, which lands on the
                        // line: (1, 0.5) has d = 0.25 and becomes (0.75, 0.25). Nearest is meant
                        // in frame units, not in document distance. As s and t are already within
                        // 0..1, the max only catches rounding.
                        s = std::max(0.0, s - d);
                        t = std::max(0.0, t - d);
                    }
                }
                // Barycentric weights, which sum to 1: the corner at the origin gets whatever the
                // other two leave.
                const float w0 = float(1 - s - t), w1 = float(s), w2 = float(t);
                out[i] = Pack(m_c[0].r * w0 + m_c[1].r * w1 + m_c[2].r * w2, m_c[0].g * w0 + m_c[1].g * w1 + m_c[2].g * w2,
                              m_c[0].b * w0 + m_c[1].b * w1 + m_c[2].b * w2);
            } else {
                // Corners: c0 at (0,0), c1 at (1,0), c3 at (0,1), c2 at (1,1).
                const float fs = float(s), ft = float(t);
                // Bilinear weights. They also sum to 1, and each one is 1 at its own corner and 0
                // at the other three.
                const float w0 = (1 - fs) * (1 - ft), w1 = fs * (1 - ft), w2 = fs * ft, w3 = (1 - fs) * ft;
                out[i] = Pack(m_c[0].r * w0 + m_c[1].r * w1 + m_c[2].r * w2 + m_c[3].r * w3,
                              m_c[0].g * w0 + m_c[1].g * w1 + m_c[2].g * w2 + m_c[3].g * w3,
                              m_c[0].b * w0 + m_c[1].b * w1 + m_c[2].b * w2 + m_c[3].b * w3);
            }
        }
    }

private:
    Affine m_map;
    bool m_triangle;
    bool m_tiled;
    Rgb m_c[4] {};
};

// Collects the first stops in list order, with their positions ignored, and pads with the given
// pixel. The result has exactly the wanted length, so callers may index every corner, even for an
// empty list.
std::vector<DWORD> StopPixels(const CFillGradient &fill, const CPaintSetup &setup, size_t want, DWORD missing)
{
    std::vector<DWORD> out;
    const ColourIntPairs &stops = fill.GetColourIntPairs();
    for (INT_PTR i = 0; i < stops.GetSize() && out.size() < want; ++i)
        out.push_back(ToPixel(ShadeColour(stops[i].GetColour()->GetRGB(setup.pColourTransform), fill.GetShade())));
    while (out.size() < want) out.push_back(missing);
    return out;
}

// ---- patterns: a picture laid as a tile -------------------------------------

enum class Tiling { Repeat, Mirror, Clamp };

// Samples a stored picture under an affine map. The pixel vector must hold width x height entries,
// row by row, and may not be empty, as the first entry doubles as the fallback. Translucent pixels
// are expected premultiplied, since blending neighbours would otherwise let the colour of
// transparent ones bleed in.
class CPatternPainter : public CFillPainter {
public:
    // map gives pattern pixel coordinates (pixel centres at +0.5).
    CPatternPainter(const Affine &map, int width, int height, std::vector<DWORD> pixels, Tiling tiling, bool opaque,
                    bool smooth = true)
        : m_map(map), m_w(width), m_h(height), m_pixels(std::move(pixels)), m_tiling(tiling), m_opaque(opaque),
          m_smooth(smooth)
    {
    }

    void PaintSpan(int x, int y, int count, DWORD *out) override
    {
        const double px = x + 0.5, py = y + 0.5;
        // The half taken off moves pixel centres onto whole numbers, so the integer part of u
        // names the left neighbour and the fraction is the weight of the right one.
        double u = m_map.a * px + m_map.b * py + m_map.c - 0.5;
        double v = m_map.d * px + m_map.e * py + m_map.f - 0.5;
        for (int i = 0; i < count; ++i, u += m_map.a, v += m_map.d) {
            // The bound keeps the conversions to long long in range, and the negated form also
            // catches NaN, which fails every comparison.
            if (!(std::abs(u) < 1e9 && std::abs(v) < 1e9)) {
                out[i] = m_pixels[0];
                continue;
            }
            if (!m_smooth) {
                // The nearest picture pixel: hard pixel edges when enlarged.
                out[i] = At(Wrap((long long)std::floor(u + 0.5), m_w), Wrap((long long)std::floor(v + 0.5), m_h));
                continue;
            }
            // floor and not truncation, so that the fraction stays positive left of and above the
            // picture: u = -0.25 lies between pixels -1 and 0 with a fraction of 0.75.
            const double fu = std::floor(u), fv = std::floor(v);
            const long long iu = (long long)fu, iv = (long long)fv;
            const unsigned wx = unsigned((u - fu) * 256), wy = unsigned((v - fv) * 256);
            // Each neighbour is wrapped on its own, so at a seam the last column blends with the
            // first when repeating, and with itself when mirroring or clamping.
            const int x0 = Wrap(iu, m_w), x1 = Wrap(iu + 1, m_w), y0 = Wrap(iv, m_h), y1 = Wrap(iv + 1, m_h);
            out[i] = Bilinear(At(x0, y0), At(x1, y0), At(x0, y1), At(x1, y1), wx, wy);
        }
    }
    bool IsOpaque() const override { return m_opaque; }

private:
    DWORD At(int x, int y) const { return m_pixels[size_t(y) * m_w + x]; }

    int Wrap(long long i, int n) const
    {
        switch (m_tiling) {
        case Tiling::Repeat: {
            // The remainder takes the sign of i, hence the correction: with n = 4, i = -1 leaves
            // -1 and becomes 3, the last pixel of the previous tile.
            long long m = i % n;
            return int(m < 0 ? m + n : m);
        }
        case Tiling::Mirror: {
            // A period covers the tile and its reflection, with the edge pixel shown twice. With n
            // = 4, i = 4 gives 3, i = 5 gives 2 and i = -1 gives 0.
            long long m = i % (2LL * n);
            if (m < 0) m += 2LL * n;
            return int(m < n ? m : 2LL * n - 1 - m);
        }
        default:
            return int(i < 0 ? 0 : i >= n ? n - 1 : i);
        }
    }

    static DWORD Bilinear(DWORD p00, DWORD p10, DWORD p01, DWORD p11, unsigned wx, unsigned wy)
    {
        // Two channels at a time (0x00FF00FF lanes), weights of 8 bits.
        const auto lerp = [](DWORD a, DWORD b, unsigned w) {
            // The two weights sum to 256, so a lane reaches at most 255 * 256, which fits in 16
            // bits: nothing carries into the upper lane, and the whole product fits in 32 bits.
            // Mixing 0 and 255 with w = 128 gives 127.
            const DWORD rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
            const DWORD ag = (((a >> 8) & 0xFF00FF) * (256 - w) + ((b >> 8) & 0xFF00FF) * w) >> 8;
            return (rb & 0xFF00FF) | ((ag & 0xFF00FF) << 8);
        };
        return lerp(lerp(p00, p10, wx), lerp(p01, p11, wx), wy);
    }

    Affine m_map;
    int m_w, m_h;
    std::vector<DWORD> m_pixels;
    Tiling m_tiling;
    bool m_opaque;
    bool m_smooth;
};

// Pattern coordinates of a tile whose centre lies at P0, the middle of its
// right edge at P1 and the middle of its top edge at P2.
bool TileMap(const CFill &fill, const CPaintSetup &setup, int w, int h, Affine &out)
{
    const Q2DDblPoint &p0 = fill.GetControl(0), &p1 = fill.GetControl(1), &p2 = fill.GetControl(2);
    Affine frame;
    // The axes are half the tile long, so u and v run from -1 to 1 across it and not from 0 to 1.
    if (!DeviceToFrame(setup.toDevice, p0, p1 - p0, p2 - p0, frame)) return false;
    // px = (u + 1) w / 2, py = (1 - v) h / 2.
    const double sx = w / 2.0, sy = -h / 2.0;
    // The y scale is negative because V points to the top edge while picture rows count downwards.
    // For w = 100, u = -1, 0 and 1 give 0, 50 and 100; for h = 100, v = 1 gives row 0.
    out.a = frame.a * sx;
    out.b = frame.b * sx;
    out.c = frame.c * sx + w / 2.0;
    out.d = frame.d * sy;
    out.e = frame.e * sy;
    out.f = frame.f * sy + h / 2.0;
    return true;
}

// ---- meshes -----------------------------------------------------------------

// The net drawn into a picture of its bounds: two Gouraud triangles a patch.
std::unique_ptr<CFillPainter> MakeMeshPainter(const CMeshNet &net, int shade, const CPaintSetup &setup)
{
    // Fewer than four nodes cannot form a patch, so nothing is painted.
    if (net.GetNodeCount() < 4) return std::make_unique<CUniformPainter>(0, 0);
    double l, t, r, b;
    net.GetBounds(l, t, r, b);
    // Bounds without area, or NaN, are refused here because cell() divides by both extents.
    if (!(r > l) || !(b > t)) return std::make_unique<CUniformPainter>(0, 0);
    // As many cells as the view shows, within limits.
    const double sx = std::hypot(setup.toDevice.GetM11(), setup.toDevice.GetM21());
    const double sy = std::hypot(setup.toDevice.GetM12(), setup.toDevice.GetM22());
    // A mesh 100 units wide at 3 pixels a unit gets 300 cells. Larger ones stop at 512, which
    // bounds memory and time, and the pattern painter then enlarges the result smoothly.
    const int w = ClampInt(int(std::ceil((r - l) * sx)), 2, 512);
    const int h = ClampInt(int(std::ceil((b - t) * sy)), 2, 512);
    std::vector<DWORD> colours(size_t(net.GetNodeCount()));
    for (int i = 0; i < net.GetNodeCount(); ++i)
        colours[size_t(i)] = ToPixel(ShadeColour(net.GetNodeColour(i)->GetRGB(setup.pColourTransform), shade));
    // Cells that no triangle covers, as when the outline of the net is not a rectangle, keep the
    // colour of the first node.
    std::vector<DWORD> pixels(size_t(w) * h, colours[0]);
    // Document position to cell coordinates, with the bounds spread over the whole picture. The
    // map built at the end must follow the same convention, or the picture would shift against the
    // net.
    const auto cell = [&](const Q2DDblPoint &p) {
        return Q2DDblPoint((p.x - l) / (r - l) * w, (p.y - t) / (b - t) * h);
    };
    const auto triangle = [&](int i0, int i1, int i2) {
        const Q2DDblPoint a = cell(net.GetNodePosition(i0)), c1 = cell(net.GetNodePosition(i1)),
                          c2 = cell(net.GetNodePosition(i2));
        // Twice the signed area in cells. A collapsed triangle is skipped, as the weights divide
        // by this value; dividing by its sign as well makes the weights of inner points positive
        // for either winding.
        const double det = (c1.x - a.x) * (c2.y - a.y) - (c2.x - a.x) * (c1.y - a.y);
        if (std::abs(det) < 1e-12) return;
        const Rgb k0 = ToRgb(colours[size_t(i0)]), k1 = ToRgb(colours[size_t(i1)]), k2 = ToRgb(colours[size_t(i2)]);
        // Limits the loops to the triangle's own box within the picture, so every index written
        // below is valid.
        const int x0 = ClampInt(int(std::floor(std::min({ a.x, c1.x, c2.x }))), 0, w - 1);
        const int x1 = ClampInt(int(std::ceil(std::max({ a.x, c1.x, c2.x }))), 0, w - 1);
        const int y0 = ClampInt(int(std::floor(std::min({ a.y, c1.y, c2.y }))), 0, h - 1);
        const int y1 = ClampInt(int(std::ceil(std::max({ a.y, c1.y, c2.y }))), 0, h - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w1 = ((px - a.x) * (c2.y - a.y) - (c2.x - a.x) * (py - a.y)) / det;
                const double w2 = ((c1.x - a.x) * (py - a.y) - (px - a.x) * (c1.y - a.y)) / det;
                const double w0 = 1 - w1 - w2;
                // A little beyond the edges, so that neighbouring triangles leave no crack.
                if (w0 < -0.02 || w1 < -0.02 || w2 < -0.02) continue;
                // Weights slightly below zero are raised to zero and the sum is divided out again,
                // so the overlap takes an edge colour instead of an extrapolated one. The three
                // added up to 1 before, so s cannot be zero. Where triangles overlap, the one
                // drawn later wins.
                const float f0 = float(std::max(0.0, w0)), f1 = float(std::max(0.0, w1)), f2 = float(std::max(0.0, w2));
                const float s = f0 + f1 + f2;
                pixels[size_t(y) * w + x] = Pack((k0.r * f0 + k1.r * f1 + k2.r * f2) / s,
                                                 (k0.g * f0 + k1.g * f1 + k2.g * f2) / s,
                                                 (k0.b * f0 + k1.b * f1 + k2.b * f2) / s);
            }
    };
    const int across = net.GetAcross();
    for (int j = 0; j + 1 < net.GetDown(); ++j)
        for (int i = 0; i + 1 < across; ++i) {
            // Nodes are stored row by row. With three nodes across, the patch i = 1, j = 0 has n00
            // = 1, n10 = 2, n01 = 4 and n11 = 5. Both triangles share the diagonal from n00 to
            // n11.
            const int n00 = j * across + i, n10 = n00 + 1, n01 = n00 + across, n11 = n01 + 1;
            triangle(n00, n10, n11);
            triangle(n00, n11, n01);
        }
    Affine frame;
    if (!DeviceToFrame(setup.toDevice, Q2DDblPoint(l, t), Q2DDblPoint(r - l, 0), Q2DDblPoint(0, b - t), frame))
        return std::make_unique<CUniformPainter>(colours[0], PixelGrey(colours[0]));
    // The frame spans the bounds as 0..1, so scaling by w and h gives cell coordinates. Outside
    // the bounds the nearest edge cell is repeated.
    Affine map { frame.a * w, frame.b * w, frame.c * w, frame.d * h, frame.e * h, frame.f * h };
    return std::make_unique<CPatternPainter>(map, w, h, std::move(pixels), Tiling::Clamp, true);
}

}  // namespace

// ---- the kinds' CreatePainter -------------------------------------------------

std::unique_ptr<CFillPainter> CFillNone::CreatePainter(const CPaintSetup &) const
{
    return std::make_unique<CUniformPainter>(0, 0);
}

std::unique_ptr<CFillPainter> CTransparencyNone::CreatePainter(const CPaintSetup &) const
{
    // Full level everywhere, so this kind takes nothing away from what it is applied to.
    return std::make_unique<CUniformPainter>(0xFFFFFFFFu, 255);
}

std::unique_ptr<CFillPainter> CFillSolid::CreatePainter(const CPaintSetup &setup) const
{
    const DWORD p = ToPixel(GetRGB(setup.pColourTransform));
    return std::make_unique<CUniformPainter>(p, PixelGrey(p));
}

std::unique_ptr<CFillPainter> CFillLinear::CreatePainter(const CPaintSetup &setup) const
{
    // V is U turned in document space, so the colour bands stand at right angles to the control
    // line there; under a sheared view they lean with the drawing.
    const Q2DDblPoint U = m_controls[1] - m_controls[0];
    return MakeRamp(*this, setup, Shape::Linear, m_controls[0], U, Perp(U));
}

std::unique_ptr<CFillPainter> CFillRadial::CreatePainter(const CPaintSetup &setup) const
{
    // With a V as long as U the end of the ramp is a circle about the first control, passing
    // through the second.
    const Q2DDblPoint U = m_controls[1] - m_controls[0];
    return MakeRamp(*this, setup, Shape::Radial, m_controls[0], U, Perp(U));
}

std::unique_ptr<CFillPainter> CFillConical::CreatePainter(const CPaintSetup &setup) const
{
    const Q2DDblPoint U = m_controls[1] - m_controls[0];
    return MakeRamp(*this, setup, Shape::Conical, m_controls[0], U, Perp(U));
}

std::unique_ptr<CFillPainter> CFillEllipse::CreatePainter(const CPaintSetup &setup) const
{
    // The same shape as the circular kind, but with V taken from a third control, which makes the
    // outline an ellipse through controls 1 and 2.
    return MakeRamp(*this, setup, Shape::Radial, m_controls[0], m_controls[1] - m_controls[0],
                    m_controls[2] - m_controls[0]);
}

std::unique_ptr<CFillPainter> CFillSquare::CreatePainter(const CPaintSetup &setup) const
{
    // Controls 1 and 2 mark the middles of two adjacent sides, not corners: the last colour is
    // reached on those sides.
    return MakeRamp(*this, setup, Shape::Square, m_controls[0], m_controls[1] - m_controls[0],
                    m_controls[2] - m_controls[0]);
}

std::unique_ptr<CFillPainter> CFillThreeColour::CreatePainter(const CPaintSetup &setup) const
{
    // The stops serve as colours of controls 0, 1 and 2 in that order, and missing ones are opaque
    // black.
    const std::vector<DWORD> corners = StopPixels(*this, setup, 3, 0xFF000000u);
    Affine map;
    if (!DeviceToFrame(setup.toDevice, m_controls[0], m_controls[1] - m_controls[0], m_controls[2] - m_controls[0], map))
        return std::make_unique<CUniformPainter>(corners[0], PixelGrey(corners[0]));
    return std::make_unique<CCornerPainter>(map, corners, true, IsTiled());
}

std::unique_ptr<CFillPainter> CFillFourColour::CreatePainter(const CPaintSetup &setup) const
{
    // The stops go round the parallelogram: first at control 0, second at control 1, third at the
    // corner opposite control 0, which has no control of its own, and fourth at control 2.
    const std::vector<DWORD> corners = StopPixels(*this, setup, 4, 0xFF000000u);
    Affine map;
    if (!DeviceToFrame(setup.toDevice, m_controls[0], m_controls[1] - m_controls[0], m_controls[2] - m_controls[0], map))
        return std::make_unique<CUniformPainter>(corners[0], PixelGrey(corners[0]));
    return std::make_unique<CCornerPainter>(map, corners, false, IsTiled());
}

std::unique_ptr<CFillPainter> CFillFractal::CreatePainter(const CPaintSetup &setup) const
{
    std::vector<BYTE> cells;
    GeneratePattern(cells);
    // One entry for each value a BYTE can take, so the cells need no range check as indices.
    DWORD ramp[256];
    GetColourIntPairs().BuildRamp(ramp, 255, GetShade(), setup.pColourTransform);
    // The painter addresses the cells as n rows of n, so GeneratePattern has to deliver n * n of
    // them.
    const int n = GetResolution();
    std::vector<DWORD> pixels(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) pixels[i] = ramp[cells[i]];
    Affine map;
    if (!TileMap(*this, setup, n, n, map)) return std::make_unique<CUniformPainter>(pixels[0], PixelGrey(pixels[0]));
    return std::make_unique<CPatternPainter>(map, n, n, std::move(pixels),
                                             IsTileInverted() ? Tiling::Mirror : Tiling::Repeat, true);
}

namespace {

// The picture's pixels premultiplied, recoloured through a ramp or shaded.
std::vector<DWORD> PreparePixels(const CLtBitmap &bitmap, const DWORD *recolour, int shade,
                                 const CGDIColourTransform *pColourTransform, bool &opaque)
{
    std::vector<DWORD> pixels;
    bitmap.GetARGB(pixels);
    opaque = true;
    for (DWORD &p : pixels) {
        DWORD c = p & 0xFFFFFF;
        // A ramp takes precedence over the shade. Both callers have already worked the shade into
        // the ramp, so applying it here too would count it twice.
        if (recolour)
            c = recolour[PixelGrey(p)] & 0xFFFFFF;
        else if (shade != 0)
            c = ToPixel(ShadeColour(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), shade)) & 0xFFFFFF;
        // Premultiplying comes after recolouring and shading, which need the full colour. One
        // pixel with alpha below 255 is enough to clear the flag. A channel of 200 at alpha 128
        // becomes 100.
        const unsigned a = p >> 24;
        if (a != 255) {
            opaque = false;
            c = (Mul255((c >> 16) & 0xFF, a) << 16) | (Mul255((c >> 8) & 0xFF, a) << 8) | Mul255(c & 0xFF, a);
        }
        p = (DWORD(a) << 24) | c;
    }
    // Premultiplied values go through as they stand; near enough at soft edges.
    if (pColourTransform) pColourTransform->TransformBitmapPixels(pixels.data(), pixels.size());
    return pixels;
}

}  // namespace

std::unique_ptr<CFillPainter> CFillBitmap::CreatePainter(const CPaintSetup &setup) const
{
    if (!m_bitmap || !m_bitmap->IsValid()) return std::make_unique<CUniformPainter>(0, 0);
    const int w = m_bitmap->Width(), h = m_bitmap->Height();
    // Filled only when recolouring is on, and the pointer is passed on under the same condition,
    // so the table is not read unset.
    DWORD ramp[256];
    if (GetGradientRecolour()) GetColourIntPairs().BuildRamp(ramp, 255, GetShade(), setup.pColourTransform);
    bool opaque = true;
    std::vector<DWORD> pixels =
        PreparePixels(*m_bitmap, GetGradientRecolour() ? ramp : nullptr, GetShade(), setup.pColourTransform, opaque);
    Affine map;
    if (!TileMap(*this, setup, w, h, map)) return std::make_unique<CUniformPainter>(0, 0);
    return std::make_unique<CPatternPainter>(map, w, h, std::move(pixels),
                                             WantInvertedTiling() ? Tiling::Mirror : Tiling::Repeat, opaque);
}

// Paints a picture placed by a matrix of its own instead of fill controls. Taking the unit axes as
// the frame makes DeviceToFrame return the plain inverse, which yields picture coordinates at
// once. The painter does not stop at the picture's border but repeats the edge pixels, so limiting
// the area is up to the caller.
std::unique_ptr<CFillPainter> Detail::MakeBitmapPainter(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice,
                                                        int shade, const CGDIColourTransform *pColourTransform,
                                                        const COLORREF *pRecolour, bool smooth)
{
    if (!bitmap.IsValid()) return std::make_unique<CUniformPainter>(0, 0);
    DWORD ramp[256];
    // Grey 0 becomes the shaded colour, grey 255 the shaded white, and the rest lie evenly
    // between. The 127 rounds to the nearest: between 100 and 255, entry 128 is (12700 + 32640 +
    // 127) / 255 = 178.
    if (pRecolour) {
        const COLORREF dark = ShadeColour(*pRecolour, shade), light = ShadeColour(RGB(255, 255, 255), shade);
        for (int i = 0; i < 256; ++i) {
            const auto mix = [i](int a, int b) { return (a * (255 - i) + b * i + 127) / 255; };
            ramp[i] = ToPixel(RGB(mix(GetRValue(dark), GetRValue(light)), mix(GetGValue(dark), GetGValue(light)),
                                  mix(GetBValue(dark), GetBValue(light))));
        }
    }
    bool opaque = true;
    std::vector<DWORD> pixels = PreparePixels(bitmap, pRecolour ? ramp : nullptr, shade, pColourTransform, opaque);
    Affine map;
    if (!DeviceToFrame(pixelsToDevice, Q2DDblPoint(0, 0), Q2DDblPoint(1, 0), Q2DDblPoint(0, 1), map))
        return std::make_unique<CUniformPainter>(0, 0);
    return std::make_unique<CPatternPainter>(map, bitmap.Width(), bitmap.Height(), std::move(pixels), Tiling::Clamp,
                                             opaque, smooth);
}

std::unique_ptr<CFillPainter> CFillBitmapMesh::CreatePainter(const CPaintSetup &setup) const
{
    // Only the net's node positions and colours and the shade reach the painter.
    return MakeMeshPainter(m_net, GetShade(), setup);
}

std::unique_ptr<CFillPainter> CFillDiscreteMesh::CreatePainter(const CPaintSetup &setup) const
{
    return MakeMeshPainter(m_net, GetShade(), setup);
}

}  // namespace QuarnGDI
