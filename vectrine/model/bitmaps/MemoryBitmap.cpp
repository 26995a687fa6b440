/*
 * Holds pixels in one heap block that m_block owns, while m_bits points at the first row and may
 * lie a few bytes into it. Create sets up block, row gap, depth and clip together, Destroy empties
 * them together, and the copying methods build a new object through Create and return null when it
 * refuses.
 */
#include "model/bitmaps/MemoryBitmap.h"

#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CMemoryBitmap, LockedBitmap)

namespace {
// Beyond this a block is refused rather than tried: no map or pattern of
// the program comes near it.
constexpr size_t kMaxBlock = size_t(1) << 31;
} // namespace

LONG CMemoryBitmap::GetBytesPerRow() const
{
    // Also holds when empty: the depth is then -1, and -1 / 8 is 0.
    return m_width * (m_bitsPerPixel / 8) + m_rowGap;
}

bool CMemoryBitmap::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                           Kernel::BitmapOrigin origin, bool clear, COLORREF colour)
{
    if (width < 1 || height < 1)
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    const size_t align = bitsPerPixel == 16 ? 8 : 4;
    const size_t pixels = size_t(width) * size_t(bitsPerPixel / 8);
    // Rounds up to the row step: 5 pixels at 24 bits are 15 bytes and become 16, and at 16 bits 10
    // become 16. Dividing the limit by the height afterwards tests the size without a product that
    // could overflow.
    const size_t row = (pixels + align - 1) / align * align;
    if (row > kMaxBlock / size_t(height))
        return false;
    const size_t size = row * size_t(height) + (bitsPerPixel == 16 ? 8 : 0);
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block)
        return false;
    Destroy();
    m_block = std::move(block);
    BYTE* start = m_block.get();
    // The 8 spare bytes leave room for this shift of at most 7; an address that is 3 above a
    // multiple of 8 moves by 5.
    if (bitsPerPixel == 16)
        start += (8 - reinterpret_cast<uintptr_t>(start) % 8) % 8;
    m_bits = start;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_rowGap = LONG(row - pixels);
    m_colourOrder = order;
    m_origin = origin;
    m_clip = CRect(0, 0, width, height);
    if (clear)
        Clear(colour);
    return true;
}

void CMemoryBitmap::Destroy()
{
    m_block.reset();
    m_bits = nullptr;
    m_width = m_height = m_rowGap = 0;
    m_bitsPerPixel = -1;
    m_clip.SetRectEmpty();
}

CRect CMemoryBitmap::SetClipRect(const CRect& rect)
{
    const CRect old = m_clip;
    CRect clip = rect;
    clip &= CRect(0, 0, m_width, m_height);
    m_clip = clip;
    return old;
}

LockedBitmap* CMemoryBitmap::CopyRect(const CRect& rect) const
{
    auto* copy = new CMemoryBitmap;
    if (!copy->Create(rect.Width(), rect.Height(), m_bitsPerPixel, m_colourOrder, m_origin, false, 0)) {
        delete copy;
        return nullptr;
    }
    copy->BitBlt(0, 0, rect.Width(), rect.Height(), this, rect.left, rect.top);
    return copy;
}

Kernel::CBaseBitmap* CMemoryBitmap::Clone() const
{
    auto* copy = new CMemoryBitmap;
    if (!m_bits || !copy->Create(m_width, m_height, m_bitsPerPixel, m_colourOrder, m_origin, false, 0)) {
        delete copy;
        return nullptr;
    }
    // One copy serves all rows, padding included, because equal width and depth give equal row
    // steps.
    std::memcpy(copy->m_bits, m_bits, size_t(GetBytesPerRow()) * size_t(m_height));
    copy->m_clip = m_clip;
    return copy;
}
