/*
 * Turns channel and span arguments into typed, strided pointers and runs a small operation over
 * the samples they reach. Copy, Add and MaskedAdd sort their buffers into a Kind, choose the
 * operation for that pair of kinds with gain and scale folded into one factor, and pass it to Each
 * or EachMasked, which resolve all lanes through LaneOf before the first write. ConvertBuffer
 * either moves bytes or calls Copy channel by channel. Resample has a loop of its own, because its
 * source position comes from a transform and not from a fixed step. No state is kept between
 * calls.
 */
#include "engine/frames/AudioKernels.h"

#include "engine/module/NotImplemented.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuarnAV::AudioKernels {

namespace {

// Scales between integer samples and floats with full scale at 1.0. They are powers of two, so the
// factors themselves are exact in double.
constexpr double From16 = 1.0 / 32768.0;
constexpr double From8 = 1.0 / 128.0;
constexpr double To16 = 32768.0;
constexpr double To8 = 128.0;

// A Kind stands for type and layout together, so a match on it also settles which element type a
// lane may be read as. Other covers interleaved floats and planar integers, and ends in a refusal
// wherever arithmetic is needed.
enum class Kind { Float, Int16, UInt8, Other };

// Floats are planar in this engine and integers interleaved; anything else has
// no arithmetic here.
Kind KindOf(const CAudioBuffer& b)
{
    switch (b.GetSampleDataType()) {
    case AudioSample_Float32:
        return b.GetChannelLayout() == AudioLayout_Planar ? Kind::Float : Kind::Other;
    case AudioSample_Int16:
        return b.GetChannelLayout() == AudioLayout_Interleaved ? Kind::Int16 : Kind::Other;
    case AudioSample_UInt8:
        return b.GetChannelLayout() == AudioLayout_Interleaved ? Kind::UInt8 : Kind::Other;
    default:
        return Kind::Other;
    }
}

// One channel's samples from a start: sample k is at base + k * step elements.
template <class T>
struct Lane {
    // For sources T is const, which keeps them read-only although LaneOf casts const away.
    T* base { nullptr };
    // Counted in elements of T, not bytes: 2 for interleaved stereo, 1 for planar floats.
    ptrdiff_t step { 1 };
    T& operator[](DWORD k) const { return base[ptrdiff_t(k) * step]; }
};

// The lane of count samples of a channel from start; false when they are not
// all in the buffer.
template <class T, class Buffer>
bool LaneOf(Buffer& b, int channel, DWORD start, DWORD count, Lane<T>& lane)
{
    // The sum is taken in 64 bits because start + count can wrap in a DWORD: 4294967295 + 2 would
    // become 1 and pass the check.
    if (channel < 0 || channel >= b.GetChannelCount() || ULONGLONG(start) + count > b.GetSampleCount())
        return false;
    auto* data = b.GetData(channel, start);
    if (!data)
        return false;
    // The buffer's sample type is not checked here. T must be the type that KindOf reported, or
    // the samples are misread.
    lane.base = reinterpret_cast<T*>(const_cast<BYTE*>(data));
    lane.step = b.GetSampleStride();
    return true;
}

bool Unsupported()
{
    // The reported line is the one in this function, whichever kernel refused, so it does not tell
    // which pair of types was asked for.
    ReportNotImplemented(_T("AudioKernels"), __LINE__);
    return false;
}

// Takes a signed value already rounded and moves it to the unsigned range: 0 becomes 128, -128
// becomes 0, and a full-scale 128 is first clamped to 127 and becomes 255. Clamping has to come
// first, as converting an out-of-range double to BYTE is undefined.
BYTE Clamp8(double rounded)
{
    return BYTE(std::clamp(rounded, -128.0, 127.0) + 128.0);
}

// Applies op(destination sample, source sample) over count samples of one
// channel of each buffer, once both lanes are known to fit.
template <class D, class S, class Op>
bool Each(CAudioBuffer& dst, const CAudioBuffer& src, int dc, int sc, DWORD ds, DWORD count, DWORD ss, Op op)
{
    Lane<D> d;
    Lane<S> s;
    // Both lanes are resolved before the loop, so a bad span on either side leaves the destination
    // untouched.
    if (!LaneOf(dst, dc, ds, count, d) || !LaneOf(src, sc, ss, count, s))
        return false;
    for (DWORD k = 0; k < count; ++k)
        op(d[k], s[k]);
    return true;
}

// Each with a third lane: op also gets the mask sample, which has its own channel and start. The
// mask's lane is plain float over a const buffer, so op must only read it; the callers take it by
// value.
template <class D, class S, class Op>
bool EachMasked(CAudioBuffer& dst, const CAudioBuffer& src, const CAudioBuffer& mask, int dc, int sc, int mc, DWORD ds,
                DWORD count, DWORD ss, DWORD ms, Op op)
{
    Lane<D> d;
    Lane<S> s;
    Lane<float> m;
    if (!LaneOf(dst, dc, ds, count, d) || !LaneOf(src, sc, ss, count, s) || !LaneOf(mask, mc, ms, count, m))
        return false;
    for (DWORD k = 0; k < count; ++k)
        op(d[k], s[k], m[k]);
    return true;
}

} // namespace

// Tests the magnitude, so a negative gain, which inverts the signal, is not taken for silence.
bool IsZeroGain(double gain)
{
    return std::abs(gain) <= ZeroGain;
}

// Here the sign counts: 0.9999995 is unity, -1.0 is not.
bool IsUnityGain(double gain)
{
    return std::abs(gain - 1.0) <= UnityTolerance;
}

// Follows the current floating-point rounding mode, which is ties to even by default: 2.5 gives 2
// and 3.5 gives 4.
double Nearest(double x)
{
    return std::nearbyint(x);
}

// Ties go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would
// truncate towards zero and make the steps around 0 uneven.
LONGLONG HalfUp(double x)
{
    return LONGLONG(std::floor(x + 0.5));
}

// Drops any fraction left after clamping, so callers round first.
short Clamp16(double x)
{
    return short(std::clamp(x, -32768.0, 32767.0));
}

bool Copy(CAudioBuffer& dst, const CAudioBuffer& src, int dc, int sc, DWORD ds, DWORD count, DWORD ss, double g)
{
    const Kind d = KindOf(dst), s = KindOf(src);
    const bool unity = IsUnityGain(g);
    // Planar floats have a step of 1, so both lanes are contiguous and can be moved as one block.
    // memmove also allows the two spans to overlap in one buffer.
    if (d == Kind::Float && s == Kind::Float && unity) {
        Lane<float> to;
        Lane<const float> from;
        if (!LaneOf(dst, dc, ds, count, to) || !LaneOf(src, sc, ss, count, from))
            return false;
        std::memmove(to.base, from.base, size_t(count) * sizeof(float));
        return true;
    }
    if (d == Kind::Float && s == Kind::Int16)
        return Each<float, const short>(dst, src, dc, sc, ds, count, ss,
                                        [f = g * From16](float& a, short b) { a = float(a + f * b); });
    if (d == Kind::Float && s == Kind::UInt8)
        return Each<float, const BYTE>(dst, src, dc, sc, ds, count, ss,
                                       [f = g * From8](float& a, BYTE b) { a = float(a + f * (int(b) - 128)); });
    // At unity gain 0.5 becomes 16384, while 1.0 becomes 32768 and is clamped to 32767.
    if (d == Kind::Int16 && s == Kind::Float)
        return Each<short, const float>(dst, src, dc, sc, ds, count, ss,
                                        [f = g * To16](short& a, float b) { a = Clamp16(Nearest(f * b)); });
    if (d == Kind::Int16 && s == Kind::Int16 && unity)
        return Each<short, const short>(dst, src, dc, sc, ds, count, ss, [](short& a, short b) { a = b; });
    // Eight-bit output, so that a block asked for in 8 bits gets its samples.
    if (d == Kind::UInt8 && s == Kind::Float)
        return Each<BYTE, const float>(dst, src, dc, sc, ds, count, ss,
                                       [f = g * To8](BYTE& a, float b) { a = Clamp8(Nearest(f * b)); });
    // The factor is g / 256: at unity gain 16384 becomes 64 and is stored as 192.
    if (d == Kind::UInt8 && s == Kind::Int16)
        return Each<BYTE, const short>(dst, src, dc, sc, ds, count, ss,
                                       [f = g * To8 * From16](BYTE& a, short b) { a = Clamp8(Nearest(f * b)); });
    if (d == Kind::UInt8 && s == Kind::UInt8 && unity)
        return Each<BYTE, const BYTE>(dst, src, dc, sc, ds, count, ss, [](BYTE& a, BYTE b) { a = b; });
    // Also reached by integer copies of like type when the gain is not unity, and by 8-bit to
    // 16-bit.
    return Unsupported();
}

// Mixes into what the destination already holds, so the caller must have filled or cleared that
// span beforehand.
bool Add(CAudioBuffer& dst, const CAudioBuffer& src, int dc, int sc, DWORD ds, DWORD count, DWORD ss, double g)
{
    // Returns before types and spans are looked at, so true here does not mean that they fit.
    if (IsZeroGain(g))
        return true;
    const Kind d = KindOf(dst), s = KindOf(src);
    const bool unity = IsUnityGain(g);
    if (d == Kind::Float && s == Kind::Int16)
        return Each<float, const short>(dst, src, dc, sc, ds, count, ss,
                                        [f = g * From16](float& a, short b) { a = float(a + f * b); });
    if (d == Kind::Float && s == Kind::UInt8)
        return Each<float, const BYTE>(dst, src, dc, sc, ds, count, ss,
                                       [f = g * From8](float& a, BYTE b) { a = float(a + f * (int(b) - 128)); });
    // Float sums are not clamped: 0.8 + 0.6 stays 1.4, which leaves headroom for later adds. The
    // limit is applied when Copy writes integers.
    if (d == Kind::Float && s == Kind::Float) {
        if (unity)
            return Each<float, const float>(dst, src, dc, sc, ds, count, ss, [](float& a, float b) { a += b; });
        return Each<float, const float>(dst, src, dc, sc, ds, count, ss,
                                        [f = float(g)](float& a, float b) { a += f * b; });
    }
    // The sum is formed in a wider type and then clamped, so 30000 + 10000 gives 32767 and does
    // not wrap. With a gain, the scaled source is rounded before it is added: 3 at gain 0.5 adds
    // 2.
    if (d == Kind::Int16 && s == Kind::Int16) {
        if (unity)
            return Each<short, const short>(dst, src, dc, sc, ds, count, ss,
                                            [](short& a, short b) { a = Clamp16(double(int(a) + int(b))); });
        return Each<short, const short>(dst, src, dc, sc, ds, count, ss,
                                        [g](short& a, short b) { a = Clamp16(a + Nearest(g * b)); });
    }
    if (d == Kind::Int16 && s == Kind::Float)
        return Each<short, const float>(dst, src, dc, sc, ds, count, ss,
                                        [f = g * To16](short& a, float b) { a = Clamp16(a + Nearest(f * b)); });
    return Unsupported();
}

bool MaskedAdd(CAudioBuffer& dst, const CAudioBuffer& src, const CAudioBuffer& mask, int dc, int sc, int mc, DWORD ds,
               DWORD count, DWORD ss, DWORD ms, double g)
{
    if (IsZeroGain(g))
        return true;
    const Kind d = KindOf(dst), s = KindOf(src);
    // Only float destinations take a mask, and the mask must be planar float as well. With gain 1
    // and mask 0.5, a 16-bit 16384 adds 0.25.
    if (d != Kind::Float || KindOf(mask) != Kind::Float)
        return Unsupported();
    if (s == Kind::Int16)
        return EachMasked<float, const short>(dst, src, mask, dc, sc, mc, ds, count, ss, ms,
                                              [f = g * From16](float& a, short b, float m) { a = float(a + f * b * m); });
    if (s == Kind::UInt8)
        return EachMasked<float, const BYTE>(
            dst, src, mask, dc, sc, mc, ds, count, ss, ms,
            [f = g * From8](float& a, BYTE b, float m) { a = float(a + f * (int(b) - 128) * m); });
    if (s == Kind::Float) {
        if (IsUnityGain(g))
            return EachMasked<float, const float>(dst, src, mask, dc, sc, mc, ds, count, ss, ms,
                                                  [](float& a, float b, float m) { a += b * m; });
        return EachMasked<float, const float>(dst, src, mask, dc, sc, mc, ds, count, ss, ms,
                                              [f = float(g)](float& a, float b, float m) { a += f * b * m; });
    }
    return Unsupported();
}

bool ConvertBuffer(CAudioBuffer& dst, const CAudioBuffer& src, DWORD ds, DWORD count, DWORD ss, double g)
{
    if (src.GetChannelCount() < 1)
        return false;
    // Whole frames are moved without looking at the samples, so this path also serves interleaved
    // floats, which Copy would refuse. 480 stereo 16-bit frames are 1920 bytes.
    if (dst.GetSampleDataType() == src.GetSampleDataType() && dst.GetChannelCount() == src.GetChannelCount()
        && dst.GetChannelLayout() == AudioLayout_Interleaved && src.GetChannelLayout() == AudioLayout_Interleaved
        && IsUnityGain(g)) {
        if (ULONGLONG(ds) + count > dst.GetSampleCount() || ULONGLONG(ss) + count > src.GetSampleCount())
            return false;
        BYTE* to = dst.GetInterleavedData(ds);
        const BYTE* from = src.GetInterleavedData(ss);
        if (!to || !from)
            return false;
        std::memmove(to, from, size_t(count) * src.GetFrameBytes());
        return true;
    }
    // Types and spans are the same for all channels, so a refusal comes at channel 0, before
    // anything is written.
    bool done = true;
    for (int c = 0; c < dst.GetChannelCount() && done; ++c)
        done = Copy(dst, src, c, std::min(c, src.GetChannelCount() - 1), ds, count, ss, g);
    return done;
}

bool Resample(CAudioBuffer& dst, const CAudioBuffer& src, DWORD ds, DWORD count, const CTimeXForm& transform,
              const CResampleKernel_Bins* kernel, LONG first, LONG end)
{
    const Kind d = KindOf(dst), s = KindOf(src);
    // Selects 16-bit output; the other accepted pairs write floats.
    const bool wholeChannels = d == Kind::Int16 && s == Kind::Int16;
    if (!wholeChannels && !(d == Kind::Float && (s == Kind::Int16 || s == Kind::UInt8)))
        return Unsupported();
    const int sourceChannels = src.GetChannelCount();
    if (sourceChannels < 1 || dst.GetChannelCount() < 1 || ULONGLONG(ds) + count > dst.GetSampleCount())
        return false;
    // Only samples the source has are read, whatever the caller asked.
    const LONGLONG length = LONGLONG(src.GetSampleCount());
    // Clips the readable span to the source: with 1000 samples, first 200 and end -1 give [200,
    // 1000). An empty or reversed span simply matches no index.
    const LONGLONG from = first < 0 ? 0 : std::min<LONGLONG>(first, length);
    const LONGLONG to = end < 0 ? length : std::min<LONGLONG>(end, length);
    const double scale = transform.GetScale();
    const double translation = double(transform.GetTranslate());
    const double sourceScale = s == Kind::Int16 ? From16 : From8;
    const int bias = s == Kind::UInt8 ? 128 : 0;

    // Gives the sample in its integer scale, centred on 0. It does not check k, so callers must
    // keep it within [from, to).
    auto sample = [&](int channel, LONGLONG k) {
        const BYTE* p = src.GetData(channel, DWORD(k));
        return s == Kind::Int16 ? double(*reinterpret_cast<const short*>(p)) : double(int(*p) - bias);
    };
    for (int c = 0; c < dst.GetChannelCount(); ++c) {
        // A mono source feeds all outputs; with two source channels, outputs 2 and up repeat
        // channel 1.
        const int sc = std::min(c, sourceChannels - 1);
        for (DWORD i = ds; i < ds + count; ++i) {
            // i is the index in the whole destination buffer, not counted from ds, so the
            // transform must be set up for buffer positions.
            const double x = translation + scale * double(i);
            const LONGLONG n = HalfUp(x);
            double sum = 0.0;
            if (!kernel) {
                // The nearest sample, for a rate change without a filter.
                if (n < from || n >= to)
                    continue;
                sum = sample(sc, n);
            } else {
                const int bins = kernel->GetSamplesPerPoint();
                // x - n lies between -0.5 and 0.5, and the phase is that offset in steps of 1 /
                // bins. With 64 bins, x = 10.25 gives n = 10 and phase 16; x = 1.5 gives n = 2 and
                // phase -32.
                const LONGLONG phase = std::clamp<LONGLONG>(HalfUp(bins * (x - double(n))), -bins / 2, bins / 2);
                const CResampleKernel_Bins::Bin& bin = kernel->GetBin(int(phase));
                for (int t = bin.first; t <= bin.last; ++t) {
                    const LONGLONG k = n + t;
                    // Taps beyond the readable span are left out, and the remaining ones are not
                    // reweighted.
                    if (k >= from && k < to)
                        sum += sample(sc, k) * bin.coefficients[size_t(t - bin.first)];
                }
            }
            // Ties round up here, unlike in Copy. The clamp is needed because filter taps can
            // overshoot the 16-bit range.
            if (wholeChannels)
                *dst.GetData16i(c, i) = Clamp16(double(HalfUp(sum)));
            else
                *dst.GetDataFloat(c, i) = float(sum * sourceScale);
        }
    }
    return true;
}

} // namespace QuarnAV::AudioKernels
