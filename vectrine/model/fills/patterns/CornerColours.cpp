#include "model/fills/patterns/CornerColours.h"

#include "model/base/FloatAffine.h"
#include "model/fills/ColourRamp.h"

#include <Kernel/BaseBitmap.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Both the side of the table and the length of the unit frame's axes; the clamps to 255 and the
// mirror period of 255 depend on it.
constexpr int kSide = 256;

// 16.16 fixed point from a to b in the given number of steps.
int Lerp16(int a, int b, int step, int steps)
{
    // The product needs 64 bits: a difference of 255 shifted by 16 and multiplied by 255 steps
    // overflows an int. From 0 to 255, step 128 of 256 gives 127.5, packed as 127; step 255 gives
    // 254, so b itself is not quite reached.
    return (a << 16) + int((long long)((b - a) << 16) * step / steps);
}

DWORD PackChannels(const int channels[3], Kernel::ColourOrder order)
{
    return PackColour(RGB(channels[0] >> 16, channels[1] >> 16, channels[2] >> 16), order);
}

int Channel(COLORREF colour, int c)
{
    return (colour >> (8 * c)) & 0xFF;
}

std::vector<DWORD> FourColourTable(const COLORREF c[4], Kernel::ColourOrder order)
{
    std::vector<DWORD> table(kSide * kSide);
    for (int v = 0; v < kSide; ++v) {
        int left[3], right[3];
        for (int ch = 0; ch < 3; ++ch) {
            // The corners run round the frame, so the left edge blends 0 to 3 and the right edge 1
            // to 2; each row then blends from left to right.
            left[ch] = Lerp16(Channel(c[0], ch), Channel(c[3], ch), v, kSide);
            right[ch] = Lerp16(Channel(c[1], ch), Channel(c[2], ch), v, kSide);
        }
        for (int u = 0; u < kSide; ++u) {
            int value[3];
            for (int ch = 0; ch < 3; ++ch)
                value[ch] = left[ch] + int((long long)(right[ch] - left[ch]) * u / kSide);
            table[v * kSide + u] = PackChannels(value, order);
        }
    }
    return table;
}

std::vector<DWORD> ThreeColourTable(const COLORREF c[3], Kernel::ColourOrder order)
{
    std::vector<DWORD> table(kSide * kSide);
    for (int v = 0; v < kSide; ++v) {
        int left[3], right[3];
        for (int ch = 0; ch < 3; ++ch) {
            left[ch] = Lerp16(Channel(c[0], ch), Channel(c[2], ch), v, kSide);
            right[ch] = Lerp16(Channel(c[1], ch), Channel(c[2], ch), v, kSide);
        }
        // Rows shorten towards the third corner: row 0 has 256 entries, row 255 just one. Entries
        // with u + v above 255 stay 0, so callers must fold their coordinates into the triangle
        // before the lookup.
        const int entries = kSide - v;
        for (int u = 0; u < entries; ++u) {
            int value[3];
            for (int ch = 0; ch < 3; ++ch)
                value[ch] = left[ch] + int((long long)(right[ch] - left[ch]) * u / entries);
            table[v * kSide + u] = PackChannels(value, order);
        }
    }
    return table;
}

// Mirrored tiling with a period of 255: every other copy reversed.
int Mirror(int u)
{
    // 300 folds to 45 in an odd copy and gives 210; -300 gives the same, as division truncates
    // towards zero. Results stay within 0..255, with 255 itself reached at the turn, so
    // neighbouring copies meet without a jump.
    const int folded = std::abs(u) % 255;
    return (u / 255) % 2 ? 255 - folded : folded;
}

// Calls paint(pixel, u, v) for each pixel of the clip rectangle, (u, v) the
// pixel in the unit frame where the corners are (0, 0), (256, 0), (0, 256).
template <typename Paint>
void ForEachPixel(Kernel::CBaseBitmap* target, const CPoint& p0, const CPoint& p1, const CPoint& p2, Paint paint)
{
    if (!target || target->GetBitsPerPixel() != 32 || !target->GetBits())
        return;
    FloatAffine map;
    // The axes map the frame to pixels, but the loop needs the opposite direction, hence the
    // inversion. If either step fails, the target is left untouched.
    if (!map.SetFromAxes(0, 0, float(kSide), float(kSide), p0, p1, p2) || !map.Invert())
        return;
    // Limiting the clip to the bitmap keeps the writes below inside its memory.
    const CRect clip = target->GetClipRect() & CRect(0, 0, target->Width(), target->Height());
    for (LONG y = clip.top; y < clip.bottom; ++y) {
        // The address is looked up for each row, so the loop doesn't depend on row order or
        // padding.
        DWORD* out = reinterpret_cast<DWORD*>(target->GetBits(CPoint(clip.left, y)));
        for (LONG x = clip.left; x < clip.right; ++x, ++out) {
            float fu, fv;
            map.Apply(float(x), float(y), fu, fv);
            // Far outside the frame only the clamp or the period matters.
            fu = std::clamp(fu, -1e9f, 1e9f);
            // Converting a float beyond the int range is undefined, and 1e9 still fits.
            fv = std::clamp(fv, -1e9f, 1e9f);
            paint(out, int(fu), int(fv));
        }
    }
}

void CornerColours(const COLORREF* colours, int count, int needed, std::initializer_list<COLORREF> standIn,
                   COLORREF* out)
{
    if (colours && count >= needed)
        std::copy(colours, colours + needed, out);
    else
        std::copy(standIn.begin(), standIn.end(), out);
}

} // namespace

void RenderFourColour(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& alongFirst,
                      const CPoint& alongSecond, const COLORREF* colours, int count)
{
    if (!target)
        return;
    COLORREF c[4];
    CornerColours(colours, count, 4, { RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255) }, c);
    const std::vector<DWORD> table = FourColourTable(c, target->GetColourOrder());
    ForEachPixel(target, first, alongFirst, alongSecond, [&](DWORD* out, int u, int v) {
        *out = table[std::clamp(v, 0, 255) * kSide + std::clamp(u, 0, 255)];
    });
}

void RenderFourColourTiled(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& alongFirst,
                           const CPoint& alongSecond, const COLORREF* colours, int count)
{
    if (!target)
        return;
    COLORREF c[4];
    CornerColours(colours, count, 4, { RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 0, 255) }, c);
    const std::vector<DWORD> table = FourColourTable(c, target->GetColourOrder());
    ForEachPixel(target, first, alongFirst, alongSecond,
                 [&](DWORD* out, int u, int v) { *out = table[Mirror(v) * kSide + Mirror(u)]; });
}

void RenderThreeColour(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& second, const CPoint& third,
                       const COLORREF* colours, int count)
{
    if (!target)
        return;
    COLORREF c[3];
    CornerColours(colours, count, 3, { RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0) }, c);
    const std::vector<DWORD> table = ThreeColourTable(c, target->GetColourOrder());
    ForEachPixel(target, first, second, third, [&](DWORD* out, int u, int v) {
        u = std::clamp(u, 0, 255);
        v = std::clamp(v, 0, 255);
        // Outside the triangle: both step back together onto its long side.
        if (u + v > 255) {
            // Half the excess, rounded up, comes off each: (200, 100) exceeds by 45, steps back 23
            // and lands on (177, 77). Neither can go negative, since both were clamped to 255
            // first.
            const int steps = (u + v - 255 + 1) / 2;
            u -= steps;
            v -= steps;
        }
        *out = table[v * kSide + u];
    });
}

void RenderThreeColourTiled(Kernel::CBaseBitmap* target, const CPoint& first, const CPoint& second,
                            const CPoint& third, const COLORREF* colours, int count)
{
    if (!target)
        return;
    COLORREF c[3];
    CornerColours(colours, count, 3, { RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0) }, c);
    const std::vector<DWORD> table = ThreeColourTable(c, target->GetColourOrder());
    ForEachPixel(target, first, second, third, [&](DWORD* out, int u, int v) {
        u = Mirror(u);
        v = Mirror(v);
        if (u + v > 255) {
            // Reflects the point across the long side, so the triangle's mirror image fills the
            // other half of the tile: (200, 100) becomes (155, 55). Both new values come from the
            // old pair, hence the temporaries.
            const int mu = 255 - v, mv = 255 - u;
            u = mu;
            v = mv;
        }
        *out = table[v * kSide + u];
    });
}
