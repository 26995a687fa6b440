/*
 * Builds pixel sources from one stored value or from a top-down bitmap filled row by row by a
 * painter, and answers lookups into them. The factories start from a default source, which draws
 * nothing, and clear m_none only once the content is in place. A pixel step of 0 marks the
 * constant. At checks no range, so coordinates must first pass Covers or CoveredColumns.
 */
#include "pixels/PixelSource.h"

#include <algorithm>

#include "engine/bitmaps/Bitmap.h"

#include <vector>

namespace QuarnAV::Cmd::Video {

CPixelSource CPixelSource::Constant(DWORD value)
{
    CPixelSource source;
    source.m_none = false;
    source.m_value = value;
    return source;
}

CPixelSource CPixelSource::DrawLevels(const CSize& size, const CBitmapAllocator& allocator, const LevelPainter& paint)
{
    CPixelSource source;
    if (size.cx <= 0 || size.cy <= 0 || !paint
        || !allocator.CreateBitmap(source.m_bitmap, size.cx, size.cy, Kernel::PixelFormat_8, true, OriginType_TopDown))
        return CPixelSource();
    for (LONG y = 0; y < size.cy; ++y)
        paint(0, int(y), int(size.cx), source.m_bitmap->GetBits(CPoint(0, y)));
    source.m_none = false;
    source.m_pixelStep = 1;
    source.m_size = size;
    source.m_pixels = source.m_bitmap->GetBits(CPoint(0, 0));
    // The gap between a row's last pixel and the next row, not the whole pitch: width 5 in a pitch
    // of 8 gives 3.
    source.m_rowStep = source.m_bitmap->GetRowByteInc() - size.cx;
    return source;
}

CPixelSource CPixelSource::DrawColours(const CSize& size, const CBitmapAllocator& allocator,
                                       const ColourPainter& paint)
{
    CPixelSource source;
    if (size.cx <= 0 || size.cy <= 0 || !paint
        || !allocator.CreateBitmap(source.m_bitmap, size.cx, size.cy, Kernel::PixelFormat_32Alpha, true,
                                   OriginType_TopDown))
        return CPixelSource();
    std::vector<DWORD> row(size_t(size.cx));
    for (LONG y = 0; y < size.cy; ++y) {
        paint(0, int(y), int(size.cx), row.data());
        BYTE* d = source.m_bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < size.cx; ++x, d += 4) {
            // Low byte first, so 0x80102030 is stored as 30 20 10 80.
            d[0] = BYTE(row[size_t(x)]);
            d[1] = BYTE(row[size_t(x)] >> 8);
            d[2] = BYTE(row[size_t(x)] >> 16);
            d[3] = BYTE(row[size_t(x)] >> 24);
        }
    }
    source.m_none = false;
    source.m_pixelStep = 4;
    source.m_size = size;
    source.m_pixels = source.m_bitmap->GetBits(CPoint(0, 0));
    source.m_rowStep = source.m_bitmap->GetRowByteInc() - 4 * size.cx;
    return source;
}

bool CPixelSource::Covers(LONG x, LONG y) const
{
    if (m_none)
        return false;
    if (m_pixelStep == 0)
        return true;
    return x >= 0 && y >= 0 && x < m_size.cx && y < m_size.cy;
}

void CPixelSource::CoveredColumns(LONG y, LONG& first, LONG& last) const
{
    if (m_none || (m_pixelStep != 0 && (y < 0 || y >= m_size.cy))) {
        last = first;
        return;
    }
    if (m_pixelStep == 0)
        return;
    first = std::max<LONG>(first, 0);
    // The range can come out inverted: columns [10, 12) asked of a width of 8 give first 10 and
    // last 8, so loops must test first < last.
    last = std::min<LONG>(last, m_size.cx);
}

const BYTE* CPixelSource::At(LONG x, LONG y) const
{
    if (m_pixelStep == 0)
        return reinterpret_cast<const BYTE*>(&m_value);
    // Adds the gap back to get the pitch, in 64 bits so that large offsets do not overflow.
    const LONGLONG row = LONGLONG(m_size.cx) * m_pixelStep + m_rowStep;
    return m_pixels + LONGLONG(y) * row + LONGLONG(x) * m_pixelStep;
}

} // namespace QuarnAV::Cmd::Video
