// Moving, averaging and interpolating rows of engine bitmaps, for the field
// commands and the format conversion. Rows are addressed from the top of the
// picture; a row step counts rows (2 every other row, negative upwards), so a
// caller working in place picks the direction in which no row is overwritten
// before it is read.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd::Video {

// How a missing line is made from the lines of the other field.
enum ScanlineInterpolation : LONG {
    Scanline_Nearest = 0,
    Scanline_Linear = 1,
    Scanline_Cubic = 2,
    Scanline_SharpCubic = 3,
};

// The rounded v / 255 for v in 0 .. 65025.
inline int Div255(int v)
{
    return ((v >> 8) + v + 128) >> 8;
}

// Copies rows of width pixels: same depth byte for byte, 24 to 32 bits with
// alpha 255, 32 to 24 bits dropping alpha; other depth pairs copy nothing.
// Answers the rows copied.
int CopyRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
             const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep);

// Byte rows: each destination byte from the source row and the row `offset`
// bytes further.
void AverageRows(BYTE* dst, const BYTE* src, LONG offset, LONG count);
// From the rows at -1, 0, +1, +2 lines (line = offset bytes): the 4-tap cubics
// (9, 9, -1, -1) / 16 and (5, 5, -1, -1) / 8, clamped.
void CubicRows9(BYTE* dst, const BYTE* src, LONG offset, LONG count);
void CubicRows5(BYTE* dst, const BYTE* src, LONG offset, LONG count);
// The median of the rows at -1, 0 and +1 lines.
void MedianRows(BYTE* dst, const BYTE* middle, LONG offset, LONG count);

// AverageRows of each source row and the row `lineOffset` rows further.
void BlendFieldRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                    const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset);
// Rows before first + lineOffset are copied, rows before last - lineOffset take
// the median of the rows lineOffset around them, the rest copy the last valid row.
void MedianFieldRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                     const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset, LONG first,
                     LONG last);
// Each destination row made from source row y and the rows lineOffset apart
// around it, by kind; rows whose neighbours would leave [first, last) copy the
// nearest valid row. last < 0 stands for the source's height.
void InterpolateRows(Kernel::CBaseBitmap& dst, LONG x, LONG y, LONG width, LONG dstStep, LONG rows,
                     const Kernel::CBaseBitmap& src, LONG sx, LONG sy, LONG srcStep, LONG lineOffset,
                     ScanlineInterpolation kind, LONG first = 0, LONG last = -1);
// Rebuilds in place the lines of the field that is not `field` from its lines.
void InterpolateOtherField(Kernel::CBaseBitmap& bitmap, LONG field, ScanlineInterpolation kind);
// The same over rows [top, top + rows) and columns [x, x + width): the kept rows
// are top + keptOffset, then every other row; the rows between are made from
// them, and a missing row with no kept row above copies the first kept row.
void InterpolateFieldLines(Kernel::CBaseBitmap& bitmap, LONG x, LONG width, LONG top, LONG rows, LONG keptOffset,
                           ScanlineInterpolation kind);

} // namespace QuarnAV::Cmd::Video
