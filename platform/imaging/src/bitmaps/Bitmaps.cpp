/*
 * Creates, attaches, copies and frees the pixel memory behind bitmap handles. ImgInitBitmap
 * describes a bitmap, then either ImgAllocateBitmap gives it zeroed pixels of its own or
 * ImgAttachBitmapMemory points it at the caller's. Flags.Allocated records which, and
 * ImgFreeBitmap releases pixels only when it is set.
 */
#include "Region.h"

#include <vnimaging.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Rounds up to 4 bytes: 5 pixels of 24 bits are 120 bits, which gives 16 bytes.
LONG RowBytes(LONG width, LONG bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

} // namespace

int ImgInitBitmapHandle(IMGBITMAPHANDLE* pBitmap)
{
    if (!pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    *pBitmap = IMGBITMAPHANDLE {};
    pBitmap->uStructSize = sizeof(IMGBITMAPHANDLE);
    return IMG_SUCCESS;
}

// Overwrites the whole handle without freeing anything, so it must not be called on one that still
// owns pixels.
int ImgInitBitmap(IMGBITMAPHANDLE* pBitmap, LONG width, LONG height, LONG bitsPerPixel)
{
    if (!pBitmap || width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return IMG_ERROR_INV_PARAMETER;
    // Tested before RowBytes multiplies the width in LONG arithmetic.
    if (width > IMG_MAX_SIDE || height > IMG_MAX_SIDE)
        return IMG_ERROR_TOO_LARGE;
    const unsigned long long bytes = static_cast<unsigned long long>(RowBytes(width, bitsPerPixel)) * height;
    if (bytes > IMG_MAX_BYTES)
        return IMG_ERROR_TOO_LARGE;
    ImgInitBitmapHandle(pBitmap);
    pBitmap->Width = width;
    pBitmap->Height = height;
    pBitmap->BitsPerPixel = bitsPerPixel;
    pBitmap->BytesPerLine = RowBytes(width, bitsPerPixel);
    pBitmap->ViewPerspective = IMG_TOP_LEFT;
    pBitmap->Order = IMG_ORDER_BGR;
    pBitmap->XResolution = pBitmap->YResolution = 96;
    return IMG_SUCCESS;
}

int ImgAllocateBitmap(IMGBITMAPHANDLE* pBitmap)
{
    if (!pBitmap || pBitmap->Width <= 0 || pBitmap->Height <= 0 || pBitmap->Data)
        return IMG_ERROR_INV_PARAMETER;
    // A row length set for attached memory does not fit here unless it equals the padded default.
    if (pBitmap->BytesPerLine != RowBytes(pBitmap->Width, pBitmap->BitsPerPixel))
        return IMG_ERROR_INV_PARAMETER;
    const size_t bytes = static_cast<size_t>(pBitmap->BytesPerLine) * pBitmap->Height;
    if (bytes > IMG_MAX_BYTES)
        return IMG_ERROR_TOO_LARGE;
    BYTE* data = new (std::nothrow) BYTE[bytes]();
    if (!data)
        return IMG_ERROR_NO_MEMORY;
    pBitmap->Data = data;
    pBitmap->Flags.Allocated = 1;
    return IMG_SUCCESS;
}

int ImgAttachBitmapMemory(IMGBITMAPHANDLE* pBitmap, BYTE* data, LONG bytesPerLine)
{
    if (!pBitmap || !data || pBitmap->Width <= 0 || pBitmap->Height <= 0 || pBitmap->Flags.Allocated)
        return IMG_ERROR_INV_PARAMETER;
    // The least a row can take without padding: 5 pixels of 24 bits need 15 bytes, while passing 0
    // selects the padded 16.
    const LONG least = static_cast<LONG>((static_cast<long long>(pBitmap->Width) * pBitmap->BitsPerPixel + 7) / 8);
    if (bytesPerLine == 0)
        bytesPerLine = RowBytes(pBitmap->Width, pBitmap->BitsPerPixel);
    if (bytesPerLine < least)
        return IMG_ERROR_INV_PARAMETER;
    pBitmap->Data = data;
    pBitmap->BytesPerLine = bytesPerLine;
    pBitmap->Flags.Allocated = 0;
    return IMG_SUCCESS;
}

// Works on a local handle, so *pBitmap changes only on success.
int ImgCreateBitmap(IMGBITMAPHANDLE* pBitmap, LONG width, LONG height, LONG bitsPerPixel)
{
    IMGBITMAPHANDLE created;
    int result = ImgInitBitmap(&created, width, height, bitsPerPixel);
    if (result == IMG_SUCCESS)
        result = ImgAllocateBitmap(&created);
    if (result == IMG_SUCCESS)
        *pBitmap = created;
    return result;
}

// Resetting the handle clears Data and the flag, so a second call has no pixels left to release.
int ImgFreeBitmap(IMGBITMAPHANDLE* pBitmap)
{
    if (!pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    if (pBitmap->Flags.Allocated)
        delete[] pBitmap->Data;
    ImgFreeBitmapRegion(pBitmap);
    return ImgInitBitmapHandle(pBitmap);
}

int ImgCopyBitmap(IMGBITMAPHANDLE* pDest, const IMGBITMAPHANDLE* pSource)
{
    if (!pDest || !pSource || pDest == pSource)
        return IMG_ERROR_INV_PARAMETER;
    if (!pSource->Data)
        return IMG_ERROR_NO_BITMAP;
    IMGBITMAPHANDLE copy;
    const int result = ImgCreateBitmap(&copy, pSource->Width, pSource->Height, pSource->BitsPerPixel);
    if (result != IMG_SUCCESS)
        return result;
    // Row by row: the source may be the caller's memory with its own row length.
    const size_t rowBytes = static_cast<size_t>(std::min(copy.BytesPerLine, pSource->BytesPerLine));
    for (LONG y = 0; y < copy.Height; ++y)
        std::memcpy(copy.Data + static_cast<size_t>(y) * copy.BytesPerLine,
                    pSource->Data + static_cast<size_t>(y) * pSource->BytesPerLine, rowBytes);
    BYTE* data = copy.Data;
    const LONG bytesPerLine = copy.BytesPerLine;
    // Brings over the descriptive fields but also the source's pointers and flag, so the copy's
    // own values are put back straight after.
    copy = *pSource;
    copy.uStructSize = sizeof(IMGBITMAPHANDLE);
    copy.Data = data;
    copy.BytesPerLine = bytesPerLine;
    copy.Flags.Allocated = 1;
    copy.Region = nullptr;
    // The region is duplicated so that each handle can free its own.
    if (pSource->Region) {
        copy.Region = imaging::CopyRegion(pSource->Region, 0, 0, copy.Width, copy.Height);
        if (!copy.Region) {
            ImgFreeBitmap(&copy);
            return IMG_ERROR_NO_MEMORY;
        }
    }
    *pDest = copy;
    return IMG_SUCCESS;
}

BYTE* ImgGetRow(const IMGBITMAPHANDLE* pBitmap, LONG row)
{
    if (!pBitmap || !pBitmap->Data || row < 0 || row >= pBitmap->Height)
        return nullptr;
    // Rows count from the top of the picture. With IMG_BOTTOM_LEFT and a height of 100, row 0 is
    // stored row 99.
    const LONG stored = pBitmap->ViewPerspective == IMG_BOTTOM_LEFT ? pBitmap->Height - 1 - row : row;
    return pBitmap->Data + static_cast<size_t>(stored) * pBitmap->BytesPerLine;
}
