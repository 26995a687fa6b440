#include "Composite.h"
#include "contexts/ClipMask.h"
#include <QuarnGDI/fills/FillPainter.h>
#include "GDIInternal.h"
#include "bitmaps/ScanConverter.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

#include <Kernel/ProcessorFeatures.h>

namespace QuarnGDI::Detail {

namespace {

// p times a / 255, rounded, in each of the four channels (two lanes at once).
inline DWORD Scale(DWORD p, unsigned a)
{
    DWORD rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    DWORD ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Source over destination, both premultiplied; a is the source's weight 0..255.
inline DWORD Over(DWORD dst, DWORD src, unsigned a)
{
    const DWORD s = Scale(src, a);
    return s + Scale(dst, 255 - (s >> 24));
}

// Over(dst, pixel, c) for four pixels at once, pixel opaque: each channel
// pixel * c / 255 + dst * (255 - c) / 255, each product rounded as Scale
// rounds it (a coverage of 0 keeps dst, one of 255 gives pixel).
inline __m128i OverOpaque4(__m128i dst, __m128i pixel, std::uint32_t coverage)
{
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's coverage in its four 16-bit channels.
    __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(coverage)), zero);  // c0 c1 c2 c3 as words
    c = _mm_unpacklo_epi16(c, c);                                           // c0 c0 c1 c1 c2 c2 c3 c3
    const __m128i cLo = _mm_unpacklo_epi32(c, c), cHi = _mm_unpackhi_epi32(c, c);
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const auto divide = [&](__m128i t) {
        t = _mm_add_epi16(t, half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i pLo = _mm_unpacklo_epi8(pixel, zero), pHi = _mm_unpackhi_epi8(pixel, zero);
    const __m128i dLo = _mm_unpacklo_epi8(dst, zero), dHi = _mm_unpackhi_epi8(dst, zero);
    const __m128i lo = _mm_add_epi16(divide(_mm_mullo_epi16(pLo, cLo)),
                                     divide(_mm_mullo_epi16(dLo, _mm_sub_epi16(full, cLo))));
    const __m128i hi = _mm_add_epi16(divide(_mm_mullo_epi16(pHi, cHi)),
                                     divide(_mm_mullo_epi16(dHi, _mm_sub_epi16(full, cHi))));
    return _mm_packus_epi16(lo, hi);
}

struct Scratch {
    std::vector<DWORD> colours;
    std::vector<BYTE> levels;
    std::vector<BYTE> mask;
};

Scratch &Buffers()
{
    thread_local Scratch s;
    return s;
}

}  // namespace

void BlendCoverage(const CCanvas &canvas, const BYTE *mask, std::ptrdiff_t maskStride, const CRect &maskRect,
                   const CRect &areaIn, CFillPainter &fill, CFillPainter *transparency, int opacity,
                   const int *rowExtents)
{
    CRect area;
    if (!area.IntersectRect(&areaIn, &canvas.clip) || !area.IntersectRect(&area, &maskRect)) return;
    opacity = std::clamp(opacity, 0, 255);
    if (opacity == 0) return;
    DWORD uniform = 0;
    const bool isUniform = fill.GetUniform(uniform);
    if (isUniform && uniform == 0) return;  // nothing to add
    DWORD flatLevelPixel = 0;
    const bool flatLevel = transparency && transparency->GetUniform(flatLevelPixel);
    BYTE level = 255;
    if (flatLevel) transparency->PaintLevels(0, 0, 1, &level);
    const int weightAll = (flatLevel || !transparency) ? (level * opacity + 127) / 255 : opacity;
    if (weightAll == 0 && (flatLevel || !transparency)) return;
    const bool perPixelLevels = transparency && !flatLevel;
    const __m128i pixels = _mm_set1_epi32(int(uniform));

    // The rows' pixels are read as they blend: asked for all at once first,
    // their fetches overlap instead of following one another.
    for (int y = area.top; y < area.bottom; ++y) {
        __builtin_prefetch(canvas.Row(y) + area.left, 1);
        __builtin_prefetch(canvas.Row(y) + area.right - 1, 1);
    }
    Scratch &s = Buffers();
    if (s.colours.size() < size_t(area.Width())) {
        s.colours.resize(size_t(area.Width()));
        s.levels.resize(size_t(area.Width()));
    }
    for (int y = area.top; y < area.bottom; ++y) {
        const BYTE *cov = mask + (y - maskRect.top) * maskStride - maskRect.left;
        int x0 = area.left, x1 = area.right;
        if (rowExtents) {
            const int *extent = rowExtents + 2 * (y - areaIn.top);
            x0 = std::max(x0, extent[0]);
            x1 = std::min(x1, extent[1]);
        }
        while (x0 < x1 && cov[x0] == 0) ++x0;
        while (x1 > x0 && cov[x1 - 1] == 0) --x1;
        if (x0 >= x1) continue;
        const int n = x1 - x0;
        DWORD *dst = canvas.Row(y) + x0;
        cov += x0;
        if (!isUniform) fill.PaintSpan(x0, y, n, s.colours.data());
        if (perPixelLevels) transparency->PaintLevels(x0, y, n, s.levels.data());
        const DWORD *src = s.colours.data();
        const BYTE *lev = s.levels.data();
        if (isUniform && !perPixelLevels && weightAll == 255 && (uniform >> 24) == 255) {
            // Four pixels at a time: wholly covered fours are plain fills,
            // the edges blend.
            int i = 0;
            for (; i + 4 <= n; i += 4) {
                std::uint32_t four;
                std::memcpy(&four, cov + i, 4);
                if (four == 0xFFFFFFFFu) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), pixels);
                    continue;
                }
                if (four == 0) continue;
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), OverOpaque4(d, pixels, four));
            }
            for (; i < n; ++i) {
                const unsigned c = cov[i];
                if (c == 255)
                    dst[i] = uniform;
                else if (c)
                    dst[i] = Over(dst[i], uniform, c);
            }
            continue;
        }
        if (!perPixelLevels && weightAll == 255) {
            // Opaque where fully covered: most pixels are a plain copy.
            for (int i = 0; i < n; ++i) {
                const unsigned c = cov[i];
                const DWORD p = isUniform ? uniform : src[i];
                if (c == 255 && (p >> 24) == 255)
                    dst[i] = p;
                else if (c)
                    dst[i] = Over(dst[i], p, c);
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const unsigned c = cov[i];
            if (!c) continue;
            const unsigned level = perPixelLevels ? Mul255(lev[i], unsigned(opacity)) : unsigned(weightAll);
            const unsigned w = c == 255 ? level : Mul255(c, level);
            if (!w) continue;
            dst[i] = Over(dst[i], isUniform ? uniform : src[i], w);
        }
    }
}

namespace {

// Four pixels of an opaque colour through their coverage (four bytes, the
// first pixel's lowest): none leaves them, full gives the colour, and
// pixels all of the colour already stay (a blend leaves such a pixel as it
// is: an opaque colour over itself comes back exactly).
inline void BlendOpaqueFour(DWORD *dst, const BYTE *cov, __m128i pixels)
{
    std::uint32_t four;
    std::memcpy(&four, cov, 4);
    if (four == 0) return;
    if (four == 0xFFFFFFFFu) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), pixels);
        return;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst));
    // Where text lies over text, most pixels have the colour already.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, pixels)) == 0xFFFF) return;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), OverOpaque4(d, pixels, four));
}

// The last one to three pixels of a row, blended as a four whose missing
// pixels have no coverage, read and written only where they lie.
inline void BlendOpaqueTail(DWORD *dst, const BYTE *cov, int left, __m128i pixels)
{
    std::uint32_t four = cov[0];
    if (left > 1) four |= std::uint32_t(cov[1]) << 8;
    if (left > 2) four |= std::uint32_t(cov[2]) << 16;
    if (four == 0) return;
    __m128i d = left == 1 ? _mm_cvtsi32_si128(int(dst[0])) : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(dst));
    if (left == 3) d = _mm_unpacklo_epi64(d, _mm_cvtsi32_si128(int(dst[2])));
    const __m128i r = OverOpaque4(d, pixels, four);
    if (left == 1) {
        dst[0] = DWORD(_mm_cvtsi128_si32(r));
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), r);
    if (left == 3) dst[2] = DWORD(_mm_cvtsi128_si32(_mm_srli_si128(r, 8)));
}

void BlendOpaqueRows(const CCanvas &canvas, const BYTE *mask, std::ptrdiff_t maskStride, const CRect &maskRect,
                     const CRect &area, DWORD pixel)
{
    const __m128i pixels = _mm_set1_epi32(int(pixel));
    const int n = area.Width();
    for (int y = area.top; y < area.bottom; ++y) {
        const BYTE *cov = mask + (y - maskRect.top) * maskStride + (area.left - maskRect.left);
        DWORD *dst = canvas.Row(y) + area.left;
        int i = 0;
        // Sixteen pixels at a time where the mask is empty or full there,
        // else four at a time: glyph masks are mostly empty or full.
        const __m128i none = _mm_setzero_si128(), all = _mm_set1_epi8(char(0xFF));
        for (; i + 16 <= n; i += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i *>(cov + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, none)) == 0xFFFF) continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, all)) == 0xFFFF) {
                for (int k = 0; k < 16; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i + k), pixels);
                continue;
            }
            for (int k = i; k < i + 16; k += 4) BlendOpaqueFour(dst + k, cov + k, pixels);
        }
        for (; i + 4 <= n; i += 4) BlendOpaqueFour(dst + i, cov + i, pixels);
        if (i < n) BlendOpaqueTail(dst + i, cov + i, n - i, pixels);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VN_BLEND_AVX2 1

// t / 255 rounded in each 16-bit lane, as Scale rounds it.
__attribute__((target("avx2"))) inline __m256i Divide255(__m256i t)
{
    t = _mm256_add_epi16(t, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// OverOpaque4 for eight pixels at once, each channel worked out as it does.
__attribute__((target("avx2"))) inline __m256i OverOpaque8(__m256i dst, __m256i pixel, std::uint64_t coverage)
{
    const __m256i zero = _mm256_setzero_si256();
    // Pixels 0-3 and 4-7 in the halves, each one's coverage in its 32 bits;
    // then spread over the 16-bit channels of the pixels as they unpack:
    // low, pixels 0 1 and 4 5; high, pixels 2 3 and 6 7.
    const __m256i c = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(coverage)));
    const __m256i spreadLo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1,
                                              0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1);
    const __m256i spreadHi = _mm256_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1,
                                              8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1);
    const __m256i cLo = _mm256_shuffle_epi8(c, spreadLo), cHi = _mm256_shuffle_epi8(c, spreadHi);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i pLo = _mm256_unpacklo_epi8(pixel, zero), pHi = _mm256_unpackhi_epi8(pixel, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(dst, zero), dHi = _mm256_unpackhi_epi8(dst, zero);
    const __m256i lo = _mm256_add_epi16(Divide255(_mm256_mullo_epi16(pLo, cLo)),
                                        Divide255(_mm256_mullo_epi16(dLo, _mm256_sub_epi16(full, cLo))));
    const __m256i hi = _mm256_add_epi16(Divide255(_mm256_mullo_epi16(pHi, cHi)),
                                        Divide255(_mm256_mullo_epi16(dHi, _mm256_sub_epi16(full, cHi))));
    return _mm256_packus_epi16(lo, hi);
}

// BlendOpaqueRows eight pixels at a time: the same pixels, a glyph's row
// (most are from nine to twenty pixels) in fewer steps.
__attribute__((target("avx2"))) void BlendOpaqueRowsAvx2(const CCanvas &canvas, const BYTE *mask,
                                                         std::ptrdiff_t maskStride, const CRect &maskRect,
                                                         const CRect &area, DWORD pixel)
{
    const __m128i pixels = _mm_set1_epi32(int(pixel));
    const __m256i pixels8 = _mm256_set1_epi32(int(pixel));
    const int n = area.Width();
    for (int y = area.top; y < area.bottom; ++y) {
        const BYTE *cov = mask + (y - maskRect.top) * maskStride + (area.left - maskRect.left);
        DWORD *dst = canvas.Row(y) + area.left;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, cov + i, 8);
            if (eight == 0) continue;
            auto *to = reinterpret_cast<__m256i *>(dst + i);
            if (eight == ~std::uint64_t(0)) {
                _mm256_storeu_si256(to, pixels8);
                continue;
            }
            const __m256i d = _mm256_loadu_si256(to);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(d, pixels8)) == -1) continue;
            _mm256_storeu_si256(to, OverOpaque8(d, pixels8, eight));
        }
        if (i + 4 <= n) {
            BlendOpaqueFour(dst + i, cov + i, pixels);
            i += 4;
        }
        if (i < n) BlendOpaqueTail(dst + i, cov + i, n - i, pixels);
    }
}

#endif

}  // namespace

void BlendOpaqueCoverage(const CCanvas &canvas, const BYTE *mask, std::ptrdiff_t maskStride, const CRect &maskRect,
                         DWORD pixel, bool wide)
{
    CRect area;
    if (!area.IntersectRect(&maskRect, &canvas.clip)) return;
    pixel |= 0xFF000000u;
    // A glyph's rows lie a canvas row apart, seldom in the cache: asked for
    // all at once first, their fetches overlap instead of following one
    // another row by row.
    for (int y = area.top; y < area.bottom; ++y) {
        const DWORD *row = canvas.Row(y);
        __builtin_prefetch(row + area.left, 1);
        __builtin_prefetch(row + area.right - 1, 1);
    }
#ifdef VN_BLEND_AVX2
    if (wide) {
        BlendOpaqueRowsAvx2(canvas, mask, maskStride, maskRect, area, pixel);
        return;
    }
#else
    (void)wide;
#endif
    BlendOpaqueRows(canvas, mask, maskStride, maskRect, area, pixel);
}

void FillConverted(const CCanvas &canvas, CScanConverter &sc, bool evenOdd, int samples, CFillPainter &fill,
                   CFillPainter *transparency, int opacity, const CClipMask *clipMask)
{
    double l, t, r, b;
    if (!sc.GetBounds(l, t, r, b)) return;
    const double lim = 1e9;
    CRect box(LONG(std::floor(std::max(l, -lim))), LONG(std::floor(std::max(t, -lim))),
              LONG(std::ceil(std::min(r, lim))) + 1, LONG(std::ceil(std::min(b, lim))) + 1);
    if (!box.IntersectRect(&box, &canvas.clip)) return;
    Scratch &s = Buffers();
    const size_t need = size_t(box.Width()) * size_t(box.Height());
    if (s.mask.size() < need) s.mask.resize(need);
    const CRect touched = sc.Render(s.mask.data(), box.Width(), box, evenOdd, samples);
    if (touched.IsRectEmpty()) return;
    if (clipMask) {
        BYTE *first = s.mask.data() + std::ptrdiff_t(touched.top - box.top) * box.Width() + (touched.left - box.left);
        clipMask->Apply(first, box.Width(), touched);
    }
    BlendCoverage(canvas, s.mask.data(), box.Width(), box, touched, fill, transparency, opacity,
                  sc.RowExtents() + 2 * (touched.top - box.top));
}

}  // namespace QuarnGDI::Detail
