/*
 * Paints gradients and patterns of single-byte levels into bitmaps. The painters with stops first
 * turn them into a lookup ramp through MakeLevelRamp, then PaintPixels walks the clip rectangle
 * and asks a lambda for each pixel's level. Ellipses, squares and corner blends take the pixel
 * back into a frame of fixed size through an inverted affine map, so that the shape tests there
 * are plain comparisons. Linear, radial and frame painters fill the whole bitmap with 255 when
 * their geometry collapses. Pictures and plasma are handed to the renderers shared with the colour
 * fills.
 */
#include "model/draw/LevelPainters.h"

#include "model/base/FloatAffine.h"
#include "model/bitmaps/MemoryBitmap.h"
#include "model/fills/GradientRamps.h"
#include "model/fills/patterns/Plasma.h"
#include "model/fills/patterns/TiledBitmap.h"

#include <Kernel/BaseBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Radial ramps longer than this are sampled: a ramp entry per pixel of
// radius gains nothing past it and a stored radius could be any size.
constexpr long long kMaxRampLength = 4096;

bool Paintable(const Kernel::CBaseBitmap* bitmap)
{
    // PaintPixels writes one byte per pixel, so any other depth is refused.
    return bitmap && bitmap->GetBitsPerPixel() == 8 && bitmap->GetBits();
}

CRect ClipOf(const Kernel::CBaseBitmap& bitmap)
{
    // The intersection keeps PaintPixels inside the bitmap even if the clip rectangle reaches
    // beyond it.
    return bitmap.GetClipRect() & CRect(0, 0, bitmap.Width(), bitmap.Height());
}

// Calls level(x, y) for each pixel of the clip rectangle and stores it.
template <typename Level>
void PaintPixels(Kernel::CBaseBitmap* bitmap, Level level)
{
    const CRect clip = ClipOf(*bitmap);
    for (LONG y = clip.top; y < clip.bottom; ++y) {
        // The address is fetched anew for each row, so row padding needs no handling in the loop.
        BYTE* out = bitmap->GetBits(CPoint(clip.left, y));
        for (LONG x = clip.left; x < clip.right; ++x)
            *out++ = level(x, y);
    }
}

// The inverse of the map taking (0, 0), (side, 0), (0, side) to the points.
bool FrameInverse(const CPoint& p0, const CPoint& p1, const CPoint& p2, float side, FloatAffine& inverse)
{
    // False from either step, as when the three points lie on one line, sends the caller to its
    // flat fill.
    return inverse.SetFromAxes(0, 0, side, side, p0, p1, p2) && inverse.Invert();
}

// Frame coordinates of a pixel, kept within reach of int.
void FramePoint(const FloatAffine& inverse, LONG x, LONG y, float& u, float& v)
{
    inverse.Apply(float(x), float(y), u, v);
    u = std::clamp(u, -1e9f, 1e9f);
    v = std::clamp(v, -1e9f, 1e9f);
}

// Folds a coordinate back and forth within 0 to 255, repeating after 510. For 300 the remainder is
// 45 and the quotient 1 is odd, so the answer is 210; -300 gives 210 as well.
int Mirror(int u)
{
    const int folded = std::abs(u) % 255;
    return (u / 255) % 2 ? 255 - folded : folded;
}

bool Stops(const int* levels, const int* positions, int count)
{
    return levels && positions && count > 0;
}

// Circles and ellipses in a frame whose unit circle is 255 across: the
// first level at the centre, the last beyond.
void PaintFrameRings(Kernel::CBaseBitmap* bitmap, const FloatAffine& inverse, const std::vector<BYTE>& ramp,
                     bool twoStops)
{
    const BYTE first = ramp.front(), last = ramp.back();
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        float u, v;
        FramePoint(inverse, x, y, u, v);
        const double d2 = double(u) * u + double(v) * v;
        // 65025 is 255 squared, so pixels outside the ring are settled without a square root.
        if (d2 > 65025.0)
            return last;
        if (twoStops && d2 <= 0)
            return first;
        return ramp[std::min<size_t>(size_t(std::sqrt(d2)), ramp.size() - 1)];
    });
}

} // namespace

// Writes the full byte length of each scanline and ignores the clip rectangle, unlike PaintPixels.
void FillLevels(Kernel::CBaseBitmap* bitmap, BYTE level)
{
    if (!bitmap || !bitmap->GetBits())
        return;
    const size_t row = size_t(bitmap->GetBytesPerScanline());
    for (LONG y = 0; y < bitmap->Height(); ++y)
        std::memset(bitmap->GetBits(CPoint(0, y)), level, row);
}

// Samples the stops into length + 1 bytes. Positions are percentages and must not fall from one
// stop to the next, since the search takes the first one that is not below t. Unusable input gives
// an empty vector, so the painters check their stops before they use front() or back().
std::vector<BYTE> MakeLevelRamp(int count, const int* levels, const int* positions, int length)
{
    std::vector<BYTE> ramp;
    if (count <= 0 || length <= 0 || !levels || !positions)
        return ramp;
    ramp.resize(size_t(length) + 1);
    for (int i = 0; i <= length; ++i) {
        // Positions and t share a scale of 0 to 10000: entry 51 of 255 is t = 2000, or 20 percent.
        const long long t = (long long)i * 10000 / length;
        // Starting at 1 guarantees that stop j - 1 exists for the interpolation.
        int j = 1;
        while (j < count && (long long)positions[j] * 100 < t)
            ++j;
        int level;
        // Beyond the last stop, or with just one stop, the last level holds.
        if (count == 1 || j >= count) {
            level = levels[count - 1];
        } else {
            const long long from = (long long)positions[j - 1] * 100, to = (long long)positions[j] * 100;
            // Two stops at one place: a hard edge.
            const long long f = to > from ? std::clamp<long long>((t - from) * 255 / (to - from), 0, 255) : 255;
            // At f = 128 the levels 0 and 200 give 25600 >> 8 = 100. The weights add up to 255 but
            // the shift divides by 256, so two stops of 255 give 254 between them. Ahead of the
            // first stop f is clamped to 0.
            level = int(((255 - f) * levels[j - 1] + f * levels[j]) >> 8);
        }
        ramp[size_t(i)] = BYTE(std::clamp(level, 0, 255));
    }
    return ramp;
}

void PaintLinearLevels(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const int* levels,
                       const int* positions, int count)
{
    if (!Paintable(bitmap) || !Stops(levels, positions, count))
        return;
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double length = std::hypot(dx, dy);
    // A length below one pixel truncates to 0; this also keeps the division by length below from
    // meeting zero.
    if ((long long)length == 0) {
        FillLevels(bitmap, 255);
        return;
    }
    const std::vector<BYTE> ramp = MakeLevelRamp(count, levels, positions, 255);
    const double a = std::atan2(-dy, dx);
    // 261120 is 255 * 1024, so t runs from 0 at the start to 261120 at the end, 1024 to a ramp
    // entry. From (0, 0) to (100, 0), the pixel at x = 50 has t = 130560 and takes entry 127.
    const double s = std::sin(a) * 261120 / length, c = std::cos(a) * 261120 / length;
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        const double t = std::floor(c * (double(x) - start.x) - s * (double(y) - start.y));
        if (t < 0)
            return ramp.front();
        const double index = std::floor(t / 1024);
        return index > 255 ? ramp.back() : ramp[size_t(index)];
    });
}

void PaintRadialLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const int* levels,
                       const int* positions, int count)
{
    if (!Paintable(bitmap) || !Stops(levels, positions, count))
        return;
    const long long ex = (long long)edge.x - centre.x, ey = (long long)edge.y - centre.y;
    const long long r2 = ex * ex + ey * ey;
    const long long r = (long long)std::sqrt(double(r2));
    if (r == 0) {
        FillLevels(bitmap, 255);
        return;
    }
    // Two stops go through the frame with a fixed ramp of 256 entries. Other counts get about one
    // entry per pixel of radius, up to kMaxRampLength.
    if (count == 2) {
        FloatAffine inverse;
        // Centre plus radius can leave the range of LONG, hence the sum in 64 bits and the clamp.
        const CPoint axis1(LONG(std::clamp<long long>(centre.x + r, LONG_MIN, LONG_MAX)), centre.y);
        const CPoint axis2(centre.x, LONG(std::clamp<long long>(centre.y + r, LONG_MIN, LONG_MAX)));
        if (!FrameInverse(centre, axis1, axis2, 255, inverse)) {
            FillLevels(bitmap, 255);
            return;
        }
        PaintFrameRings(bitmap, inverse, MakeLevelRamp(count, levels, positions, 255), true);
        return;
    }
    const long long length = std::min(r, kMaxRampLength);
    const std::vector<BYTE> ramp = MakeLevelRamp(count, levels, positions, int(length));
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        const long long dx = (long long)x - centre.x, dy = (long long)y - centre.y;
        const long long d2 = dx * dx + dy * dy;
        if (d2 >= r2)
            return ramp.back();
        const long long d = (long long)std::sqrt(double(d2));
        // Scales the distance to the ramp: with r = 8192 and length = 4096, d = 1000 takes entry
        // 500.
        return ramp[size_t(std::min(d * length / r, length))];
    });
}

// The axes need be neither equal nor perpendicular, because the inverse map turns the ellipse into
// a circle of radius 255 before distances are measured.
void PaintEllipticalLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1,
                           const CPoint& axis2, const int* levels, const int* positions, int count)
{
    if (!Paintable(bitmap) || !Stops(levels, positions, count))
        return;
    FloatAffine inverse;
    if (!FrameInverse(centre, axis1, axis2, 255, inverse)) {
        FillLevels(bitmap, 255);
        return;
    }
    PaintFrameRings(bitmap, inverse, MakeLevelRamp(count, levels, positions, 255), count == 2);
}

void PaintConicalLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction, const int* levels,
                        const int* positions, int count)
{
    if (!Paintable(bitmap) || !Stops(levels, positions, count))
        return;
    const std::vector<BYTE> ramp = MakeLevelRamp(count, levels, positions, 255);
    const double a = std::atan2(double(centre.y) - direction.y, double(direction.x) - centre.x);
    // Cosine and sine are held in units of 1/1024, so u is the pixel's offset along the direction
    // and w its offset across it, both times 1024.
    const long long c = (long long)(std::cos(a) * 1024), s = (long long)(std::sin(a) * 1024);
    const int* tangents = ConicalTangentTable();
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        const long long dx = (long long)x - centre.x, dy = (long long)y - centre.y;
        const long long u = c * dx - s * dy;
        const long long w = c * dy + s * dx;
        int index;
        // Less than one pixel ahead of the centre counts as a right angle, the middle of the ramp;
        // it also keeps along from being 0 in the next branch.
        if (u >= 0 && u <= 1023) {
            index = 128;
        } else if (w < 0 || w > 1023) {
            const long long along = u >> 10;
            // Both forms round down to a multiple of 1024, so -1 becomes -1024.
            const long long across = w >= 0 ? w / 1024 * 1024 : -((-w + 1023) / 1024 * 1024);
            // across keeps its factor of 1024 while along is in whole pixels, so the ratio is the
            // tangent times 1024, and 45 degrees gives 1024.
            const long long ratio = along ? std::llabs(across / along) : LLONG_MAX;
            // The binary search relies on the first 127 tangents being in rising order; k comes
            // out between 0 and 127.
            const int k = int(std::lower_bound(tangents, tangents + 127, ratio) - tangents);
            // Behind the centre the index counts back from 255, so the ramp spans half a turn. The
            // ratio has lost its sign, which makes both sides of the axis alike.
            index = u < 0 ? 255 - k : k;
        } else {
            // Within a pixel of the axis: the start of the ramp ahead of the centre, its end
            // behind.
            index = u > 0 ? 0 : 255;
        }
        return ramp[size_t(index)];
    });
}

void PaintSquareLevels(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                       const int* levels, const int* positions, int count)
{
    if (!Paintable(bitmap) || !Stops(levels, positions, count))
        return;
    FloatAffine inverse;
    if (!FrameInverse(centre, axis1, axis2, 255, inverse)) {
        FillLevels(bitmap, 255);
        return;
    }
    const std::vector<BYTE> ramp = MakeLevelRamp(count, levels, positions, 255);
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        float fu, fv;
        FramePoint(inverse, x, y, fu, fv);
        const int u = int(fu), v = int(fv);
        if (u < -255 || u > 255 || v < -255 || v > 255)
            return ramp.back();
        // The larger coordinate decides, so lines of equal level are parallelograms around the
        // centre: u = 100, v = -180 takes entry 180.
        return ramp[size_t(std::max(std::abs(u), std::abs(v)))];
    });
}

void PaintFourCornerLevels(Kernel::CBaseBitmap* bitmap, const CPoint& first, const CPoint& alongFirst,
                           const CPoint& alongSecond, const int levels[4])
{
    if (!Paintable(bitmap) || !levels)
        return;
    FloatAffine inverse;
    if (!FrameInverse(first, alongFirst, alongSecond, 256, inverse)) {
        FillLevels(bitmap, 255);
        return;
    }
    // a at the first corner, b along the first axis, c opposite, d along
    // the second axis.
    const int a = levels[0], b = levels[1], c = levels[2], d = levels[3];
    // The blend is worked out once for a 256 by 256 table, leaving a lookup for each pixel.
    std::vector<BYTE> table(256 * 256);
    for (int r = 0; r < 256; ++r) {
        // Levels carry 16 fraction bits. With a = 0 and d = 255 a row adds 65280, so row 128
        // starts at 8355840, which is level 127 after the shift.
        const int left = (a << 16) + (((d - a) << 16) / 256) * r;
        const int right = (b << 16) + (((c - b) << 16) / 256) * r;
        const int step = (right - left) / 256;
        for (int i = 0; i < 256; ++i)
            table[size_t(r) * 256 + i] = BYTE(std::clamp((left + step * i) >> 16, 0, 255));
    }
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        float u, v;
        FramePoint(inverse, x, y, u, v);
        // Outside the frame the table repeats in mirrored tiles, so neighbouring tiles meet at
        // equal levels.
        return table[size_t(Mirror(int(u))) + 256 * size_t(Mirror(int(v)))];
    });
}

void PaintThreeCornerLevels(Kernel::CBaseBitmap* bitmap, const CPoint& first, const CPoint& second,
                            const CPoint& third, const int levels[3])
{
    if (!Paintable(bitmap) || !levels)
        return;
    FloatAffine inverse;
    if (!FrameInverse(first, second, third, 256, inverse)) {
        FillLevels(bitmap, 255);
        return;
    }
    const int a = levels[0], b = levels[1], c = levels[2];
    std::vector<BYTE> table(256 * 256);
    for (int r = 0; r < 256; ++r) {
        const int left = (a << 16) + (((c - a) << 16) / 256) * r;
        const int right = (b << 16) + (((c - b) << 16) / 256) * r;
        // Rows shorten towards the third corner and fill only the half where i + r is at most 255.
        // The last row still has one entry, so the division below never meets zero.
        const int entries = 256 - r;
        const int step = (right - left) / entries;
        for (int i = 0; i < entries; ++i)
            table[size_t(r) * 256 + i] = BYTE(std::clamp((left + step * i) >> 16, 0, 255));
    }
    PaintPixels(bitmap, [&](LONG x, LONG y) {
        float u, v;
        FramePoint(inverse, x, y, u, v);
        int i = Mirror(int(u)), j = Mirror(int(v));
        // The other half of the table is not filled, so a point there is reflected across the
        // diagonal: (200, 100) becomes (155, 55).
        if (i + j > 255) {
            const int ni = 255 - j, nj = 255 - i;
            i = ni, j = nj;
        }
        return table[size_t(i) + 256 * size_t(j)];
    });
}

void PaintBitmapLevels(Kernel::CBaseBitmap* bitmap, const Kernel::CBaseBitmap* source, BYTE low, BYTE high,
                       const CPoint* points, bool inverted)
{
    if (!bitmap || bitmap->GetBitsPerPixel() < 8 || !source || !points)
        return;
    // The levels go into a scratch copy of the source's size, so the source stays unchanged and
    // the shared tiling code can place the result by the three points.
    CMemoryBitmap levels;
    if (!levels.Create(source->Width(), source->Height(), 8, Kernel::ColourOrder_BGR, source->GetBitmapOrigin(), true,
                       RGB(255, 255, 255)))
        return;
    levels.MapLuminance(source, low, high);
    RenderTiledBitmap(bitmap, &levels, points[0], points[1], points[2], inverted);
}

void PaintPlasmaLevels(Kernel::CBaseBitmap* bitmap, int seed, int roughness, const CPoint* points, BYTE low,
                       BYTE high, bool inverted, int resolution)
{
    // RenderPlasma takes colours, so each level travels as a COLORREF with its value in the low
    // byte, which is red. The stops at 0 and 100 span the whole range from low to high.
    const COLORREF ends[2] = { low, high };
    const int positions[2] = { 0, 100 };
    RenderPlasma(bitmap, seed, roughness, points, ends, positions, 2, inverted, resolution);
}
