// Makes the bitmaps of readers and processing commands. While an export needs
// frames of one format, the engine forces it here, so bitmaps come out at the
// export's size, row order and depth.
#pragma once

#include "engine/bitmaps/Bitmap.h"

#include <Kernel/Ptr.h>

#include <atomic>

namespace QuarnAV {

enum OriginType : LONG {
    OriginType_Any = -1,
    OriginType_BottomUp = 0,
    OriginType_TopDown = 1,
};

using CBitmapPtr = Kernel::CPtr<CBitmap>;

class CBitmapAllocator
{
public:
    // On the global allocator when given none.
    explicit CBitmapAllocator(CMemAllocator* allocator = nullptr);

    // -1 in any value leaves it free.
    void ForceFormat(const CSize& size, OriginType origin, LONG bitsPerPixel);
    CSize GetForcedSize() const { return CSize(m_forcedWidth, m_forcedHeight); }
    OriginType GetForcedOrigin() const { return m_forcedOrigin; }
    LONG GetForcedBitsPerPixel() const { return m_forcedBitsPerPixel; }
    CMemAllocator* GetAlloc() const { return m_allocator; }

    // A bitmap of exactly the values asked for (origin -1 is bottom-up). False,
    // holder untouched, when it cannot be made.
    bool CreateBitmap(CBitmapPtr& holder, LONG width, LONG height, PixelFormat format, bool zero, OriginType origin,
                      CMemBlock* block = nullptr) const;
    // The same under the forced format: a forced size only ever enlarges the
    // request; a different explicit origin or another depth fails.
    bool CreateForcedBitmap(CBitmapPtr& holder, LONG width, LONG height, PixelFormat format, bool zero,
                            OriginType origin, CMemBlock* block = nullptr) const;

private:
    CMemAllocator* m_allocator;
    // Forced by the engine's thread or a preview while the manufacture threads read them.
    std::atomic<LONG> m_forcedWidth { -1 };
    std::atomic<LONG> m_forcedHeight { -1 };
    std::atomic<LONG> m_forcedBitsPerPixel { -1 };
    std::atomic<OriginType> m_forcedOrigin { OriginType_Any };
};

} // namespace QuarnAV
