/*
 * Creates bitmaps on one allocator, either exactly as asked or checked against a forced format.
 * CreateForcedBitmap tests the request against the forced values and then hands over to
 * CreateBitmap, which does the making. The forced values are atomics, so they can be set while
 * other threads create bitmaps.
 */
#include "engine/bitmaps/BitmapAllocator.h"

#include "engine/memory/GlobalAllocator.h"

#include <algorithm>

namespace QuarnAV {

CBitmapAllocator::CBitmapAllocator(CMemAllocator* allocator)
    : m_allocator(allocator ? allocator : GetGlobalAllocator())
{
}

void CBitmapAllocator::ForceFormat(const CSize& size, OriginType origin, LONG bitsPerPixel)
{
    m_forcedWidth = size.cx;
    m_forcedHeight = size.cy;
    m_forcedOrigin = origin;
    m_forcedBitsPerPixel = bitsPerPixel;
}

bool CBitmapAllocator::CreateBitmap(CBitmapPtr& holder, LONG width, LONG height, PixelFormat format, bool zero,
                                    OriginType origin, CMemBlock* block) const
{
    CBitmapPtr bitmap(new CBitmap(m_allocator));
    if (!bitmap->CreateEx(width, height, format, zero, origin == OriginType_TopDown, block))
        return false;
    // Assigned only after success, so a failure leaves the caller's previous bitmap in place.
    holder = bitmap;
    return true;
}

bool CBitmapAllocator::CreateForcedBitmap(CBitmapPtr& holder, LONG width, LONG height, PixelFormat format, bool zero,
                                          OriginType origin, CMemBlock* block) const
{
    // Each forced value is loaded once, so a ForceFormat call meanwhile cannot change it between
    // its check and its use.
    const OriginType forcedOrigin = m_forcedOrigin.load();
    const LONG forcedWidth = m_forcedWidth.load();
    const LONG forcedHeight = m_forcedHeight.load();
    const LONG forcedBits = m_forcedBitsPerPixel.load();
    if (forcedOrigin != OriginType_Any && origin != OriginType_Any && origin != forcedOrigin)
        return false;
    if ((forcedWidth >= 0 && forcedWidth < width) || (forcedHeight >= 0 && forcedHeight < height))
        return false;
    if (forcedBits >= 0 && forcedBits != Kernel::BitsPerPixelOf(format))
        return false;
    // An unforced side is -1 and loses to the request: 640 stays 640, but becomes 720 when 720 is
    // forced.
    return CreateBitmap(holder, std::max(width, forcedWidth), std::max(height, forcedHeight), format, zero, origin,
                        block);
}

} // namespace QuarnAV
