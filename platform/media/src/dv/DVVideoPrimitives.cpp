// The DV video primitives. The variable-length code is IEC 61834-2's table
// of run and amplitude codes: the codes of up to 12 bits below, the 13-bit
// runs of zeros (1111110 followed by the run in 6 bits), the 15-bit
// amplitudes with no run (1111111 followed by the amplitude in 8 bits) and
// the end of block (0110); a code whose amplitude is not 0 is followed by its
// sign bit (1 negative). A block's data lies first in its own area of the
// segment, then in what the other blocks of its macroblock left unused, then
// in what the whole segment left unused.
#include <dvvideo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct DVCodeEntry {
    int length;
    const char *bits;
    int run;
    int amplitude;
};

constexpr DVCodeEntry DVShortCodes[] = {
    { 2, "00", 0, 1 },
    { 3, "010", 0, 2 },
    { 4, "0111", 1, 1 },
    { 4, "1000", 0, 3 },
    { 4, "1001", 0, 4 },
    { 5, "10100", 2, 1 },
    { 5, "10101", 1, 2 },
    { 5, "10110", 0, 5 },
    { 5, "10111", 0, 6 },
    { 6, "110000", 3, 1 },
    { 6, "110001", 4, 1 },
    { 6, "110010", 0, 7 },
    { 6, "110011", 0, 8 },
    { 7, "1101000", 5, 1 },
    { 7, "1101001", 6, 1 },
    { 7, "1101010", 2, 2 },
    { 7, "1101011", 1, 3 },
    { 7, "1101100", 1, 4 },
    { 7, "1101101", 0, 9 },
    { 7, "1101110", 0, 10 },
    { 7, "1101111", 0, 11 },
    { 8, "11100000", 7, 1 },
    { 8, "11100001", 8, 1 },
    { 8, "11100010", 9, 1 },
    { 8, "11100011", 10, 1 },
    { 8, "11100100", 3, 2 },
    { 8, "11100101", 4, 2 },
    { 8, "11100110", 2, 3 },
    { 8, "11100111", 1, 5 },
    { 8, "11101000", 1, 6 },
    { 8, "11101001", 1, 7 },
    { 8, "11101010", 0, 12 },
    { 8, "11101011", 0, 13 },
    { 8, "11101100", 0, 14 },
    { 8, "11101101", 0, 15 },
    { 8, "11101110", 0, 16 },
    { 8, "11101111", 0, 17 },
    { 9, "111100000", 11, 1 },
    { 9, "111100001", 12, 1 },
    { 9, "111100010", 13, 1 },
    { 9, "111100011", 14, 1 },
    { 9, "111100100", 5, 2 },
    { 9, "111100101", 6, 2 },
    { 9, "111100110", 3, 3 },
    { 9, "111100111", 4, 3 },
    { 9, "111101000", 2, 4 },
    { 9, "111101001", 2, 5 },
    { 9, "111101010", 1, 8 },
    { 9, "111101011", 0, 18 },
    { 9, "111101100", 0, 19 },
    { 9, "111101101", 0, 20 },
    { 9, "111101110", 0, 21 },
    { 9, "111101111", 0, 22 },
    { 10, "1111100000", 5, 3 },
    { 10, "1111100001", 3, 4 },
    { 10, "1111100010", 3, 5 },
    { 10, "1111100011", 2, 6 },
    { 10, "1111100100", 1, 9 },
    { 10, "1111100101", 1, 10 },
    { 10, "1111100110", 1, 11 },
    { 11, "11111001110", 0, 0 },
    { 11, "11111001111", 1, 0 },
    { 11, "11111010000", 6, 3 },
    { 11, "11111010001", 4, 4 },
    { 11, "11111010010", 3, 6 },
    { 11, "11111010011", 1, 12 },
    { 11, "11111010100", 1, 13 },
    { 11, "11111010101", 1, 14 },
    { 12, "111110101100", 2, 0 },
    { 12, "111110101101", 3, 0 },
    { 12, "111110101110", 4, 0 },
    { 12, "111110101111", 5, 0 },
    { 12, "111110110000", 7, 2 },
    { 12, "111110110001", 8, 2 },
    { 12, "111110110010", 9, 2 },
    { 12, "111110110011", 10, 2 },
    { 12, "111110110100", 7, 3 },
    { 12, "111110110101", 8, 3 },
    { 12, "111110110110", 4, 5 },
    { 12, "111110110111", 3, 7 },
    { 12, "111110111000", 2, 7 },
    { 12, "111110111001", 2, 8 },
    { 12, "111110111010", 2, 9 },
    { 12, "111110111011", 2, 10 },
    { 12, "111110111100", 2, 11 },
    { 12, "111110111101", 1, 15 },
    { 12, "111110111110", 1, 16 },
    { 12, "111110111111", 1, 17 },
};

constexpr int DVEndOfBlock = -1;
constexpr int DVNoCode = -2;

struct DVDecoded {
    signed char length { 0 }; // 0: no code of this length
    signed char run { DVNoCode };
    short amplitude { 0 };
};

// The entry of every 16-bit window by the code it starts with (the codes
// are prefix-free and at most 15 bits long).
struct DVCodeTable {
    std::vector<DVDecoded> byWindow;

    DVCodeTable() : byWindow(size_t(1) << 16)
    {
        auto add = [this](int length, unsigned code, int run, int amplitude) {
            const unsigned first = code << (16 - length);
            if (byWindow[first].run != DVNoCode) return; // the first code listed for a pattern wins
            for (unsigned tail = 0; tail < (1u << (16 - length)); ++tail) {
                DVDecoded &d = byWindow[first | tail];
                d.length = static_cast<signed char>(length);
                d.run = static_cast<signed char>(run);
                d.amplitude = short(amplitude);
            }
        };
        for (const DVCodeEntry &e : DVShortCodes) {
            unsigned code = 0;
            for (int i = 0; i < e.length; ++i) code = code << 1 | unsigned(e.bits[i] == '1');
            add(e.length, code, e.run, e.amplitude);
        }
        add(4, 0x6, DVEndOfBlock, 0);
        for (unsigned run = 0; run < 64; ++run) add(13, 0x1F80 | run, int(run), 0);
        for (unsigned amplitude = 0; amplitude < 256; ++amplitude) add(15, 0x7F00 | amplitude, 0, int(amplitude));
    }
};

const DVCodeTable &DVCodes()
{
    static const DVCodeTable table;
    return table;
}

using DVBits = std::vector<BYTE>; // one bit a byte

void DVAppendBits(DVBits &out, const BYTE *data, int firstBit, int count)
{
    for (int i = 0; i < count; ++i) {
        const int bit = firstBit + i;
        out.push_back(BYTE((data[bit >> 3] >> (7 - (bit & 7))) & 1));
    }
}

struct DVBlockState {
    short *coefficients;
    const int *scan;
    int position { 1 };
    bool done { false };
    DVBits pending; // the start of a code the block's data broke off in
};

// Decodes codes of the block from its pending bits followed by the source
// from from; answers where the source's unused bits begin (its end when the
// block is not done, the tail then kept as pending).
size_t DVContinue(DVBlockState &block, const DVBits &source, size_t from)
{
    // The block's pending bits, then the source's from from, read in place.
    const size_t pendingBits = block.pending.size();
    const size_t total = pendingBits + (source.size() - from);
    auto bitAt = [&](size_t i) { return i < pendingBits ? block.pending[i] : source[from + i - pendingBits]; };
    const DVCodeTable &codes = DVCodes();
    size_t at = 0;
    while (!block.done) {
        unsigned window = 0;
        for (size_t i = 0; i < 16; ++i) window = window << 1 | (at + i < total ? bitAt(at + i) : 0u);
        const DVDecoded entry = codes.byWindow[window];
        const int found = entry.run == DVNoCode ? 0 : entry.length;
        const size_t need = size_t(found) + (found && entry.amplitude ? 1 : 0);
        if (!found || at + need > total) {
            // Not enough bits for a whole code here (16 bits without a code
            // cannot occur in valid data: the block is broken off).
            if (total - at >= 16) {
                block.done = true;
                break;
            }
            DVBits rest;
            for (size_t i = at; i < total; ++i) rest.push_back(bitAt(i));
            block.pending.swap(rest);
            return source.size();
        }
        at += need;
        if (entry.run == DVEndOfBlock) {
            block.done = true;
            break;
        }
        block.position += entry.run;
        if (block.position > 63) {
            block.done = true;
            break;
        }
        int value = entry.amplitude;
        if (value && bitAt(at - 1)) value = -value;
        block.coefficients[block.scan[block.position]] = short(value);
        ++block.position;
    }
    block.pending.clear();
    // The pending bits came first: what was used beyond them is the source's.
    return from + (at > pendingBits ? at - pendingBits : 0);
}

// Hands the unused bits of source from from to pool.
void DVLeave(DVBits &pool, const DVBits &source, size_t from)
{
    if (from < source.size()) pool.insert(pool.end(), source.begin() + long(from), source.end());
}

double DVCosine(int k, int n, int total)
{
    return std::cos(M_PI * double(k) * double(2 * n + 1) / double(2 * total));
}

struct DVDCTTables {
    double c8[8][8]; // c8[k][n]: orthonormal 8-point basis
    double c4[4][4];
    DVDCTTables()
    {
        for (int k = 0; k < 8; ++k)
            for (int n = 0; n < 8; ++n) c8[k][n] = (k ? std::sqrt(2.0 / 8) : std::sqrt(1.0 / 8)) * DVCosine(k, n, 8);
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 4; ++n) c4[k][n] = (k ? std::sqrt(2.0 / 4) : std::sqrt(1.0 / 4)) * DVCosine(k, n, 4);
    }
};

const DVDCTTables &DVDCT()
{
    static const DVDCTTables tables;
    return tables;
}

short DVSampleOf(double v)
{
    return short(std::clamp(std::lround(v), 0L, 255L));
}

BYTE DVClamp8(int v)
{
    return BYTE(std::clamp(v, 0, 255));
}

// BT.601 for 8-bit video, in 16-bit fixed point.
void DVToBGR(int y, int cb, int cr, BYTE *out)
{
    const int luma = 76309 * (y - 16);
    const int u = cb - 128, v = cr - 128;
    out[0] = DVClamp8((luma + 132201 * u + 32768) >> 16);
    out[1] = DVClamp8((luma - 25675 * u - 53279 * v + 32768) >> 16);
    out[2] = DVClamp8((luma + 104597 * v + 32768) >> 16);
}

} // namespace

extern "C" void DVDecodeSegment(const BYTE *segment, const int *scan88, const int *scan248, short coefficients[30][64],
                                DVBlockInfo info[30])
{
    std::memset(coefficients, 0, sizeof(short) * 30 * 64);
    DVBlockState blocks[30];
    DVBits segmentPool;
    for (int m = 0; m < 5; ++m) {
        // The macroblock's DIF block: 3 bytes of identifier, then its status
        // and quantisation number, then the six block areas (Y: 14 bytes, C: 10).
        const BYTE *data = segment + m * 80 + 3;
        const BYTE qno = BYTE(data[0] & 15);
        int bit = 8;
        DVBits pool;
        for (int b = 0; b < 6; ++b) {
            const int area = b < 4 ? 112 : 80;
            DVBlockState &block = blocks[m * 6 + b];
            DVBlockInfo &i = info[m * 6 + b];
            int dc = (data[bit >> 3] << 8 | data[(bit >> 3) + 1]) >> (7 - (bit & 7)) & 0x1FF;
            if (dc & 0x100) dc -= 0x200;
            const int flags = (data[(bit + 9) >> 3] << 8 | data[((bit + 9) >> 3) + 1]) >> (13 - ((bit + 9) & 7)) & 7;
            i.mode248 = BYTE(flags >> 2);
            i.classNumber = BYTE(flags & 3);
            i.qno = qno;
            block.coefficients = coefficients[m * 6 + b];
            block.scan = i.mode248 ? scan248 : scan88;
            block.coefficients[0] = short(dc);
            DVBits own;
            DVAppendBits(own, data, bit + 12, area - 12);
            const size_t used = DVContinue(block, own, 0);
            if (block.done) DVLeave(pool, own, used);
            bit += area;
        }
        // The blocks that did not end in their own area go on in what the
        // others of the macroblock left.
        size_t at = 0;
        for (int b = 0; b < 6 && at < pool.size(); ++b) {
            DVBlockState &block = blocks[m * 6 + b];
            if (!block.done) at = DVContinue(block, pool, at);
        }
        DVLeave(segmentPool, pool, at);
    }
    size_t at = 0;
    for (int b = 0; b < 30 && at < segmentPool.size(); ++b) {
        DVBlockState &block = blocks[b];
        if (!block.done) at = DVContinue(block, segmentPool, at);
    }
}

extern "C" void DVDequantise(short block[64], const short table[64])
{
    block[0] = short(std::clamp(block[0] * table[0] / 128 + 1024, -32768, 32767));
    for (int p = 1; p < 64; ++p) block[p] = short(std::clamp(block[p] * table[p] / 256, -32768, 32767));
}

// The 8-point inverse of each row of coefficients (v is the row, h the
// column); most rows of a DV block are empty.
void DVInverseRows(const DVDCTTables &t, const short block[64], double rows[8][8])
{
    for (int v = 0; v < 8; ++v) {
        const short *c = block + v * 8;
        int last = 7;
        while (last >= 0 && c[last] == 0) --last;
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int h = 0; h <= last; ++h) s += t.c8[h][x] * c[h];
            rows[v][x] = s;
        }
    }
}

extern "C" void DVInverseDCT88(short block[64])
{
    const DVDCTTables &t = DVDCT();
    double rows[8][8];
    DVInverseRows(t, block, rows);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            double s = 0;
            for (int v = 0; v < 8; ++v) s += t.c8[v][y] * rows[v][x];
            block[y * 8 + x] = DVSampleOf(s);
        }
}

extern "C" void DVInverseDCT248(short block[64])
{
    const DVDCTTables &t = DVDCT();
    // Rows 0 to 3 hold the sums of the two fields' line pairs, rows 4 to 7
    // their differences, each a 4-point DCT down and an 8-point one across.
    double rows[8][8];
    DVInverseRows(t, block, rows);
    double out[8][8];
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 4; ++z) {
            double sum = 0, difference = 0;
            for (int u = 0; u < 4; ++u) {
                sum += t.c4[u][z] * rows[u][x];
                difference += t.c4[u][z] * rows[u + 4][x];
            }
            out[2 * z][x] = (sum + difference) / std::sqrt(2.0);
            out[2 * z + 1][x] = (sum - difference) / std::sqrt(2.0);
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) block[y * 8 + x] = DVSampleOf(out[y][x]);
}

extern "C" void DVYCbCr420ToBGR(const BYTE *y, int yStride, const BYTE *cb, const BYTE *cr, int cStride, BYTE *bgr,
                                int bgrStride, int width, int height)
{
    for (int row = 0; row < height; ++row) {
        const BYTE *ly = y + ptrdiff_t(row) * yStride;
        const BYTE *lb = cb + ptrdiff_t(row / 2) * cStride;
        const BYTE *lr = cr + ptrdiff_t(row / 2) * cStride;
        BYTE *out = bgr + ptrdiff_t(row) * bgrStride;
        for (int x = 0; x < width; ++x) DVToBGR(ly[x], lb[x / 2], lr[x / 2], out + 3 * x);
    }
}

extern "C" void DVYCbCr411ToBGR(const BYTE *y, int yStride, const BYTE *cb, const BYTE *cr, int cStride, BYTE *bgr,
                                int bgrStride, int width, int height)
{
    // Each chroma sample stands for four luma samples and lies at their
    // middle; between the middles the chroma is interpolated by a cubic
    // (Catmull-Rom) through the four nearest samples.
    const int chroma = (width + 3) / 4;
    static const struct Taps {
        int w[4][4];
        Taps()
        {
            for (int phase = 0; phase < 4; ++phase) {
                // Distance from the chroma sample to the left, in chroma samples.
                const double t = (phase + 0.5) / 4.0 + (phase < 2 ? 0.5 : -0.5);
                const double a[4] = { ((-0.5 * t + 1.0) * t - 0.5) * t, (1.5 * t - 2.5) * t * t + 1.0,
                                      ((-1.5 * t + 2.0) * t + 0.5) * t, (0.5 * t - 0.5) * t * t };
                for (int k = 0; k < 4; ++k) w[phase][k] = int(std::lround(a[k] * 256));
            }
        }
    } taps;
    for (int row = 0; row < height; ++row) {
        const BYTE *ly = y + ptrdiff_t(row) * yStride;
        const BYTE *lb = cb + ptrdiff_t(row) * cStride;
        const BYTE *lr = cr + ptrdiff_t(row) * cStride;
        BYTE *out = bgr + ptrdiff_t(row) * bgrStride;
        for (int x = 0; x < width; ++x) {
            const int phase = x & 3;
            // The chroma sample to the left of this luma sample's position.
            const int left = x / 4 - (phase < 2 ? 1 : 0);
            int b = 0, r = 0;
            for (int k = 0; k < 4; ++k) {
                const int i = std::clamp(left - 1 + k, 0, chroma - 1);
                b += taps.w[phase][k] * lb[i];
                r += taps.w[phase][k] * lr[i];
            }
            DVToBGR(ly[x], DVClamp8((b + 128) >> 8), DVClamp8((r + 128) >> 8), out + 3 * x);
        }
    }
}
