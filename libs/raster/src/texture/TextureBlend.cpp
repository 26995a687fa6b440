#include <Raster/Texture.h>

#include "pixels/Pixels.h"
#include "pixels/Sampling.h"

#include <Kernel/ProcessorFeatures.h>

#include <Q2DLtPlanar.h>

#include <cmath>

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

// Bilinear sampling of an opaque 32-bit source in 8-bit fixed point, stepping
// along the row: the common case of scaling a whole picture. Pixels whose four
// taps are not all inside the source rectangle go to the general sampler.
void OpaqueBilinearRow(BYTE* d, LONG y, LONG from, LONG to, const Q2DMatrix3x3& m, const Kernel::CBaseBitmap& src,
                       const CRect& rect, const CSampler& general, const Layout& dl, BlendFn blend, bool skipClear)
{
    const BYTE* origin = src.GetBits(CPoint(0, 0));
    const LONG rowInc = src.GetRowByteInc();
    double sx = m(0, 0) * (from + 0.5) + m(0, 1) * (y + 0.5) + m(0, 2);
    double sy = m(1, 0) * (from + 0.5) + m(1, 1) * (y + 0.5) + m(1, 2);
    for (LONG x = from; x < to; ++x, d += 4, sx += m(0, 0), sy += m(1, 0)) {
        const double fx = sx - 0.5, fy = sy - 0.5;
        const LONG x0 = LONG(std::floor(fx)), y0 = LONG(std::floor(fy));
        if (x0 < rect.left || x0 + 1 >= rect.right || y0 < rect.top || y0 + 1 >= rect.bottom) {
            const Px p = general.At(sx, sy);
            if (p.a != 0 || !skipClear)
                dl.Store(d, blend(dl.Load(d), p, 255));
            continue;
        }
        const int wx = int((fx - x0) * 256.0 + 0.5), wy = int((fy - y0) * 256.0 + 0.5);
        const BYTE* p0 = origin + LONG_PTR(y0) * rowInc + LONG_PTR(x0) * 4;
        const BYTE* p1 = p0 + rowInc;
        for (int c = 0; c < 3; ++c) {
            const int top = p0[c] * (256 - wx) + p0[c + 4] * wx;
            const int bottom = p1[c] * (256 - wx) + p1[c + 4] * wx;
            d[c] = BYTE((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
        d[3] = 255;
    }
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
    // An opaque source drawn whole by over, copy or mix gives its samples as they are.
    if (m.IsAffine() && smooth && sampler == Sampler_Bilinear && o == 255 && dl.bytes == 4 && sl.bytes == 4 &&
        !sl.alpha && (blender == Blender_Over || blender == Blender_Copy || blender == Blender_Mix)) {
        const CRect rect = ClipToBitmap(srcRect, src);
        for (LONG y = area.top; y < area.bottom; ++y)
            OpaqueBilinearRow(dst.GetBits(CPoint(area.left, y)), y, area.left, area.right, m, src, rect, sample, dl,
                              blend, blender == Blender_Over);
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
