#include "effects/areas/MosaicOp.h"

#include <Kernel/ProcessorFeatures.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QuarnAV::Effects {

namespace {

LONGLONG FloorDiv(LONGLONG a, LONGLONG b)
{
    const LONGLONG q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Adds a row of bytes into 16-bit sums.
void AddRow(bool vector, uint16_t* sums, const BYTE* row, size_t length)
{
    size_t j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; vector && j + 16 <= length; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + j));
        auto* s = reinterpret_cast<__m128i*>(sums + j);
        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; j < length; ++j)
        sums[j] = uint16_t(sums[j] + row[j]);
}

// Each row of cells: the rows of its pixels summed down into one row (16-bit
// sums for up to 257 rows at a time, so that none overflows), each cell's sums
// taken across from that, and the row of means written over every pixel row,
// each byte rounded to nearest.
template <int N>
void MosaicRows(CBitmap& work, const std::vector<std::pair<LONG, LONG>>& spans, LONGLONG y0, LONGLONG ch,
                LONGLONG firstRow, LONGLONG lastRow, const CRect& inputRect, const CPoint& origin,
                const CRect& bitmapRect)
{
    const bool vector = Kernel::IsSSEAvailable();
    const LONG from = spans.front().first;
    const size_t length = size_t(spans.back().second - from) * N;
    std::vector<uint16_t> part(length);
    std::vector<ULONGLONG> down(length);
    std::vector<BYTE> means(length);
    for (LONGLONG j = firstRow; j <= lastRow; ++j) {
        const LONGLONG top = std::max<LONGLONG>(std::max<LONGLONG>(y0 + j * ch, inputRect.top) - origin.y,
                                                bitmapRect.top);
        const LONGLONG bottom = std::min<LONGLONG>(
            std::min<LONGLONG>(y0 + (j + 1) * ch, inputRect.bottom) - origin.y, bitmapRect.bottom);
        if (top >= bottom)
            continue;
        std::fill(down.begin(), down.end(), 0);
        for (LONG y = LONG(top); y < LONG(bottom);) {
            const LONG end = LONG(std::min<LONGLONG>(bottom, LONGLONG(y) + 257));
            std::fill(part.begin(), part.end(), uint16_t(0));
            for (; y < end; ++y)
                AddRow(vector, part.data(), work.GetBits(CPoint(from, y)), length);
            for (size_t k = 0; k < length; ++k)
                down[k] += part[k];
        }
        for (const auto& span : spans) {
            ULONGLONG sum[N] = {};
            const size_t first = size_t(span.first - from) * N, last = size_t(span.second - from) * N;
            for (size_t k = first; k < last; k += N)
                for (int c = 0; c < N; ++c)
                    sum[c] += down[k + size_t(c)];
            const double count = double(span.second - span.first) * double(bottom - top);
            BYTE mean[N];
            for (int c = 0; c < N; ++c)
                mean[c] = BYTE(std::lrint(double(sum[c]) / count));
            for (size_t k = first; k < last; k += N)
                std::memcpy(&means[k], mean, N);
        }
        for (LONG y = LONG(top); y < LONG(bottom); ++y)
            std::memcpy(work.GetBits(CPoint(from, y)), means.data(), length);
    }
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
    // The cells form a grid: each column of cells spans the same pixels in every
    // row of cells, each cell taken whole inside the input (wherever the
    // required rectangle cuts it) and inside the bitmap.
    std::vector<std::pair<LONG, LONG>> spans;
    for (LONGLONG i = firstColumn; i <= lastColumn; ++i) {
        const LONGLONG left = std::max<LONGLONG>(x0 + i * cw, job->inputRect.left) - origin.x;
        const LONGLONG right = std::min<LONGLONG>(x0 + (i + 1) * cw, job->inputRect.right) - origin.x;
        const LONGLONG from = std::max<LONGLONG>(left, bitmapRect.left);
        const LONGLONG to = std::min<LONGLONG>(right, bitmapRect.right);
        if (from < to)
            spans.emplace_back(LONG(from), LONG(to));
    }
    if (spans.empty())
        return CmdResult_Done;
    switch (n) {
    case 1: MosaicRows<1>(*work, spans, y0, ch, firstRow, lastRow, job->inputRect, origin, bitmapRect); break;
    case 2: MosaicRows<2>(*work, spans, y0, ch, firstRow, lastRow, job->inputRect, origin, bitmapRect); break;
    case 3: MosaicRows<3>(*work, spans, y0, ch, firstRow, lastRow, job->inputRect, origin, bitmapRect); break;
    default: MosaicRows<4>(*work, spans, y0, ch, firstRow, lastRow, job->inputRect, origin, bitmapRect); break;
    }
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
