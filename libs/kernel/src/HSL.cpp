#include "Kernel/HSL.h"

#include "Kernel/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// A result byte lies between the lowest byte p and the highest byte q that a
// saturation and lightness give, k sixtieths of the way (k = 0..60, from the
// hue): exactly (60 P + (Q - P) k + 7650) / 15300, rounded down, with P and Q
// the values p and q in 1/65025. That is (base + slope * k) >> 20, where base
// is the constant part a little above its exact value and slope the step
// rounded to nearest: the sum lies from 0 to 61 units of 2^-20 above the exact
// value times 2^20, and an exact value that is not a whole number is at least
// 68.5 units from the next one, so the bytes are exact. A whole number (the
// sum's low 20 bits at most 61) is a byte half way between two, which the
// conversions' doubles may round either way: those pixels are converted.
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
                const int64_t q = l <= 127 ? l * (255 + s) : 255 * l + 255 * s - l * s;
                const int64_t p = 510 * l - q;
                const int64_t constant = 60 * p + 7650, step = q - p;
                const int64_t base = (constant * 1048576 + 15299) / 15300 + 30;
                const int64_t slope = (step * 1048576 + 7650) / 15300;
                made[size_t(s * 256 + l)] = { uint32_t(base), uint32_t((slope & 0xFF) | ((slope >> 8) << 16)) };
            }
        return made;
    }();
    return table;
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
    : m_hue(hue), m_saturation(saturation), m_lightness(lightness), m_turn(((hue % 360) + 360) % 360)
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
    return HSLToRGB(h + m_hue, std::clamp(s + m_saturation, 0, 255), std::clamp(l + m_lightness, 0, 255));
}

COLORREF CHSLShift::operator()(COLORREF colour) const
{
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int high = std::max({ r, g, b }), low = std::min({ r, g, b });
    int hue = 0;
    if (high != low) {
        // Sixty times the hue's sixth, rounded half up as RGBToHSL rounds it; an
        // exact half is left to RGBToHSL, whose sums in doubles decide it.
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
            return Converted(colour);
        const int q = twice / (2 * d) - (twice < 0 ? 1 : 0);
        hue = (q + base) % 360;
    }
    const int degrees = (hue + m_turn) % 360;
    const int k[3] = { HueSixtieths(degrees + 120 >= 360 ? degrees - 240 : degrees + 120), HueSixtieths(degrees),
                       HueSixtieths(degrees + 240 >= 360 ? degrees - 120 : degrees + 240) };
    const uint64_t ends = m_ends[size_t(high * 256 + low)];
    const uint32_t base = uint32_t(ends), slope = uint32_t(ends >> 32);
    const uint32_t whole = (slope & 0xFF) | ((slope >> 16) << 8);
    uint32_t made[3];
    for (int c = 0; c < 3; ++c) {
        made[c] = base + whole * uint32_t(k[c]);
        if ((made[c] & s_fraction) <= s_halfWay) {
            // The hue is exact; saturation and lightness are the table's.
            const uint16_t pair = LightnessAndSaturation()[size_t(high * 256 + low)];
            return HSLToRGB(degrees, std::clamp((pair >> 8) + m_saturation, 0, 255),
                            std::clamp((pair & 0xFF) + m_lightness, 0, 255));
        }
    }
    return RGB(made[0] >> 20, made[1] >> 20, made[2] >> 20);
}

namespace {

#if defined(__SSE2__)
// Four pixels at a time: the hue's sixth by a division in single precision
// (exact: the quotient of whole numbers below 2^16 rounds to a float that lies
// on the same side of every whole number), the shift's table read a pixel at a
// time. A pixel with a value half way between two goes through the shift
// itself.
// Answers how many pixels it made.
size_t ShiftPixelsVector(const CHSLShift& shift, const uint64_t* ends, int turn, BYTE* out, const BYTE* in,
                         size_t count)
{
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i turnBy = _mm_set1_epi32(turn);
    const __m128i c60 = _mm_set1_epi32(60), c120 = _mm_set1_epi32(120), c240 = _mm_set1_epi32(240),
                  c359 = _mm_set1_epi32(359), c360 = _mm_set1_epi32(360), zero = _mm_setzero_si128();
    // Sixtieths of a byte's hue u in 0..359, and as the pair (k, k << 8).
    const auto sixtieths = [&](__m128i u) {
        const __m128i k = _mm_max_epi16(_mm_min_epi16(_mm_min_epi16(u, _mm_sub_epi32(c240, u)), c60), zero);
        return _mm_or_si128(k, _mm_slli_epi32(k, 24));
    };
    const auto wrap = [&](__m128i u) { return _mm_sub_epi32(u, _mm_and_si128(_mm_cmpgt_epi32(u, c359), c360)); };
    size_t i = 0;
    alignas(16) int32_t index[4];
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
        const __m128i b = _mm_and_si128(v, byte);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
        const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
        // The bytes sit in the low halves of their lanes, so 16-bit maxima serve.
        const __m128i high = _mm_max_epi16(r, _mm_max_epi16(g, b));
        const __m128i low = _mm_min_epi16(r, _mm_min_epi16(g, b));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_or_si128(_mm_slli_epi32(high, 8), low));
        const __m128i ends01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ends + index[0])),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ends + index[1])));
        const __m128i ends23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ends + index[2])),
                                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ends + index[3])));
        // Bases in the even 32-bit halves, slopes in the odd ones.
        const __m128 lanes01 = _mm_castsi128_ps(ends01), lanes23 = _mm_castsi128_ps(ends23);
        const __m128i bases = _mm_castps_si128(_mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i slopes = _mm_castps_si128(_mm_shuffle_ps(lanes01, lanes23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i d = _mm_sub_epi32(high, low);
        const __m128i isR = _mm_cmpeq_epi32(high, r);
        const __m128i isG = _mm_andnot_si128(isR, _mm_cmpeq_epi32(high, g));
        const __m128i isB = _mm_andnot_si128(_mm_or_si128(isR, isG), ones);
        const __m128i num = _mm_or_si128(_mm_or_si128(_mm_and_si128(isR, _mm_sub_epi32(g, b)),
                                                      _mm_and_si128(isG, _mm_sub_epi32(b, r))),
                                         _mm_and_si128(isB, _mm_sub_epi32(r, g)));
        const __m128i sector = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_and_si128(isR, _mm_cmpgt_epi32(b, g)), c360), _mm_and_si128(isG, c120)),
            _mm_and_si128(isB, c240));
        // q + 60 = (120 num + 121 d) / 2d, rounded down; the numerator is positive.
        const __m128i grey = _mm_cmpeq_epi32(d, zero);
        const __m128i numerator = _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(num, d), 7),
                                                              _mm_slli_epi32(_mm_add_epi32(num, d), 3)),
                                                d);
        const __m128 top = _mm_cvtepi32_ps(numerator);
        const __m128 under = _mm_cvtepi32_ps(_mm_or_si128(_mm_slli_epi32(d, 1), _mm_and_si128(grey, c60)));
        const __m128i q = _mm_cvttps_epi32(_mm_div_ps(top, under));
        const __m128 exact = _mm_cmpeq_ps(_mm_mul_ps(_mm_cvtepi32_ps(q), under), top);
        // The hue 0..360 (360 for a red just below a turn), 0 for greys, turned.
        const __m128i hue = _mm_andnot_si128(grey, _mm_add_epi32(_mm_sub_epi32(q, c60), sector));
        const __m128i degrees = wrap(_mm_add_epi32(hue, turnBy));
        const __m128i kR = sixtieths(wrap(_mm_add_epi32(degrees, c120)));
        const __m128i kG = sixtieths(degrees);
        const __m128i kB = sixtieths(wrap(_mm_add_epi32(degrees, c240)));
        const __m128i sumR = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kR));
        const __m128i sumG = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kG));
        const __m128i sumB = _mm_add_epi32(bases, _mm_madd_epi16(slopes, kB));
        // Half-way bytes, and hues half way between two degrees.
        const __m128i fraction = _mm_set1_epi32(int(s_fraction)), halfWay = _mm_set1_epi32(int(s_halfWay + 1));
        const __m128i tie = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi32(_mm_and_si128(sumR, fraction), halfWay),
                         _mm_cmplt_epi32(_mm_and_si128(sumG, fraction), halfWay)),
            _mm_or_si128(_mm_cmplt_epi32(_mm_and_si128(sumB, fraction), halfWay),
                         _mm_castps_si128(_mm_andnot_ps(_mm_castsi128_ps(grey), exact))));
        const __m128i outR = _mm_srli_epi32(sumR, 20), outG = _mm_srli_epi32(sumG, 20),
                      outB = _mm_srli_epi32(sumB, 20);
        const __m128i made = _mm_or_si128(_mm_or_si128(outB, _mm_slli_epi32(outG, 8)),
                                          _mm_or_si128(_mm_slli_epi32(outR, 16), _mm_and_si128(v, alphaBits)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), made);
        if (const int ties = _mm_movemask_ps(_mm_castsi128_ps(tie))) {
            // Those pixels again, one at a time, from the colours read (the
            // output may be the input).
            alignas(16) uint32_t colours[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(colours), v);
            for (int p = 0; p < 4; ++p)
                if (ties & (1 << p)) {
                    const uint32_t bgr = colours[p];
                    const COLORREF shifted = shift(RGB(BYTE(bgr >> 16), BYTE(bgr >> 8), BYTE(bgr)));
                    BYTE* to = out + (i + size_t(p)) * 4;
                    to[0] = BYTE(shifted >> 16);
                    to[1] = BYTE(shifted >> 8);
                    to[2] = BYTE(shifted);
                }
        }
    }
    return i;
}
#endif

} // namespace

void CHSLShift::ShiftPixels(BYTE* out, const BYTE* in, size_t count, int bytesPerPixel) const
{
    size_t i = 0;
#if defined(__SSE2__)
    if (bytesPerPixel == 4 && IsSSEAvailable())
        i = ShiftPixelsVector(*this, m_ends.data(), m_turn, out, in, count);
#endif
    const size_t step = size_t(bytesPerPixel);
    for (; i < count; ++i) {
        const BYTE* from = in + i * step;
        BYTE* to = out + i * step;
        const COLORREF made = (*this)(RGB(from[2], from[1], from[0]));
        to[0] = BYTE(made >> 16);
        to[1] = BYTE(made >> 8);
        to[2] = BYTE(made);
        if (bytesPerPixel == 4)
            to[3] = from[3];
    }
}

} // namespace Kernel
