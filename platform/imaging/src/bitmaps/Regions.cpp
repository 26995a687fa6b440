// Regions of bitmaps: made from masks, given back as masks and as the
// rectangles a device clips to.
#include "Region.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A region whose size differs from the bitmap's counts as no region. Callers rely on this to walk
// Inside with either set of dimensions; a null bitmap gives false.
bool HasRegionPixels(const IMGBITMAPHANDLE* bitmap)
{
    const _IMGREGION* region = bitmap ? bitmap->Region : nullptr;
    return region && region->Width == bitmap->Width && region->Height == bitmap->Height;
}

// The grey level of a mask pixel: palette entries looked up for 8 bits.
BYTE MaskLevel(const IMGBITMAPHANDLE* mask, const BYTE* row, LONG x)
{
    BYTE r, g, b;
    if (mask->BitsPerPixel == 8) {
        if (!mask->PaletteCount)
            return row[x];
        // As in the colour reduction, an index outside the palette is read as black.
        const RGBQUAD c = row[x] < mask->PaletteCount ? mask->Palette[row[x]] : RGBQUAD {};
        r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
    } else {
        const BYTE* p = row + x * (mask->BitsPerPixel / 8);
        r = mask->Order == IMG_ORDER_BGR ? p[2] : p[0];
        g = p[1];
        b = mask->Order == IMG_ORDER_BGR ? p[0] : p[2];
    }
    // The weights add up to 1000 and 500 rounds to nearest. Pure green gives (255 * 587 + 500) /
    // 1000 = 150, pure red 76, so at a threshold of 128 green is light and red is dark.
    return static_cast<BYTE>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

} // namespace

namespace imaging {

_IMGREGION* CopyRegion(const _IMGREGION* region, LONG left, LONG top, LONG width, LONG height)
{
    // The rectangle must lie wholly within the region; it is refused, not clipped. The row copies
    // below depend on this.
    if (!region || left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > region->Width ||
        top + height > region->Height)
        return nullptr;
    auto* copy = new (std::nothrow) _IMGREGION;
    if (!copy)
        return nullptr;
    try {
        // The vector can throw even though the object itself was allocated with nothrow, so the
        // failure is caught here, the object deleted and null returned.
        copy->Inside.resize(static_cast<size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    copy->Width = width;
    copy->Height = height;
    // Source and copy have different row lengths, so rows are copied one at a time. For left 2 and
    // top 1 in a region 10 wide, the first copied row starts at byte 12.
    for (LONG y = 0; y < height; ++y)
        std::memcpy(copy->Inside.data() + static_cast<size_t>(y) * width,
                    region->Inside.data() + static_cast<size_t>(top + y) * region->Width + left,
                    static_cast<size_t>(width));
    return copy;
}

} // namespace imaging

// Replaces the bitmap's region with one made from a mask of the same size. The new region is
// complete before the old one is freed, so an error leaves the old region in place.
int ImgSetBitmapRegionMask(IMGBITMAPHANDLE* pBitmap, const IMGBITMAPHANDLE* pMask, UINT uFlags)
{
    if (!pBitmap || !pBitmap->Data || !pMask || !pMask->Data)
        return IMG_ERROR_NO_BITMAP;
    if (pMask->Width != pBitmap->Width || pMask->Height != pBitmap->Height ||
        (pMask->BitsPerPixel != 8 && pMask->BitsPerPixel != 24 && pMask->BitsPerPixel != 32))
        return IMG_ERROR_INV_PARAMETER;
    auto* region = new (std::nothrow) _IMGREGION;
    if (!region)
        return IMG_ERROR_NO_MEMORY;
    try {
        region->Inside.resize(static_cast<size_t>(pMask->Width) * pMask->Height);
    } catch (const std::bad_alloc&) {
        delete region;
        return IMG_ERROR_NO_MEMORY;
    }
    region->Width = pMask->Width;
    region->Height = pMask->Height;
    // The flag inverts the test: a level of 200 is inside without it and outside with it, while
    // 127 is the other way round. The comparison yields exactly 0 or 1, which the memcmp of rows
    // in ImgGetBitmapRegionRects relies on.
    const bool dark = (uFlags & IMG_MASK_DARK) != 0;
    for (LONG y = 0; y < pMask->Height; ++y) {
        const BYTE* row = ImgGetRow(pMask, y);
        BYTE* inside = region->Inside.data() + static_cast<size_t>(y) * region->Width;
        for (LONG x = 0; x < pMask->Width; ++x)
            inside[x] = (MaskLevel(pMask, row, x) >= 128) != dark;
    }
    // The old region goes first, since the assignment would lose its pointer. From here the bitmap
    // owns the new one, and ImgFreeBitmapRegion deletes it.
    ImgFreeBitmapRegion(pBitmap);
    pBitmap->Region = region;
    return IMG_SUCCESS;
}

BOOL ImgBitmapHasRegion(const IMGBITMAPHANDLE* pBitmap)
{
    return HasRegionPixels(pBitmap) ? TRUE : FALSE;
}

int ImgCreateMaskFromBitmapRegion(const IMGBITMAPHANDLE* pBitmap, IMGBITMAPHANDLE* pMask)
{
    // Writing the mask over its own source would lose the picture and its region, so the same
    // handle is refused.
    if (!pMask || pMask == pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    if (!HasRegionPixels(pBitmap))
        return IMG_ERROR_NO_BITMAP;
    IMGBITMAPHANDLE mask;
    const int result = ImgCreateBitmap(&mask, pBitmap->Width, pBitmap->Height, 8);
    if (result != IMG_SUCCESS)
        return result;
    const _IMGREGION& region = *pBitmap->Region;
    for (LONG y = 0; y < mask.Height; ++y) {
        BYTE* row = ImgGetRow(&mask, y);
        const BYTE* inside = region.Inside.data() + static_cast<size_t>(y) * region.Width;
        // Widens 0 and 1 to black and white, so the levels fall on either side of the 128
        // threshold used when a region is made from a mask.
        for (LONG x = 0; x < mask.Width; ++x)
            row[x] = inside[x] ? 255 : 0;
    }
    mask.XResolution = pBitmap->XResolution;
    mask.YResolution = pBitmap->YResolution;
    *pMask = mask;
    return IMG_SUCCESS;
}

// Called with null pRects it only counts. Otherwise puCount brings in the room in the array and
// takes back the number of rectangles written. They come from top to bottom, and from left to
// right within a band.
int ImgGetBitmapRegionRects(const IMGBITMAPHANDLE* pBitmap, RECT* pRects, UINT* puCount)
{
    if (!puCount)
        return IMG_ERROR_INV_PARAMETER;
    if (!HasRegionPixels(pBitmap))
        return IMG_ERROR_NO_BITMAP;
    const _IMGREGION& region = *pBitmap->Region;
    const LONG width = region.Width;
    const auto row = [&](LONG y) { return region.Inside.data() + static_cast<size_t>(y) * width; };
    // The incoming count is read only when there is an array, so a counting call need not set it.
    const UINT room = pRects ? *puCount : 0;
    UINT count = 0;
    for (LONG top = 0; top < region.Height;) {
        // A band: the following rows whose runs are the same as this one's.
        LONG bottom = top + 1;
        while (bottom < region.Height && std::memcmp(row(bottom), row(top), static_cast<size_t>(width)) == 0)
            ++bottom;
        const BYTE* inside = row(top);
        // One rectangle for each run of inside pixels. The row 0 1 1 0 1 gives x from 1 to 3 and
        // from 4 to 5, with right and bottom exclusive.
        for (LONG x = 0; x < width;) {
            if (!inside[x]) {
                ++x;
                continue;
            }
            LONG end = x + 1;
            while (end < width && inside[end])
                ++end;
            if (pRects) {
                if (count == room) {
                    *puCount = count;
                    // The array is full but another run was found. The rectangles written so far
                    // stay valid and puCount tells how many there are.
                    return IMG_ERROR_INDEX;
                }
                pRects[count] = RECT { x, top, end, bottom };
            }
            ++count;
            x = end;
        }
        // The rows of the band are already covered by the height of its rectangles, so the scan
        // goes on below them.
        top = bottom;
    }
    *puCount = count;
    return IMG_SUCCESS;
}

int ImgFreeBitmapRegion(IMGBITMAPHANDLE* pBitmap)
{
    if (!pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    // Deleting null does nothing and the pointer is cleared after, so calling this twice or
    // without a region succeeds.
    delete pBitmap->Region;
    pBitmap->Region = nullptr;
    return IMG_SUCCESS;
}
