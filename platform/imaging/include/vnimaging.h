// The imaging toolkit's bitmaps and bitmap lists.
//
// A bitmap handle is a plain record the caller owns; the pixels it points
// to belong to the toolkit once the handle is created, and are released by
// ImgFreeBitmap. A bitmap list owns the bitmaps inserted into it; reading
// an item gives a handle that shares the list's pixels (do not free it),
// and writing an item back changes its fields (delay, disposal ...) but
// keeps its pixels. Every call answers IMG_SUCCESS or a negative error.
#pragma once

#include <windef.h>

#define IMG_SUCCESS 1
#define IMG_ERROR_NO_MEMORY (-1)
#define IMG_ERROR_INV_PARAMETER (-13)
#define IMG_ERROR_NO_BITMAP (-9)
#define IMG_ERROR_INDEX (-14)
#define IMG_ERROR_TOO_LARGE (-15)

// Rows stored from the top, or from the bottom.
#define IMG_TOP_LEFT 1
#define IMG_BOTTOM_LEFT 4

// Colour order of 24- and 32-bit pixels.
#define IMG_ORDER_RGB 0
#define IMG_ORDER_BGR 1

// Disposal of an animation frame before the next one is drawn.
#define IMG_DISPOSE_NONE 0
#define IMG_DISPOSE_LEAVE 1
#define IMG_DISPOSE_BACKGROUND 2
#define IMG_DISPOSE_PREVIOUS 3

// Inserts at the end of a list.
#define IMG_APPEND ((UINT)-1)

// Larger bitmaps are refused: each side, and the pixel bytes.
#define IMG_MAX_SIDE 65535
#define IMG_MAX_BYTES (1u << 28)

typedef struct _IMGBITMAPHANDLE {
    UINT uStructSize;
    BYTE *Data;
    LONG Width;
    LONG Height;
    LONG BitsPerPixel;
    LONG BytesPerLine;  // padded to 4 bytes
    int ViewPerspective;
    int Order;
    LONG XResolution;
    LONG YResolution;
    struct {
        BYTE Allocated : 1;
        BYTE Transparency : 1;
    } Flags;
    COLORREF Transparency;
    UINT Delay;     // hundredths of a second, for animation frames
    UINT Disposal;  // IMG_DISPOSE_
    LONG Left;      // position of a frame in the animation
    LONG Top;
} IMGBITMAPHANDLE, *pIMGBITMAPHANDLE;

typedef struct _IMGBITMAPLIST *HIMGBITMAPLIST;

// A zeroed handle with the structure size set; no pixels.
int ImgInitBitmapHandle(IMGBITMAPHANDLE *pBitmap);
// Pixels of 8, 24 or 32 bits cleared to 0, top row first, BGR, 96 dpi.
int ImgCreateBitmap(IMGBITMAPHANDLE *pBitmap, LONG width, LONG height, LONG bitsPerPixel);
// Releases the pixels and zeroes the handle.
int ImgFreeBitmap(IMGBITMAPHANDLE *pBitmap);
// A new bitmap with its own copy of the source's pixels and fields.
int ImgCopyBitmap(IMGBITMAPHANDLE *pDest, const IMGBITMAPHANDLE *pSource);
// The first byte of a row (counted from the top of the picture).
BYTE *ImgGetRow(const IMGBITMAPHANDLE *pBitmap, LONG row);

int ImgCreateBitmapList(HIMGBITMAPLIST *phList);
// Frees every bitmap of the list and the list.
int ImgDestroyBitmapList(HIMGBITMAPLIST hList);
int ImgGetBitmapListCount(HIMGBITMAPLIST hList, UINT *puCount);
// The list takes the bitmap's pixels; the caller's handle is cleared.
int ImgInsertBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, IMGBITMAPHANDLE *pBitmap);
int ImgGetBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, IMGBITMAPHANDLE *pBitmap);
// Takes the item's fields from the handle; its pixels must be the item's own.
int ImgSetBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, const IMGBITMAPHANDLE *pBitmap);
int ImgDeleteBitmapListItems(HIMGBITMAPLIST hList, UINT uIndex, UINT uCount);
// A new list holding copies of uCount items from uIndex.
int ImgCopyBitmapListItems(HIMGBITMAPLIST *phDest, HIMGBITMAPLIST hSource, UINT uIndex, UINT uCount);
