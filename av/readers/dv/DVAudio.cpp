/*
 * Reads the sound of a raw DV frame into interleaved 16-bit stereo. ReadFrameSound takes the rate
 * and sample count from the audio source pack; ExtractFrameAudio calls it first, then uses the
 * shuffle tables to put each block's samples back in time order, widening 12-bit ones.
 */
#include "readers/dv/DVAudio.h"

#include "readers/dv/DVUtils.h"

#include <array>
#include <cstring>

namespace QuarnAV::DVAudio {

namespace {

// Byte positions in a frame: the audio source pack of sequence 0 (its audio
// block 3) and that of sequence 6 (the second half of a 625/50 frame).
constexpr size_t AfSizeByte = 4324;
constexpr size_t ModeByte = 4325;
constexpr size_t RateByte = 4327;
constexpr size_t SecondModeByte = 6 * DVUtils::SequenceBytes + 4325;
constexpr size_t AudioBlockStart = 480;
constexpr size_t AudioBlockStep = 1280;
constexpr size_t AudioDataOffset = 8;

// The fewest samples of a frame at each rate code, 525/60 and 625/50.
constexpr int MinSamples[3][2] = { { 1580, 1896 }, { 1452, 1742 }, { 1053, 1264 } };
constexpr int Rates[3] = { 48000, 44100, 32000 };

struct ShuffleTable {
    std::array<int, 6 * 9> base {};
};

// The unique n in [0, L) whose sequence (mod N) and block are the ones asked.
ShuffleTable MakeTable(int halfSequences, int l)
{
    // Both systems share this size; 525/60 fills 45 of the 54 entries. For 625/50, n = 10 gives s
    // = (3 + 2) % 6 = 5 and b = 3 + 10 / 18 = 3, so entry 48 holds 10.
    ShuffleTable t;
    for (int n = 0; n < l; ++n) {
        const int s = (n / 3 + 2 * (n % 3)) % halfSequences;
        const int b = 3 * (n % 3) + n / (l / 3);
        t.base[size_t(s * 9 + b)] = n;
    }
    return t;
}

const ShuffleTable& TableFor(bool is625)
{
    static const ShuffleTable table625 = MakeTable(6, 54);
    static const ShuffleTable table525 = MakeTable(5, 45);
    return is625 ? table625 : table525;
}

} // namespace

int BaseSampleFrame(bool is625, int sequence, int block)
{
    const int half = is625 ? 6 : 5;
    return TableFor(is625).base[size_t((sequence % half) * 9 + block)];
}

// Expands a 12-bit code piecewise. Codes for -512 to 511 pass unchanged, and the step doubles with
// each further segment: 512 stays 512, 2047 becomes 511 << 6 = 32704, and 2048 becomes -511 * 64 -
// 1 = -32705.
short Widen12(int x)
{
    const int t = x >> 8;
    const int s = x >= 2048 ? x - 4096 : x;
    if (t <= 1 || t >= 14)
        return short(s);
    if (t <= 7)
        return short((x - 256 * (t - 1)) << (t - 1));
    // Multiplied, not shifted, because the left side is negative.
    return short((s + 256 * (14 - t) + 1) * (1 << (14 - t)) - 1);
}

bool ReadFrameSound(const BYTE* frame, size_t frameBytes, FrameSound& sound)
{
    if (!frame || (frameBytes != DVUtils::FrameBytes50Hz && frameBytes != DVUtils::FrameBytes60Hz))
        return false;
    const bool is625 = frameBytes == DVUtils::FrameBytes50Hz;
    const int code = (frame[RateByte] >> 3) & 7;
    if (code > 2)
        return false;
    sound.rate = Rates[code];
    // A size field of 24 at 48 kHz in 625/50 gives 1896 + 24 = 1920 samples.
    sound.samples = (frame[AfSizeByte] & 0x3F) + MinSamples[code][is625 ? 1 : 0];
    // AF SIZE 63 at 48 kHz 625/50 claims 1959: more than a frame can hold.
    return sound.samples <= MaxFrameSamples;
}

bool ExtractFrameAudio(const BYTE* frame, size_t frameBytes, short* out, FrameSound& sound)
{
    if (!out || !ReadFrameSound(frame, frameBytes, sound))
        return false;
    const bool is625 = frameBytes == DVUtils::FrameBytes50Hz;
    const int half = is625 ? 6 : 5;
    const int l = is625 ? 54 : 45;
    if (is625 && (frame[ModeByte] & 15) == 15 && (frame[SecondModeByte] & 15) == 15)
        return false;
    // Clears the whole buffer, so out needs room for 2 * MaxFrameSamples shorts whatever the
    // frame's count.
    std::memset(out, 0, sizeof(short) * 2 * MaxFrameSamples);
    const bool twelveBit = ((frame[ModeByte] >> 5) & 3) != 0;
    int first = 0, end = 2 * half;
    // In 12-bit mode one half of the sequences carries both channels, so only one half is read.
    if (twelveBit) {
        first = (frame[ModeByte] & 15) == 0 ? 0 : half;
        end = first + half;
    }
    for (int s = first; s < end; ++s) {
        for (int b = 0; b < 9; ++b) {
            const BYTE* data = frame + size_t(s) * DVUtils::SequenceBytes + AudioBlockStart + size_t(b) * AudioBlockStep
                               + AudioDataOffset;
            const int n = BaseSampleFrame(is625, s, b);
            if (!twelveBit) {
                const int channel = s < half ? 0 : 1;
                for (int k = 0; k < 36; ++k) {
                    // A block's samples lie l apart: with n = 10 in 625/50, k = 2 lands at 118.
                    const int at = n + l * k;
                    out[2 * at + channel] = short(data[2 * k] << 8 | data[2 * k + 1]);
                }
            } else {
                for (int k = 0; k < 24; ++k) {
                    const BYTE* g = data + 3 * k;
                    const int at = n + l * k;
                    // Three bytes carry two samples: 12 34 56 in hex gives 125 and 346.
                    out[2 * at] = Widen12(g[0] << 4 | g[2] >> 4);
                    out[2 * at + 1] = Widen12(g[1] << 4 | (g[2] & 15));
                }
            }
        }
    }
    return true;
}

} // namespace QuarnAV::DVAudio
