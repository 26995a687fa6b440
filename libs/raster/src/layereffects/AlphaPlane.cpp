/*
 * Gives the 8-bit plane its memory, with rows padded to four bytes, and the clip and clone
 * operations of a bitmap.
 */
#include "layereffects/AlphaPlane.h"

namespace Raster {

bool CAlphaPlane::Make(LONG width, LONG height)
{
    // A plane is at most 2^28 bytes: far more than any frame with its effects.
    if (width < 0 || height < 0 || LONGLONG(width + 3) * height > (LONGLONG(1) << 28))
        return false;
    m_width = width;
    m_height = height;
    m_origin = Kernel::Origin_TopDown;
    m_clip = CRect(0, 0, width, height);
    // The row size agrees with GetScanlinePadding: a width of 5 takes 8 bytes.
    m_pixels.assign(size_t((width + 3) / 4 * 4) * size_t(height), 0);
    return true;
}

bool CAlphaPlane::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder, Kernel::BitmapOrigin)
{
    return bitsPerPixel == 8 && Make(width, height);
}

CRect CAlphaPlane::SetClipRect(const CRect& rect)
{
    const CRect old = m_clip;
    m_clip = rect & CRect(0, 0, m_width, m_height);
    return old;
}

Kernel::CBaseBitmap* CAlphaPlane::Clone() const
{
    auto* copy = new CAlphaPlane;
    // Make zeroes the pixels and resets the clip, so both are copied after it.
    copy->Make(m_width, m_height);
    copy->m_pixels = m_pixels;
    copy->m_clip = m_clip;
    return copy;
}

} // namespace Raster
