// The imaging toolkit: bitmaps and bitmap lists, picture files by format
// number (PNG, JPEG, TIFF, GIF, BMP, JPEG 2000), in files and in memory, row
// access, depth conversion and resampling, regions, colour reduction,
// sharpening, and scanning.
//
// A bitmap handle is a plain record the caller owns; the pixels it points
// to belong to the toolkit once the handle is created, and are released by
// ImgFreeBitmap. A bitmap list owns the bitmaps inserted into it; reading
// an item gives a handle that shares the list's pixels and region (do not
// free it or give it another region), and writing an item back changes its
// fields (delay, disposal ...) but keeps its pixels. Every call answers
// IMG_SUCCESS or a negative error.
#pragma once

#include <windef.h>
#include <wingdi.h>

#define IMG_SUCCESS 1
#define IMG_ERROR_NO_MEMORY (-1)
#define IMG_ERROR_INV_PARAMETER (-13)
#define IMG_ERROR_NO_BITMAP (-9)
#define IMG_ERROR_INDEX (-14)
#define IMG_ERROR_TOO_LARGE (-15)
#define IMG_ERROR_FILE_READ (-20)    // missing or unreadable file
#define IMG_ERROR_FILE_WRITE (-21)
#define IMG_ERROR_FILE_FORMAT (-22)  // not a picture this toolkit reads
#define IMG_ERROR_BAD_DATA (-23)     // a damaged or truncated picture
#define IMG_ERROR_PAGE (-24)         // no such page
#define IMG_ERROR_FEATURE (-25)      // a format or depth this call cannot write

// Picture file formats by number. 10 is the format bitmaps are stored in
// documents with; 2 and 75 are the palette formats.
#define IMG_FILE_GIF 2
#define IMG_FILE_JPEG 10
#define IMG_FILE_BMP 20
#define IMG_FILE_TIFF 21
#define IMG_FILE_J2K 22  // JPEG 2000 code stream
#define IMG_FILE_JP2 23  // JPEG 2000 in its file boxes
#define IMG_FILE_PNG 75
// Save formats that name a format with its compression or colour model.
#define IMG_FILE_TIF 3                  // TIFF, uncompressed
#define IMG_FILE_BMP_WIN 6              // Windows BMP
#define IMG_FILE_TIF_LZW 17
#define IMG_FILE_BMP_RLE 84             // run-length coded at 4 and 8 bits
#define IMG_FILE_TIF_CMYK 85
#define IMG_FILE_TIF_CMYK_LZW 86
#define IMG_FILE_TIF_PACKBITS 87
#define IMG_FILE_TIF_CMYK_PACKBITS 88
#define IMG_FILE_JP2_FILE 163           // JPEG 2000 in its file boxes
#define IMG_FILE_J2K_STREAM 164         // JPEG 2000 code stream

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

// A colour given as a palette index: bit 24 set, the index in the low byte.
#define IMG_PALETTE_COLOUR(index) (0x01000000u | ((index) & 0xFFu))
#define IMG_IS_PALETTE_COLOUR(colour) (((colour) & 0x01000000u) != 0)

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
    // The picture's colours for 8-bit pixels (indexes), or the palette of
    // the file a deeper bitmap was loaded from; PaletteCount 0 when none.
    UINT PaletteCount;
    RGBQUAD Palette[256];
    // The bitmap's region (see the region calls), null when it has none.
    // Freed and copied with the bitmap; a resize drops it.
    struct _IMGREGION *Region;
} IMGBITMAPHANDLE, *pIMGBITMAPHANDLE;

// What a picture file holds, read without decoding its pixels.
#define IMG_INFO_ALPHA 0x08  // the pixels carry an alpha channel

typedef struct _IMGFILEINFO {
    UINT uStructSize;
    int Format;          // IMG_FILE_
    LONG Width;
    LONG Height;
    LONG BitsPerPixel;   // of the stored pixels: 1, 4, 8 (palette or grey), 16, 24 or 32
    LONG XResolution;    // dots per inch; 96 when the file gives none
    LONG YResolution;
    // Pages of a multi-page TIFF. An animated GIF counts 1 here; a load that
    // is given this record fills in its frame count.
    UINT PageCount;
    UINT Flags;          // IMG_INFO_
    DWORD SizeDisk;      // bytes of the file
} IMGFILEINFO;

// Texts that describe a picture file as ImgFileInfo found it: its format's
// name, its colours and its compression (an empty text where there is
// nothing to say). False, with empty texts, for a format number this toolkit
// does not read.
typedef struct _IMGFORMATTEXTS {
    WCHAR Format[64];
    WCHAR Colour[64];
    WCHAR Compression[64];
} IMGFORMATTEXTS;
BOOL ImgDescribeFormat(const IMGFILEINFO *pInfo, IMGFORMATTEXTS *pTexts);

typedef struct _IMGLOADOPTIONS {
    UINT uStructSize;
    int PageNumber;  // from 0; below 0 the first page
} IMGLOADOPTIONS;

// Resampling of ImgResizeBitmap.
#define IMG_RESIZE_NEAREST 0
#define IMG_RESIZE_AVERAGE 2   // area average: for shrinking
#define IMG_RESIZE_BILINEAR 4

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

// The shape of a bitmap without pixels (rows padded to 4 bytes, top row
// first, BGR); ImgAllocateBitmap or ImgAttachBitmapMemory gives it pixels.
int ImgInitBitmap(IMGBITMAPHANDLE *pBitmap, LONG width, LONG height, LONG bitsPerPixel);
// Cleared pixels for the shape the handle has.
int ImgAllocateBitmap(IMGBITMAPHANDLE *pBitmap);
// Pixels in the caller's memory: height rows of bytesPerLine (0: the
// handle's padded row) bytes. The toolkit never frees them.
int ImgAttachBitmapMemory(IMGBITMAPHANDLE *pBitmap, BYTE *data, LONG bytesPerLine);

// Fills every pixel with a colour: 8 bits its red byte, 24 and 32 bits in the
// handle's order (32 bits: the colour's top byte as alpha).
int ImgFillBitmap(IMGBITMAPHANDLE *pBitmap, COLORREF colour);
// A new bitmap holding a rectangle of the source (clipped to it).
int ImgCopyBitmapRect(IMGBITMAPHANDLE *pDest, const IMGBITMAPHANDLE *pSource, LONG left, LONG top, LONG width,
                      LONG height);
// Reorders the rows in memory so that they run as the perspective says.
int ImgChangeViewPerspective(IMGBITMAPHANDLE *pBitmap, int viewPerspective);
// Copies up to uBytes of a row (counted from the top of the picture) out of
// or into the bitmap: the bytes copied, or a negative error.
int ImgGetBitmapRow(const IMGBITMAPHANDLE *pBitmap, BYTE *pBuffer, LONG row, UINT uBytes);
int ImgPutBitmapRow(IMGBITMAPHANDLE *pBitmap, const BYTE *pBuffer, LONG row, UINT uBytes);
// Converts a row of width pixels in place between depths (8, 24, 32) and
// colour orders; 8-bit sources are indexes into the palette (grey without
// one), 8-bit results grey levels. The buffer holds the larger row.
int ImgConvertBuffer(BYTE *pBuffer, LONG width, LONG bitsIn, LONG bitsOut, int orderIn, int orderOut,
                     const RGBQUAD *pPalette, UINT uPaletteCount);
// A new bitmap of another depth (8, 24 or 32) and order; 8 bits are grey.
int ImgConvertBitmapDepth(IMGBITMAPHANDLE *pDest, const IMGBITMAPHANDLE *pSource, LONG bitsPerPixel, int order);
// Resamples the bitmap to a new size (IMG_RESIZE_).
int ImgResizeBitmap(IMGBITMAPHANDLE *pBitmap, LONG width, LONG height, UINT uFlags);
// The alpha bytes of a 32-bit bitmap as a new 8-bit one, and back.
int ImgGetBitmapAlpha(const IMGBITMAPHANDLE *pBitmap, IMGBITMAPHANDLE *pAlpha);
int ImgSetBitmapAlpha(IMGBITMAPHANDLE *pBitmap, const IMGBITMAPHANDLE *pAlpha);
// A colour as red, green and blue: a palette colour (IMG_PALETTE_COLOUR) is
// looked up in the bitmap's palette (black past its end), others stay.
COLORREF ImgResolveColour(const IMGBITMAPHANDLE *pBitmap, COLORREF colour);
// A new 32-bit bitmap (BGR, top row first, alpha 255) from a packed DIB of
// 1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields; the pixels follow
// the header and its colour table.
int ImgConvertFromDIB(IMGBITMAPHANDLE *pBitmap, const BITMAPINFOHEADER *pHeader);
// The same from a block of size bytes holding the packed DIB: a header,
// table, masks or rows reaching past the block give IMG_ERROR_BAD_DATA.
int ImgConvertFromDIBMemory(IMGBITMAPHANDLE *pBitmap, const void *pDib, size_t size);

// Regions. A bitmap may carry a region: a set of its pixels, in picture
// coordinates (rows from the top), through which it is masked and painted.
// A mask is a bitmap of the same size whose pixels are inside where their
// grey level is 128 or more, or, with IMG_MASK_DARK, below 128.
#define IMG_MASK_DARK 0x01
// The bitmap's region becomes the mask's pixels, replacing any it had.
int ImgSetBitmapRegionMask(IMGBITMAPHANDLE *pBitmap, const IMGBITMAPHANDLE *pMask, UINT uFlags);
BOOL ImgBitmapHasRegion(const IMGBITMAPHANDLE *pBitmap);
// A new 8-bit bitmap of the bitmap's size: 255 inside its region, 0 outside.
int ImgCreateMaskFromBitmapRegion(const IMGBITMAPHANDLE *pBitmap, IMGBITMAPHANDLE *pMask);
// The region as rectangles (right and bottom exclusive), rows of equal runs
// joined into one band. With pRects null, *puCount becomes the number of
// rectangles; otherwise up to *puCount are written and *puCount becomes the
// number written (IMG_ERROR_INDEX when more were there).
int ImgGetBitmapRegionRects(const IMGBITMAPHANDLE *pBitmap, RECT *pRects, UINT *puCount);
int ImgFreeBitmapRegion(IMGBITMAPHANDLE *pBitmap);

// Colour reduction: a new 8-bit bitmap of indexes into a palette, kept in the
// new handle, from a bitmap of 8 (palette or grey), 24 or 32 bits (alpha is
// not looked at). With pPalette the colours are those uColours entries; without,
// up to uColours (2 to 256) are chosen for the picture (by cutting its colour
// box at the median), and a picture of no more colours keeps them exactly.
#define IMG_DITHER_NONE 0       // each pixel its nearest colour
#define IMG_DITHER_ORDERED 1    // an 8 x 8 threshold pattern
#define IMG_DITHER_DIFFUSION 2  // errors spread to the neighbours (Floyd-Steinberg)
int ImgColourReduce(IMGBITMAPHANDLE *pDest, const IMGBITMAPHANDLE *pSource, const RGBQUAD *pPalette, UINT uColours,
                    int dither);

// Sharpens in place by an unsharp mask: each colour byte moves away from a
// Gaussian blur of its neighbourhood by amount percent of their difference.
// The radius is the blur's standard deviation in tenths of a pixel (at most
// 1000). Alpha stays; an amount or radius of 0 or less changes nothing.
int ImgUnsharpMaskBitmap(IMGBITMAPHANDLE *pBitmap, int amount, int radius);

// Flattens small details in place by a median filter: each colour byte
// becomes the median of its channel over the size x size square around the
// pixel (edges repeat the outermost pixel). Alpha stays; a size of 1 or less
// changes nothing, sizes above 255 count as 255.
int ImgMedianFilterBitmap(IMGBITMAPHANDLE *pBitmap, int size);

// Picture files. Paths are the program's (Windows) paths. A load gives the
// handle new pixels at the asked depth (0: the file's own, 8 for palette and
// grey pictures) and order; 8-bit loads keep the picture's palette. The
// transparent colour of GIF and PNG pictures comes as Flags.Transparency
// with the colour as red, green and blue, the file's palette in the handle.
// 32-bit loads carry the file's alpha, 255 where it has none. Given a file
// information record, a load fills it too.
int ImgGetDefaultLoadOptions(IMGLOADOPTIONS *pOptions);
int ImgFileInfo(LPCWSTR pszFile, IMGFILEINFO *pInfo, const IMGLOADOPTIONS *pOptions);
int ImgFileInfoMemory(const BYTE *pBuffer, size_t size, IMGFILEINFO *pInfo, const IMGLOADOPTIONS *pOptions);
int ImgLoadFile(LPCWSTR pszFile, IMGBITMAPHANDLE *pBitmap, LONG bitsPerPixel, int order,
                const IMGLOADOPTIONS *pOptions, IMGFILEINFO *pInfo);
int ImgLoadMemory(const BYTE *pBuffer, size_t size, IMGBITMAPHANDLE *pBitmap, LONG bitsPerPixel, int order,
                  const IMGLOADOPTIONS *pOptions, IMGFILEINFO *pInfo);
// Decodes into a bitmap that already has pixels (ImgInitBitmap with
// ImgAttachBitmapMemory or ImgAllocateBitmap) at its depth (24 or 32) and in
// the order given: the part of the picture that fits; the rest is cleared.
int ImgLoadFileInto(LPCWSTR pszFile, IMGBITMAPHANDLE *pBitmap, int order, const IMGLOADOPTIONS *pOptions,
                    IMGFILEINFO *pInfo);

// Writes a bitmap as a picture file of a format at a depth (0: the
// bitmap's). JPEG takes 8 or 24 bits, GIF 1 to 8 (deeper pictures are reduced
// to as many colours), PNG, TIFF and BMP 1, 4, 8, 24 or 32 (PNG also 2; BMP
// and TIFF 1 and 4 only from 8-bit bitmaps of as few colours), JPEG 2000 24
// or 32; a CMYK TIFF 24 or 32 (written as four inks). Depths below 8 write
// the indexes of an 8-bit bitmap packed. The quality factor counts from 1
// (best) upwards (JPEG to 100, JPEG 2000 to 255); 0 is the default. The
// resolution written is the bitmap's. A file is written beside its name and
// put in place when complete.
int ImgSaveFile(LPCWSTR pszFile, const IMGBITMAPHANDLE *pBitmap, int format, LONG bitsPerPixel, int qualityFactor);

// What a save does beyond the format's defaults.
#define IMG_SAVE_INTERLACE 0x01       // GIF rows in four passes, PNG Adam7
#define IMG_SAVE_LOOP 0x02            // an animated GIF repeats (LoopCount)
#define IMG_SAVE_GLOBAL_PALETTE 0x04  // an animated GIF's one table is GlobalPalette

typedef struct _IMGSAVEOPTIONS {
    UINT uStructSize;
    UINT Flags;         // IMG_SAVE_
    UINT LoopCount;     // repeats after the first showing; 0 for ever
    UINT GlobalPaletteCount;
    RGBQUAD GlobalPalette[256];
} IMGSAVEOPTIONS;

int ImgGetDefaultSaveOptions(IMGSAVEOPTIONS *pOptions);
// ImgSaveFile with options (null: the defaults).
int ImgSaveFileWithOptions(LPCWSTR pszFile, const IMGBITMAPHANDLE *pBitmap, int format, LONG bitsPerPixel,
                           int qualityFactor, const IMGSAVEOPTIONS *pOptions);
// Writes every bitmap of a list as one animated GIF (format IMG_FILE_GIF
// only) of bitsPerPixel (1 to 8) bits: each frame with its delay, disposal
// and position, and a transparent index where its Flags.Transparency holds a
// palette colour (IMG_PALETTE_COLOUR). Frames must be 8-bit bitmaps.
int ImgSaveBitmapList(LPCWSTR pszFile, HIMGBITMAPLIST hList, int format, LONG bitsPerPixel, int qualityFactor,
                      const IMGSAVEOPTIONS *pOptions);
// The bitmap as a packed DIB (header, colour table of 8-bit bitmaps, rows
// from the bottom) in a new block of global memory the caller frees: 8 and
// 24 bits as they are, 32 bits as 24.
int ImgConvertToDIB(const IMGBITMAPHANDLE *pBitmap, HGLOBAL *phDib);
// The same into a new block of global memory that the caller frees
// (GlobalFree); *pSize is its byte count.
int ImgSaveMemory(const IMGBITMAPHANDLE *pBitmap, HGLOBAL *phMemory, size_t *pSize, int format, LONG bitsPerPixel,
                  int qualityFactor);

// Scanning. A session speaks for one application to the scanner service;
// an acquisition without a session opens the service for its own length.
// With no scanner attached, ImgIsTwainAvailable answers FALSE and an
// acquisition IMG_ERROR_TWAIN_NO_SOURCE.
#define IMG_ERROR_TWAIN_NO_SOURCE (-30)  // no scanner
#define IMG_ERROR_TWAIN_FAILED (-31)     // the scanner refused or stopped

typedef struct _IMGTWAINAPPID {
    UINT uStructSize;
    HWND hWnd;
    char szManufacturer[256];
    char szProductFamily[256];
    char szVersion[32];
    char szAppName[256];
} IMGTWAINAPPID;

// What to scan: the resolution (dots per inch; 0 the scanner's own) and
// the picture's size in pixels from the top-left of the scan area (0 the
// whole area).
typedef struct _IMGSCANREQUEST {
    UINT uStructSize;
    LONG Resolution;
    LONG Width;
    LONG Height;
} IMGSCANREQUEST;

typedef struct _IMGTWAINSESSION *HIMGTWAINSESSION;

BOOL ImgIsTwainAvailable(HWND hWnd);
int ImgTwainInitSession(HIMGTWAINSESSION *phSession, const IMGTWAINAPPID *pAppId);
int ImgTwainEndSession(HIMGTWAINSESSION *phSession);
// One picture from the first scanner, as a new 24-bit bitmap (BGR, top row
// first) at the scan's resolution. The session may be null; the request too.
int ImgTwainAcquire(HIMGTWAINSESSION hSession, IMGBITMAPHANDLE *pBitmap, const IMGSCANREQUEST *pRequest);

// Animation playback: steps through a bitmap list, drawing each frame into a
// display bitmap the caller owns (its size is the animation's screen), with
// each frame's position, transparent colour, delay and disposal. Each call
// of ImgProcessPlayback does one step and answers the state it reached; a
// wait for a frame's delay returns at least every 10 ms, so a caller can stop
// between steps. After the end of the list the next step starts again from
// the first frame.
#define IMG_PLAY_DISPOSED 1    // the previous frame was disposed of
#define IMG_PLAY_PRERENDER 2   // the current index is the frame about to be drawn
#define IMG_PLAY_RENDERED 4    // the frame was drawn
#define IMG_PLAY_WAITDELAY 6   // waiting out the frame's delay
#define IMG_PLAY_END 10        // every frame was shown

typedef struct _IMGPLAYBACK *HIMGPLAYBACK;

// The list and the display bitmap must outlive the playback; frames of
// another depth than the display's are converted as they are drawn. The
// background colour fills what a frame disposed to the background leaves.
int ImgCreatePlayback(HIMGPLAYBACK *phPlayback, IMGBITMAPHANDLE *pDisplay, HIMGBITMAPLIST hList,
                      COLORREF background);
int ImgDestroyPlayback(HIMGPLAYBACK hPlayback);
int ImgProcessPlayback(HIMGPLAYBACK hPlayback, UINT *puState);
int ImgGetPlaybackIndex(HIMGPLAYBACK hPlayback, UINT *puIndex);
// The part of the display changed since the rectangle was last cleared
// (empty when nothing changed).
int ImgGetPlaybackUpdateRect(HIMGPLAYBACK hPlayback, RECT *pRect, BOOL bClear);
