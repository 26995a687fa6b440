// Bitmaps for the raster tests: 32-bit, top-down, blue-green-red in memory,
// pixels read back as COLORREFs.
#pragma once

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <memory>

namespace RasterTest {

inline std::unique_ptr<QuarnGDI::CLtBitmap> MakeBitmap(int width, int height, DWORD fill = 0)
{
    auto bitmap = std::make_unique<QuarnGDI::CLtBitmap>(width, height, 32);
    for (int y = 0; y < height; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(bitmap->GetBits(CPoint(0, y)));
        for (int x = 0; x < width; ++x)
            row[x] = fill;
    }
    return bitmap;
}

// The raw 32-bit value of a pixel (0xAARRGGBB for this layout).
inline DWORD Raw(const Kernel::CBaseBitmap& bitmap, int x, int y)
{
    return *reinterpret_cast<const DWORD*>(bitmap.GetBits(CPoint(x, y)));
}

// The colour of a pixel, red in the low byte.
inline COLORREF Pixel(const Kernel::CBaseBitmap& bitmap, int x, int y)
{
    const DWORD raw = Raw(bitmap, x, y);
    return RGB(BYTE(raw >> 16), BYTE(raw >> 8), BYTE(raw));
}

// A packed ramp entry of a blue-green-red bitmap as a COLORREF.
inline COLORREF EntryColour(DWORD entry)
{
    return RGB(BYTE(entry >> 16), BYTE(entry >> 8), BYTE(entry));
}

} // namespace RasterTest
