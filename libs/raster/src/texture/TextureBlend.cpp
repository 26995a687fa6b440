#include <Raster/Texture.h>

#include "pixels/Pixels.h"
#include "pixels/Sampling.h"

#include <Kernel/ProcessorFeatures.h>

#include <Q2DLtPlanar.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VN_TEXTURE_AVX2 1
#endif

namespace Texture {

using namespace Raster::Pixels;

namespace {

int OpacityByte(float opacity)
{
    return int(std::lround(std::clamp(double(opacity), 0.0, 1.0) * 255.0));
}

Kernel::PixelFormat Result(const Kernel::CBaseBitmap& dst, bool partial)
{
    return partial ? Kernel::PixelFormat_32PartAlpha : dst.GetPixelFormat();
}

// The common case of a layer with alpha over an opaque 32-bit picture, which
// needs no division.
void OverOntoOpaque32(BYTE* d, const BYTE* s, LONG count, int o)
{
    for (LONG i = 0; i < count; ++i, d += 4, s += 4) {
        const int a = Div255(s[3] * o);
        if (a == 0)
            continue;
        const int na = 255 - a;
        d[0] = BYTE(Div255(s[0] * a + d[0] * na));
        d[1] = BYTE(Div255(s[1] * a + d[1] * na));
        d[2] = BYTE(Div255(s[2] * a + d[2] * na));
        d[3] = 255;
    }
}

#if defined(__SSE2__)
// Div255 of eight 16-bit values of at most 255 * 255: ((v >> 8) + v + 128) >> 8,
// which stays below 65536.
inline __m128i Div255x8(__m128i v)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), _mm_set1_epi16(128)), 8);
}
#endif

// Mix of two 32-bit rows. Where both pixels are opaque (a layout without alpha
// counts as opaque), each channel is Div255(s o + d (255 - o)) and alpha 255, as
// BlendMix gives; four such pixels at a time in SSE2 and eight in AVX2 where the
// processor has them, any other pixel through the blender itself. Every path
// gives the same bytes.
void MixPixels32(BYTE* d, const BYTE* u, const BYTE* s, LONG count, int o, const Layout& dl, const Layout& ul,
                 const Layout& sl)
{
    for (LONG i = 0; i < count; ++i)
        dl.Store(d + 4 * i, BlendMix(ul.Load(u + 4 * i), sl.Load(s + 4 * i), o));
}

#if defined(__SSE2__)
// The pixels MixRow32 leaves to the end of a row.
LONG MixRow32SSE2(BYTE* d, const BYTE* u, const BYTE* s, LONG count, int o, const Layout& dl, const Layout& ul,
                  const Layout& sl)
{
    LONG i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i dForce = ul.alpha ? zero : alpha, sForce = sl.alpha ? zero : alpha;
    const __m128i ws = _mm_set1_epi16(short(o)), wd = _mm_set1_epi16(short(255 - o));
    for (; i + 4 <= count; i += 4) {
        BYTE* dp = d + 4 * i;
        const BYTE* up = u + 4 * i;
        const BYTE* sp = s + 4 * i;
        const __m128i dv = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(up)), dForce);
        const __m128i sv = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sp)), sForce);
        const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(_mm_and_si128(dv, sv), alpha), alpha);
        if (_mm_movemask_epi8(opaque) != 0xFFFF) {
            MixPixels32(dp, up, sp, 4, o, dl, ul, sl);
            continue;
        }
        const __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), ws),
                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), wd)));
        const __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), ws),
                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), wd)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
    }
    return i;
}
#endif

#if defined(VN_TEXTURE_AVX2)
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i v)
{
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), _mm256_set1_epi16(128)), 8);
}

// The same as MixRow32SSE2, eight pixels at a time.
__attribute__((target("avx2"))) LONG MixRow32AVX2(BYTE* d, const BYTE* u, const BYTE* s, LONG count, int o,
                                                  const Layout& dl, const Layout& ul, const Layout& sl)
{
    LONG i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i dForce = ul.alpha ? zero : alpha, sForce = sl.alpha ? zero : alpha;
    const __m256i ws = _mm256_set1_epi16(short(o)), wd = _mm256_set1_epi16(short(255 - o));
    for (; i + 8 <= count; i += 8) {
        BYTE* dp = d + 4 * i;
        const BYTE* up = u + 4 * i;
        const BYTE* sp = s + 4 * i;
        const __m256i dv = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(up)), dForce);
        const __m256i sv = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp)), sForce);
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_and_si256(dv, sv), alpha), alpha);
        if (_mm256_movemask_epi8(opaque) != -1) {
            MixPixels32(dp, up, sp, 8, o, dl, ul, sl);
            continue;
        }
        // The unpacks and the pack work within each 128-bit half, so the pixels
        // come back in their places.
        const __m256i lo = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), ws),
                                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), wd)));
        const __m256i hi = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), ws),
                                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), wd)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_packus_epi16(lo, hi));
    }
    return i;
}
#endif

void MixRow32(BYTE* d, const BYTE* u, const BYTE* s, LONG count, int o, const Layout& dl, const Layout& ul,
              const Layout& sl)
{
    LONG i = 0;
#if defined(VN_TEXTURE_AVX2)
    if (Kernel::IsAVX2Available())
        i = MixRow32AVX2(d, u, s, count, o, dl, ul, sl);
#endif
#if defined(__SSE2__)
    if (Kernel::IsSSEAvailable())
        i += MixRow32SSE2(d + 4 * i, u + 4 * i, s + 4 * i, count - i, o, dl, ul, sl);
#endif
    MixPixels32(d + 4 * i, u + 4 * i, s + 4 * i, count - i, o, dl, ul, sl);
}

// Bilinear samples of a 32-bit source along a row of an affine map, as straight
// 32-bit pixels with alpha. Where the four taps lie inside the source rectangle
// and are opaque (a layout without alpha counts as opaque) the sample is made in
// fixed point: the coordinates are taken from the map at the first pixel of each
// group of eight and stepped across the group in 1/65536 of a pixel, the
// weights are whole 256ths, and each channel is rounded once from the sum of
// the four products. Any other pixel takes the general sampler's answer. The
// AVX2 path and the plain one find the same taps and weights and give the same
// bytes.
constexpr LONG kBilinearGroup = 8;
// Coordinates in 16.16 fixed point stay this far from the 32-bit limits.
constexpr double kBilinearReach = 16384.0;

// To the nearest whole number (an exact half either way), in one instruction
// where the build has SSE2.
inline int32_t RoundToInt(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return int32_t(std::lround(v));
#endif
}

struct BilinearRows
{
    const BYTE* origin { nullptr };
    LONG rowInc { 0 };
    CRect rect;
    bool alpha { false };
    const Q2DMatrix3x3* m { nullptr };
    const CSampler* general { nullptr };
    int32_t stepX { 0 }, stepY { 0 }; // per pixel across a row, in 1/65536
    bool fixed { false };            // the steps and the source's addresses fit 32 bits
    // Given, the rows are the destination's own: the general sampler's pixels
    // are blended there (skipping clear ones when skipClear says so) and the
    // opaque fixed-point ones written as they are, which is what blending
    // them at full opacity by over, copy or mix gives.
    const Layout* direct { nullptr };
    BlendFn blend { nullptr };
    int o { 255 };
    bool skipClear { false };

    BilinearRows(const Kernel::CBaseBitmap& src, const CRect& sourceRect, const Q2DMatrix3x3& map,
                 const CSampler& sampler)
        : rect(ClipToBitmap(sourceRect, src)), alpha(Layout(src).alpha), m(&map), general(&sampler)
    {
        origin = src.GetBits(CPoint(0, 0));
        rowInc = src.GetRowByteInc();
        const double sx = map(0, 0) * 65536.0, sy = map(1, 0) * 65536.0;
        const double rows = double(std::abs(rowInc)) * (std::abs(rect.top) + std::abs(rect.bottom) + 2);
        fixed = std::abs(sx) < 1e8 && std::abs(sy) < 1e8 && rows < 2e9 && 4.0 * (rect.right + 2) < 2e9;
        if (fixed) {
            stepX = int32_t(std::lround(sx));
            stepY = int32_t(std::lround(sy));
        }
    }

    // The sample of pixel x of row y from the general sampler.
    void General(BYTE* out, LONG x, LONG y) const
    {
        double sx = x + 0.5, sy = y + 0.5;
        m->Map(sx, sy);
        const Px p = general->At(sx, sy);
        if (direct) {
            if (p.a != 0 || !skipClear)
                direct->Store(out, blend(direct->Load(out), p, o));
            return;
        }
        out[0] = BYTE(p.b);
        out[1] = BYTE(p.g);
        out[2] = BYTE(p.r);
        out[3] = BYTE(p.a);
    }

    // The fixed-point coordinates (less half a pixel) of pixel x of row y, the
    // first of its group; false when the group reaches too far for them.
    bool GroupStart(LONG x, LONG y, int32_t& fx, int32_t& fy) const
    {
        if (!fixed)
            return false;
        const Q2DMatrix3x3& map = *m;
        const double sx = map(0, 0) * (x + 0.5) + map(0, 1) * (y + 0.5) + map(0, 2) - 0.5;
        const double sy = map(1, 0) * (x + 0.5) + map(1, 1) * (y + 0.5) + map(1, 2) - 0.5;
        const double ex = sx + map(0, 0) * kBilinearGroup, ey = sy + map(1, 0) * kBilinearGroup;
        if (!(std::abs(sx) < kBilinearReach && std::abs(sy) < kBilinearReach && std::abs(ex) < kBilinearReach &&
              std::abs(ey) < kBilinearReach))
            return false;
        fx = RoundToInt(sx * 65536.0);
        fy = RoundToInt(sy * 65536.0);
        return true;
    }

    // Pixels [x, x + count) of row y, count at most a group, the first at the
    // fixed-point coordinates given.
    void Plain(BYTE* out, LONG x, LONG y, LONG count, int32_t fx, int32_t fy) const
    {
        for (LONG i = 0; i < count; ++i, out += 4, fx += stepX, fy += stepY) {
            const LONG x0 = fx >> 16, y0 = fy >> 16;
            if (x0 < rect.left || x0 + 1 >= rect.right || y0 < rect.top || y0 + 1 >= rect.bottom) {
                General(out, x + i, y);
                continue;
            }
            const BYTE* p0 = origin + LONG_PTR(y0) * rowInc + LONG_PTR(x0) * 4;
            const BYTE* p1 = p0 + rowInc;
            if (alpha && (p0[3] & p0[7] & p1[3] & p1[7]) != 255) {
                General(out, x + i, y);
                continue;
            }
            const int wx = ((fx & 0xFFFF) + 128) >> 8, wy = ((fy & 0xFFFF) + 128) >> 8;
            for (int c = 0; c < 3; ++c) {
                const int top = p0[c] * (256 - wx) + p0[c + 4] * wx;
                const int bottom = p1[c] * (256 - wx) + p1[c + 4] * wx;
                out[c] = BYTE((top * 256 + (bottom - top) * wy + 32768) >> 16);
            }
            out[3] = 255;
        }
    }
};

#if defined(VN_TEXTURE_AVX2)
// The 64 bits at each of two offsets, the first in the low half.
inline __m128i TapPairs(const BYTE* origin, int32_t a, int32_t b)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(origin + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(origin + b)));
}

// Two pixels' samples, one in each half: their taps' channels side by side as
// words, the upper pair in t and the lower in b, with the weights of the pixels
// pick names (wpair: 256 - wx and wx as words; wy), as 32-bit channels.
__attribute__((target("avx2"))) inline __m256i BilinearPairsAVX2(__m256i t, __m256i b, __m256i wpair, __m256i wy,
                                                                 __m256i pick)
{
    const __m256i w = _mm256_permutevar8x32_epi32(wpair, pick);
    const __m256i h = _mm256_permutevar8x32_epi32(wy, pick);
    const __m256i upper = _mm256_madd_epi16(t, w), lower = _mm256_madd_epi16(b, w);
    const __m256i sum =
        _mm256_add_epi32(_mm256_slli_epi32(upper, 8), _mm256_mullo_epi32(_mm256_sub_epi32(lower, upper), h));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(32768)), 16);
}

// Two pixels' samples from the upper taps alone (see BilinearPairsAVX2).
__attribute__((target("avx2"))) inline __m256i LinearPairsAVX2(__m256i t, __m256i wpair, __m256i pick)
{
    const __m256i sum = _mm256_madd_epi16(t, _mm256_permutevar8x32_epi32(wpair, pick));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8);
}

// The 64 bits at each of eight offsets (the pixel at x0 and the one after it),
// loaded one by one, which is quicker than the gathers on processors that have
// them: pixels (0, 1 | 2, 3) and (4, 5 | 6, 7).
__attribute__((target("avx2"))) inline void LoadTapsAVX2(const BYTE* origin, __m256i at, __m256i& t03, __m256i& t47)
{
    alignas(32) int32_t offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    t03 = _mm256_setr_m128i(TapPairs(origin, offsets[0], offsets[1]), TapPairs(origin, offsets[2], offsets[3]));
    t47 = _mm256_setr_m128i(TapPairs(origin, offsets[4], offsets[5]), TapPairs(origin, offsets[6], offsets[7]));
}

// Each channel of a pixel's two taps side by side, for the multiply-adds.
__attribute__((target("avx2"))) inline __m256i ChannelPairsAVX2(__m256i taps)
{
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                           8, 12, 9, 13, 10, 14, 11, 15);
    return _mm256_shuffle_epi8(taps, pairs);
}

// Whole 256ths from fixed-point coordinates.
__attribute__((target("avx2"))) inline __m256i WeightsAVX2(__m256i v)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_set1_epi32(128)),
                             8);
}

// The four pairs of samples (pixels 0 and 2, 1 and 3, 4 and 6, 5 and 7) as
// bytes in order, opaque.
__attribute__((target("avx2"))) inline void StoreGroupAVX2(BYTE* out, __m256i p02, __m256i p13, __m256i p46,
                                                           __m256i p57)
{
    // (0, 1 | 2, 3) and (4, 5 | 6, 7) as words, then bytes (0, 1, 4, 5 | 2, 3, 6, 7).
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(p02, p13), _mm256_packus_epi32(p46, p57));
    const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(ordered, _mm256_set1_epi32(int(0xFF000000u))));
}

// Whether every pixel of the vectors is opaque.
__attribute__((target("avx2"))) inline bool AllOpaqueAVX2(__m256i all)
{
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque)) == -1;
}

// A group of eight whose vertical weights are all 0, the taps at the offsets
// given: the bilinear sums with only the upper row, (top * 256 + 32768) >> 16
// being (top + 128) >> 8.
__attribute__((target("avx2"))) inline bool LinearGroupAVX2(BYTE* out, const BilinearRows& rows, __m256i vx,
                                                             __m256i at)
{
    __m256i t03, t47;
    LoadTapsAVX2(rows.origin, at, t03, t47);
    if (rows.alpha && !AllOpaqueAVX2(_mm256_and_si256(t03, t47)))
        return false;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wx = WeightsAVX2(vx);
    const __m256i wpair = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wx), _mm256_slli_epi32(wx, 16));
    const __m256i ts03 = ChannelPairsAVX2(t03), ts47 = ChannelPairsAVX2(t47);
    StoreGroupAVX2(out,
                   LinearPairsAVX2(_mm256_unpacklo_epi8(ts03, zero), wpair, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2)),
                   LinearPairsAVX2(_mm256_unpackhi_epi8(ts03, zero), wpair, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)),
                   LinearPairsAVX2(_mm256_unpacklo_epi8(ts47, zero), wpair, _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6)),
                   LinearPairsAVX2(_mm256_unpackhi_epi8(ts47, zero), wpair, _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7)));
    return true;
}

// A whole group of eight in AVX2; false, with nothing written, when a tap lies
// outside the rectangle or (in a layout with alpha) is not opaque.
__attribute__((target("avx2"))) inline bool BilinearGroupAVX2(BYTE* out, const BilinearRows& rows, int32_t fx,
                                                               int32_t fy)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(fx), _mm256_mullo_epi32(lane, _mm256_set1_epi32(rows.stepX)));
    const __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(fy), _mm256_mullo_epi32(lane, _mm256_set1_epi32(rows.stepY)));
    const __m256i x0 = _mm256_srai_epi32(vx, 16), y0 = _mm256_srai_epi32(vy, 16);
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(x0, _mm256_set1_epi32(rows.rect.left - 1)),
                         _mm256_cmpgt_epi32(_mm256_set1_epi32(rows.rect.right - 1), x0)),
        _mm256_and_si256(_mm256_cmpgt_epi32(y0, _mm256_set1_epi32(rows.rect.top - 1)),
                         _mm256_cmpgt_epi32(_mm256_set1_epi32(rows.rect.bottom - 1), y0)));
    if (_mm256_movemask_epi8(inside) != -1)
        return false;
    const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(y0, _mm256_set1_epi32(int(rows.rowInc))),
                                         _mm256_slli_epi32(x0, 2));
    // Rows that keep to one source row (a map without turn or shear, landing
    // on the row's centre) need only its taps.
    if (rows.stepY == 0 && ((fy & 0xFFFF) + 128) >> 8 == 0)
        return LinearGroupAVX2(out, rows, vx, top);
    __m256i t03, t47, b03, b47;
    LoadTapsAVX2(rows.origin, top, t03, t47);
    LoadTapsAVX2(rows.origin, _mm256_add_epi32(top, _mm256_set1_epi32(int(rows.rowInc))), b03, b47);
    if (rows.alpha && !AllOpaqueAVX2(_mm256_and_si256(_mm256_and_si256(t03, t47), _mm256_and_si256(b03, b47))))
        return false;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wx = WeightsAVX2(vx), wy = WeightsAVX2(vy);
    // 256 - wx for the tap at x0 in the low half of each 32 bits, wx for the next.
    const __m256i wpair = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wx), _mm256_slli_epi32(wx, 16));
    const __m256i ts03 = ChannelPairsAVX2(t03), bs03 = ChannelPairsAVX2(b03);
    const __m256i ts47 = ChannelPairsAVX2(t47), bs47 = ChannelPairsAVX2(b47);
    StoreGroupAVX2(out,
                   BilinearPairsAVX2(_mm256_unpacklo_epi8(ts03, zero), _mm256_unpacklo_epi8(bs03, zero), wpair, wy,
                                     _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2)),
                   BilinearPairsAVX2(_mm256_unpackhi_epi8(ts03, zero), _mm256_unpackhi_epi8(bs03, zero), wpair, wy,
                                     _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)),
                   BilinearPairsAVX2(_mm256_unpacklo_epi8(ts47, zero), _mm256_unpacklo_epi8(bs47, zero), wpair, wy,
                                     _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6)),
                   BilinearPairsAVX2(_mm256_unpackhi_epi8(ts47, zero), _mm256_unpackhi_epi8(bs47, zero), wpair, wy,
                                     _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7)));
    return true;
}
#endif

// Pixels [from, to) of row y into out, four bytes each, whole groups through
// group(out, fx, fy) where it answers for them.
template <class Group>
inline void BilinearRowWith(BYTE* out, LONG y, LONG from, LONG to, const BilinearRows& rows, Group group)
{
    for (LONG x = from; x < to; x += kBilinearGroup, out += 4 * kBilinearGroup) {
        const LONG count = std::min(kBilinearGroup, to - x);
        int32_t fx = 0, fy = 0;
        if (!rows.GroupStart(x, y, fx, fy)) {
            for (LONG i = 0; i < count; ++i)
                rows.General(out + 4 * i, x + i, y);
            continue;
        }
        if (count == kBilinearGroup && group(out, fx, fy))
            continue;
        rows.Plain(out, x, y, count, fx, fy);
    }
}

#if defined(VN_TEXTURE_AVX2)
// The row with its groups in AVX2, all inlined into one function built for it.
__attribute__((target("avx2"), flatten)) void BilinearRowAVX2(BYTE* out, LONG y, LONG from, LONG to,
                                                               const BilinearRows& rows)
{
    BilinearRowWith(out, y, from, to, rows, [&rows](BYTE* at, int32_t fx, int32_t fy) __attribute__((always_inline)) {
        return BilinearGroupAVX2(at, rows, fx, fy);
    });
}
#endif

// Pixels [from, to) of row y into out, four bytes each.
void BilinearRow(BYTE* out, LONG y, LONG from, LONG to, const BilinearRows& rows)
{
#if defined(VN_TEXTURE_AVX2)
    if (Kernel::IsAVX2Available())
        return BilinearRowAVX2(out, y, from, to, rows);
#endif
    BilinearRowWith(out, y, from, to, rows, [](BYTE*, int32_t, int32_t) { return false; });
}

#if defined(VN_TEXTURE_AVX2)
// BlendToBlack's four-pixel step, eight pixels at a time: each channel times its
// pixel's alpha, alpha 255; opaque pixels laid onto black where they lie stay as
// they are. The pixels it leaves to the end of the row.
__attribute__((target("avx2"))) LONG BlendToBlackRowAVX2(BYTE* d, const BYTE* s, LONG count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    LONG i = 0;
    for (; i + 8 <= count; i += 8, d += 32, s += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        if (d == s && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, opaque), opaque)) == -1)
            continue;
        const __m256i lo = _mm256_unpacklo_epi8(sv, zero), hi = _mm256_unpackhi_epi8(sv, zero);
        const __m256i loAlpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m256i hiAlpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
        const __m256i made = _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(lo, loAlpha)),
                                                 Div255x16(_mm256_mullo_epi16(hi, hiAlpha)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_or_si256(made, opaque));
    }
    return i;
}
#endif

} // namespace

Kernel::PixelFormat Blend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const CRect& dstRect,
                          const CPoint& srcPoint, const CRect& srcRect, Blender blender, float opacity, bool partial,
                          const Kernel::CBaseBitmap* under, const CSize& toUnder)
{
    const Layout dl(dst), sl(src);
    const BlendFn blend = BlenderFunction(blender);
    if (!dl.Usable() || !sl.Usable() || !blend)
        return Kernel::PixelFormat_Unknown;
    // Blenders that act on the whole rectangle treat uncovered pixels as clear;
    // over and add leave them.
    const bool wholeArea = blender != Blender_Over && blender != Blender_Add;
    const Layout ul(under ? *under : dst);
    if (under && (!wholeArea || ul.bytes != dl.bytes))
        return Kernel::PixelFormat_Unknown;
    // The source rectangle as it lies in the destination.
    CRect placed = ClipToBitmap(srcRect, src);
    placed.OffsetRect(srcPoint - srcRect.TopLeft());
    CRect area = ClipToBitmap(dstRect, dst);
    if (under) {
        CRect reach = area;
        reach.OffsetRect(toUnder.cx, toUnder.cy);
        reach = ClipToBitmap(reach, *under);
        reach.OffsetRect(-toUnder.cx, -toUnder.cy);
        area = area & reach;
    }
    const CRect covered = area & placed;
    const int o = OpacityByte(opacity);
    const CSize toSource = srcRect.TopLeft() - srcPoint;
    for (LONG y = area.top; y < area.bottom; ++y) {
        const bool rowCovered = y >= covered.top && y < covered.bottom;
        const LONG from = rowCovered ? covered.left : area.right;
        const LONG to = rowCovered ? covered.right : area.right;
        BYTE* d = dst.GetBits(CPoint(area.left, y));
        const BYTE* u = under ? under->GetBits(CPoint(area.left + toUnder.cx, y + toUnder.cy)) : d;
        LONG x = area.left;
        for (; x < from; ++x, d += dl.bytes, u += ul.bytes)
            if (wholeArea)
                dl.Store(d, blend(ul.Load(u), kClear, o));
        if (x < to) {
            const BYTE* s = src.GetBits(CPoint(x + toSource.cx, y + toSource.cy));
            if (blender == Blender_Over && dl.bytes == 4 && sl.bytes == 4 && !dl.alpha && sl.alpha)
                OverOntoOpaque32(d, s, to - x, o);
            else if (blender == Blender_Mix && dl.bytes == 4 && sl.bytes == 4)
                MixRow32(d, u, s, to - x, o, dl, ul, sl);
            else
                for (LONG i = x; i < to; ++i, d += dl.bytes, u += ul.bytes, s += sl.bytes)
                    dl.Store(d, blend(ul.Load(u), sl.Load(s), o));
            d = dst.GetBits(CPoint(to, y));
            u = under ? under->GetBits(CPoint(to + toUnder.cx, y + toUnder.cy)) : d;
            x = to;
        }
        for (; x < area.right; ++x, d += dl.bytes, u += ul.bytes)
            if (wholeArea)
                dl.Store(d, blend(ul.Load(u), kClear, o));
    }
    return Result(dst, partial);
}

Kernel::PixelFormat XfBlend(Kernel::CBaseBitmap& dst, const Kernel::CBaseBitmap& src, const Q2DLtPlanar& dstToSrc,
                            const CRect& dstRect, const CRect& srcRect, Blender blender, float opacity, bool smooth,
                            Sampler sampler)
{
    const Layout dl(dst);
    const BlendFn blend = BlenderFunction(blender);
    if (!dl.Usable() || !Layout(src).Usable() || !blend)
        return Kernel::PixelFormat_Unknown;
    const CSampler sample(src, srcRect,
                          !smooth ? CSampler::Nearest
                                  : sampler == Sampler_Bicubic ? CSampler::Bicubic : CSampler::Bilinear);
    const Q2DMatrix3x3& m = dstToSrc.Matrix();
    const CRect area = ClipToBitmap(dstRect, dst);
    const int o = OpacityByte(opacity);
    const Layout sl(src);
    // Bilinear sampling of a 32-bit source under an affine map: at full
    // opacity by over, copy or mix straight into the destination's rows, else
    // each row's samples made first, then blended across the row.
    if (m.IsAffine() && smooth && sampler == Sampler_Bilinear && dl.bytes == 4 && sl.bytes == 4 &&
        !area.IsRectEmpty()) {
        BilinearRows rows(src, srcRect, m, sample);
        const bool skipClear = blender == Blender_Over || blender == Blender_Add;
        if (o == 255 && (blender == Blender_Over || blender == Blender_Copy || blender == Blender_Mix)) {
            rows.direct = &dl;
            rows.blend = blend;
            rows.skipClear = skipClear;
            for (LONG y = area.top; y < area.bottom; ++y)
                BilinearRow(dst.GetBits(CPoint(area.left, y)), y, area.left, area.right, rows);
            return Result(dst, false);
        }
        std::vector<BYTE> samples(size_t(area.Width()) * 4);
        Layout made = dl;
        made.alpha = true;
        for (LONG y = area.top; y < area.bottom; ++y) {
            BilinearRow(samples.data(), y, area.left, area.right, rows);
            BYTE* d = dst.GetBits(CPoint(area.left, y));
            const BYTE* s = samples.data();
            const LONG count = area.Width();
            if (blender == Blender_Mix)
                MixRow32(d, d, s, count, o, dl, dl, made);
            else if (blender == Blender_Over && !dl.alpha)
                OverOntoOpaque32(d, s, count, o);
            else
                for (LONG i = 0; i < count; ++i, d += 4, s += 4)
                    if (s[3] != 0 || !skipClear)
                        dl.Store(d, blend(dl.Load(d), made.Load(s), o));
        }
        return Result(dst, false);
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* d = dst.GetBits(CPoint(area.left, y));
        for (LONG x = area.left; x < area.right; ++x, d += dl.bytes) {
            double sx = x + 0.5, sy = y + 0.5;
            m.Map(sx, sy);
            const Px s = sample.At(sx, sy);
            if (s.a == 0 && (blender == Blender_Over || blender == Blender_Add))
                continue;
            dl.Store(d, blend(dl.Load(d), s, o));
        }
    }
    return Result(dst, false);
}

bool BlendToBlack(Kernel::CBaseBitmap& dst, const CPoint& dstPoint, const Kernel::CBaseBitmap& src,
                  const CRect& srcRect)
{
    const Layout dl(dst);
    if (!dl.Usable() || src.GetBitsPerPixel() != 32 || !src.GetBits())
        return false;
    CRect area = ClipToBitmap(srcRect, src);
    area.OffsetRect(dstPoint - srcRect.TopLeft());
    area = ClipToBitmap(area, dst);
    const CSize toSource = srcRect.TopLeft() - dstPoint;
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* d = dst.GetBits(CPoint(area.left, y));
        const BYTE* s = src.GetBits(CPoint(area.left + toSource.cx, y + toSource.cy));
        LONG x = area.left;
#if defined(VN_TEXTURE_AVX2)
        if (dl.bytes == 4 && Kernel::IsAVX2Available()) {
            const LONG done = BlendToBlackRowAVX2(d, s, area.right - x);
            x += done;
            d += 4 * done;
            s += 4 * done;
        }
#endif
#if defined(__SSE2__)
        // Four pixels at a time: each channel times its pixel's alpha, alpha 255.
        // Opaque pixels laid onto black where they lie stay as they are.
        if (dl.bytes == 4 && Kernel::IsSSEAvailable()) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
            for (; x + 4 <= area.right; x += 4, d += 16, s += 16) {
                const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                if (d == s && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque)) == 0xFFFF)
                    continue;
                const __m128i lo = _mm_unpacklo_epi8(sv, zero), hi = _mm_unpackhi_epi8(sv, zero);
                const __m128i loAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
                const __m128i hiAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
                const __m128i made = _mm_packus_epi16(Div255x8(_mm_mullo_epi16(lo, loAlpha)),
                                                      Div255x8(_mm_mullo_epi16(hi, hiAlpha)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(made, opaque));
            }
        }
#endif
        for (; x < area.right; ++x, d += dl.bytes, s += 4) {
            const int a = s[3];
            d[0] = BYTE(Div255(s[0] * a));
            d[1] = BYTE(Div255(s[1] * a));
            d[2] = BYTE(Div255(s[2] * a));
            if (dl.bytes == 4)
                d[3] = 255;
        }
    }
    return true;
}

} // namespace Texture
