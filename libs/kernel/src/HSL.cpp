#include "Kernel/HSL.h"

#include "Kernel/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VN_HSL_AVX2 1
#endif

namespace Kernel {

namespace {

int RoundToInt(double v)
{
    return int(std::floor(v + 0.5));
}

double HueChannel(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

BYTE ToByte(double unit)
{
    return BYTE(std::clamp(RoundToInt(unit * 255.0), 0, 255));
}

// Lightness (low byte) and saturation (high byte) of every pair of highest and
// lowest bytes, at [high * 256 + low], as RGBToHSL gives them.
const std::vector<uint16_t>& LightnessAndSaturation()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> made(65536);
        for (int high = 0; high < 256; ++high)
            for (int low = 0; low <= high; ++low) {
                int h, s, l;
                RGBToHSL(RGB(high, low, low), h, s, l);
                made[size_t(high * 256 + low)] = uint16_t(l | (s << 8));
            }
        return made;
    }();
    return table;
}

// The lowest and highest value, p and q, that a saturation and lightness give,
// each in 1/65025 of the whole range (1/255 of a byte): P | Q << 16.
inline uint32_t LowestAndHighest(int64_t s, int64_t l)
{
    const int64_t q = l <= 127 ? l * (255 + s) : 255 * l + 255 * s - l * s;
    const int64_t p = 510 * l - q;
    return uint32_t(p) | uint32_t(q) << 16;
}

// A result byte lies between the lowest byte p and the highest byte q that a
// saturation and lightness give, k sixtieths of the way (k = 0..60, from the
// hue): exactly (60 P + (Q - P) k + 7650) / 15300, rounded down, with P and Q
// the values p and q in 1/65025. That is (base + slope * k) >> 20, where base
// is the constant part a little above its exact value and slope the step
// rounded to nearest: the sum lies from 0 to 61 units of 2^-20 above the exact
// value times 2^20, and an exact value that is not a whole number is at least
// 68.5 units from the next one, so the bytes are exact. A whole number (the
// sum's low 20 bits at most 61) is a byte half way between two, which the
// conversions' doubles may round either way: those bytes are made by the
// conversion's arithmetic.
struct Mix
{
    uint32_t base;
    // The step as (slope & 0xFF) | (slope >> 8) << 16, so that a multiply-add of
    // 16-bit pairs with (k, k << 8) makes slope * k.
    uint32_t slope;
};

constexpr uint32_t s_fraction = (1u << 20) - 1;
constexpr uint32_t s_halfWay = 61;

// At [saturation * 256 + lightness].
const std::vector<Mix>& MixTable()
{
    static const std::vector<Mix> table = [] {
        std::vector<Mix> made(65536);
        for (int64_t s = 0; s < 256; ++s)
            for (int64_t l = 0; l < 256; ++l) {
                const uint32_t ends = LowestAndHighest(s, l);
                const int64_t p = ends & 0xFFFF, q = ends >> 16;
                const int64_t constant = 60 * p + 7650, step = q - p;
                const int64_t base = (constant * 1048576 + 15299) / 15300 + 30;
                const int64_t slope = (step * 1048576 + 7650) / 15300;
                made[size_t(s * 256 + l)] = { uint32_t(base), uint32_t((slope & 0xFF) | ((slope >> 8) << 16)) };
            }
        return made;
    }();
    return table;
}

// The quotients HSLToRGB divides out, made by the same divisions: every whole
// degree in turns, every byte in units.
struct Quotients
{
    double turns[360];
    double units[256];
};

const Quotients& TheQuotients()
{
    static const Quotients made = [] {
        Quotients q {};
        for (int d = 0; d < 360; ++d)
            q.turns[d] = double(d) / 360.0;
        for (int v = 0; v < 256; ++v)
            q.units[v] = double(v) / 255.0;
        return q;
    }();
    return made;
}

// One byte (0 red, 1 green, 2 blue) of HSLToRGB(degrees, saturation, lightness),
// by the same arithmetic, for a colour that is not grey: the quotients come
// from their table and the rounding down is done without a library call, which
// gives the same doubles and the same byte. Never inlined into the wider paths,
// where a compiler could fuse its multiplies and adds.
__attribute__((noinline)) BYTE HalfWayByte(const Quotients& quotients, int degrees, int c, int saturation,
                                           int lightness)
{
    const double hue = quotients.turns[degrees];
    const double s = quotients.units[saturation];
    const double l = quotients.units[lightness];
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const double v = HueChannel(p, q, c == 0 ? hue + 1.0 / 3.0 : c == 1 ? hue : hue - 1.0 / 3.0) * 255.0 + 0.5;
    // floor(v), v well inside the range of a 32-bit integer.
    const int whole = int(v);
    return BYTE(std::clamp(whole - (double(whole) > v ? 1 : 0), 0, 255));
}

// Where the saturation and lightness of a LightnessAndSaturation entry, shifted,
// are in the MixTable.
inline size_t ShiftedAt(uint16_t pair, int saturation, int lightness)
{
    const int l = std::clamp((pair & 0xFF) + lightness, 0, 255);
    const int s = std::clamp((pair >> 8) + saturation, 0, 255);
    return size_t(s * 256 + l);
}

// The sixtieths k for the red, green and blue of a hue in degrees 0..359: each
// byte's hue u (the hue turned by a third each way for red and blue) rises
// over 0..60, stays at 60 to 180, falls to 240 and stays at 0.
inline int HueSixtieths(int u)
{
    return std::clamp(std::min(u, 240 - u), 0, 60);
}

// The hue of a colour that is not grey, in whole degrees 0..359, rounded half
// up as RGBToHSL rounds it; false, with no hue, where it is exactly half way
// between two whole degrees, which RGBToHSL's sums in doubles decide.
inline bool WholeHue(int r, int g, int b, int high, int low, int& hue)
{
    // Sixty times the hue's sixth, rounded half up.
    const int d = high - low;
    int num, base;
    if (high == r) {
        num = g - b;
        base = g < b ? 360 : 0;
    } else if (high == g) {
        num = b - r;
        base = 120;
    } else {
        num = r - g;
        base = 240;
    }
    const int twice = 120 * num + d;
    if (twice % (2 * d) == 0)
        return false;
    const int q = twice / (2 * d) - (twice < 0 ? 1 : 0);
    hue = (q + base) % 360;
    return true;
}

// A byte of CFastHSLShift: k sixtieths (0..60) of the way from P to Q, the
// exact value rounded half up.
inline BYTE FastByte(int p, int q, int k)
{
    return BYTE((60 * p + (q - p) * k + 7650) / 15300);
}

// The vector paths make the same in single precision: the numerator is a
// whole number below 2^22 (exact), and its product with this reciprocal (no
// more than one ulp above 1/15300) lies at most 4e-5 above the exact quotient
// below 256, short of the next whole number (by at least 1/15300), so
// truncating it gives the same byte.
float FastScale()
{
    static const float scale = [] {
        const float rounded = 1.0f / 15300.0f;
        return double(rounded) * 15300.0 < 1.0 ? std::nextafter(rounded, 1.0f) : rounded;
    }();
    return scale;
}

} // namespace

void RGBToHSL(COLORREF colour, int& hue, int& saturation, int& lightness)
{
    const double r = double(colour & 0xFF) / 255.0;
    const double g = double((colour >> 8) & 0xFF) / 255.0;
    const double b = double((colour >> 16) & 0xFF) / 255.0;
    const double high = std::max({ r, g, b });
    const double low = std::min({ r, g, b });
    const double l = (high + low) / 2.0;
    lightness = RoundToInt(l * 255.0);
    if (high == low) {
        hue = 0;
        saturation = 0;
        return;
    }
    const double d = high - low;
    const double s = l > 0.5 ? d / (2.0 - high - low) : d / (high + low);
    double h;
    if (high == r)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (high == g)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    hue = RoundToInt(h * 60.0) % 360;
    saturation = std::clamp(RoundToInt(s * 255.0), 0, 255);
}

COLORREF HSLToRGB(double hue, double saturation, double lightness)
{
    if (!std::isfinite(hue))
        hue = 0.0;
    hue -= std::floor(hue);
    const double s = std::clamp(std::isnan(saturation) ? 0.0 : saturation, 0.0, 1.0);
    const double l = std::clamp(std::isnan(lightness) ? 0.0 : lightness, 0.0, 1.0);
    if (s == 0.0) {
        const BYTE v = ToByte(l);
        return RGB(v, v, v);
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return RGB(ToByte(HueChannel(p, q, hue + 1.0 / 3.0)), ToByte(HueChannel(p, q, hue)),
               ToByte(HueChannel(p, q, hue - 1.0 / 3.0)));
}

COLORREF HSLToRGB(int hue, int saturation, int lightness)
{
    const int degrees = ((hue % 360) + 360) % 360;
    return HSLToRGB(double(degrees) / 360.0, double(std::clamp(saturation, 0, 255)) / 255.0,
                    double(std::clamp(lightness, 0, 255)) / 255.0);
}

CHSLShift::CHSLShift(int hue, int saturation, int lightness)
    // A shift past a whole range saturates as the whole range does; held so,
    // no sum with a byte can overflow.
    : m_hue(hue), m_saturation(std::clamp(saturation, -255, 255)), m_lightness(std::clamp(lightness, -255, 255)),
      m_givenSaturation(saturation), m_givenLightness(lightness), m_turn(((hue % 360) + 360) % 360)
{
    const std::vector<uint16_t>& ls = LightnessAndSaturation();
    const std::vector<Mix>& mixes = MixTable();
    m_ends.resize(65536);
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low <= high; ++low) {
            const uint16_t pair = ls[size_t(high * 256 + low)];
            const Mix& mix = mixes[ShiftedAt(pair, m_saturation, m_lightness)];
            m_ends[size_t(high * 256 + low)] = mix.base | uint64_t(mix.slope) << 32;
        }
}

COLORREF CHSLShift::Converted(COLORREF colour) const
{
    int h, s, l;
    RGBToHSL(colour, h, s, l);
    return HSLToRGB(h + m_turn, std::clamp(s + m_saturation, 0, 255), std::clamp(l + m_lightness, 0, 255));
}

COLORREF CHSLShift::operator()(COLORREF colour) const
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int high = std::max({ r, g, b }), low = std::min({ r, g, b });
    int hue = 0;
    // An exact half is left to RGBToHSL, whose sums in doubles decide it.
    if (high != low && !WholeHue(r, g, b, high, low, hue))
        return Converted(colour);
    const int degrees = (hue + m_turn) % 360;
    const int k[3] = { HueSixtieths(degrees + 120 >= 360 ? degrees - 240 : degrees + 120), HueSixtieths(degrees),
                       HueSixtieths(degrees + 240 >= 360 ? degrees - 120 : degrees + 240) };
    const uint64_t ends = m_ends[size_t(high * 256 + low)];
    const uint32_t base = uint32_t(ends), slope = uint32_t(ends >> 32);
    const uint32_t whole = (slope & 0xFF) | ((slope >> 16) << 8);
    BYTE made[3];
    for (int c = 0; c < 3; ++c) {
        const uint32_t sum = base + whole * uint32_t(k[c]);
        made[c] = BYTE(sum >> 20);
        if ((sum & s_fraction) <= s_halfWay) {
            const uint16_t pair = LightnessAndSaturation()[size_t(high * 256 + low)];
            made[c] = HalfWayByte(TheQuotients(), degrees, c, std::clamp((pair >> 8) + m_saturation, 0, 255),
                                  std::clamp((pair & 0xFF) + m_lightness, 0, 255));
        }
    }
    return RGB(made[0], made[1], made[2]);
}

namespace {

#if defined(__SSE2__)
// The hue of eight pixels (their bytes, highest and lowest in 16-bit lanes) in
// whole degrees, 0..360 (360 for a red just below a turn) and 0 for greys,
// rounded half up: sixty times its sixth by a division in single precision
// (exact: the quotient of whole numbers below 2^16 rounds to a float that lies
// on the same side of every whole number). tie marks the hues exactly half way
// between two, which RGBToHSL's sums in doubles decide.
struct Hues8
{
    __m128i hue, tie;
};

inline Hues8 HuesOf8(__m128i r, __m128i g, __m128i b, __m128i high, __m128i low)
{
    const __m128i ones = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
    const __m128i c60 = _mm_set1_epi16(60), c120 = _mm_set1_epi16(120), c240 = _mm_set1_epi16(240),
                  c360 = _mm_set1_epi16(360);
    const __m128i d = _mm_sub_epi16(high, low);
    const __m128i isR = _mm_cmpeq_epi16(high, r);
    const __m128i isG = _mm_andnot_si128(isR, _mm_cmpeq_epi16(high, g));
    const __m128i isB = _mm_andnot_si128(_mm_or_si128(isR, isG), ones);
    const __m128i num = _mm_or_si128(_mm_or_si128(_mm_and_si128(isR, _mm_sub_epi16(g, b)),
                                                  _mm_and_si128(isG, _mm_sub_epi16(b, r))),
                                     _mm_and_si128(isB, _mm_sub_epi16(r, g)));
    const __m128i sector = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_and_si128(isR, _mm_cmpgt_epi16(b, g)), c360), _mm_and_si128(isG, c120)),
        _mm_and_si128(isB, c240));
    // q + 60 = (120 num + 121 d) / 2d, rounded down; the numerator is
    // positive and below 2^16.
    const __m128i grey = _mm_cmpeq_epi16(d, zero);
    const __m128i numerator = _mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(num, d), c120), d);
    const __m128i denominator = _mm_or_si128(_mm_slli_epi16(d, 1), _mm_and_si128(grey, c60));
    __m128i quotient[2], exact[2];
    for (int h = 0; h < 2; ++h) {
        const __m128 top = _mm_cvtepi32_ps(h ? _mm_unpackhi_epi16(numerator, zero)
                                             : _mm_unpacklo_epi16(numerator, zero));
        const __m128 under = _mm_cvtepi32_ps(h ? _mm_unpackhi_epi16(denominator, zero)
                                               : _mm_unpacklo_epi16(denominator, zero));
        quotient[h] = _mm_cvttps_epi32(_mm_div_ps(top, under));
        exact[h] = _mm_castps_si128(_mm_cmpeq_ps(_mm_mul_ps(_mm_cvtepi32_ps(quotient[h]), under), top));
    }
    const __m128i q = _mm_packs_epi32(quotient[0], quotient[1]);
    const __m128i hueTie = _mm_andnot_si128(grey, _mm_packs_epi32(exact[0], exact[1]));
    // The hue 0..360 (360 for a red just below a turn), 0 for greys, turned.
    const __m128i hue = _mm_andnot_si128(grey, _mm_add_epi16(_mm_sub_epi16(q, c60), sector));
    return { hue, hueTie };
}

// Eight pixels at a time, the hue in 16-bit lanes: its sixth by a division in
// single precision (exact: the quotient of whole numbers below 2^16 rounds to a
// float that lies on the same side of every whole number), the shift's table
// read a pixel at a time, the bytes in 32-bit lanes. A pixel with a value half
// way between two goes through the shift itself. Answers how many pixels it made.
size_t ShiftPixelsVector(const CHSLShift& shift, const uint64_t* ends, int turn, BYTE* out, const BYTE* in,
                         size_t count)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i turnBy = _mm_set1_epi16(short(turn));
    const __m128i c60 = _mm_set1_epi16(60), c120 = _mm_set1_epi16(120), c240 = _mm_set1_epi16(240),
                  c359 = _mm_set1_epi16(359), c360 = _mm_set1_epi16(360), zero = _mm_setzero_si128();
    const __m128i fraction = _mm_set1_epi32(int(s_fraction)), halfWay = _mm_set1_epi32(int(s_halfWay + 1));
    const auto wrap = [&](__m128i u) { return _mm_sub_epi16(u, _mm_and_si128(_mm_cmpgt_epi16(u, c359), c360)); };
    // Sixtieths of a byte's hue u in 0..359.
    const auto sixtieths = [&](__m128i u) {
        return _mm_max_epi16(_mm_min_epi16(_mm_min_epi16(u, _mm_sub_epi16(c240, u)), c60), zero);
    };
    // The pixels' bytes of one colour, from the two groups of four, in 16-bit lanes.
    const auto channel = [&](__m128i v0, __m128i v1, int shiftBy) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v0, shiftBy), byte),
                               _mm_and_si128(_mm_srli_epi32(v1, shiftBy), byte));
    };
    const auto load = [&](uint16_t at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ends + at)); };
    size_t i = 0;
    alignas(16) uint16_t index[8];
    // Four of the pixels from their table entries and sixtieths (the pairs k,
    // k << 8); hueTies has two bits for each pixel whose hue is half way.
    const auto made = [&](size_t first, __m128i bases, __m128i slopes, __m128i kR, __m128i kG, __m128i kB, __m128i v,
                          int hueTies) {
        const __m128i sumR = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kR));
        const __m128i sumG = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kG));
        const __m128i sumB = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kB));
        BYTE* to = out + (i + first) * 4;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_or_si128(_mm_or_si128(_mm_srli_epi32(sumB, 20), _mm_slli_epi32(_mm_srli_epi32(sumG, 20), 8)),
                                      _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(sumR, 20), 16),
                                                   _mm_and_si128(v, alphaBits))));
        const __m128i tieR = _mm_cmplt_epi32(_mm_and_si128(sumR, fraction), halfWay);
        const __m128i tieG = _mm_cmplt_epi32(_mm_and_si128(sumG, fraction), halfWay);
        const __m128i tieB = _mm_cmplt_epi32(_mm_and_si128(sumB, fraction), halfWay);
        if (!(hueTies | _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(tieR, tieG), tieB))))
            return;
        // Those pixels again, one at a time, from the colours read (the output
        // may be the input).
        alignas(16) uint32_t colours[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(colours), v);
        const int ties = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_or_si128(tieR, tieG), tieB)));
        for (int p = 0; p < 4; ++p)
            if ((hueTies & (3 << (2 * p))) || (ties & (1 << p))) {
                const uint32_t bgr = colours[p];
                const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                BYTE* pixel = to + p * 4;
                pixel[0] = BYTE(shifted >> 16);
                pixel[1] = BYTE(shifted >> 8);
                pixel[2] = BYTE(shifted);
            }
    };
    for (; i + 8 <= count; i += 8) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4 + 16));
        const __m128i b = channel(v0, v1, 0), g = channel(v0, v1, 8), r = channel(v0, v1, 16);
        const __m128i high = _mm_max_epi16(r, _mm_max_epi16(g, b));
        const __m128i low = _mm_min_epi16(r, _mm_min_epi16(g, b));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_or_si128(_mm_slli_epi16(high, 8), low));
        // Bases in the even 32-bit halves of the table's entries, slopes in the odd ones.
        __m128i bases[2], slopes[2];
        for (int h = 0; h < 2; ++h) {
            const __m128 lo = _mm_castsi128_ps(_mm_unpacklo_epi64(load(index[4 * h]), load(index[4 * h + 1])));
            const __m128 hi = _mm_castsi128_ps(_mm_unpacklo_epi64(load(index[4 * h + 2]), load(index[4 * h + 3])));
            bases[h] = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
            slopes[h] = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        const auto [hue, hueTie] = HuesOf8(r, g, b, high, low);
        const __m128i degrees = wrap(_mm_add_epi16(hue, turnBy));
        const __m128i kR = sixtieths(wrap(_mm_add_epi16(degrees, c120))), kG = sixtieths(degrees),
                      kB = sixtieths(wrap(_mm_add_epi16(degrees, c240)));
        // (k, k << 8) in each 32-bit lane, for the multiply-add.
        const __m128i kR8 = _mm_slli_epi16(kR, 8), kG8 = _mm_slli_epi16(kG, 8), kB8 = _mm_slli_epi16(kB, 8);
        const int hueTies = _mm_movemask_epi8(hueTie);
        made(0, bases[0], slopes[0], _mm_unpacklo_epi16(kR, kR8), _mm_unpacklo_epi16(kG, kG8),
             _mm_unpacklo_epi16(kB, kB8), v0, hueTies & 0xFF);
        made(4, bases[1], slopes[1], _mm_unpackhi_epi16(kR, kR8), _mm_unpackhi_epi16(kG, kG8),
             _mm_unpackhi_epi16(kB, kB8), v1, hueTies >> 8);
    }
    return i;
}
#endif

#if defined(__SSE2__)
// CFastHSLShift's bytes of four pixels from their table entries (P | Q << 16)
// and sixtieths (32-bit lanes), in single precision, all of it exact but the
// last product (see FastScale).
inline __m128i FastBytes4(__m128i ends, __m128i k, __m128 scale)
{
    const __m128 p = _mm_cvtepi32_ps(_mm_and_si128(ends, _mm_set1_epi32(0xFFFF)));
    const __m128 q = _mm_cvtepi32_ps(_mm_srli_epi32(ends, 16));
    const __m128 top = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p, _mm_set1_ps(60.0f)), _mm_set1_ps(7650.0f)),
                                  _mm_mul_ps(_mm_sub_ps(q, p), _mm_cvtepi32_ps(k)));
    return _mm_cvttps_epi32(_mm_mul_ps(top, scale));
}

// CFastHSLShift eight pixels at a time, as ShiftPixelsVector; a pixel whose hue
// is half way between two whole degrees goes through the shift itself.
size_t FastShiftPixelsVector(const CFastHSLShift& shift, const uint32_t* ends, int turn, BYTE* out, const BYTE* in,
                             size_t count)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i turnBy = _mm_set1_epi16(short(turn));
    const __m128i c60 = _mm_set1_epi16(60), c120 = _mm_set1_epi16(120), c240 = _mm_set1_epi16(240),
                  c359 = _mm_set1_epi16(359), c360 = _mm_set1_epi16(360), zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(FastScale());
    const auto wrap = [&](__m128i u) { return _mm_sub_epi16(u, _mm_and_si128(_mm_cmpgt_epi16(u, c359), c360)); };
    const auto sixtieths = [&](__m128i u) {
        return _mm_max_epi16(_mm_min_epi16(_mm_min_epi16(u, _mm_sub_epi16(c240, u)), c60), zero);
    };
    const auto channel = [&](__m128i v0, __m128i v1, int shiftBy) {
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v0, shiftBy), byte),
                               _mm_and_si128(_mm_srli_epi32(v1, shiftBy), byte));
    };
    alignas(16) uint16_t index[8];
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i v[2] = { _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4 + 16)) };
        const __m128i b = channel(v[0], v[1], 0), g = channel(v[0], v[1], 8), r = channel(v[0], v[1], 16);
        const __m128i high = _mm_max_epi16(r, _mm_max_epi16(g, b));
        const __m128i low = _mm_min_epi16(r, _mm_min_epi16(g, b));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_or_si128(_mm_slli_epi16(high, 8), low));
        const auto [hue, hueTie] = HuesOf8(r, g, b, high, low);
        const __m128i degrees = wrap(_mm_add_epi16(hue, turnBy));
        const __m128i kR = sixtieths(wrap(_mm_add_epi16(degrees, c120))), kG = sixtieths(degrees),
                      kB = sixtieths(wrap(_mm_add_epi16(degrees, c240)));
        BYTE* to = out + i * 4;
        for (int h = 0; h < 2; ++h) {
            const __m128i entries = _mm_setr_epi32(int(ends[index[4 * h]]), int(ends[index[4 * h + 1]]),
                                                   int(ends[index[4 * h + 2]]), int(ends[index[4 * h + 3]]));
            const auto k = [&](__m128i k16) {
                return h ? _mm_unpackhi_epi16(k16, zero) : _mm_unpacklo_epi16(k16, zero);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * h),
                             _mm_or_si128(_mm_or_si128(FastBytes4(entries, k(kB), scale),
                                                       _mm_slli_epi32(FastBytes4(entries, k(kG), scale), 8)),
                                          _mm_or_si128(_mm_slli_epi32(FastBytes4(entries, k(kR), scale), 16),
                                                       _mm_and_si128(v[h], alphaBits))));
        }
        if (const int ties = _mm_movemask_epi8(hueTie)) {
            // Those pixels again, one at a time, from the colours read (the
            // output may be the input).
            alignas(16) uint32_t colours[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(colours), v[0]);
            _mm_store_si128(reinterpret_cast<__m128i*>(colours + 4), v[1]);
            for (int p = 0; p < 8; ++p)
                if (ties & (1 << (2 * p))) {
                    const uint32_t bgr = colours[p];
                    const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                    to[p * 4] = BYTE(shifted >> 16);
                    to[p * 4 + 1] = BYTE(shifted >> 8);
                    to[p * 4 + 2] = BYTE(shifted);
                }
        }
    }
    return i;
}
#endif

#if defined(VN_HSL_AVX2)
#define VN_AVX2 __attribute__((target("avx2")))

// A hue 0..719 in 16-bit lanes brought into 0..359.
VN_AVX2 inline __m256i WrapWide(__m256i u)
{
    return _mm256_sub_epi16(
        u, _mm256_and_si256(_mm256_cmpgt_epi16(u, _mm256_set1_epi16(359)), _mm256_set1_epi16(360)));
}

// Sixtieths of a byte's hue u in 0..359.
VN_AVX2 inline __m256i SixtiethsWide(__m256i u)
{
    return _mm256_max_epi16(
        _mm256_min_epi16(_mm256_min_epi16(u, _mm256_sub_epi16(_mm256_set1_epi16(240), u)), _mm256_set1_epi16(60)),
        _mm256_setzero_si256());
}

// The bytes of one colour of sixteen pixels in 16-bit lanes.
VN_AVX2 inline __m256i ChannelWide(__m256i v0, __m256i v1, int shiftBy)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    return _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(v0, shiftBy), byte),
                              _mm256_and_si256(_mm256_srli_epi32(v1, shiftBy), byte));
}

// base + slope * k for the eight pixels of the low (second false) or high half.
VN_AVX2 inline __m256i SumWide(__m256i bases, __m256i slopes, __m256i k, bool second)
{
    const __m256i k8 = _mm256_slli_epi16(k, 8);
    const __m256i pair = second ? _mm256_unpackhi_epi16(k, k8) : _mm256_unpacklo_epi16(k, k8);
    return _mm256_add_epi32(bases, _mm256_madd_epi16(slopes, pair));
}

// The hue of sixteen pixels as HuesOf8 makes it.
struct Hues16
{
    __m256i hue, tie;
};

VN_AVX2 inline Hues16 HuesOf16(__m256i r, __m256i g, __m256i b, __m256i high, __m256i low)
{
    const __m256i ones = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    const __m256i c60 = _mm256_set1_epi16(60), c120 = _mm256_set1_epi16(120), c240 = _mm256_set1_epi16(240),
                  c360 = _mm256_set1_epi16(360);
    const __m256i d = _mm256_sub_epi16(high, low);
    const __m256i isR = _mm256_cmpeq_epi16(high, r);
    const __m256i isG = _mm256_andnot_si256(isR, _mm256_cmpeq_epi16(high, g));
    const __m256i isB = _mm256_andnot_si256(_mm256_or_si256(isR, isG), ones);
    const __m256i num = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(isR, _mm256_sub_epi16(g, b)),
                                                        _mm256_and_si256(isG, _mm256_sub_epi16(b, r))),
                                        _mm256_and_si256(isB, _mm256_sub_epi16(r, g)));
    const __m256i sector = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_and_si256(isR, _mm256_cmpgt_epi16(b, g)), c360),
                        _mm256_and_si256(isG, c120)),
        _mm256_and_si256(isB, c240));
    const __m256i grey = _mm256_cmpeq_epi16(d, zero);
    const __m256i numerator = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_add_epi16(num, d), c120), d);
    const __m256i denominator = _mm256_or_si256(_mm256_slli_epi16(d, 1), _mm256_and_si256(grey, c60));
    __m256i quotient[2], exact[2];
    for (int h = 0; h < 2; ++h) {
        const __m256 top = _mm256_cvtepi32_ps(h ? _mm256_unpackhi_epi16(numerator, zero)
                                                : _mm256_unpacklo_epi16(numerator, zero));
        const __m256 under = _mm256_cvtepi32_ps(h ? _mm256_unpackhi_epi16(denominator, zero)
                                                  : _mm256_unpacklo_epi16(denominator, zero));
        quotient[h] = _mm256_cvttps_epi32(_mm256_div_ps(top, under));
        exact[h] = _mm256_castps_si256(
            _mm256_cmp_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(quotient[h]), under), top, _CMP_EQ_OQ));
    }
    const __m256i q = _mm256_packs_epi32(quotient[0], quotient[1]);
    const __m256i hueTie = _mm256_andnot_si256(grey, _mm256_packs_epi32(exact[0], exact[1]));
    const __m256i hue = _mm256_andnot_si256(grey, _mm256_add_epi16(_mm256_sub_epi16(q, c60), sector));
    return { hue, hueTie };
}

// The same in the wider registers of AVX2, sixteen pixels at a time, for
// processors that have them (Kernel::IsAVX2Available). Packing 32-bit lanes
// into 16-bit ones works within each half of a register, so the 16-bit lanes
// hold the pixels out of order, and unpacking puts them back. A pixel with a
// value half way between two goes through the shift itself.
VN_AVX2 size_t ShiftPixelsWide(const CHSLShift& shift, const uint64_t* ends, int turn, BYTE* out, const BYTE* in,
                               size_t count)
{
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i turnBy = _mm256_set1_epi16(short(turn));
    const __m256i c120 = _mm256_set1_epi16(120), c240 = _mm256_set1_epi16(240), zero = _mm256_setzero_si256();
    const __m256i fraction = _mm256_set1_epi32(int(s_fraction)), halfWay = _mm256_set1_epi32(int(s_halfWay + 1));
    const int* entries = reinterpret_cast<const int*>(ends);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Fetched ahead, as in the path below.
        _mm_prefetch(reinterpret_cast<const char*>(in + i * 4) + 2048, _MM_HINT_T0);
        const __m256i v[2] = { _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4)),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4 + 32)) };
        const __m256i b = ChannelWide(v[0], v[1], 0), g = ChannelWide(v[0], v[1], 8),
                      r = ChannelWide(v[0], v[1], 16);
        const __m256i high = _mm256_max_epi16(r, _mm256_max_epi16(g, b));
        const __m256i low = _mm256_min_epi16(r, _mm256_min_epi16(g, b));
        const __m256i index = _mm256_or_si256(_mm256_slli_epi16(high, 8), low);
        const auto [hue, hueTie] = HuesOf16(r, g, b, high, low);
        const __m256i degrees = WrapWide(_mm256_add_epi16(hue, turnBy));
        const __m256i kR = SixtiethsWide(WrapWide(_mm256_add_epi16(degrees, c120))), kG = SixtiethsWide(degrees),
                      kB = SixtiethsWide(WrapWide(_mm256_add_epi16(degrees, c240)));
        for (int h = 0; h < 2; ++h) {
            const __m256i at = h ? _mm256_unpackhi_epi16(index, zero) : _mm256_unpacklo_epi16(index, zero);
            const __m256i bases = _mm256_i32gather_epi32(entries, at, 8);
            const __m256i slopes = _mm256_i32gather_epi32(entries + 1, at, 8);
            const __m256i sumR = SumWide(bases, slopes, kR, h), sumG = SumWide(bases, slopes, kG, h),
                          sumB = SumWide(bases, slopes, kB, h);
            BYTE* to = out + (i + 8 * size_t(h)) * 4;
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(to),
                _mm256_or_si256(
                    _mm256_or_si256(_mm256_srli_epi32(sumB, 20), _mm256_slli_epi32(_mm256_srli_epi32(sumG, 20), 8)),
                    _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(sumR, 20), 16),
                                    _mm256_and_si256(v[h], alphaBits))));
            const __m256i hueTies = h ? _mm256_unpackhi_epi16(hueTie, hueTie) : _mm256_unpacklo_epi16(hueTie, hueTie);
            const __m256i tie = _mm256_or_si256(
                _mm256_or_si256(hueTies, _mm256_cmpgt_epi32(halfWay, _mm256_and_si256(sumR, fraction))),
                _mm256_or_si256(_mm256_cmpgt_epi32(halfWay, _mm256_and_si256(sumG, fraction)),
                                _mm256_cmpgt_epi32(halfWay, _mm256_and_si256(sumB, fraction))));
            if (const int ties = _mm256_movemask_ps(_mm256_castsi256_ps(tie))) {
                // Those pixels again, one at a time, from the colours read (the
                // output may be the input).
                alignas(32) uint32_t colours[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(colours), v[h]);
                for (int p = 0; p < 8; ++p)
                    if (ties & (1 << p)) {
                        const uint32_t bgr = colours[p];
                        const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                        to[p * 4] = BYTE(shifted >> 16);
                        to[p * 4 + 1] = BYTE(shifted >> 8);
                        to[p * 4 + 2] = BYTE(shifted);
                    }
            }
        }
    }
    return i;
}
#endif

#if defined(VN_HSL_AVX2)
#define VN_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

// The low (second false) or high eight of sixteen 16-bit lanes, in 32-bit
// lanes in the pixels' order.
VN_AVX2 inline __m256i HalfOf(__m256i x, bool second)
{
    return second ? _mm256_unpackhi_epi16(x, _mm256_setzero_si256()) : _mm256_unpacklo_epi16(x, _mm256_setzero_si256());
}

// CFastHSLShift sixteen pixels at a time, as ShiftPixelsWide; a pixel whose
// hue is half way between two whole degrees goes through the shift itself.
VN_AVX2 size_t FastShiftPixelsWide(const CFastHSLShift& shift, const uint32_t* ends, int turn, BYTE* out,
                                   const BYTE* in, size_t count)
{
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i turnBy = _mm256_set1_epi16(short(turn));
    const __m256 scale = _mm256_set1_ps(FastScale());
    const __m256 c60 = _mm256_set1_ps(60.0f), c7650 = _mm256_set1_ps(7650.0f);
    const __m256i c1093 = _mm256_set1_epi32(1093);
    // As in FastShiftPixels512, for the sixth j of the turn.
    const __m256i evenSixths = _mm256_setr_epi32(0, 120, 120, 240, 240, 360, 0, 0);
    const __m256i placeLowest = _mm256_setr_epi32(0, 0, 16, 16, 8, 8, 0, 0);
    const __m256i placeHighest = _mm256_setr_epi32(16, 8, 8, 0, 0, 16, 0, 0);
    const __m256i placeBetween = _mm256_setr_epi32(8, 16, 0, 8, 16, 0, 0, 0);
    const int* entries = reinterpret_cast<const int*>(ends);
    // The table's entries and the hue of one block, a block ahead of their
    // use, as in FastShiftPixels512.
    struct Ahead
    {
        __m256i v[2], found[2], degrees, hueTie;
    };
    const auto ahead = [&](const BYTE* from) VN_AVX2_LAMBDA {
        _mm_prefetch(reinterpret_cast<const char*>(from) + 2048, _MM_HINT_T0);
        Ahead made;
        made.v[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        made.v[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
        const __m256i b = ChannelWide(made.v[0], made.v[1], 0), g = ChannelWide(made.v[0], made.v[1], 8),
                      r = ChannelWide(made.v[0], made.v[1], 16);
        const __m256i high = _mm256_max_epi16(r, _mm256_max_epi16(g, b));
        const __m256i low = _mm256_min_epi16(r, _mm256_min_epi16(g, b));
        const __m256i index = _mm256_or_si256(_mm256_slli_epi16(high, 8), low);
        for (int h = 0; h < 2; ++h)
            made.found[h] = _mm256_i32gather_epi32(entries, HalfOf(index, h), 4);
        const auto [hue, hueTie] = HuesOf16(r, g, b, high, low);
        made.degrees = WrapWide(_mm256_add_epi16(hue, turnBy));
        made.hueTie = hueTie;
        return made;
    };
    if (count < 16)
        return 0;
    Ahead next = ahead(in);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const Ahead now = next;
        if (i + 32 <= count)
            next = ahead(in + (i + 16) * 4);
        const __m256i* v = now.v;
        const __m256i degrees = now.degrees, hueTie = now.hueTie;
        BYTE* to = out + i * 4;
        for (int h = 0; h < 2; ++h) {
            // The lowest, highest and between byte, placed by the sixth, as
            // FastShiftPixels512 makes them.
            const __m256i found = now.found[h];
            const __m256i turned = HalfOf(degrees, h);
            const __m256i j = _mm256_srli_epi32(_mm256_madd_epi16(turned, c1093), 16);
            const __m256i m =
                _mm256_abs_epi32(_mm256_sub_epi32(turned, _mm256_permutevar8x32_epi32(evenSixths, j)));
            const __m256 p = _mm256_cvtepi32_ps(_mm256_and_si256(found, _mm256_set1_epi32(0xFFFF)));
            const __m256 q = _mm256_cvtepi32_ps(_mm256_srli_epi32(found, 16));
            const __m256 lowest = _mm256_add_ps(_mm256_mul_ps(p, c60), c7650);
            const __m256 highest = _mm256_add_ps(_mm256_mul_ps(q, c60), c7650);
            const __m256 between =
                _mm256_add_ps(lowest, _mm256_mul_ps(_mm256_sub_ps(q, p), _mm256_cvtepi32_ps(m)));
            const auto placed = [&](__m256 top, __m256i place) VN_AVX2_LAMBDA {
                return _mm256_sllv_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(top, scale)),
                                         _mm256_permutevar8x32_epi32(place, j));
            };
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(to + 32 * h),
                _mm256_or_si256(_mm256_or_si256(placed(lowest, placeLowest), placed(highest, placeHighest)),
                                _mm256_or_si256(placed(between, placeBetween), _mm256_and_si256(v[h], alphaBits))));
        }
        if (const unsigned ties = unsigned(_mm256_movemask_epi8(hueTie))) {
            // Those pixels again, one at a time, from the colours read (the
            // output may be the input). The 16-bit lanes hold pixels 0-3, 8-11,
            // 4-7 and 12-15, as the packs left them.
            alignas(32) uint32_t colours[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(colours), v[0]);
            _mm256_store_si256(reinterpret_cast<__m256i*>(colours + 8), v[1]);
            for (int lane = 0; lane < 16; ++lane)
                if (ties & (1u << (2 * lane))) {
                    const int p = (lane & 3) | (lane & 4) << 1 | (lane & 8) >> 1;
                    const uint32_t bgr = colours[p];
                    const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                    to[p * 4] = BYTE(shifted >> 16);
                    to[p * 4 + 1] = BYTE(shifted >> 8);
                    to[p * 4 + 2] = BYTE(shifted);
                }
        }
    }
    return i;
}
#endif

#if defined(VN_HSL_AVX2)
// The compiler's AVX-512 shifts, minima, maxima and conversions start from an
// undefined register that it then warns is, or may be, used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#define VN_AVX512 __attribute__((target("avx512f,avx512bw,avx2")))
#define VN_AVX512_LAMBDA __attribute__((target("avx512f,avx512bw,avx2"), always_inline))

// The hue of sixteen pixels in 32-bit lanes as HuesOf8 makes it, turned by
// turn degrees (0..359) and brought into 0..359.
struct Hues16x32
{
    __m512i degrees;
    __mmask16 tie;
};

VN_AVX512 inline Hues16x32 TurnedHuesOf16x32(__m512i r, __m512i g, __m512i b, __m512i high, __m512i low,
                                             __m512i turn)
{
    const __m512i c60 = _mm512_set1_epi32(60), c120 = _mm512_set1_epi32(120), c359 = _mm512_set1_epi32(359),
                  c360 = _mm512_set1_epi32(360);
    const __m512i d = _mm512_sub_epi32(high, low);
    const __mmask16 isR = _mm512_cmpeq_epi32_mask(high, r);
    const __mmask16 isG = _mm512_kandn(isR, _mm512_cmpeq_epi32_mask(high, g));
    __m512i num = _mm512_sub_epi32(r, g);
    num = _mm512_mask_sub_epi32(num, isR, g, b);
    num = _mm512_mask_sub_epi32(num, isG, b, r);
    // The sixth's start, less 60, turned: 180 for blue, 60 for green, -60 for
    // red, 300 for a red just below a turn.
    __m512i start = _mm512_add_epi32(turn, _mm512_set1_epi32(180));
    start = _mm512_mask_add_epi32(start, isG, turn, c60);
    start = _mm512_mask_sub_epi32(start, isR, turn, c60);
    start = _mm512_mask_add_epi32(start, _mm512_kand(isR, _mm512_cmpgt_epi32_mask(b, g)), turn,
                                  _mm512_set1_epi32(300));
    // q + 60 = (120 num + 121 d) / 2d, rounded down, as in the paths above.
    const __mmask16 colour = _mm512_test_epi32_mask(d, d);
    const __m512i numerator = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_add_epi32(num, d), c120), d);
    const __m512i denominator = _mm512_mask_mov_epi32(c60, colour, _mm512_slli_epi32(d, 1));
    // By a division in single precision, exact as in HuesOf8; a whole
    // quotient is a tie.
    const __m512i q =
        _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(numerator), _mm512_cvtepi32_ps(denominator)));
    const __mmask16 hueTie = _mm512_mask_cmpeq_epi32_mask(colour, _mm512_mullo_epi32(q, denominator), numerator);
    // Greys have hue 0.
    const __m512i degrees = _mm512_mask_add_epi32(turn, colour, q, start);
    return { _mm512_mask_sub_epi32(degrees, _mm512_cmpgt_epi32_mask(degrees, c359), degrees, c360), hueTie };
}

// The same in the registers of AVX-512, sixteen pixels at a time with every
// value in a 32-bit lane, so nothing is packed or put back in order; the
// table's entries are gathered whole, eight at a time, and the bases and
// slopes parted by permutes. For processors that have it
// (Kernel::IsAVX512VBMIAvailable). A pixel with a value half way between two
// goes through the shift itself.
VN_AVX512 size_t ShiftPixels512(const CHSLShift& shift, const uint64_t* ends, int turn, int saturation,
                                int lightness, BYTE* out, const BYTE* in, size_t count)
{
    const __m512i byte = _mm512_set1_epi32(0xFF);
    const __m512i alphaBits = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i turnBy = _mm512_set1_epi32(turn);
    const __m512i c60 = _mm512_set1_epi32(60), c120 = _mm512_set1_epi32(120), c240 = _mm512_set1_epi32(240),
                  c359 = _mm512_set1_epi32(359), c360 = _mm512_set1_epi32(360), zero = _mm512_setzero_si512();
    const __m512i fraction = _mm512_set1_epi32(int(s_fraction)), halfWay = _mm512_set1_epi32(int(s_halfWay + 1));
    const uint16_t* pairs = LightnessAndSaturation().data();
    const Quotients& quotients = TheQuotients();
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    // For each sixth j of the turn: 60 times j rounded up to even, and where
    // the lowest, highest and between bytes go (blue 0, green 8, red 16).
    const __m512i c1093 = _mm512_set1_epi32(1093), k60 = _mm512_set1_epi32(60 | 60 << 24);
    const __m512i evenSixths = _mm512_setr_epi32(0, 120, 120, 240, 240, 360, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeLowest = _mm512_setr_epi32(0, 0, 16, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeHighest = _mm512_setr_epi32(16, 8, 8, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeBetween = _mm512_setr_epi32(8, 16, 0, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const auto wrap = [&](__m512i u) VN_AVX512_LAMBDA {
        return _mm512_mask_sub_epi32(u, _mm512_cmpgt_epi32_mask(u, c359), u, c360);
    };
    const auto sixtieths = [&](__m512i u) VN_AVX512_LAMBDA {
        return _mm512_max_epi32(_mm512_min_epi32(_mm512_min_epi32(u, _mm512_sub_epi32(c240, u)), c60), zero);
    };
    // base + slope * k, the slope as 16-bit pairs for the multiply-add with (k, k << 8).
    const auto sum = [&](__m512i bases, __m512i slopes, __m512i k) VN_AVX512_LAMBDA {
        return _mm512_add_epi32(bases, _mm512_madd_epi16(slopes, _mm512_or_si512(k, _mm512_slli_epi32(k, 24))));
    };
    // The work up to the hue: table entries (bases and slopes at the pixels'
    // highest and lowest bytes, which index holds), the hue turned and which
    // pixels have a hue half way between two.
    struct Front
    {
        __m512i index, bases, slopes, degrees;
        __mmask16 hueTie;
    };
    const auto front = [&](__m512i v) VN_AVX512_LAMBDA {
        const __m512i b = _mm512_and_si512(v, byte), g = _mm512_and_si512(_mm512_srli_epi32(v, 8), byte),
                      r = _mm512_and_si512(_mm512_srli_epi32(v, 16), byte);
        const __m512i high = _mm512_max_epi32(r, _mm512_max_epi32(g, b));
        const __m512i low = _mm512_min_epi32(r, _mm512_min_epi32(g, b));
        const __m512i index = _mm512_or_si512(_mm512_slli_epi32(high, 8), low);
        const __m512i lo = _mm512_i32gather_epi64(_mm512_castsi512_si256(index), ends, 8);
        const __m512i hi = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), ends, 8);
        const __m512i bases = _mm512_permutex2var_epi32(lo, evens, hi);
        const __m512i slopes = _mm512_permutex2var_epi32(lo, odds, hi);
        const auto [degrees, hueTie] = TurnedHuesOf16x32(r, g, b, high, low, turnBy);
        return Front { index, bases, slopes, degrees, hueTie };
    };
    // A block of sixteen pixels with a value half way between two made right,
    // from its colours: pixels whose hue is half way through the shift itself,
    // bytes half way by the conversion's arithmetic.
    const auto fix = [&](const uint32_t* colours, BYTE* to) VN_AVX512_LAMBDA {
        const auto [index, bases, slopes, degrees, hueTie] = front(_mm512_load_si512(colours));
        if (hueTie) {
            // Those pixels again, one at a time, from the colours read (the
            // output may be the input).
            for (int p = 0; p < 16; ++p)
                if (hueTie & (1u << p)) {
                    const uint32_t bgr = colours[p];
                    const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                    to[p * 4] = BYTE(shifted >> 16);
                    to[p * 4 + 1] = BYTE(shifted >> 8);
                    to[p * 4 + 2] = BYTE(shifted);
                }
        }
        // The sums for each colour, to find which bytes tie.
        const __m512i sumR = sum(bases, slopes, sixtieths(wrap(_mm512_add_epi32(degrees, c120))));
        const __m512i sumG = sum(bases, slopes, sixtieths(degrees));
        const __m512i sumB = sum(bases, slopes, sixtieths(wrap(_mm512_add_epi32(degrees, c240))));
        const __mmask16 tie[3] = { _mm512_cmplt_epi32_mask(_mm512_and_si512(sumR, fraction), halfWay),
                                   _mm512_cmplt_epi32_mask(_mm512_and_si512(sumG, fraction), halfWay),
                                   _mm512_cmplt_epi32_mask(_mm512_and_si512(sumB, fraction), halfWay) };
        if (const __mmask16 byteTies = _mm512_kandn(hueTie, _mm512_kor(_mm512_kor(tie[0], tie[1]), tie[2]))) {
            // Only the bytes half way, by the conversion's arithmetic, from the
            // hue found and the shifted saturation and lightness.
            alignas(64) uint32_t at[16], turned[16];
            _mm512_store_si512(at, index);
            _mm512_store_si512(turned, degrees);
            for (unsigned left = byteTies; left; left &= left - 1) {
                const int p = __builtin_ctz(left);
                const uint16_t pair = pairs[at[p]];
                const int s = std::clamp((pair >> 8) + saturation, 0, 255);
                const int l = std::clamp((pair & 0xFF) + lightness, 0, 255);
                for (int c = 0; c < 3; ++c)
                    if (tie[c] & (1u << p))
                        to[p * 4 + 2 - c] = HalfWayByte(quotients, int(turned[p]), c, s, l);
            }
        }
    };
    // Blocks with a value half way are kept (their colours, as the output may
    // be the input) without a branch and made right in a batch: a branch taken
    // for one block in ten would throw away the work the processor has under
    // way on the blocks after it.
    constexpr size_t kept = 32;
    alignas(64) uint32_t keptColours[kept][16];
    size_t keptAt[kept];
    size_t held = 0;
    const auto fixKept = [&]() VN_AVX512_LAMBDA {
        for (size_t k = 0; k < held; ++k)
            fix(keptColours[k], out + keptAt[k] * 4);
        held = 0;
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // The gathers hold the processor's line fills, so the pixels are
        // fetched well ahead rather than left to the stream's own prefetch
        // (a third faster here).
        _mm_prefetch(reinterpret_cast<const char*>(in + i * 4) + 2048, _MM_HINT_T0);
        const __m512i v = _mm512_loadu_si512(in + i * 4);
        const Front f = front(v);
        const __m512i bases = f.bases, slopes = f.slopes, degrees = f.degrees;
        // Of the three bytes one is the lowest the saturation and lightness
        // give (k = 0), one the highest (k = 60) and one lies between, at m
        // sixtieths; which is which follows from the sixth of the turn the hue
        // is in, j = degrees / 60 (exactly degrees * 1093 >> 16 for 0..359),
        // and m = |degrees - 60 (j rounded up to even)|.
        const __m512i j = _mm512_srli_epi32(_mm512_madd_epi16(degrees, c1093), 16);
        const __m512i m = _mm512_abs_epi32(_mm512_sub_epi32(degrees, _mm512_permutexvar_epi32(j, evenSixths)));
        const __m512i sumQ = _mm512_add_epi32(bases, _mm512_madd_epi16(slopes, k60));
        const __m512i sumM = sum(bases, slopes, m);
        BYTE* to = out + i * 4;
        _mm512_storeu_si512(
            to, _mm512_or_si512(
                    _mm512_ternarylogic_epi32(
                        _mm512_sllv_epi32(_mm512_srli_epi32(bases, 20), _mm512_permutexvar_epi32(j, placeLowest)),
                        _mm512_sllv_epi32(_mm512_srli_epi32(sumQ, 20), _mm512_permutexvar_epi32(j, placeHighest)),
                        _mm512_sllv_epi32(_mm512_srli_epi32(sumM, 20), _mm512_permutexvar_epi32(j, placeBetween)),
                        0xFE),
                    _mm512_and_si512(v, alphaBits)));
        const __mmask16 anyTie = _mm512_kor(
            _mm512_kor(_mm512_cmplt_epi32_mask(_mm512_and_si512(bases, fraction), halfWay),
                       _mm512_cmplt_epi32_mask(_mm512_and_si512(sumQ, fraction), halfWay)),
            _mm512_cmplt_epi32_mask(_mm512_and_si512(sumM, fraction), halfWay));
        _mm512_store_si512(keptColours[held], v);
        keptAt[held] = i;
        held += _mm512_kortestz(anyTie, f.hueTie) ? 0 : 1;
        if (held == kept)
            fixKept();
    }
    fixKept();
    return i;
}

// RGBToHSL's hue of sixteen pixels by its own arithmetic in doubles, every
// step rounded as the scalar code rounds it (none fused), for the pixels whose
// hue is half way between two whole degrees; greys come out as anything.
VN_AVX512 __m512i ConvertedHues(__m512i r, __m512i g, __m512i b)
{
    constexpr int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512d c255 = _mm512_set1_pd(255.0);
    __m256i made[2];
    for (int h = 0; h < 2; ++h) {
        const auto unit = [&](__m512i c) VN_AVX512_LAMBDA {
            const __m256i half = h ? _mm512_extracti64x4_epi64(c, 1) : _mm512_castsi512_si256(c);
            return _mm512_div_round_pd(_mm512_cvtepi32_pd(half), c255, nearest);
        };
        const __m512d rd = unit(r), gd = unit(g), bd = unit(b);
        const __m512d high = _mm512_max_pd(rd, _mm512_max_pd(gd, bd));
        const __m512d low = _mm512_min_pd(rd, _mm512_min_pd(gd, bd));
        const __m512d d = _mm512_sub_round_pd(high, low, nearest);
        const __mmask8 isR = _mm512_cmp_pd_mask(high, rd, _CMP_EQ_OQ);
        const __mmask8 isG = __mmask8(~isR & _mm512_cmp_pd_mask(high, gd, _CMP_EQ_OQ));
        __m512d num = _mm512_sub_round_pd(rd, gd, nearest);
        num = _mm512_mask_sub_round_pd(num, isG, bd, rd, nearest);
        num = _mm512_mask_sub_round_pd(num, isR, gd, bd, nearest);
        __m512d sixth = _mm512_set1_pd(4.0);
        sixth = _mm512_mask_mov_pd(sixth, isG, _mm512_set1_pd(2.0));
        sixth = _mm512_mask_mov_pd(sixth, isR, _mm512_setzero_pd());
        sixth = _mm512_mask_mov_pd(sixth, __mmask8(isR & _mm512_cmp_pd_mask(gd, bd, _CMP_LT_OQ)), _mm512_set1_pd(6.0));
        const __m512d turns = _mm512_add_round_pd(_mm512_div_round_pd(num, d, nearest), sixth, nearest);
        const __m512d degrees = _mm512_add_round_pd(_mm512_mul_round_pd(turns, _mm512_set1_pd(60.0), nearest),
                                                    _mm512_set1_pd(0.5), nearest);
        made[h] = _mm512_cvt_roundpd_epi32(degrees, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    }
    const __m512i hue = _mm512_inserti64x4(_mm512_castsi256_si512(made[0]), made[1], 1);
    return _mm512_mask_sub_epi32(hue, _mm512_cmpgt_epi32_mask(hue, _mm512_set1_epi32(359)), hue,
                                 _mm512_set1_epi32(360));
}

// CFastHSLShift sixteen pixels at a time in 32-bit lanes, as ShiftPixels512
// places the lowest, highest and between byte; one gather of the 32-bit
// entries. Every byte is made here: hues half way between two whole degrees by
// ConvertedHues, in the few blocks that have one.
VN_AVX512 size_t FastShiftPixels512(const uint32_t* ends, int turn, BYTE* out, const BYTE* in, size_t count)
{
    const __m512i byte = _mm512_set1_epi32(0xFF);
    const __m512i alphaBits = _mm512_set1_epi32(int(0xFF000000u));
    const __m512i turnBy = _mm512_set1_epi32(turn);
    const __m512i c359 = _mm512_set1_epi32(359), c360 = _mm512_set1_epi32(360);
    const __m512 scale = _mm512_set1_ps(FastScale());
    const __m512 c60 = _mm512_set1_ps(60.0f), c7650 = _mm512_set1_ps(7650.0f);
    const __m512i c1093 = _mm512_set1_epi32(1093);
    const __m512i evenSixths = _mm512_setr_epi32(0, 120, 120, 240, 240, 360, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeLowest = _mm512_setr_epi32(0, 0, 16, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeHighest = _mm512_setr_epi32(16, 8, 8, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i placeBetween = _mm512_setr_epi32(8, 16, 0, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const int* entries = reinterpret_cast<const int*>(ends);
    // The table's entries and the hue of one block, gathered a block ahead of
    // their use, so the gather's wait overlaps the block before.
    struct Ahead
    {
        __m512i v, found, degrees;
    };
    const auto ahead = [&](const BYTE* from) VN_AVX512_LAMBDA {
        _mm_prefetch(reinterpret_cast<const char*>(from) + 2048, _MM_HINT_T0);
        const __m512i v = _mm512_loadu_si512(from);
        const __m512i b = _mm512_and_si512(v, byte), g = _mm512_and_si512(_mm512_srli_epi32(v, 8), byte),
                      r = _mm512_and_si512(_mm512_srli_epi32(v, 16), byte);
        const __m512i high = _mm512_max_epi32(r, _mm512_max_epi32(g, b));
        const __m512i low = _mm512_min_epi32(r, _mm512_min_epi32(g, b));
        const __m512i found = _mm512_i32gather_epi32(_mm512_or_si512(_mm512_slli_epi32(high, 8), low), entries, 4);
        auto [degrees, hueTie] = TurnedHuesOf16x32(r, g, b, high, low, turnBy);
        if (hueTie) {
            const __m512i turned = _mm512_add_epi32(ConvertedHues(r, g, b), turnBy);
            degrees = _mm512_mask_mov_epi32(
                degrees, hueTie, _mm512_mask_sub_epi32(turned, _mm512_cmpgt_epi32_mask(turned, c359), turned, c360));
        }
        return Ahead { v, found, degrees };
    };
    if (count < 16)
        return 0;
    Ahead next = ahead(in);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto [v, found, degrees] = next;
        if (i + 32 <= count)
            next = ahead(in + (i + 16) * 4);
        // Which byte is the lowest (k = 0), the highest (k = 60) and the one
        // between (m sixtieths), from the sixth of the turn, as ShiftPixels512.
        const __m512i j = _mm512_srli_epi32(_mm512_madd_epi16(degrees, c1093), 16);
        const __m512i m = _mm512_abs_epi32(_mm512_sub_epi32(degrees, _mm512_permutexvar_epi32(j, evenSixths)));
        const __m512 p = _mm512_cvtepi32_ps(_mm512_and_si512(found, _mm512_set1_epi32(0xFFFF)));
        const __m512 q = _mm512_cvtepi32_ps(_mm512_srli_epi32(found, 16));
        const __m512 lowest = _mm512_add_ps(_mm512_mul_ps(p, c60), c7650);
        const __m512 highest = _mm512_add_ps(_mm512_mul_ps(q, c60), c7650);
        const __m512 between = _mm512_add_ps(lowest, _mm512_mul_ps(_mm512_sub_ps(q, p), _mm512_cvtepi32_ps(m)));
        const auto bytes = [&](__m512 top) VN_AVX512_LAMBDA {
            return _mm512_cvttps_epi32(_mm512_mul_ps(top, scale));
        };
        _mm512_storeu_si512(
            out + i * 4,
            _mm512_or_si512(
                _mm512_ternarylogic_epi32(
                    _mm512_sllv_epi32(bytes(lowest), _mm512_permutexvar_epi32(j, placeLowest)),
                    _mm512_sllv_epi32(bytes(highest), _mm512_permutexvar_epi32(j, placeHighest)),
                    _mm512_sllv_epi32(bytes(between), _mm512_permutexvar_epi32(j, placeBetween)), 0xFE),
                _mm512_and_si512(v, alphaBits)));
    }
    return i;
}
#pragma GCC diagnostic pop
#endif

// The pixels from first on one at a time, alpha (with four bytes to a pixel)
// copied: what the vector paths leave, and rows of three bytes to a pixel.
template <class Shift>
void ShiftEachPixel(const Shift& shift, BYTE* out, const BYTE* in, size_t first, size_t count, int bytesPerPixel)
{
    const size_t step = size_t(bytesPerPixel);
    for (size_t i = first; i < count; ++i) {
        const BYTE* from = in + i * step;
        BYTE* to = out + i * step;
        const COLORREF made = shift(RGB(from[2], from[1], from[0]));
        to[0] = BYTE(made >> 16);
        to[1] = BYTE(made >> 8);
        to[2] = BYTE(made);
        if (bytesPerPixel == 4)
            to[3] = from[3];
    }
}

} // namespace

CFastHSLShift::CFastHSLShift(int hue, int saturation, int lightness)
    : m_hue(hue), m_givenSaturation(saturation), m_givenLightness(lightness), m_turn(((hue % 360) + 360) % 360)
{
    const int ds = std::clamp(saturation, -255, 255), dl = std::clamp(lightness, -255, 255);
    const std::vector<uint16_t>& ls = LightnessAndSaturation();
    m_ends.resize(65536);
    for (int high = 0; high < 256; ++high)
        for (int low = 0; low <= high; ++low) {
            const uint16_t pair = ls[size_t(high * 256 + low)];
            m_ends[size_t(high * 256 + low)] =
                LowestAndHighest(std::clamp((pair >> 8) + ds, 0, 255), std::clamp((pair & 0xFF) + dl, 0, 255));
        }
}

COLORREF CFastHSLShift::operator()(COLORREF colour) const
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int high = std::max({ r, g, b }), low = std::min({ r, g, b });
    int hue = 0;
    if (high != low && !WholeHue(r, g, b, high, low, hue)) {
        int s, l;
        RGBToHSL(colour, hue, s, l);
    }
    const int degrees = (hue + m_turn) % 360;
    const uint32_t ends = m_ends[size_t(high * 256 + low)];
    const int p = int(ends & 0xFFFF), q = int(ends >> 16);
    return RGB(FastByte(p, q, HueSixtieths(degrees + 120 >= 360 ? degrees - 240 : degrees + 120)),
               FastByte(p, q, HueSixtieths(degrees)),
               FastByte(p, q, HueSixtieths(degrees + 240 >= 360 ? degrees - 120 : degrees + 240)));
}

void CFastHSLShift::ShiftPixels(BYTE* out, const BYTE* in, size_t count, int bytesPerPixel) const
{
    size_t i = 0;
#if defined(VN_HSL_AVX2)
    if (bytesPerPixel == 4 && IsAVX512VBMIAvailable())
        i = FastShiftPixels512(m_ends.data(), m_turn, out, in, count);
    if (bytesPerPixel == 4 && IsAVX2Available())
        i += FastShiftPixelsWide(*this, m_ends.data(), m_turn, out + i * 4, in + i * 4, count - i);
#endif
#if defined(__SSE2__)
    if (bytesPerPixel == 4 && IsSSEAvailable())
        i += FastShiftPixelsVector(*this, m_ends.data(), m_turn, out + i * 4, in + i * 4, count - i);
#endif
    ShiftEachPixel(*this, out, in, i, count, bytesPerPixel);
}

void CHSLShift::ShiftPixels(BYTE* out, const BYTE* in, size_t count, int bytesPerPixel) const
{
    size_t i = 0;
#if defined(VN_HSL_AVX2)
    if (bytesPerPixel == 4 && IsAVX512VBMIAvailable())
        i = ShiftPixels512(*this, m_ends.data(), m_turn, m_saturation, m_lightness, out, in, count);
    if (bytesPerPixel == 4 && IsAVX2Available())
        i += ShiftPixelsWide(*this, m_ends.data(), m_turn, out + i * 4, in + i * 4, count - i);
#endif
#if defined(__SSE2__)
    if (bytesPerPixel == 4 && IsSSEAvailable())
        i += ShiftPixelsVector(*this, m_ends.data(), m_turn, out + i * 4, in + i * 4, count - i);
#endif
    ShiftEachPixel(*this, out, in, i, count, bytesPerPixel);
}

} // namespace Kernel
