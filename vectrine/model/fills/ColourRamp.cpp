/*
 * Builds tables of packed pixel values from stop colours and recolours bitmaps in place. Stops
 * with positions become a ramp directly in BuildColourRamp; stops with transfer curves first go
 * through ExpandColourCurves to a table of 100 colours, which ResampleColourTable stretches to the
 * wanted size. BuildColourRamp returns n + 1 entries but ResampleColourTable returns n, so callers
 * pass different sizes for the same result. Packing happens last, which keeps the blending
 * independent of the bitmap's colour order.
 */
#include "model/fills/ColourRamp.h"

#include "model/fills/ColourCurve.h"

#include <algorithm>
#include <cmath>

// RGB(0x11, 0x22, 0x33) is the COLORREF 0x332211; BGR order packs it as 0x112233, any other order
// as 0x332211.
DWORD PackColour(COLORREF colour, Kernel::ColourOrder order)
{
    const DWORD r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    return order == Kernel::ColourOrder_BGR ? (r << 16) | (g << 8) | b : r | (g << 8) | (b << 16);
}

std::vector<DWORD> BuildColourRamp(int count, const COLORREF* colours, const int* positions, Kernel::ColourOrder order, int n)
{
    if (count <= 0 || n <= 0 || !colours || !positions)
        return {};
    std::vector<long long> scaled(count);
    for (int i = 0; i < count; ++i)
        scaled[i] = (long long)positions[i] * 100;
    std::vector<DWORD> ramp(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Targets and stops are compared in hundredths of a percent. With stops at 0, 50 and 100
        // and n = 256, entry 64 has target 2500, so j stays 1 and t = 2500 * 255 / 5000 = 127.
        // Targets before the first stop clamp t to 0 and take its colour.
        const long long target = (long long)i * 10000 / n;
        int j = 1;
        while (j < count && scaled[j] < target)
            ++j;
        COLORREF a, b;
        long long t = 255;
        if (count == 1) {
            a = b = colours[0];
        } else if (j >= count) {
            // Past the last stop.
            a = b = colours[count - 1];
        } else {
            a = colours[j - 1];
            b = colours[j];
            const long long span = scaled[j] - scaled[j - 1];
            // Two stops at one position: the later one holds from there on.
            t = span > 0 ? std::clamp<long long>((target - scaled[j - 1]) * 255 / span, 0, 255) : 255;
        }
        // The weights add up to 255 while the shift divides by 256, so a channel of 255 on both
        // sides gives 65025 >> 8 = 254.
        auto mix = [t](int ca, int cb) { return BYTE((ca * (255 - t) + cb * t) >> 8); };
        ramp[i] = PackColour(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))),
                             order);
    }
    return ramp;
}

// Negative percents scale a channel towards 0, positive ones scale its distance to 255. A channel
// of 200 becomes 100 at -50 and 255 - 27 = 228 at 50.
COLORREF ShadeColour(COLORREF colour, int percent)
{
    if (percent == 0)
        return colour;
    percent = std::clamp(percent, -100, 100);
    auto channel = [percent](int c) {
        return BYTE(percent < 0 ? c * (100 + percent) / 100 : 255 - (255 - c) * (100 - percent) / 100);
    };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

namespace {

// Calls f(pixel) for each pixel of the clip rectangle of a 24- or 32-bit bitmap.
template <typename F>
void ForEachClipPixel(Kernel::CBaseBitmap* bitmap, F f)
{
    if (!bitmap || !bitmap->GetBits())
        return;
    const int bytes = bitmap->GetBytesPerPixel();
    if (bytes != 3 && bytes != 4)
        return;
    // The intersection keeps the pixel pointer inside the bitmap even if the clip rectangle
    // reaches beyond it. The address is fetched anew for each row, because bytes is only the step
    // within a row.
    const CRect clip = bitmap->GetClipRect() & CRect(0, 0, bitmap->Width(), bitmap->Height());
    for (int y = clip.top; y < clip.bottom; ++y) {
        BYTE* pixel = bitmap->GetBits(CPoint(clip.left, y));
        for (int x = clip.left; x < clip.right; ++x, pixel += bytes)
            f(pixel);
    }
}

} // namespace

void FillBitmapWithColour(Kernel::CBaseBitmap* bitmap, COLORREF colour)
{
    if (!bitmap || !bitmap->GetBits())
        return;
    const int bytes = bitmap->GetBytesPerPixel();
    if (bytes != 3 && bytes != 4)
        return;
    const DWORD value = PackColour(colour, bitmap->GetColourOrder());
    const BYTE b0 = BYTE(value), b1 = BYTE(value >> 8), b2 = BYTE(value >> 16);
    // Runs over the full width and height; unlike the shading and colourising functions, it does
    // not look at the clip rectangle.
    for (int y = 0; y < bitmap->Height(); ++y) {
        BYTE* pixel = bitmap->GetBits(CPoint(0, y));
        for (int x = 0; x < bitmap->Width(); ++x, pixel += bytes)
            pixel[0] = b0, pixel[1] = b1, pixel[2] = b2;
    }
}

void ShadeBitmap(Kernel::CBaseBitmap* bitmap, int percent)
{
    if (percent == 0)
        return;
    percent = std::clamp(percent, -100, 100);
    BYTE table[256];
    // The formula of ShadeColour, worked out once per byte value. One table serves the three
    // colour bytes, so the bitmap's colour order does not matter.
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(percent < 0 ? i * (100 + percent) / 100 : 255 - (255 - i) * (100 - percent) / 100);
    ForEachClipPixel(bitmap, [&](BYTE* p) { p[0] = table[p[0]], p[1] = table[p[1]], p[2] = table[p[2]]; });
}

namespace {

void Colourise(Kernel::CBaseBitmap* bitmap, const std::vector<DWORD>& ramp)
{
    if (ramp.size() < 256 || !bitmap || bitmap->GetBytesPerPixel() != 4)
        return;
    ForEachClipPixel(bitmap, [&](BYTE* p) {
        // The weights sum to 5355, so the index runs from 0 to 255 and needs the 256 entries
        // checked above. Bytes 100, 200, 50 give 714000 / 5355 = 133. The weights go by byte
        // place, not by the bitmap's colour order.
        const int index = (p[1] * 2550 + p[0] * 1275 + p[2] * 1530) / 5355;
        const DWORD value = ramp[index];
        p[0] = BYTE(value), p[1] = BYTE(value >> 8), p[2] = BYTE(value >> 16), p[3] = BYTE(value >> 24);
    });
}

} // namespace

void ColouriseByLuminance(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const int* positions, int count)
{
    if (bitmap)
        Colourise(bitmap, BuildColourRamp(count, colours, positions, bitmap->GetColourOrder(), 255));
}

void ColouriseByLuminance(Kernel::CBaseBitmap* bitmap, const COLORREF* colours, const CColourCurve* curves, int count)
{
    if (!bitmap || count <= 0)
        return;
    int positions[100];
    COLORREF table[100];
    ExpandColourCurves(colours, curves, count, positions, table);
    Colourise(bitmap, ResampleColourTable(table, bitmap->GetColourOrder(), 256));
}

void ExpandColourCurves(const COLORREF* stopColours, const CColourCurve* curves, int count, int positions[100],
                        COLORREF colours[100])
{
    // Entries that no later curve reaches keep the first stop's colour.
    for (int i = 0; i < 100; ++i) {
        positions[i] = i;
        colours[i] = count > 0 ? stopColours[0] : 0;
    }
    int i = 0;
    for (int j = 0; j < count && i < 100; ++j) {
        const CColourCurve& curve = curves[j];
        if (curve.GetSampleCount() == 0)
            continue;
        // Curve j blends stop j - 1 into stop j. Curve 0 has no stop before it, so it only moves i
        // on to its end. Since i carries over and end is exclusive, curves ending at 0, 50 and 100
        // fill nothing, 0..49 and 50..99.
        const int x0 = curve.GetSample(0).x;
        const int end = curve.GetSample(curve.GetSampleCount() - 1).x;
        for (; i < end && i < 100; ++i) {
            positions[i] = i;
            if (j == 0)
                continue;
            // A curve that does not cover the interval holds its nearest sample.
            const int index = std::clamp(i - x0, 0, curve.GetSampleCount() - 1);
            // Loading checks x but not y, so y is limited here; a share outside 0..100 could wrap
            // the channel's BYTE.
            const int y = std::clamp<int>(curve.GetSample(index).y, 0, 100);
            auto channel = [y](int a, int b) { return BYTE((a * (100 - y) + b * y) / 100); };
            const COLORREF a = stopColours[j - 1], b = stopColours[j];
            colours[i] = RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                             channel(GetBValue(a), GetBValue(b)));
        }
    }
}

std::vector<DWORD> ResampleColourTable(const COLORREF colours[100], Kernel::ColourOrder order, int n)
{
    if (n <= 0)
        return {};
    std::vector<DWORD> ramp(n);
    double f = 0.0;
    int k = 0;
    // Entry j lies at j * 99 / n in the table, with k as the whole part and f as the fraction. For
    // n = 256 the step is 0.38671875, so entry 3 lies at 1.16015625 and blends colours 1 and 2
    // with f = 0.16. A step above 1, for n below 99, can move k several places at once.
    const double step = 99.0 / n;
    for (int j = 0; j < n; ++j) {
        const COLORREF a = colours[std::min(k, 99)], b = colours[std::min(k + 1, 99)];
        const long double w = 1.0L - f;
        auto channel = [&](int ca, int cb) { return BYTE(std::min<long long>(255, (long long)(w * ca) + (long long)(f * cb))); };
        ramp[j] = PackColour(RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                                 channel(GetBValue(a), GetBValue(b))),
                             order);
        f += step;
        while (f > 1.0) {
            f -= 1.0;
            if (k <= 100)
                ++k;
        }
    }
    return ramp;
}
