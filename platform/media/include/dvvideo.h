// Small primitives for decoding 25 Mbit/s DV video (IEC 61834-2): the
// entropy decoding of one video segment, the inverse quantisation with a
// table whose entries carry a factor of 256, the 8 x 8 and 2-4-8 inverse
// DCTs, and planar YCbCr (4:2:0 or 4:1:1) to 24-bit BGR by ITU-R BT.601.
// The engine's software DV decoder builds its tables and places the
// macroblocks; these only transform.
#pragma once

#include <windef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DVVIDEO_SEGMENT_BYTES 400 // five video DIF blocks of 80 bytes
#define DVVIDEO_SEGMENT_BLOCKS 30 // five macroblocks of Y0 Y1 Y2 Y3 Cr Cb

// What the segment says of each of its blocks.
typedef struct DVBlockInfo {
    BYTE mode248; // 0: 8-8 DCT, 1: 2-4-8 DCT
    BYTE classNumber; // 0 to 3
    BYTE qno; // the macroblock's quantisation number, 0 to 15
} DVBlockInfo;

// Decodes the 400 bytes of a segment into 30 blocks of 64 quantised
// coefficients in raster order (8 x row + column), each placed through the
// scan order of its block's mode (scan88 or scan248, raster positions in scan
// order). Position 0 holds the block's DC value. Every block is cleared
// first; codes that run past the segment, or positions past the block, end
// the block where they are.
void DVDecodeSegment(const BYTE *segment, const int *scan88, const int *scan248, short coefficients[30][64],
                     DVBlockInfo info[30]);

// block[p] becomes block[p] x table[p] / 256 for the AC positions, and the
// DC the sample level of the block's mean in the DCT's scale (its value x
// table[0] / 128, plus the offset of 128 for 8-bit samples).
void DVDequantise(short block[64], const short table[64]);

// In place: coefficients into 64 samples, 0 to 255 (rows of 8).
void DVInverseDCT88(short block[64]);
void DVInverseDCT248(short block[64]);

// Planes to rows of 24-bit blue, green, red: Y of width x height samples,
// Cb and Cr of half width and half height (4:2:0) or a quarter width and full
// height (4:1:1), each chroma sample taken for the luma samples it covers.
void DVYCbCr420ToBGR(const BYTE *y, int yStride, const BYTE *cb, const BYTE *cr, int cStride, BYTE *bgr, int bgrStride,
                     int width, int height);
void DVYCbCr411ToBGR(const BYTE *y, int yStride, const BYTE *cb, const BYTE *cr, int cStride, BYTE *bgr, int bgrStride,
                     int width, int height);

#ifdef __cplusplus
}
#endif
