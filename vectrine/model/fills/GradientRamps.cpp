/*
 * Paints gradients by giving each clip pixel a ramp entry chosen from its place relative to the
 * gradient's points. Each Render function checks Paintable, then hands a private painter a ramp
 * made by MakeRamp from positions or by MakeCurveRamp from transfer curves. The linear, exact
 * radial and conical painters work in pixel coordinates through PaintRows; the others use
 * PaintFrame, which maps pixels into a frame whose axes end at 255. MakeRamp gives n + 1 entries
 * and MakeCurveRamp gives n, so conical and square fills ask for 255 and 256 respectively.
 */
#include "model/fills/GradientRamps.h"

#include "model/base/FloatAffine.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"

#include <Kernel/BaseBitmap.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A ramp and its end colours, packed for the bitmap.
struct Ramp
{
    std::vector<DWORD> entries;
    // Packed straight from the first and last stop, not taken from entries, whose blending may
    // round a channel down. Pixels beyond the gradient take these exact colours.
    DWORD start { 0 };
    DWORD end { 0 };
};

// Needs count > 0, since it reads colours[0] and colours[count - 1]; callers get that from
// Paintable. The result has n + 1 entries.
Ramp MakeRamp(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const int* positions, int count, int n)
{
    const Kernel::ColourOrder order = bitmap->GetColourOrder();
    Ramp ramp;
    ramp.entries = BuildColourRamp(count, colours, positions, order, n);
    ramp.start = PackColour(colours[0], order);
    ramp.end = PackColour(colours[count - 1], order);
    return ramp;
}

// Same precondition as MakeRamp, but the result has n entries. The positions table is filled by
// ExpandColourCurves and not needed afterwards.
Ramp MakeCurveRamp(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const CColourCurve* curves, int count, int n)
{
    const Kernel::ColourOrder order = bitmap->GetColourOrder();
    int positions[100];
    COLORREF table[100];
    ExpandColourCurves(colours, curves, count, positions, table);
    Ramp ramp;
    ramp.entries = ResampleColourTable(table, order, n);
    ramp.start = PackColour(colours[0], order);
    ramp.end = PackColour(colours[count - 1], order);
    return ramp;
}

// Must pass before a ramp is built or a row touched: the painters write whole DWORDs, and the ramp
// makers read the last stop.
bool Paintable(Kernel::CBaseBitmap* bitmap, int count)
{
    return bitmap && count > 0 && bitmap->GetBitsPerPixel() == 32 && bitmap->GetBits();
}

CRect ClipOf(Kernel::CBaseBitmap* bitmap)
{
    return bitmap->GetClipRect() & CRect(0, 0, bitmap->Width(), bitmap->Height());
}

// Calls f(x, y) -> pixel value for each pixel of the clip rectangle, row by row.
template <typename F>
void PaintRows(Kernel::CBaseBitmap* bitmap, F f)
{
    // f is called once per row with y, the left and right bounds and the address of the first
    // pixel, and writes the row itself. That lets a painter prepare values per row, as PaintLinear
    // does with e.
    const CRect clip = ClipOf(bitmap);
    for (int y = clip.top; y < clip.bottom; ++y) {
        DWORD* pixel = reinterpret_cast<DWORD*>(bitmap->GetBits(CPoint(clip.left, y)));
        f(y, clip.left, clip.right, pixel);
    }
}

void PaintLinear(Kernel::CBaseBitmap* bitmap, const CPoint& p0, const CPoint& p1, const Ramp& ramp, long long k,
                 long long endThreshold)
{
    const double dxLine = double(p1.x) - p0.x, dyLine = double(p1.y) - p0.y;
    const long long length = (long long)std::sqrt(dxLine * dxLine + dyLine * dyLine);
    if (length == 0 || ramp.entries.empty())
        return;
    // The y difference is negated here and the dy term is subtracted below, so the two signs
    // cancel and e measures the distance along the line. Pixels on one perpendicular share a
    // colour, up to rounding.
    const double theta = std::atan2(double(p0.y) - p1.y, double(p1.x) - p0.x);
    // Ramp steps per pixel with 10 fraction bits; over the line's length e grows by about k. With
    // k = 261120 and a horizontal line of 100 pixels, dx is 2611, and 50 pixels in e is 130550,
    // which is entry 127.
    const long long dx = (long long)(std::cos(theta) * k / length);
    const long long dy = (long long)(std::sin(theta) * k / length);
    const long long last = (long long)ramp.entries.size() - 1;
    PaintRows(bitmap, [&](int y, int left, int right, DWORD* pixel) {
        long long e = dx * (left - (long long)p0.x) - (y - (long long)p0.y) * dy;
        // Testing e < 0 first keeps a negative index from reaching the table.
        for (int x = left; x < right; ++x, e += dx)
            *pixel++ = e < 0 ? ramp.start : e >= endThreshold ? ramp.end : ramp.entries[std::min(e >> 10, last)];
    });
}

// The map sending (0, 0), (255, 0), (0, 255) to the three points, inverted.
bool UnitTriangleInverse(const CPoint& o, const CPoint& u, const CPoint& v, FloatAffine& inverse)
{
    // After the inversion each axis point lies at 255, so a distance in the frame serves directly
    // as a ramp index.
    return inverse.SetFromAxes(0, 0, 255, 255, o, u, v) && inverse.Invert();
}

// Calls f(u, v) for each clip pixel with its frame coordinates. They are
// taken from the pixel's offset to the frame's origin, so the origin itself
// is exactly (0, 0).
template <typename F>
void PaintFrame(Kernel::CBaseBitmap* bitmap, const FloatAffine& inverse, const CPoint& origin, F f)
{
    const CRect clip = ClipOf(bitmap);
    for (int y = clip.top; y < clip.bottom; ++y) {
        DWORD* pixel = reinterpret_cast<DWORD*>(bitmap->GetBits(CPoint(clip.left, y)));
        // Subtracting as integers before converting to float keeps small offsets exact even at
        // large coordinates. Only a to d of the inverse are used; the origin takes the place of
        // its translation.
        const float dy = float((long long)y - origin.y);
        const float rowU = inverse.c * dy, rowV = inverse.d * dy;
        for (int x = clip.left; x < clip.right; ++x) {
            const float dx = float((long long)x - origin.x);
            *pixel++ = f(inverse.a * dx + rowU, inverse.b * dx + rowV);
        }
    }
}

const int* SquaresTable()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const std::vector<int> squares = [] {
        std::vector<int> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = i * i;
        return table;
    }();
    return squares.data();
}

// Radial and two-stop elliptical fills: the index is the smallest i with
// i * i >= u * u + v * v, stepped from the previous pixel's.
void PaintSquaredDistance(Kernel::CBaseBitmap* bitmap, const FloatAffine& inverse, const CPoint& origin, const Ramp& ramp)
{
    if (ramp.entries.size() < 256)
        return;
    const int* squares = SquaresTable();
    // Kept across pixels and rows, since neighbours usually need nearly the same index and the
    // walk is short. The starting value does not affect the result: the loops go down, then up, to
    // the smallest fitting i. For s = 10 that is 4, as 9 < 10 <= 16.
    int index = 0;
    PaintFrame(bitmap, inverse, origin, [&](float u, float v) {
        const float s = u * u + v * v;
        // 65025 is 255 * 255, the edge of the frame's circle.
        if (s > 65025.0f)
            return ramp.end;
        if (s <= 0.0f)
            return ramp.start;
        while (index > 0 && float(squares[index - 1]) >= s)
            --index;
        while (index < 255 && float(squares[index]) < s)
            ++index;
        return ramp.entries[index];
    });
}

// Radii beyond this share ramp entries: a ramp entry per pixel of radius
// would need gigabytes for the radii a damaged fill can give.
constexpr long long kMaxRadialRamp = 65536;

void PaintRadialExact(Kernel::CBaseBitmap* bitmap, const CPoint& centre, long long r, const Ramp& ramp)
{
    if (ramp.entries.empty())
        return;
    // The last index. Up to the ramp limit n normally equals r, and each whole pixel of distance
    // has its own entry. Otherwise the distance is scaled: r = 131072 with n = 65536 puts distance
    // 1000 at entry 500.
    const long long n = (long long)ramp.entries.size() - 1;
    const double r2 = double(r) * double(r);
    PaintRows(bitmap, [&](int y, int left, int right, DWORD* pixel) {
        const double dy = double(y) - centre.y;
        for (int x = left; x < right; ++x) {
            const double dx = double(x) - centre.x;
            const double d2 = dx * dx + dy * dy;
            if (d2 < r2) {
                long long index = (long long)std::sqrt(d2);
                if (n != r)
                    index = index * n / r;
                *pixel++ = ramp.entries[std::min(index, n)];
            } else {
                *pixel++ = ramp.end;
            }
        }
    });
}

// Rounds down to whole pixels: an edge point 3 across and 4 down gives 5, one 1 across and 1 down
// gives 1.
long long RadiusOf(const CPoint& centre, const CPoint& edge)
{
    const double dx = double(edge.x) - centre.x, dy = double(edge.y) - centre.y;
    return (long long)std::sqrt(dx * dx + dy * dy);
}

// Takes a ramp maker instead of a ramp because the size depends on the radius and the stop count.
// Two stops use 256 entries and squared distances; other counts use about one entry per pixel of
// radius.
void PaintRadial(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, int count, auto makeRamp)
{
    const long long r = RadiusOf(centre, edge);
    // A zero radius would divide by zero in the scale below.
    if (r == 0 || r > 0x7FFFFFFF)
        return;
    if (count == 2) {
        // The unit triangle of centre, centre + (r, 0) and centre + (0, r), inverted.
        const float scale = float(255.0 / double(r));
        // A plain scaling needs no inversion. With r = 510 the scale is 0.5, so a pixel 100 away
        // from the centre lies at 50 in the frame.
        PaintSquaredDistance(bitmap, FloatAffine(scale, 0, 0, scale, 0, 0), centre, makeRamp(256));
        return;
    }
    PaintRadialExact(bitmap, centre, r, makeRamp(int(std::min(r, kMaxRadialRamp))));
}

void PaintElliptical(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                     int count, auto makeRamp)
{
    FloatAffine inverse;
    if (!UnitTriangleInverse(centre, axis1, axis2, inverse))
        return;
    const Ramp ramp = makeRamp(256);
    if (count == 2) {
        PaintSquaredDistance(bitmap, inverse, centre, ramp);
        return;
    }
    if (ramp.entries.size() < 256)
        return;
    PaintFrame(bitmap, inverse, centre, [&](float u, float v) {
        const float h = u * u + v * v;
        // The root is rounded down here, while PaintSquaredDistance rounds up: h = 10 gives entry
        // 3 here and 4 there.
        return h > 65025.0f ? ramp.end : ramp.entries[std::min(int(std::sqrt(h)), 255)];
    });
}

void PaintConical(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction, const Ramp& ramp)
{
    if (ramp.entries.size() < 256)
        return;
    const double theta = std::atan2(double(centre.y) - direction.y, double(direction.x) - centre.x);
    // Sine and cosine with 10 fraction bits, which the shifts below remove again. They turn the
    // pixel's offset so that a lies along the direction and b across it.
    const long long f = (long long)(std::sin(theta) * 1024), m = (long long)(std::cos(theta) * 1024);
    const int* tangents = ConicalTangentTable();
    PaintRows(bitmap, [&](int y, int left, int right, DWORD* pixel) {
        const long long dy = (long long)y - centre.y;
        for (int x = left; x < right; ++x) {
            const long long dx = (long long)x - centre.x;
            const long long a = (dx * m - dy * f) >> 10;
            const long long b = (dx * f + dy * m) >> 10;
            int index;
            // Straight across the direction takes the middle entry, which also avoids dividing by
            // zero. The centre pixel falls here too.
            if (a == 0) {
                index = 128;
            } else if (b == 0) {
                index = a > 0 ? 0 : 255;
            } else {
                // Dropping the sign mirrors the colours on both sides of the direction. At 45
                // degrees the ratio is 1024 and k is 64, giving entry 64 ahead of the centre and
                // 255 - 64 = 191 behind it. The search leaves out entry 127, so a ratio above
                // entry 126 ends at k = 127.
                const long long ratio = std::llabs(b * 1024 / a);
                const int k = int(std::lower_bound(tangents, tangents + 127, ratio) - tangents);
                index = a > 0 ? k : 255 - k;
            }
            *pixel++ = ramp.entries[index];
        }
    });
}

void PaintSquare(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2, const Ramp& ramp)
{
    FloatAffine inverse;
    if (ramp.entries.size() < 256 || !UnitTriangleInverse(centre, axis1, axis2, inverse))
        return;
    PaintFrame(bitmap, inverse, centre, [&](float u, float v) {
        // Written as a negated range test so that NaN coordinates also take the end colour instead
        // of being converted to int.
        if (!(u >= -255.0f && u <= 255.0f && v >= -255.0f && v <= 255.0f))
            return ramp.end;
        // The larger of the two distances gives contours that are parallelograms along the axes; a
        // pixel at u = -100, v = 40 takes entry 100.
        return ramp.entries[std::max(std::abs(int(u)), std::abs(int(v)))];
    });
}

} // namespace

const int* ConicalTangentTable()
{
    static const std::vector<int> table = [] {
        // About 0.7 degrees a step, 45 degrees at entry 64; the entries the
        // file format's fills were drawn with are kept as they are.
        std::vector<int> t(128);
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < 127; ++i) {
            // Even steps in degrees, in two pieces that meet at 45 degrees at entry 64; the second
            // piece ends at entry 126.
            const double degrees = i <= 64 ? 0.6714 + i * (45.0 - 0.6714) / 64 : 45.0 + (i - 64) * (89.2799 - 45.0) / 62;
            t[i] = int(std::tan(degrees * pi / 180) * 1024);
        }
        t[0] = 12, t[63] = 999, t[64] = 1024, t[65] = 1050, t[100] = 2906, t[126] = 81474, t[127] = 753695996;
        // Runs after the fixed entries are set and makes the table strictly increasing, as the
        // binary search in PaintConical needs sorted thresholds.
        for (int i = 1; i < 128; ++i)
            t[i] = std::max(t[i], t[i - 1] + 1);
        return t;
    }();
    return table.data();
}

void RenderLinearRamp(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const COLORREF* colours,
                      const int* positions, int count)
{
    // 261120 is 255 * 1024 and 262144 is 256 * 1024: the end point falls at about entry 255, and
    // the plain end colour starts one entry later.
    if (Paintable(bitmap, count))
        PaintLinear(bitmap, start, end, MakeRamp(bitmap, colours, positions, count, 256), 261120, 262144);
}

void RenderLinearRamp(Kernel::CBaseBitmap* bitmap, const CPoint& start, const CPoint& end, const COLORREF* colours,
                      const CColourCurve* curves, int count)
{
    // The same scheme for 1000 entries: 999 * 1024 at the end point, and the end colour from 1000
    // * 1024.
    if (Paintable(bitmap, count))
        PaintLinear(bitmap, start, end, MakeCurveRamp(bitmap, colours, curves, count, 1000), 1022976, 1024000);
}

void RenderRadialRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const COLORREF* colours,
                      const int* positions, int count)
{
    if (Paintable(bitmap, count))
        PaintRadial(bitmap, centre, edge, count,
                    [&](int n) { return MakeRamp(bitmap, colours, positions, count, n); });
}

void RenderRadialRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& edge, const COLORREF* colours,
                      const CColourCurve* curves, int count)
{
    // Resampled tables have N entries, not N + 1: one more keeps the exact
    // form's last index inside.
    if (Paintable(bitmap, count))
        PaintRadial(bitmap, centre, edge, count, [&](int n) {
            Ramp ramp = MakeCurveRamp(bitmap, colours, curves, count, n);
            // Two-stop fills ask for 256 and index no further than 255, so they need no extra
            // entry. An exact fill of radius 256 also gets 256 entries, and PaintRadialExact then
            // scales the distance by 255 / 256.
            if (n != 256)
                ramp.entries.push_back(ramp.entries.empty() ? ramp.end : ramp.entries.back());
            return ramp;
        });
}

void RenderEllipticalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                          const COLORREF* colours, const int* positions, int count)
{
    if (Paintable(bitmap, count))
        PaintElliptical(bitmap, centre, axis1, axis2, count,
                        [&](int n) { return MakeRamp(bitmap, colours, positions, count, n); });
}

void RenderEllipticalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                          const COLORREF* colours, const CColourCurve* curves, int count)
{
    // 256 entries suffice, because both elliptical paths limit the index to 255.
    if (Paintable(bitmap, count))
        PaintElliptical(bitmap, centre, axis1, axis2, count,
                        [&](int n) { return MakeCurveRamp(bitmap, colours, curves, count, n); });
}

void RenderConicalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction,
                       const COLORREF* colours, const int* positions, int count)
{
    if (Paintable(bitmap, count))
        PaintConical(bitmap, centre, direction, MakeRamp(bitmap, colours, positions, count, 255));
}

void RenderConicalRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& direction,
                       const COLORREF* colours, const CColourCurve* curves, int count)
{
    if (Paintable(bitmap, count))
        PaintConical(bitmap, centre, direction, MakeCurveRamp(bitmap, colours, curves, count, 256));
}

void RenderSquareRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                      const COLORREF* colours, const int* positions, int count)
{
    if (Paintable(bitmap, count))
        PaintSquare(bitmap, centre, axis1, axis2, MakeRamp(bitmap, colours, positions, count, 255));
}

void RenderSquareRamp(Kernel::CBaseBitmap* bitmap, const CPoint& centre, const CPoint& axis1, const CPoint& axis2,
                      const COLORREF* colours, const CColourCurve* curves, int count)
{
    if (Paintable(bitmap, count))
        PaintSquare(bitmap, centre, axis1, axis2, MakeCurveRamp(bitmap, colours, curves, count, 256));
}
