// The 32-bit colour field of a fill over one tile of the polygon renderer,
// painted in device pixels through the object-to-tile transform.
#pragma once

#include <Kernel/BaseBitmap.h>

#include <memory>

class CMemoryBitmap;
class Q2DLtBase;
class WinDEFill;

class FillMap
{
public:
    // The colour order asked for is not used: the map is blue-green-red.
    FillMap(const WinDEFill& fill, LONG width, LONG height, const Q2DLtBase& transform, Kernel::ColourOrder order);
    virtual ~FillMap();
    FillMap(const FillMap&) = delete;
    FillMap& operator=(const FillMap&) = delete;

    // Null when the map could not be made; such a tile draws nothing.
    CMemoryBitmap* GetBitmap() const { return m_bitmap.get(); }

    // Paints a fill into a 32-bit bitmap through the transform (a blend
    // paints both parts and mixes them).
    static void Paint(Kernel::CBaseBitmap& bitmap, const WinDEFill& fill, const Q2DLtBase& transform);

private:
    std::unique_ptr<CMemoryBitmap> m_bitmap;
};
