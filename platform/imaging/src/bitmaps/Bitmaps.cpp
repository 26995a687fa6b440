#include <vnimaging.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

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

int ImgCreateBitmap(IMGBITMAPHANDLE* pBitmap, LONG width, LONG height, LONG bitsPerPixel)
{
    if (!pBitmap || width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return IMG_ERROR_INV_PARAMETER;
    if (width > IMG_MAX_SIDE || height > IMG_MAX_SIDE)
        return IMG_ERROR_TOO_LARGE;
    const unsigned long long bytes = static_cast<unsigned long long>(RowBytes(width, bitsPerPixel)) * height;
    if (bytes > IMG_MAX_BYTES)
        return IMG_ERROR_TOO_LARGE;
    BYTE* data = new (std::nothrow) BYTE[bytes]();
    if (!data)
        return IMG_ERROR_NO_MEMORY;
    ImgInitBitmapHandle(pBitmap);
    pBitmap->Data = data;
    pBitmap->Width = width;
    pBitmap->Height = height;
    pBitmap->BitsPerPixel = bitsPerPixel;
    pBitmap->BytesPerLine = RowBytes(width, bitsPerPixel);
    pBitmap->ViewPerspective = IMG_TOP_LEFT;
    pBitmap->Order = IMG_ORDER_BGR;
    pBitmap->XResolution = pBitmap->YResolution = 96;
    pBitmap->Flags.Allocated = 1;
    return IMG_SUCCESS;
}

int ImgFreeBitmap(IMGBITMAPHANDLE* pBitmap)
{
    if (!pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    if (pBitmap->Flags.Allocated)
        delete[] pBitmap->Data;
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
    std::memcpy(copy.Data, pSource->Data, static_cast<size_t>(copy.BytesPerLine) * copy.Height);
    BYTE* data = copy.Data;
    copy = *pSource;
    copy.uStructSize = sizeof(IMGBITMAPHANDLE);
    copy.Data = data;
    copy.Flags.Allocated = 1;
    *pDest = copy;
    return IMG_SUCCESS;
}

BYTE* ImgGetRow(const IMGBITMAPHANDLE* pBitmap, LONG row)
{
    if (!pBitmap || !pBitmap->Data || row < 0 || row >= pBitmap->Height)
        return nullptr;
    const LONG stored = pBitmap->ViewPerspective == IMG_BOTTOM_LEFT ? pBitmap->Height - 1 - row : row;
    return pBitmap->Data + static_cast<size_t>(stored) * pBitmap->BytesPerLine;
}
