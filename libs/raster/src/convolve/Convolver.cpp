#include "Raster/Convolver.h"

#include <Kernel/ProcessorFeatures.h>
#include <Kernel/Ptr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VN_CONVOLVER_AVX2 1
#endif

// The convolution runs in fixed point. Samples are 16-bit with 7 fraction bits
// (a byte b is b << 7, at most 32640), weights are 16-bit fractions of 65536,
// and each product is the high half of the 16 x 16-bit multiply, so that two
// samples at the same distance from the centre are added before their weight
// is applied and the sum still fits 16 bits. Each product drops less than one
// unit of 1/128; half a unit per product is added back. Before the final
// rounding a byte stays within about a tenth of a unit of the exact convolution
// at radius 15 and within a third at radius 60.
//
// Rows are convolved across as they are needed, into a ring of rows, and result
// rows are made from the ring in bands of a few, down strips of columns that
// stay in the cache, once the rows r below the band are in; so a destination
// that is the source is written only where nothing is still to be read.

namespace Raster {

namespace {

using Sample = uint16_t;

// The largest sample: a byte of 255 with 7 fraction bits.
constexpr Sample s_maxSample = 255 << 7;

CRect ConvolverReadable(const Kernel::CBaseBitmap& bitmap)
{
    CRect whole(0, 0, bitmap.Width(), bitmap.Height());
    CRect clip = bitmap.GetClipRect();
    CRect readable;
    if (clip.IsRectEmpty())
        return whole;
    readable.IntersectRect(&whole, &clip);
    return readable;
}

bool ConvolverContains(const CRect& outer, const CRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline Sample MulHigh(uint32_t a, uint32_t w)
{
    return Sample((a * w) >> 16);
}

// One tap of a pass: the samples at a (and at b, the other side of the centre,
// when the tap is folded), weighted by w / 65536.
struct Tap
{
    const Sample* a;
    const Sample* b;
    Sample w;
};

// out[j] = bias + the weighted taps at j, for j in [from, to), held to the
// largest sample.
void ApplyTapsPlain(Sample* out, const Tap* taps, size_t count, size_t from, size_t to, Sample bias)
{
    for (size_t j = from; j < to; ++j) {
        uint32_t sum = bias;
        for (size_t t = 0; t < count; ++t) {
            const Tap& tap = taps[t];
            sum += MulHigh(tap.b ? Sample(tap.a[j] + tap.b[j]) : tap.a[j], tap.w);
        }
        out[j] = Sample(std::min<uint32_t>(sum, s_maxSample));
    }
}

#if defined(__SSE2__)
// The same sums from the first sample on, 32 at a time; answers where it stopped.
size_t ApplyTapsVector(Sample* out, const Tap* taps, size_t count, size_t from, size_t to, Sample bias)
{
    const __m128i limit = _mm_set1_epi16(short(s_maxSample));
    size_t j = from;
    for (; j + 32 <= to; j += 32) {
        __m128i s0 = _mm_set1_epi16(short(bias)), s1 = s0, s2 = s0, s3 = s0;
        for (size_t t = 0; t < count; ++t) {
            const Tap& tap = taps[t];
            const __m128i w = _mm_set1_epi16(short(tap.w));
            const auto* a = reinterpret_cast<const __m128i*>(tap.a + j);
            __m128i v0 = _mm_loadu_si128(a), v1 = _mm_loadu_si128(a + 1), v2 = _mm_loadu_si128(a + 2),
                    v3 = _mm_loadu_si128(a + 3);
            if (tap.b) {
                const auto* b = reinterpret_cast<const __m128i*>(tap.b + j);
                v0 = _mm_add_epi16(v0, _mm_loadu_si128(b));
                v1 = _mm_add_epi16(v1, _mm_loadu_si128(b + 1));
                v2 = _mm_add_epi16(v2, _mm_loadu_si128(b + 2));
                v3 = _mm_add_epi16(v3, _mm_loadu_si128(b + 3));
            }
            s0 = _mm_add_epi16(s0, _mm_mulhi_epu16(v0, w));
            s1 = _mm_add_epi16(s1, _mm_mulhi_epu16(v1, w));
            s2 = _mm_add_epi16(s2, _mm_mulhi_epu16(v2, w));
            s3 = _mm_add_epi16(s3, _mm_mulhi_epu16(v3, w));
        }
        // The sums stay below 32768, so the signed minimum holds them.
        auto* o = reinterpret_cast<__m128i*>(out + j);
        _mm_storeu_si128(o, _mm_min_epi16(s0, limit));
        _mm_storeu_si128(o + 1, _mm_min_epi16(s1, limit));
        _mm_storeu_si128(o + 2, _mm_min_epi16(s2, limit));
        _mm_storeu_si128(o + 3, _mm_min_epi16(s3, limit));
    }
    return j;
}
#endif

#if defined(VN_CONVOLVER_AVX2)
// The same sums, 64 samples at a time in the wider registers of AVX2, for
// processors that have them (Kernel::IsAVX2Available).
__attribute__((target("avx2"))) size_t ApplyTapsWide(Sample* out, const Tap* taps, size_t count, size_t from,
                                                     size_t to, Sample bias)
{
    const __m256i limit = _mm256_set1_epi16(short(s_maxSample));
    size_t j = from;
    for (; j + 64 <= to; j += 64) {
        __m256i s0 = _mm256_set1_epi16(short(bias)), s1 = s0, s2 = s0, s3 = s0;
        for (size_t t = 0; t < count; ++t) {
            const Tap& tap = taps[t];
            const __m256i w = _mm256_set1_epi16(short(tap.w));
            const auto* a = reinterpret_cast<const __m256i*>(tap.a + j);
            __m256i v0 = _mm256_loadu_si256(a), v1 = _mm256_loadu_si256(a + 1), v2 = _mm256_loadu_si256(a + 2),
                    v3 = _mm256_loadu_si256(a + 3);
            if (tap.b) {
                const auto* b = reinterpret_cast<const __m256i*>(tap.b + j);
                v0 = _mm256_add_epi16(v0, _mm256_loadu_si256(b));
                v1 = _mm256_add_epi16(v1, _mm256_loadu_si256(b + 1));
                v2 = _mm256_add_epi16(v2, _mm256_loadu_si256(b + 2));
                v3 = _mm256_add_epi16(v3, _mm256_loadu_si256(b + 3));
            }
            s0 = _mm256_add_epi16(s0, _mm256_mulhi_epu16(v0, w));
            s1 = _mm256_add_epi16(s1, _mm256_mulhi_epu16(v1, w));
            s2 = _mm256_add_epi16(s2, _mm256_mulhi_epu16(v2, w));
            s3 = _mm256_add_epi16(s3, _mm256_mulhi_epu16(v3, w));
        }
        auto* o = reinterpret_cast<__m256i*>(out + j);
        _mm256_storeu_si256(o, _mm256_min_epi16(s0, limit));
        _mm256_storeu_si256(o + 1, _mm256_min_epi16(s1, limit));
        _mm256_storeu_si256(o + 2, _mm256_min_epi16(s2, limit));
        _mm256_storeu_si256(o + 3, _mm256_min_epi16(s3, limit));
    }
    return j;
}
#endif

// The wide path, then the SSE2 one, then plain loops, each where the one
// before stops; they make the same sums.
void ApplyTaps(bool vector, bool wide, Sample* out, const Tap* taps, size_t count, size_t from, size_t to,
               Sample bias)
{
    size_t done = from;
#if defined(VN_CONVOLVER_AVX2)
    if (vector && wide)
        done = ApplyTapsWide(out, taps, count, done, to, bias);
#else
    (void)wide;
#endif
#if defined(__SSE2__)
    if (vector)
        done = ApplyTapsVector(out, taps, count, done, to, bias);
#endif
    ApplyTapsPlain(out, taps, count, done, to, bias);
}

// Bytes into samples.
void BytesToSamples(bool vector, Sample* out, const BYTE* in, size_t length)
{
    size_t j = 0;
#if defined(__SSE2__)
    if (vector) {
        const __m128i zero = _mm_setzero_si128();
        for (; j + 16 <= length; j += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
            auto* o = reinterpret_cast<__m128i*>(out + j);
            _mm_storeu_si128(o, _mm_slli_epi16(_mm_unpacklo_epi8(v, zero), 7));
            _mm_storeu_si128(o + 1, _mm_slli_epi16(_mm_unpackhi_epi8(v, zero), 7));
        }
    }
#endif
    for (; j < length; ++j)
        out[j] = Sample(in[j] << 7);
}

// Samples into bytes, rounded to nearest.
void SamplesToBytes(bool vector, BYTE* out, const Sample* in, size_t length)
{
    size_t j = 0;
#if defined(__SSE2__)
    if (vector) {
        const __m128i half = _mm_set1_epi16(64);
        for (; j + 16 <= length; j += 16) {
            const auto* i = reinterpret_cast<const __m128i*>(in + j);
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(i), half), 7);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_loadu_si128(i + 1), half), 7);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; j < length; ++j)
        out[j] = BYTE(std::min(255, (in[j] + 64) >> 7));
}

// Weights in 1/65536 for the distances 0..r, summing (both sides) to 65536.
std::vector<Sample> FixedWeights(const std::vector<double>& weights)
{
    const size_t r = weights.size() - 1;
    std::vector<Sample> fixed(r + 1);
    long sides = 0;
    for (size_t d = 1; d <= r; ++d) {
        fixed[d] = Sample(std::lround(weights[d] * 65536.0));
        sides += 2L * fixed[d];
    }
    fixed[0] = Sample(std::clamp(65536L - sides, 0L, 65535L));
    return fixed;
}

// The half unit lost on average by each product.
Sample Bias(size_t products)
{
    return Sample((products + 1) / 2);
}


// The sliding sums' alpha below which a result has no colour.
constexpr float s_clearAlpha = 0.05f;

// A pixel from its alpha-weighted sums (the colours times alpha / 255, then
// alpha): the colours divided by the alpha, all rounded; colours 0 where the
// alpha is clear (at most clearAlpha).
inline void StoreWeighted(BYTE* pixel, const float* sums, float clearAlpha)
{
    // Half up: v + 1/2 held to 0..255, then its whole part.
    const auto toByte = [](float v) { return BYTE(int(std::clamp(v + 0.5f, 0.0f, 255.0f))); };
    const float alpha = sums[3];
    const float unweight = alpha > clearAlpha ? 255.0f / alpha : 0.0f;
    pixel[0] = toByte(sums[0] * unweight);
    pixel[1] = toByte(sums[1] * unweight);
    pixel[2] = toByte(sums[2] * unweight);
    pixel[3] = toByte(alpha);
}

// Large kernels as sliding sums. The Gaussian over -r..r is fitted by least
// squares with a constant and four cosines of periods spread over a little more
// than the window, K(k) = a0 + sum am cos(m w k); the sum of a line's samples
// under the window, each weighted by cos(m w k), or rather by exp(i m w k), is
// kept as the window slides one sample on (the sample leaving taken out, the
// sum turned by -m w, the sample entering put in), so that the cost does not
// grow with the radius. The fit holds the weights, taken all together, within
// about a ten-thousandth of the Gaussian's; rounding in single precision adds
// a few thousandths of a unit. Each pass is divided by the fitted weights that
// fall on readable samples, as the direct form renormalises.
//
// Columns are slid down first, from the bytes, a band of rows at a time with
// each run of lanes' sums held in registers through the band; then rows across,
// the band's rows side by side in the lanes of one vector, each lane its own
// window.
constexpr int s_cosines = 4;

struct SlidingKernel
{
    int r { 0 };
    // The weight of the plain sum, and of each cosine's.
    float box { 0.0f };
    float weight[s_cosines] {};
    // exp(-i m w), exp(-i m w r) and exp(i m w r).
    float turnRe[s_cosines] {}, turnIm[s_cosines] {};
    float leaveRe[s_cosines] {}, leaveIm[s_cosines] {};
    float enterRe[s_cosines] {}, enterIm[s_cosines] {};
    // The fitted weights summed from -r up to each k - 1, at k + r.
    std::vector<double> cumulative;

    // One over the fitted weights of the window at a centre that fall in [low, high).
    float Inverse(LONG centre, LONG low, LONG high) const
    {
        const LONG from = std::max<LONG>(-r, low - centre), to = std::min<LONG>(r, high - 1 - centre);
        return float(1.0 / (cumulative[size_t(to + r + 1)] - cumulative[size_t(from + r)]));
    }
};

SlidingKernel FitCosines(double blur, int r)
{
    SlidingKernel k;
    k.r = r;
    constexpr int n = s_cosines + 1;
    const double w = M_PI / (1.2 * (r + 0.5));
    double a[n][n + 1] = {};
    for (int d = -r; d <= r; ++d) {
        const double g = std::exp(-double(d) * d / (2.0 * blur * blur));
        double f[n];
        for (int m = 0; m < n; ++m)
            f[m] = std::cos(m * w * d);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                a[i][j] += f[i] * f[j];
            a[i][n] += f[i] * g;
        }
    }
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[pivot][i]))
                pivot = j;
        std::swap(a[i], a[pivot]);
        for (int j = 0; j < n; ++j)
            if (j != i) {
                const double f = a[j][i] / a[i][i];
                for (int c = i; c <= n; ++c)
                    a[j][c] -= f * a[i][c];
            }
    }
    double c[n];
    for (int i = 0; i < n; ++i)
        c[i] = a[i][n] / a[i][i];
    k.box = float(c[0]);
    for (int m = 0; m < s_cosines; ++m) {
        const double t = (m + 1) * w;
        k.weight[m] = float(c[m + 1]);
        k.turnRe[m] = float(std::cos(t));
        k.turnIm[m] = float(-std::sin(t));
        k.leaveRe[m] = float(std::cos(t * r));
        k.leaveIm[m] = float(-std::sin(t * r));
        k.enterRe[m] = float(std::cos(t * r));
        k.enterIm[m] = float(std::sin(t * r));
    }
    k.cumulative.assign(size_t(2 * r + 2), 0.0);
    for (int d = -r; d <= r; ++d) {
        double v = c[0];
        for (int m = 1; m < n; ++m)
            v += c[m] * std::cos(m * w * d);
        k.cumulative[size_t(d + r + 1)] = k.cumulative[size_t(d + r)] + v;
    }
    return k;
}

// The 8- and 16-lane sliding paths return vectors wider than the plain
// build's from helpers that are inlined into the functions built for those
// units; clang refuses such returns outside those functions, so its builds (the
// sanitizer build) slide four lanes at a time at most.
#if defined(VN_CONVOLVER_AVX2) && !defined(__clang__)
#define VN_SLIDING_WIDE 1
#endif
#define VN_SLIDE_INLINE inline __attribute__((always_inline))
#define VN_SLIDE_INLINE_LAMBDA __attribute__((always_inline))

// The vector types below pass only between functions inlined into the ones
// built for the units that hold them, so their passing in registers that other
// builds lack does not matter (the compiler's note on it comes at the end of
// the file, so it stays off from here on).
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float Floats16 __attribute__((vector_size(64)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef uint8_t Bytes4 __attribute__((vector_size(4)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef int32_t Ints16 __attribute__((vector_size(64)));
typedef int32_t Ints8 __attribute__((vector_size(32)));

template <class V>
struct Lanes;
template <>
struct Lanes<float>
{
    static constexpr size_t count = 1;
    static VN_SLIDE_INLINE float FromBytes(const BYTE* p) { return float(*p); }
};
#if defined(__SSE2__)
template <>
struct Lanes<Floats4>
{
    static constexpr size_t count = 4;
    static VN_SLIDE_INLINE Floats4 FromBytes(const BYTE* p)
    {
        int32_t four;
        std::memcpy(&four, p, sizeof four);
        const __m128i zero = _mm_setzero_si128();
        return Floats4(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero)));
    }
    // Each pixel's alpha (its fourth lane) in all four of its lanes.
    static VN_SLIDE_INLINE Floats4 Alphas(Floats4 v) { return Floats4(_mm_shuffle_ps(__m128(v), __m128(v), 0xFF)); }
    static VN_SLIDE_INLINE Bytes4 ToBytes(Floats4 v)
    {
        const __m128i whole = _mm_cvttps_epi32(__m128(v));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
        const int32_t four = _mm_cvtsi128_si32(bytes);
        Bytes4 made;
        std::memcpy(&made, &four, sizeof made);
        return made;
    }
};
#endif
#if defined(VN_SLIDING_WIDE)
template <>
struct Lanes<Floats8>
{
    static constexpr size_t count = 8;
    static inline __attribute__((target("avx2"))) Floats8 FromBytes(const BYTE* p)
    {
        return Floats8(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))));
    }
    static inline __attribute__((target("avx2"))) Floats8 Alphas(Floats8 v)
    {
        return Floats8(_mm256_permute_ps(__m256(v), 0xFF));
    }
    static VN_SLIDE_INLINE Bytes8 ToBytes(Floats8 v)
    {
        return __builtin_convertvector(__builtin_convertvector(v, Ints8), Bytes8);
    }
};
template <>
struct Lanes<Floats16>
{
    static constexpr size_t count = 16;
    static inline __attribute__((target("avx512f"))) Floats16 FromBytes(const BYTE* p)
    {
        // (The masked forms, all lanes set: the plain ones start from an undefined
        // register, which the compiler warns of.)
        const __m512i whole = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return Floats16(_mm512_maskz_cvtepi32_ps(0xFFFF, whole));
    }
    static inline __attribute__((target("avx512f"))) Floats16 Alphas(Floats16 v)
    {
        return Floats16(_mm512_maskz_permute_ps(0xFFFF, __m512(v), 0xFF));
    }
    static VN_SLIDE_INLINE Bytes16 ToBytes(Floats16 v)
    {
        return __builtin_convertvector(__builtin_convertvector(v, Ints16), Bytes16);
    }
};

#endif

template <class V>
VN_SLIDE_INLINE V LoadLanes(const float* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
VN_SLIDE_INLINE void StoreLanes(float* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Four lanes to a pixel, in every vector's lanes: the colours' lanes set and
// the alpha's clear, and the other way round.
alignas(64) constexpr float s_colourLanes[16] = { 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0 };
alignas(64) constexpr float s_alphaLanes[16] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 };

// The samples of whole pixels as the weighted sums take them: each colour
// times its pixel's alpha / 255, the alpha as it is.
template <class V>
VN_SLIDE_INLINE V WeighByAlpha(V v)
{
    const V colour = LoadLanes<V>(s_colourLanes), alpha = LoadLanes<V>(s_alphaLanes);
    return v * (Lanes<V>::Alphas(v) * (1.0f / 255.0f) * colour + alpha);
}

// Whole pixels' weighted sums back to plain colours: each colour divided by
// its pixel's alpha / 255, none where the alpha is at most clear.
template <class V>
VN_SLIDE_INLINE V Unweigh(V v, float clear)
{
    const V colour = LoadLanes<V>(s_colourLanes), alpha = LoadLanes<V>(s_alphaLanes);
    const V a = Lanes<V>::Alphas(v);
    const auto covered = a > clear;
    const V unweight = covered ? 255.0f / (covered ? a : V {} + 1.0f) : V {};
    return v * (unweight * colour + alpha);
}

// The sums of one run of lanes' windows.
template <class V>
struct Window
{
    V box;
    V re[s_cosines];
    V im[s_cosines];
};

template <class V>
VN_SLIDE_INLINE void Slide(Window<V>& w, const SlidingKernel& k, V in, V out)
{
    w.box += in - out;
#pragma GCC unroll 4
    for (int m = 0; m < s_cosines; ++m) {
        const V re = w.re[m] - out * k.leaveRe[m], im = w.im[m] - out * k.leaveIm[m];
        w.re[m] = re * k.turnRe[m] - im * k.turnIm[m] + in * k.enterRe[m];
        w.im[m] = re * k.turnIm[m] + im * k.turnRe[m] + in * k.enterIm[m];
    }
}

template <class V>
VN_SLIDE_INLINE V Weighed(const Window<V>& w, const SlidingKernel& k)
{
    V sum = w.box * k.box;
#pragma GCC unroll 4
    for (int m = 0; m < s_cosines; ++m)
        sum += w.re[m] * k.weight[m];
    return sum;
}

// A band of steps down: before step s the lanes' windows have the row in[s]
// entering and out[s] leaving (rows of bytes, zeros where there is no row);
// after it, where results[s] is given, the weighed sums times scale[s] go there.
struct DownBand
{
    const BYTE* const* in;
    const BYTE* const* out;
    float* const* results;
    const float* scale;
    size_t steps;
};

// The windows of lanes [from, to) in groups of the vector's lanes, their sums
// at state (nine groups of lanes to each group: the plain sum, then the
// cosines' real and imaginary parts).
template <class V, bool Weighted>
VN_SLIDE_INLINE size_t SlideDownLanes(const SlidingKernel& k, float* state, const DownBand& band, size_t from,
                                      size_t to)
{
    constexpr size_t n = Lanes<V>::count;
    size_t j = from;
    for (; j + n <= to; j += n) {
        float* s = state + j * (2 * s_cosines + 1);
        Window<V> w;
        w.box = LoadLanes<V>(s);
#pragma GCC unroll 4
        for (int m = 0; m < s_cosines; ++m) {
            w.re[m] = LoadLanes<V>(s + n * size_t(1 + m));
            w.im[m] = LoadLanes<V>(s + n * size_t(1 + s_cosines + m));
        }
        for (size_t step = 0; step < band.steps; ++step) {
            V in = Lanes<V>::FromBytes(band.in[step] + j), out = Lanes<V>::FromBytes(band.out[step] + j);
            if constexpr (Weighted && n == 1) {
                // One sample: its pixel's alpha three bytes on at most.
                if (j % 4 != 3) {
                    in *= band.in[step][j | 3] * (1.0f / 255.0f);
                    out *= band.out[step][j | 3] * (1.0f / 255.0f);
                }
            } else if constexpr (Weighted) {
                in = WeighByAlpha(in);
                out = WeighByAlpha(out);
            }
            Slide(w, k, in, out);
            if (band.results[step])
                StoreLanes(band.results[step] + j, Weighed(w, k) * band.scale[step]);
        }
        StoreLanes(s, w.box);
#pragma GCC unroll 4
        for (int m = 0; m < s_cosines; ++m) {
            StoreLanes(s + n * size_t(1 + m), w.re[m]);
            StoreLanes(s + n * size_t(1 + s_cosines + m), w.im[m]);
        }
    }
    return j;
}

// Across one line of sums: samples at line + x * step (x from 0, padded with r
// + 1 zeros before the first readable sample and after the last), the window
// centred first on the first padding sample; the results from first on go to
// emit(x - first, sum * scale[x - first]) for count samples.
template <class V, class Emit>
VN_SLIDE_INLINE void SlideAcross(const SlidingKernel& k, const float* line, size_t step, size_t first, size_t count,
                                 const float* scale, Emit emit)
{
    Window<V> w;
    w.box = V {};
#pragma GCC unroll 4
    for (int m = 0; m < s_cosines; ++m)
        w.re[m] = w.im[m] = V {};
    // The window centred on x = 0 holds only padding; from there to first
    // without results, then the results.
    const size_t r = size_t(k.r);
    size_t x = 0;
    for (; x < first; ++x)
        Slide(w, k, LoadLanes<V>(line + (x + r + 1) * step), x >= r ? LoadLanes<V>(line + (x - r) * step) : V {});
    for (size_t i = 0; i < count; ++i, ++x) {
        Slide(w, k, LoadLanes<V>(line + (x + r + 1) * step), x >= r ? LoadLanes<V>(line + (x - r) * step) : V {});
        emit(i, Weighed(w, k) * scale[i]);
    }
}

// The whole convolution by sliding sums, in lanes of V (four in SSE2, eight in
// AVX2, sixteen in AVX-512); float is the plain path. Weighted (32-bit pixels
// only): each pixel's colours weighted by its alpha as its rows enter and
// leave the windows, and its sums divided by their alpha as they are written;
// a result with less alpha than a twentieth of a unit has no colour, since the
// sums' rounding leaves a few thousandths of a unit where the exact sums are 0.
template <class V, bool Weighted>
VN_SLIDE_INLINE void ConvolveSlidingIn(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source,
                                       const CRect& rect, const CRect& target, const CRect& readable, int n,
                                       const SlidingKernel& k)
{
    constexpr size_t lanes = Lanes<V>::count;
    const LONG r = k.r;
    const LONG rowTop = std::max(readable.top, rect.top - r);
    const LONG rowBottom = std::min(readable.bottom, rect.bottom + r);
    const LONG colLeft = std::max(readable.left, rect.left - r);
    const LONG colRight = std::min(readable.right, rect.right + r);
    const size_t columns = size_t(colRight - colLeft) * size_t(n);
    const size_t padded = (columns + lanes - 1) / lanes * lanes;
    // Rows slid across side by side: as many as fill a vector's lanes; the
    // windows down slide through two such groups at a time, so that their sums
    // are loaded and kept half as often.
    const size_t groupRows = lanes == 1 ? 1 : std::max<size_t>(1, lanes / size_t(n));
    const size_t bandRows = lanes == 1 ? 4 : 2 * groupRows;
    const bool copy = destination->GetBits() == source->GetBits();

    std::vector<float> state(padded * (2 * s_cosines + 1));
    std::vector<BYTE> zeros(padded);
    // Rows entering are kept until they leave when the destination is the source.
    const size_t ringRows = copy ? size_t(2 * r + 1) + bandRows : 0;
    std::vector<BYTE> ring(ringRows * padded);
    std::vector<float> sums(bandRows * padded);
    std::vector<float> downScale(bandRows);
    std::vector<const BYTE*> ins(bandRows), outs(bandRows);
    std::vector<float*> results(bandRows);

    const auto rowAt = [&](LONG y) -> const BYTE* {
        if (y < rowTop || y >= rowBottom)
            return zeros.data();
        if (copy)
            return ring.data() + size_t(y - rowTop) % ringRows * padded;
        return source->GetBits(CPoint(colLeft, y));
    };
    const auto enter = [&](LONG y) -> const BYTE* {
        if (copy && y >= rowTop && y < rowBottom)
            std::memcpy(ring.data() + size_t(y - rowTop) % ringRows * padded, source->GetBits(CPoint(colLeft, y)),
                        columns);
        return rowAt(y);
    };
    // A band of steps, the centre moving from centre to centre + steps.
    // (Lambdas are not built for the units of the function around them unless inlined.)
    const auto down = [&](LONG centre, size_t steps, bool keep) VN_SLIDE_INLINE_LAMBDA {
        for (size_t s = 0; s < steps; ++s) {
            const LONG c = centre + LONG(s);
            ins[s] = enter(c + r + 1);
            outs[s] = rowAt(c - r);
            results[s] = keep ? sums.data() + s * padded : nullptr;
            downScale[s] = keep ? k.Inverse(c + 1, rowTop, rowBottom) : 0.0f;
        }
        const DownBand band { ins.data(), outs.data(), results.data(), downScale.data(), steps };
        size_t done = SlideDownLanes<V, Weighted>(k, state.data(), band, 0, columns);
        if (done < columns)
            SlideDownLanes<float, Weighted>(k, state.data(), band, done, columns);
    };

    // Across: the sums' samples with r + 1 zeros each side, the band's rows
    // side by side. The zeros are made once: each band writes only the samples
    // between them (a short last band leaves the lanes of rows it lacks as the
    // band before left them, and writes no results from them).
    const size_t across = size_t(colRight - colLeft) + 2 * size_t(r) + 2;
    const size_t first = size_t(rect.left - colLeft) + size_t(r);
    const size_t count = size_t(rect.Width());
    std::vector<float> line(across * (lanes == 1 ? size_t(n) : lanes));
    std::vector<float> acrossScale(count);
    for (size_t i = 0; i < count; ++i)
        acrossScale[i] = k.Inverse(rect.left + LONG(i), colLeft, colRight);
    // The plain path's weighted sums of a row, before they are divided.
    std::vector<float> weighed(lanes == 1 && Weighted ? count * 4 : 0);

    // The windows first hold only rows above the readable ones; then slide to
    // the row above the rectangle.
    LONG centre = rowTop - r - 1;
    while (centre < rect.top - 1) {
        const size_t steps = std::min<size_t>(bandRows, size_t(rect.top - 1 - centre));
        down(centre, steps, false);
        centre += LONG(steps);
    }
    for (LONG band = rect.top; band < rect.bottom; band += LONG(bandRows)) {
        const size_t rows = std::min<size_t>(bandRows, size_t(rect.bottom - band));
        down(centre, rows, true);
        centre += LONG(rows);
        for (size_t g = 0; g < rows; ++g) {
            BYTE* to = destination->GetBits(CPoint(target.left, target.top + band - rect.top + LONG(g)));
            const float* from = sums.data() + g * padded;
            if constexpr (lanes == 1) {
                std::copy_n(from, columns, line.data() + size_t(r + 1) * size_t(n));
                for (int c = 0; c < n; ++c)
                    SlideAcross<float>(k, line.data() + c, size_t(n), first, count, acrossScale.data(),
                                       [&](size_t i, float v) VN_SLIDE_INLINE_LAMBDA {
                                           if constexpr (Weighted)
                                               weighed[i * 4 + size_t(c)] = v;
                                           else
                                               to[i * size_t(n) + size_t(c)] =
                                                   BYTE(std::clamp(v + 0.5f, 0.0f, 255.0f));
                                       });
                if constexpr (Weighted)
                    for (size_t i = 0; i < count; ++i)
                        StoreWeighted(to + i * 4, weighed.data() + i * 4, s_clearAlpha);
            }
        }
        if constexpr (lanes > 1) {
            for (size_t group = 0; group < rows; group += groupRows) {
                const size_t rowsNow = std::min(groupRows, rows - group);
                for (size_t g = 0; g < rowsNow; ++g) {
                    const float* from = sums.data() + (group + g) * padded;
                    for (size_t x = 0; x < size_t(colRight - colLeft); ++x)
                        std::memcpy(&line[(x + size_t(r) + 1) * lanes + g * size_t(n)], from + x * size_t(n),
                                    size_t(n) * sizeof(float));
                }
                BYTE* to[lanes] = {};
                for (size_t g = 0; g < rowsNow; ++g)
                    to[g] = destination->GetBits(
                        CPoint(target.left, target.top + band - rect.top + LONG(group) + LONG(g)));
                SlideAcross<V>(k, line.data(), lanes, first, count, acrossScale.data(),
                               [&](size_t i, V v) VN_SLIDE_INLINE_LAMBDA {
                                   if constexpr (Weighted)
                                       v = Unweigh(v, s_clearAlpha);
                                   V limited = v + 0.5f;
                                   limited = limited < 0.0f ? V {} : limited;
                                   limited = limited > 255.0f ? V {} + 255.0f : limited;
                                   const auto whole = Lanes<V>::ToBytes(limited);
                                   if (n == 4 && rowsNow == lanes / 4) {
                                       // A whole group's pixels straight from the register.
#pragma GCC unroll 4
                                       for (size_t g = 0; g < lanes / 4; ++g) {
                                           uint32_t pixel;
                                           std::memcpy(&pixel, reinterpret_cast<const BYTE*>(&whole) + g * 4, 4);
                                           std::memcpy(to[g] + i * 4, &pixel, 4);
                                       }
                                       return;
                                   }
                                   alignas(16) BYTE bytes[lanes];
                                   std::memcpy(bytes, &whole, sizeof whole);
                                   if (n == 4)
                                       for (size_t g = 0; g < rowsNow; ++g)
                                           std::memcpy(to[g] + i * 4, bytes + g * 4, 4);
                                   else
                                       for (size_t g = 0; g < rowsNow; ++g)
                                           std::memcpy(to[g] + i * size_t(n), bytes + g * size_t(n), size_t(n));
                               });
            }
        }
    }
}

// The colours of 32-bit pixels weighted by their alpha, tap by tap in single
// precision (a colour is the alpha-weighted mean around it, which a nearly
// transparent result divides by its small alpha, too finely for 16-bit
// samples), in lanes of V. Rows are weighted and convolved across as they
// enter a ring of the 2r + 1 rows a result row needs; each result row is
// summed down from the ring, divided by its alpha and written once the rows r
// below it are in, so a destination that is the source is written only where
// nothing is still to be read. Every pass is renormalised over the readable
// pixels.
struct WeightedTap
{
    const float* a;
    const float* b;
    float w;
};

// out[j] = the taps' sums at j (times scale[j] where given) for j in [from,
// to), both multiples of four vectors; four vectors at a time, so that the
// sums do not wait on each other.
template <class V>
VN_SLIDE_INLINE void ApplyWeightedTaps(float* out, const WeightedTap* taps, size_t count, size_t from, size_t to,
                                       const float* scale)
{
    constexpr size_t n = Lanes<V>::count;
    for (size_t j = from; j < to; j += 4 * n) {
        V s0 {}, s1 {}, s2 {}, s3 {};
        for (size_t t = 0; t < count; ++t) {
            const WeightedTap& tap = taps[t];
            const float* a = tap.a + j;
            V v0 = LoadLanes<V>(a), v1 = LoadLanes<V>(a + n), v2 = LoadLanes<V>(a + 2 * n),
              v3 = LoadLanes<V>(a + 3 * n);
            if (tap.b) {
                const float* b = tap.b + j;
                v0 += LoadLanes<V>(b);
                v1 += LoadLanes<V>(b + n);
                v2 += LoadLanes<V>(b + 2 * n);
                v3 += LoadLanes<V>(b + 3 * n);
            }
            s0 += v0 * tap.w;
            s1 += v1 * tap.w;
            s2 += v2 * tap.w;
            s3 += v3 * tap.w;
        }
        if (scale) {
            s0 *= LoadLanes<V>(scale + j);
            s1 *= LoadLanes<V>(scale + j + n);
            s2 *= LoadLanes<V>(scale + j + 2 * n);
            s3 *= LoadLanes<V>(scale + j + 3 * n);
        }
        StoreLanes(out + j, s0);
        StoreLanes(out + j + n, s1);
        StoreLanes(out + j + 2 * n, s2);
        StoreLanes(out + j + 3 * n, s3);
    }
}

template <class V>
VN_SLIDE_INLINE void ConvolveWeightedIn(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source,
                                        const CRect& rect, const CRect& target, const CRect& readable,
                                        const std::vector<double>& kernel)
{
    constexpr size_t lanes = Lanes<V>::count;
    const int r = int(kernel.size()) - 1;
    const size_t reach = size_t(r) * 4;
    const size_t width = size_t(rect.Width());
    const LONG rowTop = std::max(readable.top, rect.top - r);
    const LONG rowBottom = std::min(readable.bottom, rect.bottom + r);
    const LONG colLeft = std::max(readable.left, rect.left - r);
    const LONG colRight = std::min(readable.right, rect.right + r);
    // A row's samples, as many as whole groups of four vectors take.
    const size_t stride = (width * 4 + 4 * lanes - 1) / (4 * lanes) * (4 * lanes);

    // Every weight that lands outside the readable area is left out and the
    // rest scaled back up to 1, per column here and per row below.
    std::vector<float> columnScale(stride, 0.0f);
    for (size_t x = 0; x < width; ++x) {
        float sum = 0.0f;
        for (int d = -r; d <= r; ++d)
            if (rect.left + LONG(x) + d >= readable.left && rect.left + LONG(x) + d < readable.right)
                sum += float(kernel[size_t(std::abs(d))]);
        std::fill_n(&columnScale[x * 4], 4, 1.0f / sum);
    }
    // The weighted row with r clear pixels before the rectangle's first column
    // (and the readable ones after its last), clear where the readable area ends.
    std::vector<float> line(reach + stride + reach + 4 * lanes, 0.0f);
    float* const centre = line.data() + reach;
    std::vector<WeightedTap> across;
    across.push_back({ centre, nullptr, float(kernel[0]) });
    for (int d = 1; d <= r; ++d)
        across.push_back({ centre - size_t(d) * 4, centre + size_t(d) * 4, float(kernel[size_t(d)]) });

    // Result rows are made in bands of a few, each band down strips of columns
    // narrow enough that the ring's part of a strip stays in the processor's
    // first cache while every row of the band reads it. The ring holds the rows
    // of a band and r more each side, never more rows than the readable area holds.
    constexpr LONG bandRows = 8;
    const size_t ringRows = std::min<size_t>(size_t(2 * r + bandRows), size_t(rowBottom - rowTop));
    const size_t strip = std::max<size_t>(4 * lanes, (8192 / ringRows) / (4 * lanes) * (4 * lanes));
    std::vector<float> ring(ringRows * stride);
    const auto ringRow = [&](LONG y) { return ring.data() + size_t(y - rowTop) % ringRows * stride; };
    const size_t columns = size_t(colRight - colLeft) * 4;
    float* const first = centre + std::ptrdiff_t(colLeft - rect.left) * 4;
    // The last few bytes of a row, weighed from a copy so that no vector reads past it.
    alignas(64) BYTE tail[lanes < 4 ? 4 : lanes] = {};
    const auto enter = [&](LONG y) VN_SLIDE_INLINE_LAMBDA {
        const BYTE* bytes = source->GetBits(CPoint(colLeft, y));
        size_t j = 0;
        if constexpr (lanes == 1) {
            for (; j < columns; ++j)
                first[j] = j % 4 == 3 ? float(bytes[j]) : bytes[j] * (bytes[j | 3] * (1.0f / 255.0f));
        } else {
            for (; j + lanes <= columns; j += lanes)
                StoreLanes(first + j, WeighByAlpha(Lanes<V>::FromBytes(bytes + j)));
            if (j < columns) {
                std::memcpy(tail, bytes + j, columns - j);
                alignas(64) float weighed[lanes];
                StoreLanes(weighed, WeighByAlpha(Lanes<V>::FromBytes(tail)));
                std::copy_n(weighed, columns - j, first + j);
            }
        }
        ApplyWeightedTaps<V>(ringRow(y), across.data(), across.size(), 0, stride, columnScale.data());
    };

    std::vector<std::vector<WeightedTap>> down(static_cast<size_t>(bandRows));
    std::vector<float> sums(stride);
    LONG made = rowTop;
    for (LONG band = rect.top; band < rect.bottom; band += bandRows) {
        const LONG bandEnd = std::min<LONG>(band + bandRows, rect.bottom);
        for (; made <= std::min<LONG>(bandEnd - 1 + r, rowBottom - 1); ++made)
            enter(made);
        for (LONG y = band; y < bandEnd; ++y) {
            std::vector<WeightedTap>& taps = down[size_t(y - band)];
            taps.clear();
            const LONG above = std::max<LONG>(rowTop, y - r), last = std::min<LONG>(y + r, rowBottom - 1);
            double inside = 0.0;
            for (LONG from = above; from <= last; ++from)
                inside += kernel[size_t(std::abs(from - y))];
            taps.push_back({ ringRow(y), nullptr, float(kernel[0] / inside) });
            for (int d = 1; d <= r; ++d) {
                const bool up = y - d >= above, low = y + d <= last;
                if (up || low)
                    taps.push_back({ up ? ringRow(y - d) : ringRow(y + d), up && low ? ringRow(y + d) : nullptr,
                                     float(kernel[size_t(d)] / inside) });
            }
        }
        for (size_t from = 0; from < width * 4; from += strip) {
            const size_t to = std::min(stride, from + strip), end = std::min(width * 4, to);
            for (LONG y = band; y < bandEnd; ++y) {
                const std::vector<WeightedTap>& taps = down[size_t(y - band)];
                ApplyWeightedTaps<V>(sums.data(), taps.data(), taps.size(), from, to, nullptr);
                BYTE* pixel = destination->GetBits(CPoint(target.left, target.top + y - rect.top));
                if constexpr (lanes == 1) {
                    for (size_t j = from; j < end; j += 4)
                        StoreWeighted(pixel + j, sums.data() + j, 0.0f);
                } else {
                    for (size_t j = from; j < end; j += lanes) {
                        V limited = Unweigh(LoadLanes<V>(sums.data() + j), 0.0f) + 0.5f;
                        limited = limited < 0.0f ? V {} : limited;
                        limited = limited > 255.0f ? V {} + 255.0f : limited;
                        const auto whole = Lanes<V>::ToBytes(limited);
                        std::memcpy(pixel + j, &whole, std::min(lanes, end - j));
                    }
                }
            }
        }
    }
}

void ConvolveWeightedPlain(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                           const CRect& target, const CRect& readable, const std::vector<double>& kernel)
{
    ConvolveWeightedIn<float>(destination, source, rect, target, readable, kernel);
}

#if defined(__SSE2__)
void ConvolveWeightedSSE2(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                          const CRect& target, const CRect& readable, const std::vector<double>& kernel)
{
    ConvolveWeightedIn<Floats4>(destination, source, rect, target, readable, kernel);
}
#endif

#if defined(VN_SLIDING_WIDE)
__attribute__((target("avx2,fma"))) void ConvolveWeightedWide(Kernel::CBaseBitmap* destination,
                                                              const Kernel::CBaseBitmap* source, const CRect& rect,
                                                              const CRect& target, const CRect& readable,
                                                              const std::vector<double>& kernel)
{
    ConvolveWeightedIn<Floats8>(destination, source, rect, target, readable, kernel);
}

__attribute__((target("avx512f,avx512bw,avx2,fma"))) void ConvolveWeighted512(
    Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect, const CRect& target,
    const CRect& readable, const std::vector<double>& kernel)
{
    ConvolveWeightedIn<Floats16>(destination, source, rect, target, readable, kernel);
}
#endif

// The widest path the processor has.
void ConvolveWeighted(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                      const CRect& target, const CRect& readable, const std::vector<double>& kernel)
{
#if defined(VN_SLIDING_WIDE)
    if (Kernel::IsAVX512VBMIAvailable())
        return ConvolveWeighted512(destination, source, rect, target, readable, kernel);
    if (Kernel::IsAVX2Available())
        return ConvolveWeightedWide(destination, source, rect, target, readable, kernel);
#endif
#if defined(__SSE2__)
    if (Kernel::IsSSEAvailable())
        return ConvolveWeightedSSE2(destination, source, rect, target, readable, kernel);
#endif
    ConvolveWeightedPlain(destination, source, rect, target, readable, kernel);
}

// The path of lanes V, weighted or not.
template <class V>
VN_SLIDE_INLINE void ConvolveSlidingAs(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source,
                                       const CRect& rect, const CRect& target, const CRect& readable, int n,
                                       bool weighted, const SlidingKernel& k)
{
    if (weighted)
        ConvolveSlidingIn<V, true>(destination, source, rect, target, readable, n, k);
    else
        ConvolveSlidingIn<V, false>(destination, source, rect, target, readable, n, k);
}

void ConvolveSlidingPlain(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                          const CRect& target, const CRect& readable, int n, bool weighted, const SlidingKernel& k)
{
    ConvolveSlidingAs<float>(destination, source, rect, target, readable, n, weighted, k);
}

#if defined(__SSE2__)
void ConvolveSlidingSSE2(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                         const CRect& target, const CRect& readable, int n, bool weighted, const SlidingKernel& k)
{
    ConvolveSlidingAs<Floats4>(destination, source, rect, target, readable, n, weighted, k);
}
#endif

#if defined(VN_SLIDING_WIDE)
__attribute__((target("avx2,fma"))) void ConvolveSlidingWide(Kernel::CBaseBitmap* destination,
                                                             const Kernel::CBaseBitmap* source, const CRect& rect,
                                                             const CRect& target, const CRect& readable, int n,
                                                             bool weighted, const SlidingKernel& k)
{
    ConvolveSlidingAs<Floats8>(destination, source, rect, target, readable, n, weighted, k);
}

__attribute__((target("avx512f,avx512bw,avx2,fma"))) void ConvolveSliding512(
    Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect, const CRect& target,
    const CRect& readable, int n, bool weighted, const SlidingKernel& k)
{
    ConvolveSlidingAs<Floats16>(destination, source, rect, target, readable, n, weighted, k);
}
#endif

// The widest path the processor has; weighted (32-bit pixels only) weighs the
// colours by their alpha.
void ConvolveSliding(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                     const CRect& target, const CRect& readable, int n, bool weighted, const SlidingKernel& k)
{
#if defined(VN_SLIDING_WIDE)
    if (Kernel::IsAVX512VBMIAvailable())
        return ConvolveSliding512(destination, source, rect, target, readable, n, weighted, k);
    if (Kernel::IsAVX2Available())
        return ConvolveSlidingWide(destination, source, rect, target, readable, n, weighted, k);
#endif
#if defined(__SSE2__)
    if (Kernel::IsSSEAvailable())
        return ConvolveSlidingSSE2(destination, source, rect, target, readable, n, weighted, k);
#endif
    ConvolveSlidingPlain(destination, source, rect, target, readable, n, weighted, k);
}

} // namespace

int CConvolver::GetGaussianRadius(double blur)
{
    if (!(blur > 0.0))
        return 0;
    const double r = std::floor(3.0 * blur);
    return r > s_nMaxRadius ? s_nMaxRadius : int(r);
}

bool CConvolver::SetGaussian(double blur)
{
    m_weights.assign(1, 1.0);
    m_blur = 0.0;
    if (!(blur >= 0.0))
        return false;
    const int radius = GetGaussianRadius(blur);
    if (radius == 0)
        return true;
    m_blur = blur;
    m_weights.resize(size_t(radius) + 1);
    double sum = 0.0;
    for (int i = 0; i <= radius; ++i) {
        m_weights[size_t(i)] = std::exp(-double(i) * double(i) / (2.0 * blur * blur));
        sum += i == 0 ? m_weights[0] : 2.0 * m_weights[size_t(i)];
    }
    for (double& w : m_weights)
        w /= sum;
    return true;
}

bool CConvolver::Convolve(Kernel::CBaseBitmap* destination, const Kernel::CBaseBitmap* source, const CRect& rect,
                          CPoint point, const CRect* limit) const
{
    if (!destination || !source || !source->GetBits())
        return false;
    const int bits = source->GetBitsPerPixel();
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    CRect readable = ConvolverReadable(*source);
    if (limit)
        readable &= *limit;
    if (rect.IsRectEmpty())
        return true;
    if (!ConvolverContains(readable, rect))
        return false;
    if (point == CPoint(-1, -1)) {
        if (destination->GetBits()) {
            point = rect.TopLeft();
        } else {
            if (!destination->Create(rect.Width(), rect.Height(), bits, source->GetColourOrder(),
                                     source->GetBitmapOrigin()) ||
                !destination->GetBits())
                return false;
            point = CPoint(0, 0);
        }
    }
    if (destination->GetBitsPerPixel() != bits)
        return false;
    const CRect target(point, rect.Size());
    if (!ConvolverContains(CRect(0, 0, destination->Width(), destination->Height()), target))
        return false;

    // Written where it is read but not onto the rectangle itself: read from a copy.
    if (destination->GetBits() == source->GetBits() && point != rect.TopLeft()) {
        Kernel::CPtr<Kernel::CBaseBitmap> copy(source->Clone());
        if (!copy || !copy->GetBits())
            return false;
        return Convolve(destination, copy, rect, point, &readable);
    }

    const int n = bits / 8;
    const int r = GetRadius();
    if (n == 4 && m_alphaMode == Alpha_Weighted) {
        if (r >= m_slidingRadiusWeighted)
            ConvolveSliding(destination, source, rect, target, readable, n, true, FitCosines(m_blur, r));
        else
            ConvolveWeighted(destination, source, rect, target, readable, m_weights);
        return true;
    }
    if (r >= (n == 1 ? m_slidingRadius8 : m_slidingRadius)) {
        ConvolveSliding(destination, source, rect, target, readable, n, false, FitCosines(m_blur, r));
        return true;
    }
    // The vector units where the build has them and the processor answers for them.
    const bool vector = Kernel::IsSSEAvailable();
    const bool wide = Kernel::IsAVX2Available();
    const LONG width = rect.Width();
    const LONG rowTop = std::max(readable.top, rect.top - r);
    const LONG rowBottom = std::min(readable.bottom, rect.bottom + r);
    const LONG colLeft = std::max(readable.left, rect.left - r);
    const LONG colRight = std::min(readable.right, rect.right + r);
    const size_t stride = size_t(width) * size_t(n);
    const size_t rn = size_t(r) * size_t(n);
    const std::vector<Sample> fixed = FixedWeights(m_weights);

    // Across: every tap folded over a row padded with zeros where the readable
    // area ends; the columns whose kernel reaches past it are then scaled back up
    // by the weights that fell inside.
    std::vector<Tap> across;
    std::vector<Sample> line(stride + 2 * rn);
    {
        Sample* centre = line.data() + rn;
        across.push_back({ centre, nullptr, fixed[0] });
        for (int d = 1; d <= r; ++d)
            across.push_back({ centre - size_t(d) * size_t(n), centre + size_t(d) * size_t(n), fixed[size_t(d)] });
    }
    const Sample acrossBias = Bias(across.size());
    struct ColumnScale
    {
        size_t at;
        uint64_t scale;
        // The half units of the products that can be other than 0 here.
        Sample bias;
    };
    std::vector<ColumnScale> columnScales;
    for (LONG x = 0; x < width; ++x) {
        const LONG at = rect.left + x;
        if (at - r >= readable.left && at + r < readable.right)
            continue;
        const auto readableAt = [&](LONG column) { return column >= readable.left && column < readable.right; };
        uint32_t inside = 0;
        size_t live = 0;
        for (int d = 0; d <= r; ++d) {
            const bool left = readableAt(at - d), right = d > 0 && readableAt(at + d);
            inside += (uint32_t(left) + uint32_t(right)) * fixed[size_t(d)];
            live += left || right ? 1 : 0;
        }
        const uint64_t scale = inside ? uint64_t((65536.0 * 65536.0) / inside + 0.5) : 65536;
        for (int c = 0; c < n; ++c)
            columnScales.push_back({ size_t(x) * size_t(n) + size_t(c), scale, Bias(live) });
    }

    // Result rows are made in bands of a few, each band down strips of columns
    // narrow enough that the ring's part of a strip (about 32 KB) stays in the
    // processor's first cache while every row of the band reads it. The ring
    // holds the rows of a band and r more each side, never more rows than the
    // readable area holds.
    constexpr LONG bandRows = 16;
    const size_t ringRows = std::min<size_t>(size_t(2 * r + bandRows), size_t(rowBottom - rowTop));
    const size_t stripSamples = std::clamp<size_t>((16384 / ringRows) & ~size_t(63), 64, 1024);
    // The ring's rows lie an odd number of 64-byte lines apart, so that a strip's
    // rows fall on every set of the cache rather than on the few that rows a
    // multiple of 4 KB apart share.
    const size_t ringStride = ((stride + 31) / 32 | 1) * 32;
    std::vector<Sample> ring(ringRows * ringStride);
    const auto ringRow = [&](LONG y) { return ring.data() + size_t(y - rowTop) % ringRows * ringStride; };
    const size_t firstColumn = size_t(colLeft - rect.left + r) * size_t(n);
    const size_t columns = size_t(colRight - colLeft) * size_t(n);
    const auto convolveRow = [&](LONG y) {
        Sample* in = line.data() + firstColumn;
        const BYTE* pixel = source->GetBits(CPoint(colLeft, y));
        BytesToSamples(vector, in, pixel, columns);
        Sample* out = ringRow(y);
        ApplyTaps(vector, wide, out, across.data(), across.size(), 0, stride, acrossBias);
        for (const ColumnScale& s : columnScales) {
            const uint64_t made = uint64_t(out[s.at]) - acrossBias + s.bias;
            out[s.at] = Sample(std::min<uint64_t>((made * s.scale + 32768) >> 16, s_maxSample));
        }
    };

    // Down: the rows r above and below that the readable area holds, folded in
    // pairs where both are there, the weights scaled up to sum to 1. A band's
    // rows are written once the rows r below its last are in the ring, so a
    // destination that is the source is written only where nothing is still to
    // be read.
    std::vector<std::vector<Tap>> down(static_cast<size_t>(bandRows));
    std::vector<Sample> results(stride);
    LONG made = rowTop;
    for (LONG band = rect.top; band < rect.bottom; band += bandRows) {
        const LONG bandEnd = std::min<LONG>(band + bandRows, rect.bottom);
        for (; made <= std::min<LONG>(bandEnd - 1 + r, rowBottom - 1); ++made)
            convolveRow(made);
        for (LONG y = band; y < bandEnd; ++y) {
            std::vector<Tap>& taps = down[size_t(y - band)];
            taps.clear();
            const LONG above = std::max<LONG>(rowTop, y - r);
            const LONG last = std::min<LONG>(y + r, rowBottom - 1);
            if (y - r >= rowTop && y + r < rowBottom) {
                taps.push_back({ ringRow(y), nullptr, fixed[0] });
                for (int d = 1; d <= r; ++d)
                    taps.push_back({ ringRow(y - d), ringRow(y + d), fixed[size_t(d)] });
                continue;
            }
            double inside = 0.0;
            for (LONG from = above; from <= last; ++from)
                inside += m_weights[size_t(std::abs(from - y))];
            long sum = 0;
            for (int d = 1; d <= r; ++d) {
                const bool up = y - d >= above, low = y + d <= last;
                if (!up && !low)
                    continue;
                const Sample w = Sample(std::lround(m_weights[size_t(d)] / inside * 65536.0));
                sum += (up && low ? 2L : 1L) * w;
                taps.push_back({ up ? ringRow(y - d) : ringRow(y + d), up && low ? ringRow(y + d) : nullptr, w });
            }
            taps.push_back({ ringRow(y), nullptr, Sample(std::clamp(65536L - sum, 0L, 65535L)) });
        }
        for (size_t from = 0; from < stride; from += stripSamples) {
            const size_t to = std::min(stride, from + stripSamples);
            for (LONG y = band; y < bandEnd; ++y) {
                const std::vector<Tap>& taps = down[size_t(y - band)];
                BYTE* pixel = destination->GetBits(CPoint(target.left, target.top + y - rect.top));
                ApplyTaps(vector, wide, results.data(), taps.data(), taps.size(), from, to, Bias(taps.size()));
                SamplesToBytes(vector, pixel + from, results.data() + from, to - from);
            }
        }
    }
    return true;
}

} // namespace Raster
