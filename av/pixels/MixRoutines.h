// Weighted sums and mixes of bitmaps, for the linear combination and the
// format conversion. Rectangles are given as a corner, a width and a row count
// in each bitmap; rows are addressed from the top.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd::Video {

// A weight as a count of 1/32768 (and 1/256), halves upwards. Weights of 1 or
// more do not fit 16 bits and are kept whole: the sums below are wide.
LONG WeightToFixed15(double weight);
LONG WeightToFixed8(double weight);

// Each byte clamp((d x 64 + floor(s x 128 x w / 65536) + 32) >> 6), w in 1/32768,
// computed wide and saturated once.
void AccumulateRows(BYTE* dst, const BYTE* src, LONG weight, LONG count);
// The alpha-weighted sum onto a 32-bit picture with alpha, weight in 1/256.
void AccumulateAlphaRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows,
                         const Kernel::CBaseBitmap& src, LONG weight, LONG sx, LONG sy);
// The source added with a weight: the alpha sum onto format 3, byte sums
// otherwise. Depths must match.
void Accumulate(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
                double weight, LONG sx, LONG sy);

// Each byte s + (d - s) x w / 32768, rounded and clamped.
void MixRows(BYTE* dst, const BYTE* src, LONG weight, LONG count);
void MixInto(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
             double weight, LONG sx, LONG sy);
// 24-bit pixels: d = (a s + (256 - a) d + 128) >> 8 with a = weight x 256
// rounded, for every pixel alike; nothing is written beyond a row's pixels.
void Mix24(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src, LONG sx,
           LONG sy, double weight);
// The source laid in through an 8-bit mask (24 and 32 bits a pixel).
void MaskBlend(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
               LONG sx, LONG sy, const Kernel::CBaseBitmap& mask, LONG mx, LONG my);
// A 32-bit source with alpha laid onto black: colours times alpha / 255; a
// 32-bit destination gets alpha 255.
void FlattenOntoBlack(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG rows, const Kernel::CBaseBitmap& src,
                      LONG sx, LONG sy);

} // namespace QuarnAV::Cmd::Video
