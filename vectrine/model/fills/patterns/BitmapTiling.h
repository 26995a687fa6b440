// What the bitmap fill and the bitmap transparency share: the named
// picture, the inverted-tiling flag, the swatch placement and the test that
// keeps a transformed tile from collapsing into a line.
#pragma once

#include "model/bitmaps/RefBitmap.h"

#include <atltypes.h>

namespace Kernel {
class CBaseBitmap;
}

class BitmapTiling
{
public:
    // The table's bitmap for the name (its first bitmap when the name is
    // unknown); null when the table has none.
    Kernel::CBaseBitmap* GetSource() const;
    // The picture fitted to the target's aspect and placed as a swatch.
    static void GetSwatchPoints(const Kernel::CBaseBitmap& target, const Kernel::CBaseBitmap& source, CPoint* points);
    // Lays the picture over the target through the points (own or swatch).
    void Paint(Kernel::CBaseBitmap* target, const CPoint* points, bool useGeometry) const;
    // Both half axes at least 50 long and more than 2 degrees from parallel.
    static bool IsUsableTile(const CPoint* points);

    void Serialize(CArchive& ar) { m_bitmap.Serialize(ar); }
    bool operator==(const BitmapTiling& other) const
    {
        return m_bitmap.IsEqual(other.m_bitmap) && m_inverted == other.m_inverted;
    }

    CRefBitmap m_bitmap;
    LONG m_inverted { 0 };
};
