// What the picture sheets of the raster tests paint with: a small picture in
// the bitmap table, and the node colours of a 3 x 3 mesh.
#pragma once

#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/bitmaps/RefBitmap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RasterTest {

// A 40 x 30 picture under the name: a red disc on yellow with a blue bar,
// so tiling and mirroring are plain to see. The reference keeps the entry.
inline void AddPicture(CRefBitmap& ref, LPCTSTR name)
{
    ref.SetName(name);
    auto* picture = new LockedLTB;
    picture->AddRef();
    ASSERT_TRUE(picture->Create(40, 30, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            BYTE* p = picture->GetBits(CPoint(x, y));
            const bool disc = std::hypot(x - 14.0, y - 14.0) < 10;
            const bool bar = x >= 32 && y < 24;
            const COLORREF c = bar ? RGB(20, 40, 200) : disc ? RGB(220, 30, 30) : RGB(250, 220, 60);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
        }
    ASSERT_TRUE(CBitmapTable::Instance().SetBitmap(name, picture));
}

// The junction colours of a 3 x 3 mesh, row by row from the top.
inline constexpr COLORREF kMeshColours[4][4] = {
    { RGB(255, 0, 0), RGB(255, 160, 0), RGB(255, 255, 0), RGB(120, 255, 0) },
    { RGB(255, 0, 160), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 255, 120) },
    { RGB(160, 0, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 255, 255) },
    { RGB(60, 0, 255), RGB(0, 80, 255), RGB(0, 160, 255), RGB(0, 120, 120) },
};

} // namespace RasterTest
