// The Photo CD library (pcdlib32.dll, our libpcdlib32.so): reads the base
// resolutions of a Photo CD image pack (Base/16 192 x 128, Base/4 384 x 256,
// Base 768 x 512, each turned as the pack says) as true colour, palette or
// grey pictures, and the thumbnails of a disc's overview file. Programs load
// it by name and look its entries up with GetProcAddress; these are their
// types. Every entry answers PCD_OK or a PCD_ERROR_ value.
//
// An overview file (PHOTO_CD/OVERVIEW.PCD) is made of 2048-byte sectors:
// - sector 0 begins with "PHOTO_CD" and the number of pictures on the disc
//   (16 bits, high byte first, at byte 8);
// - from sector 1, one 16-byte entry per picture: its file name in the
//   disc's IMAGES folder (up to 12 letters, digits, '_' or '.', not
//   beginning with '.', padded with nulls) and its quarter turns (low two
//   bits of byte 12); the entries take whole sectors;
// - after them, each picture's thumbnail in turn: 192 x 128 pixels in the
//   image pack's own layout (18 sectors each).
#pragma once

#include <windef.h>
#include <wingdi.h>

#define PCD_OK 0
#define PCD_ERROR_PARAMETER 1
#define PCD_ERROR_OPEN 2        // missing or unreadable file
#define PCD_ERROR_FORMAT 3      // not an image pack, or cut short
#define PCD_ERROR_NO_MEMORY 4
#define PCD_ERROR_NOT_SUPPORTED 5

// Resolutions, by index.
#define PCD_BASE_16 0
#define PCD_BASE_4 1
#define PCD_BASE 2
#define PCD_RESOLUTIONS 3

// Picture formats.
#define PCD_FORMAT_GREY 10     // 8-bit grey levels
#define PCD_FORMAT_RGB 11      // 24 bits, blue first
#define PCD_FORMAT_PALETTE 13  // 8-bit indexes into the set palette, or 256 colours chosen for the picture

// Orientations (the transform): quarter turns anticlockwise times two, plus
// one when the turned picture is then mirrored top to bottom. A transform
// and that value with its lowest bit flipped are each other's mirror.
#define PCD_TRANSFORM_MIRRORED 1

// Overview files: thumbnails, their size and the bytes of one.
#define PCD_OVERVIEW_RESOLUTION PCD_BASE_16
#define PCD_OVERVIEW_ENTRY 16
#define PCD_OVERVIEW_NAME 12
#define PCD_OVERVIEW_THUMBNAIL (192 * 128 * 3 / 2)

typedef struct _PCDIMAGE *HPCD;
typedef struct _PCDOVERVIEW *HPCDO;
// Progress of a load: done of total (16-bit values), with the caller's data.
typedef void (*PCDPROGRESSPROC)(USHORT done, USHORT total, LPARAM data);

extern "C" {
typedef int (*PCDopen_t)(LPCWSTR path, HPCD *image);
typedef int (*PCDclose_t)(HPCD image);
// Pixels, and bytes of a row of the picture in its format (padded to 4).
typedef int (*PCDgetSize_t)(HPCD image, LONG *width, LONG *height, LONG *bytesPerRow);
typedef int (*PCDgetFormat_t)(HPCD image, int *format);
typedef int (*PCDsetFormat_t)(HPCD image, int format);
// The orientation: the pack's own, or another set over it (0 to 7).
typedef int (*PCDgetTransform_t)(HPCD image, int *transform);
typedef int (*PCDsetTransform_t)(HPCD image, int transform);
typedef int (*PCDsetProgress_t)(HPCD image, PCDPROGRESSPROC progress, LPARAM data);
typedef int (*PCDgetProgress_t)(HPCD image, PCDPROGRESSPROC *progress, LPARAM *data);
typedef int (*PCDsetPalette_t)(HPCD image, const RGBQUAD *palette, int count);
// Colours chosen for the picture at the current resolution.
typedef int (*PCDcreatePalette_t)(HPCD image, RGBQUAD *palette, int count);
// A rectangle of the picture as it is turned, its rows from the top, in the
// picture's format, into a buffer of its height x stride bytes.
typedef int (*PCDgetBlock_t)(HPCD image, const RECT *rect, BYTE *buffer, LONG stride);
// Bytes a block may use; larger loads go in strips of it.
typedef int (*PCDgetAllowance_t)(HPCD image, LONG *bytes);
typedef int (*PCDsetAllowance_t)(HPCD image, LONG bytes);
// The whole picture as a packed DIB in global memory (PCDfreeBitmap frees it).
typedef int (*PCDloadImage_t)(HPCD image, HGLOBAL *dib);
typedef int (*PCDfreeBitmap_t)(HGLOBAL dib);
typedef int (*PCDgetResolution_t)(HPCD image, int *resolution);
typedef int (*PCDsetResolution_t)(HPCD image, int resolution);
// The resolutions the pack holds whole: one bit per resolution, and their number.
typedef int (*PCDgetCount_t)(HPCD image, DWORD *mask, int *count);
typedef int (*PCDlistResolution_t)(HPCD image, int resolution, LONG *width, LONG *height);
typedef int (*PCDOopen_t)(LPCWSTR path, HPCDO *overview);
typedef int (*PCDOclose_t)(HPCDO overview);
typedef int (*PCDOgetCount_t)(HPCDO overview, int *count);
// Selects a picture, numbered from 1.
typedef int (*PCDOsetSelect_t)(HPCDO overview, int number);
// The selected picture's thumbnail, turned as its entry says, as a packed DIB.
typedef int (*PCDOloadImage_t)(HPCDO overview, HGLOBAL *dib);
// The selected picture's file name, null-ended, in size characters at most.
typedef int (*PCDOgetFriend_t)(HPCDO overview, LPWSTR name, int size);
typedef int (*PCDOsetResolution_t)(HPCDO overview, int resolution);
typedef int (*PCDOsetFormat_t)(HPCDO overview, int format);
}
