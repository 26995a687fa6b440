/*
 * Decodes a DV frame to 24-bit pixels in three stages. The constructor builds the dequantisation
 * tables once; DecodeFrame then walks the 27 segments of each sequence, and DecodeSegment turns
 * each into 30 blocks of samples and stores them in the Y, Cb and Cr planes at the positions
 * PlaceMacroblock gives. When all segments are stored, the planes are converted to the bitmap. The
 * planes, coefficient blocks and block information are members reused from frame to frame, so one
 * decoder must not decode two frames at the same time.
 */
#include "readers/dv/DVSoftwareDecoder.h"

#include "readers/dv/DVUtils.h"

#include "engine/bitmaps/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuarnAV {

namespace {

// Each entry is the raster position (row times 8 plus column) of the coefficient at that scan
// position: scan position 2 is raster 8, the first column of the second row.
constexpr int Scan88[64] = { 0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };
// The entries come in pairs p and p + 32, so the scan alternates between the upper four rows and
// the lower four.
constexpr int Scan248[64] = { 0,  32, 1,  33, 8,  40, 2,  34, 9,  41, 16, 48, 24, 56, 17, 49, 10, 42, 3,  35, 4,  36,
                              11, 43, 18, 50, 25, 57, 26, 58, 19, 51, 12, 44, 5,  37, 6,  38, 13, 45, 20, 52, 27, 59,
                              28, 60, 21, 53, 14, 46, 7,  39, 15, 47, 22, 54, 29, 61, 30, 62, 23, 55, 31, 63 };

// The step of each area (scan positions 1-5, 6-20, 21-42, 43-63) of each table.
constexpr int Steps[14][4] = { { 1, 1, 1, 1 }, { 1, 1, 1, 2 },  { 1, 1, 2, 2 },   { 1, 2, 2, 4 },   { 2, 2, 4, 4 },
                               { 2, 4, 4, 8 }, { 4, 4, 8, 8 },  { 4, 8, 8, 16 },  { 8, 8, 16, 16 }, { 2, 2, 2, 2 },
                               { 2, 2, 2, 4 }, { 4, 8, 8, 16 }, { 8, 16, 16, 32 }, { 16, 16, 32, 32 } };
// Indexed by class number and then quantisation number; the value is the row of Steps to use.
// Class 0 with number 8 gives table 1.
constexpr int Selector[4][16] = { { 5, 5, 4, 4, 3, 3, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0 },
                                  { 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 0, 0, 0, 0 },
                                  { 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 0 },
                                  { 13, 12, 12, 8, 8, 11, 11, 6, 6, 5, 5, 4, 4, 10, 9, 9 } };

int AreaOf(int scanPosition)
{
    return scanPosition <= 5 ? 0 : scanPosition <= 20 ? 1 : scanPosition <= 42 ? 2 : 3;
}

double C(int k)
{
    return std::cos(double(k) * M_PI / 16.0);
}

// The weighting factors w(0) to w(7).
double W(int k)
{
    switch (k) {
    case 0: return 1.0;
    case 1: return C(4) / (4.0 * C(7) * C(2));
    case 2: return C(4) / (2.0 * C(6));
    case 3: return 1.0 / (2.0 * C(5));
    case 4: return 7.0 / 8.0;
    case 5: return C(4) / C(3);
    case 6: return C(4) / C(2);
    default: return C(4) / C(1);
    }
}

// To six significant digits, as the tables hold them.
double Rounded(double weight)
{
    // The exponent puts six digits before the decimal point. For 0.4375 the logarithm's floor is
    // -1, the scale is 10^6, and 437500 is rounded and scaled back.
    const double scale = std::pow(10.0, 5 - int(std::floor(std::log10(weight))));
    return std::round(weight * scale) / scale;
}

double Weight(int raster, bool mode248)
{
    const int v = raster / 8, h = raster % 8;
    if (!mode248)
        return Rounded(W(h) * W(v) / 2.0);
    // With this value 256 / weight truncates to 511, whereas raster 0, with a weight of 0.5, gives
    // 512.
    if (raster == 32)
        return 0.5000001;
    // The upper and lower four rows share their vertical factors: rows 1 and 5 both use W(2).
    return Rounded(W(h) * W(2 * (v % 4)) / 2.0);
}

} // namespace

CDVSoftwareDecoder::CDVSoftwareDecoder() : m_tables(size_t(2 * TableCount * 64))
{
    for (int mode = 0; mode < 2; ++mode) {
        const int* scan = mode ? Scan248 : Scan88;
        for (int t = 0; t < TableCount; ++t) {
            short* table = m_tables.data() + (mode * TableCount + t) * 64;
            for (int i = 0; i < 64; ++i) {
                const int p = scan[i];
                const int step = i == 0 ? 1 : Steps[t][AreaOf(i)];
                // The quotient is truncated before it is multiplied by the step, and the order
                // shows in the result: a weight of 0.4375 gives 585, and with step 16 the entry is
                // 9360, not 9362. The largest entry, 985 * 32 = 31520, still fits a short.
                table[p] = short(int(256.0 / Weight(p, mode != 0)) * step);
            }
        }
    }
    std::memcpy(m_selector, Selector, sizeof m_selector);
}

const short* CDVSoftwareDecoder::GetTable(int classNumber, int qno, bool mode248) const
{
    return m_tables.data() + ((mode248 ? TableCount : 0) + GetTableIndex(classNumber, qno)) * 64;
}

// Blocks 0 to 5 hold no video and block 6 is audio, as is every 16th block after it. The starts
// run 7, 12, 17 and then 23, because 22 is an audio block and is stepped over.
int CDVSoftwareDecoder::SegmentStart(int segment)
{
    int block = 7;
    for (int j = 0; j < segment; ++j) {
        block += 5;
        if ((block - 6) % 16 == 0)
            ++block;
    }
    return block;
}

// Spreads the five macroblocks of a segment over different superblock rows and columns, then
// follows a serpentine path inside the superblock, down one column and up the next. For 625/50
// with s = 0, j = 4 and mb = 0, the row is 2, the column 2, c = 1 and r = 1, which gives x = 304
// and y = 112.
void CDVSoftwareDecoder::PlaceMacroblock(bool is625, int s, int j, int mb, int& x, int& y, bool& square)
{
    const int n = is625 ? 12 : 10;
    static constexpr int RowOffset[5] = { 2, 6, 8, 0, 4 };
    static constexpr int Column[5] = { 2, 1, 3, 0, 4 };
    const int row = (s + RowOffset[mb]) % n;
    const int column = Column[mb];
    square = false;
    if (is625) {
        const int c = j / 3;
        const int r = c % 2 == 0 ? j % 3 : 2 - j % 3;
        x = 144 * column + 16 * c;
        y = 48 * row + 16 * r;
        return;
    }
    // The first 24 macroblocks of the last superblock fill four 32-pixel columns from 576 to 703.
    // That leaves 16 pixels for the last three, which are therefore square.
    if (column == 4 && j >= 24) {
        square = true;
        x = 704;
        y = 48 * row + 16 * (j - 24);
        return;
    }
    static constexpr int Origin[5] = { 0, 128, 288, 416, 576 };
    // Superblocks 0 and 2 end with half a column of three macroblocks. Superblocks 1 and 3 start
    // at m = 3 and so fill the lower half of that same column: both meet at x = 128, or at x =
    // 416.
    const int m = column == 1 || column == 3 ? j + 3 : j;
    const int c = m / 6;
    const int r = c % 2 == 0 ? m % 6 : 5 - m % 6;
    x = Origin[column] + 32 * c;
    y = 48 * row + 8 * r;
}

// Sizes the planes for one system and fills them with black (luma 16, chroma 128). DecodeFrame
// calls this when the system changes, and frames of the same system reuse the memory.
void CDVSoftwareDecoder::MakePlanes(bool is625)
{
    m_is625 = is625;
    m_width = 720;
    m_height = is625 ? 576 : 480;
    m_chromaStride = is625 ? 360 : 180;
    m_chromaHeight = is625 ? 288 : 480;
    m_y.assign(size_t(m_width) * m_height, 16);
    m_cb.assign(size_t(m_chromaStride) * m_chromaHeight, 128);
    m_cr.assign(size_t(m_chromaStride) * m_chromaHeight, 128);
    m_hasPlanes = true;
}

// The samples must already lie in 0 to 255, because the cast keeps the low eight bits and does not
// clamp.
void CDVSoftwareDecoder::StoreBlock(BYTE* plane, int stride, int x, int y, const short* samples)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            plane[size_t(y + r) * size_t(stride) + size_t(x + c)] = BYTE(samples[r * 8 + c]);
}

void CDVSoftwareDecoder::DecodeSegment(const BYTE* segment, int s, int j)
{
    // The whole segment is parsed in one call because DV lets a block's surplus coefficient bits
    // lie in the space of other blocks of the segment.
    DVDecodeSegment(segment, Scan88, Scan248, m_coefficients, m_info);
    for (int b = 0; b < DVVIDEO_SEGMENT_BLOCKS; ++b) {
        const DVBlockInfo& info = m_info[b];
        DVDequantise(m_coefficients[b], GetTable(info.classNumber, info.qno, info.mode248 != 0));
        if (info.mode248)
            DVInverseDCT248(m_coefficients[b]);
        else
            DVInverseDCT88(m_coefficients[b]);
    }
    for (int mb = 0; mb < 5; ++mb) {
        int x = 0, y = 0;
        bool square = false;
        PlaceMacroblock(m_is625, s, j, mb, x, y, square);
        // Each macroblock owns six consecutive blocks: four of luma, then Cr, then Cb.
        const short* blocks = &m_coefficients[mb * 6][0];
        auto block = [&](int b) { return blocks + b * 64; };
        if (m_is625 || square) {
            StoreBlock(m_y.data(), m_width, x, y, block(0));
            StoreBlock(m_y.data(), m_width, x + 8, y, block(1));
            StoreBlock(m_y.data(), m_width, x, y + 8, block(2));
            StoreBlock(m_y.data(), m_width, x + 8, y + 8, block(3));
        } else {
            for (int b = 0; b < 4; ++b)
                StoreBlock(m_y.data(), m_width, x + 8 * b, y, block(b));
        }
        if (m_is625) {
            StoreBlock(m_cr.data(), m_chromaStride, x / 2, y / 2, block(4));
            StoreBlock(m_cb.data(), m_chromaStride, x / 2, y / 2, block(5));
        } else if (!square) {
            StoreBlock(m_cr.data(), m_chromaStride, x / 4, y, block(4));
            StoreBlock(m_cb.data(), m_chromaStride, x / 4, y, block(5));
        } else {
            // Four columns wide and 16 lines: the left half of the block above the right.
            for (int plane = 0; plane < 2; ++plane) {
                BYTE* p = plane ? m_cb.data() : m_cr.data();
                const short* samples = block(4 + plane);
                for (int r = 0; r < 16; ++r)
                    for (int c = 0; c < 4; ++c)
                        p[size_t(y + r) * size_t(m_chromaStride) + size_t(176 + c)] =
                            BYTE(samples[(r % 8) * 8 + c + (r >= 8 ? 4 : 0)]);
            }
        }
    }
}

bool CDVSoftwareDecoder::DecodeFrame(const BYTE* frame, size_t frameBytes, CBitmap& bitmap)
{
    if (!frame || (frameBytes != DVUtils::FrameBytes50Hz && frameBytes != DVUtils::FrameBytes60Hz))
        return false;
    // This is the flag DVUtils reads through its video source pack, at offset 449 + 2; the size
    // check above has to come first.
    const bool is625 = (frame[451] & 0x20) != 0;
    // A frame flagged for the other system would be read past its end, or short.
    if (frameBytes != (is625 ? DVUtils::FrameBytes50Hz : DVUtils::FrameBytes60Hz))
        return false;
    if (!m_hasPlanes || is625 != m_is625)
        MakePlanes(is625);
    const int sequences = is625 ? 12 : 10;
    for (int s = 0; s < sequences; ++s) {
        const BYTE* sequence = frame + size_t(s) * DVUtils::SequenceBytes;
        for (int j = 0; j < 27; ++j) {
            // Five consecutive video blocks: none of them an audio block.
            const int start = SegmentStart(j);
            BYTE segment[DVVIDEO_SEGMENT_BYTES];
            std::memcpy(segment, sequence + size_t(start) * 80, sizeof segment);
            DecodeSegment(segment, s, j);
        }
    }

    // The bitmap is examined after decoding, so a bitmap of another depth is refused while the
    // planes already hold the new picture.
    if (bitmap.GetBitsPerPixel() != 24 || !bitmap.GetBits())
        return false;
    auto convert = is625 ? &DVYCbCr420ToBGR : &DVYCbCr411ToBGR;
    if (bitmap.Width() == m_width && bitmap.Height() == m_height) {
        convert(m_y.data(), m_width, m_cb.data(), m_cr.data(), m_chromaStride, bitmap.GetBits(CPoint(0, 0)),
                int(bitmap.GetRowByteInc()), m_width, m_height);
        return true;
    }
    // Another size: what of the picture the bitmap covers, the rest black.
    m_bgr.resize(size_t(m_width) * 3 * size_t(m_height));
    convert(m_y.data(), m_width, m_cb.data(), m_cr.data(), m_chromaStride, m_bgr.data(), m_width * 3, m_width,
            m_height);
    const int width = std::min<int>(bitmap.Width(), m_width);
    const int height = std::min<int>(bitmap.Height(), m_height);
    const size_t rowBytes = size_t(bitmap.Width()) * 3;
    for (LONG row = 0; row < bitmap.Height(); ++row) {
        BYTE* out = bitmap.GetBits(CPoint(0, row));
        // For a 720 x 480 picture in an 800 x 600 bitmap, rows 0 to 479 get 2160 copied bytes and
        // 240 zeros, and rows 480 to 599 get zeros alone.
        const size_t copied = row < height ? size_t(width) * 3 : 0;
        if (copied)
            std::memcpy(out, m_bgr.data() + size_t(row) * size_t(m_width) * 3, copied);
        std::memset(out + copied, 0, rowBytes - copied);
    }
    return true;
}

} // namespace QuarnAV
