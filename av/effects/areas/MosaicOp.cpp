#include "effects/areas/MosaicOp.h"

#include <algorithm>
#include <cmath>

namespace QuarnAV::Effects {

namespace {

LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    const LONGLONG q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

CmdResult CMosaicOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    const CRect r = job->requiredRect & job->inputRect;
    job->requiredRect = r;
    // A cell narrower than a pixel is a pixel: no size divides by zero.
    const LONGLONG cw = std::max<LONG>(m_cellWidth, 1);
    const LONGLONG ch = std::max<LONG>(m_cellHeight, 1);
    if ((cw <= 1 && ch <= 1) || r.IsRectEmpty())
        return CmdResult_Done;
    CBitmap* work = job->bitmap;
    if (!work || !work->GetBits())
        return CmdResult_Nothing;
    const LONG n = work->GetBytesPerPixel();
    if (n < 1 || n > 4)
        return CmdResult_Nothing;

    const CRect& p = m_projectRect;
    const LONGLONG x0 = (LONGLONG(p.left) + p.right) / 2 - (cw >> 1) - p.left;
    const LONGLONG y0 = (LONGLONG(p.top) + p.bottom) / 2 - (ch >> 1) - p.top;
    const LONGLONG firstColumn = FloorDiv(r.left - x0, cw), lastColumn = FloorDiv(r.right - 1 - x0, cw);
    const LONGLONG firstRow = FloorDiv(r.top - y0, ch), lastRow = FloorDiv(r.bottom - 1 - y0, ch);
    const CPoint origin = job->extent.TopLeft();
    const CRect bitmapRect(0, 0, work->Width(), work->Height());
    for (LONGLONG j = firstRow; j <= lastRow; ++j) {
        for (LONGLONG i = firstColumn; i <= lastColumn; ++i) {
            // The whole cell inside the input, wherever the required rectangle cuts it.
            const LONGLONG left = std::max<LONGLONG>(x0 + i * cw, job->inputRect.left);
            const LONGLONG right = std::min<LONGLONG>(x0 + (i + 1) * cw, job->inputRect.right);
            const LONGLONG top = std::max<LONGLONG>(y0 + j * ch, job->inputRect.top);
            const LONGLONG bottom = std::min<LONGLONG>(y0 + (j + 1) * ch, job->inputRect.bottom);
            const CRect cell = (CRect(LONG(left), LONG(top), LONG(right), LONG(bottom)) - origin) & bitmapRect;
            if (cell.IsRectEmpty())
                continue;
            ULONGLONG sum[4] = {};
            for (LONG y = cell.top; y < cell.bottom; ++y) {
                const BYTE* px = work->GetBits(CPoint(cell.left, y));
                for (LONG x = cell.left; x < cell.right; ++x, px += n)
                    for (LONG c = 0; c < n; ++c)
                        sum[c] += px[c];
            }
            const double count = double(cell.Width()) * cell.Height();
            BYTE mean[4];
            for (LONG c = 0; c < n; ++c)
                mean[c] = BYTE(std::lrint(double(sum[c]) / count));
            for (LONG y = cell.top; y < cell.bottom; ++y) {
                BYTE* px = work->GetBits(CPoint(cell.left, y));
                for (LONG x = cell.left; x < cell.right; ++x, px += n)
                    std::copy(mean, mean + n, px);
            }
        }
    }
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
