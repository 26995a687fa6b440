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
    holder = bitmap;
    return true;
}

bool CBitmapAllocator::CreateForcedBitmap(CBitmapPtr& holder, LONG width, LONG height, PixelFormat format, bool zero,
                                          OriginType origin, CMemBlock* block) const
{
    if (m_forcedOrigin != OriginType_Any && origin != OriginType_Any && origin != m_forcedOrigin)
        return false;
    if ((m_forcedWidth >= 0 && m_forcedWidth < width) || (m_forcedHeight >= 0 && m_forcedHeight < height))
        return false;
    if (m_forcedBitsPerPixel >= 0 && m_forcedBitsPerPixel != Kernel::BitsPerPixelOf(format))
        return false;
    return CreateBitmap(holder, std::max(width, m_forcedWidth), std::max(height, m_forcedHeight), format, zero,
                        origin, block);
}

} // namespace QuarnAV
