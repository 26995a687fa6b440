// The drawing state the movie calls use: ports with a clip region, offscreen
// graphics worlds over pixel maps, and rectangular regions.
#pragma once
#include "MacTypes.h"

struct MacRegion {
    UInt16 rgnSize;   // 10: every region here is a rectangle
    Rect rgnBBox;
};
typedef MacRegion *RgnPtr;
typedef RgnPtr *RgnHandle;

typedef struct ColorTable **CTabHandle;
typedef struct GDevice **GDHandle;

struct PixMap {
    Ptr baseAddr;
    SInt16 rowBytes;       // low 14 bits: bytes per row; 0x8000: a pixel map
    Rect bounds;
    SInt16 pmVersion;
    SInt16 packType;
    SInt32 packSize;
    Fixed hRes;
    Fixed vRes;
    SInt16 pixelType;
    SInt16 pixelSize;      // bits per pixel
    SInt16 cmpCount;
    SInt16 cmpSize;
    OSType pixelFormat;
    CTabHandle pmTable;
    void *pmExt;
};
typedef PixMap *PixMapPtr;
typedef PixMapPtr *PixMapHandle;

typedef struct CGrafPort *CGrafPtr;
typedef CGrafPtr GWorldPtr;
typedef SInt32 GWorldFlags;
typedef SInt16 QDErr;

enum : OSType {
    k32ARGBPixelFormat = 0x00000020,
    k24BGRPixelFormat = FOUR_CHAR_CODE("24BG"),
    k32BGRAPixelFormat = FOUR_CHAR_CODE("BGRA"),
};

// Offscreen worlds. Their pixels start cleared to white; rows are 4-byte
// aligned and at most 0x3FFF bytes long.
QDErr QTNewGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable,
                  GDHandle aGDevice, GWorldFlags flags);
// A world over the caller's pixels (top row first, rowBytes apart, at most
// 0x3FFF), which it draws into and leaves as they are until then; they must
// outlive it.
QDErr QTNewGWorldFromPtr(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable,
                         GDHandle aGDevice, GWorldFlags flags, void *baseAddr, long rowBytes);
void DisposeGWorld(GWorldPtr offscreenGWorld);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
Ptr GetPixBaseAddr(PixMapHandle pm);
// The current port: a screen port until SetGWorld names another.
void GetGWorld(CGrafPtr *port, GDHandle *gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);

// Regions and the current port's clip.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
void ClipRect(const Rect *r);
