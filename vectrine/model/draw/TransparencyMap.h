// The 8-bit opacity field (255 opaque) of a transparency over one tile,
// painted in device pixels through the object-to-tile transform.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <memory>

class CMemoryBitmap;
class Q2DLtBase;
class WinDETrans;

class TransparencyMap
{
public:
    TransparencyMap(const WinDETrans& trans, LONG width, LONG height, const Q2DLtBase& transform);
    virtual ~TransparencyMap();
    TransparencyMap(const TransparencyMap&) = delete;
    TransparencyMap& operator=(const TransparencyMap&) = delete;

    // Null when the map could not be made; such a tile draws nothing.
    CMemoryBitmap* GetBitmap() const { return m_bitmap.get(); }

    static void Paint(Kernel::CBaseBitmap& bitmap, const WinDETrans& trans, const Q2DLtBase& transform);

private:
    std::unique_ptr<CMemoryBitmap> m_bitmap;
};
