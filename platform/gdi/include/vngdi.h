// The graphics device interface: device contexts, drawing objects, drawing,
// bitmaps. Text, metafiles, printing and the window-system drawing helpers
// are in the headers included at the end.
//
// Handles of every kind live in one process-wide table; a stale or foreign
// handle is refused (FALSE, NULL or GDI_ERROR with ERROR_INVALID_HANDLE),
// never followed.
#pragma once
#include <windef.h>
#include "wingdi_bitmap.h"

typedef FLOAT *PFLOAT;

// ---- results and object types ------------------------------------------------
#define GDI_ERROR (0xFFFFFFFFL)
// The cast through LONG_PTR sign-extends -1 to the full width of a handle. GDI_ERROR is the 32-bit
// 0xFFFFFFFF, so on a 64-bit build the two are different values and a returned handle must be
// compared with this one.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Region results (ERROR, NULLREGION, SIMPLEREGION, COMPLEXREGION) are in
// winuser.h, shared with the window layer's update regions.
#include <winuser.h>

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14

// ---- stock objects -------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The stock numbering skips 9, so code that walks the indices from 0 to STOCK_LAST has to tolerate
// one that has no name here.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19
// Inclusive upper bound: a table indexed by stock number needs STOCK_LAST + 1 slots, which is 20.
#define STOCK_LAST 19

// ---- mapping -------------------------------------------------------------------
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
#define MM_MIN MM_TEXT
#define MM_MAX MM_ANISOTROPIC

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
// Matrix products do not commute. A left multiply applies the new transform before the one already
// in the DC, a right multiply applies it after.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Points are row vectors: x' = x*eM11 + y*eM21 + eDx and y' = x*eM12 + y*eM22 + eDy. With eM11 =
// 2, eM22 = 3, eDx = 10, eDy = 20 and the other two zero, the point (5, 4) becomes (20, 32).
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

#define LAYOUT_RTL 0x00000001
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008

// ---- modes -----------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Binary raster operations of SetROP2: result = f(pen, destination).
#define R2_BLACK 1
// Each code is a four-bit truth table plus one. Bit 3 of the table is the result for pen 1 and
// destination 1, bit 2 for pen 1 and destination 0, bit 1 for pen 0 and destination 1, bit 0 for
// both 0.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
// 13 - 1 = 12, binary 1100: the result is 1 exactly where the pen bit is 1, whatever the
// destination holds. In the same way R2_XORPEN gives 7 - 1 = 6, binary 0110.
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define R2_LAST 16

// Ternary raster operations: the high word's low byte is the truth table of
// the result over (pattern, source, destination).
#define SRCCOPY (DWORD)0x00CC0020
// The table byte can be computed by applying the operation to pattern 0xF0, source 0xCC and
// destination 0xAA. Here source OR destination is 0xCC | 0xAA = 0xEE; PATPAINT is 0xF0 | ~0xCC |
// 0xAA = 0xFB.
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define SRCERASE (DWORD)0x00440328
#define NOTSRCCOPY (DWORD)0x00330008
#define NOTSRCERASE (DWORD)0x001100A6
#define MERGECOPY (DWORD)0x00C000CA
#define MERGEPAINT (DWORD)0x00BB0226
#define PATCOPY (DWORD)0x00F00021
#define PATPAINT (DWORD)0x00FB0A09
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062
// This flag and CAPTUREBLT are ORed into a raster operation. They occupy bits 31 and 30, outside
// the truth table byte but inside the byte that MAKEROP4 fills with its background operation.
#define NOMIRRORBITMAP (DWORD)0x80000000
#define CAPTUREBLT (DWORD)0x40000000
// Packs two ternary operations for MaskBlt: fore applies where the mask bit is 1, back where it is
// 0. Only the table byte of back survives, moved to the top byte, while fore is kept whole.
// MAKEROP4(SRCCOPY, PATCOPY) is 0xF0000000 | 0x00CC0020 = 0xF0CC0020.
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))

// ---- device capabilities ---------------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
// The vertical index comes before the horizontal one here, the reverse of HORZRES and VERTRES, so
// the pair cannot be derived from one another by the same offset.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

// These are the alternative answers to TECHNOLOGY. They are consecutive numbers and not bits, so
// compare them with equality.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// The RC_ values are bits of the RASTERCAPS answer and are tested with a bitwise AND.
#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

#define CLIP_TO_PATH 1
// The CC_, LC_ and PC_ groups are bit sets for CURVECAPS, LINECAPS and POLYGONALCAPS. Wide, styled
// and interiors keep the same bits (16, 32, 128) in the three groups, but the low bits mean
// different things in each.
#define CC_NONE 0
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_WIDE 16
#define CC_STYLED 32
#define CC_WIDESTYLED 64
#define CC_INTERIORS 128
#define CC_ROUNDRECT 256
#define LC_NONE 0
#define LC_POLYLINE 2
#define LC_WIDE 16
#define LC_STYLED 32
#define LC_INTERIORS 128
#define PC_NONE 0
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
#define PC_SCANLINE 8
#define PC_WIDE 16
#define PC_STYLED 32
#define PC_INTERIORS 128
#define TC_OP_CHARACTER 0x00000001
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_SA_DOUBLE 0x00000020
#define TC_SA_INTEGER 0x00000040
#define TC_SA_CONTIN 0x00000080
#define TC_IA_ABLE 0x00000400
#define TC_UA_ABLE 0x00000800
#define TC_SO_ABLE 0x00001000
#define TC_RA_ABLE 0x00002000
#define SB_PIXEL_ALPHA 0x00000002
#define SB_CONST_ALPHA 0x00000001

// ---- pens ----------------------------------------------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// An extended pen style packs four fields: line style in bits 0-3, end cap in 8-11, join in 12-15
// and type in 16-19. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is 0x00012201.
#define PS_STYLE_MASK 0x0000000F
// Zero is a real choice here, as it is for PS_SOLID, PS_JOIN_ROUND and PS_COSMETIC. A bitwise AND
// with such a value never matches, so apply the field's mask first and then compare.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x carries the pen width; y is ignored.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

// Variable-length record: elpNumEntries dash lengths follow from elpStyleEntry on. Its size is the
// offset of elpStyleEntry plus elpNumEntries * sizeof(DWORD), so sizeof(EXTLOGPEN) is enough for
// one entry at most.
typedef struct tagEXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

// ---- brushes ---------------------------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define BS_MONOPATTERN 9

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because lbStyle decides what it holds: an HS_ value for BS_HATCHED, a bitmap
    // handle for BS_PATTERN, the address of a packed DIB for BS_DIBPATTERNPT. Solid and null
    // brushes ignore it.
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// ---- palettes --------------------------------------------------------------------------
#define PC_RESERVED 0x01
// The palette entry flags share the PC_ prefix with the polygon capabilities above, and their
// values overlap: PC_EXPLICIT and PC_RECTANGLE are both 2. The compiler will not notice a mix-up.
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

#define SYSPAL_ERROR 0
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

// Red comes first, whereas RGBQUAD stores blue first, so entries cannot be block-copied between a
// palette and a DIB colour table.
typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

// The array is declared with one entry but holds palNumEntries. A palette of 256 colours needs
// sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY) bytes.
typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

// ---- bitmaps ------------------------------------------------------------------------------
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Row stride including padding. Rows of a plain bitmap are padded to 2 bytes, rows of a DIB to
    // 4: ten monochrome pixels take 2 bytes per row in the first and 4 in the second.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    // Being first, this member lets GetObjectW serve a caller that asks for only sizeof(BITMAP)
    // bytes of a DIB section.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

#define CBM_INIT 0x04L

// With AC_SRC_ALPHA the source colours must already be multiplied by their alpha: half-transparent
// pure red is stored as red 128, alpha 128. SourceConstantAlpha then scales the whole source, and
// 255 leaves it unchanged. Without per-pixel alpha, constant alpha 128 blends source 200 over
// destination 100 to about 150.
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    // Colour channels are 16 bits wide with the 8-bit intensity in the high byte, so 0x80 is
    // written as 0x8000. An unshifted 8-bit value comes out almost black.
    USHORT Red;
    USHORT Green;
    USHORT Blue;
    USHORT Alpha;
} TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;
// The members are indices into the vertex array given to GradientFill, not coordinates, and must
// be below nVertex.
typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;
typedef struct _GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE;
#define GRADIENT_FILL_RECT_H 0x00
#define GRADIENT_FILL_RECT_V 0x01
#define GRADIENT_FILL_TRIANGLE 0x02

// ---- regions -------------------------------------------------------------------------------
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one combining mode whose operand order matters: it keeps the first region minus the second.
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_MIN RGN_AND
#define RGN_MAX RGN_COPY

#define RDH_RECTANGLES 1

// Describes the rectangles that follow: nCount of them, taking nRgnSize bytes. With a 16-byte
// RECT, three rectangles take 48 bytes and this header 32, so the block is 80 bytes long.
typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    // Placeholder for the first byte of the RECT array; the real length comes from the header.
    char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;

// ---- paths ---------------------------------------------------------------------------------
#define PT_CLOSEFIGURE 0x01
// PT_CLOSEFIGURE may be ORed into a line or Bezier point, so a closing line is 0x03. Clear that
// bit before comparing types.
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
// This value equals PT_LINETO | PT_BEZIERTO, so a bitwise test for either would also accept a
// move. Compare for equality instead.
#define PT_MOVETO 0x06

// ---- device contexts -------------------------------------------------------------------------
// A device context over the screen (compatible DCs, information), a printer
// (named by its system print queue) or the special device L"DISPLAY".
HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const struct _devicemodeW *pdm);
HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const struct _devicemodeW *pdm);
// A new memory DC holds a 1 by 1 monochrome bitmap, so a bitmap of the wanted size must be
// selected before drawing.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HDC ResetDCW(HDC hdc, const struct _devicemodeW *lpdm);
int SaveDC(HDC hdc);
// A positive level names a SaveDC result, a negative one counts back from the latest. After saves
// returning 1, 2 and 3, both 1 and -3 restore the first state, and the later saves are discarded.
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HGDIOBJ GetStockObject(int i);
// Returns the object that was selected before. Keep it and select it back before deleting h, since
// an object still in use by a DC should not be deleted.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
BOOL DeleteObject(HGDIOBJ ho);
int GetObjectW(HANDLE h, int c, LPVOID pv);
// Call this before reading or writing DIB section pixels through their pointer, because drawing
// calls may still be batched.
BOOL GdiFlush();
DWORD SetLayout(HDC hdc, DWORD l);
DWORD GetLayout(HDC hdc);

// ---- mapping and coordinates ----------------------------------------------------------------
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize);
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
// The new extent is the old one times xn / xd, and likewise for y: 1000 scaled by 3 / 4 gives 750.
// Neither divisor may be zero.
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
int SetGraphicsMode(HDC hdc, int iMode);
int GetGraphicsMode(HDC hdc);
// Needs GM_ADVANCED set through SetGraphicsMode first; in the compatible mode the call fails.
BOOL SetWorldTransform(HDC hdc, const XFORM *lpxf);
BOOL GetWorldTransform(HDC hdc, LPXFORM lpxf);
BOOL ModifyWorldTransform(HDC hdc, const XFORM *lpxf, DWORD mode);
// The result applies lpxf1 first and lpxf2 second. Doubling and then shifting by 10 takes x = 5 to
// 20; the opposite order gives 30.
BOOL CombineTransform(LPXFORM lpxfOut, const XFORM *lpxf1, const XFORM *lpxf2);
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
// Converts c points in place. Per axis, before any world transform: device = (logical - window
// origin) * viewport extent / window extent + viewport origin. With origins 100 and 20 and extents
// 1000 and 500, logical 300 becomes 200 * 500 / 1000 + 20 = 120.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
BOOL GetDCOrgEx(HDC hdc, LPPOINT lppt);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt);

// ---- attributes ---------------------------------------------------------------------------------
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);
BOOL SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old);
BOOL GetMiterLimit(HDC hdc, PFLOAT plimit);
// Affects drawing only while the stock DC_BRUSH is selected; the DC_PEN colour works the same way.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCPenColor(HDC hdc);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt);

// ---- objects ---------------------------------------------------------------------------------
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN *plpen);
HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH *plbrush, DWORD cStyle, const DWORD *pstyle);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
// A packed DIB has its pixels directly after the header and colour table. No length is passed, so
// the header must describe the memory truthfully.
HBRUSH CreateDIBPatternBrushPt(const VOID *lpPackedDIB, UINT iUsage);
HBRUSH CreateBrushIndirect(const LOGBRUSH *plbrush);
BOOL UnrealizeObject(HGDIOBJ h);
HPALETTE CreatePalette(const LOGPALETTE *plpal);
HPALETTE CreateHalftonePalette(HDC hdc);
// Palettes have their own selection call; SelectObject does not accept them.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY *pPalEntries);
BOOL AnimatePalette(HPALETTE hPal, UINT iStartIndex, UINT cEntries, const PALETTEENTRY *ppe);
BOOL ResizePalette(HPALETTE hpal, UINT n);
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
UINT GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
UINT GetSystemPaletteUse(HDC hdc);
UINT SetSystemPaletteUse(HDC hdc, UINT use);
BOOL UpdateColors(HDC hdc);

// ---- regions and clipping ------------------------------------------------------------------------
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
HRGN CreateRectRgnIndirect(const RECT *lprect);
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateEllipticRgnIndirect(const RECT *lprect);
HRGN CreatePolygonRgn(const POINT *pptl, int cPoint, int iMode);
// pc holds the point count of each polygon and pptl the points back to back. Counts {4, 3} mean
// points 0-3 and then 4-6, so pptl must hold the sum of the counts.
HRGN CreatePolyPolygonRgn(const POINT *pptl, const INT *pc, int cPoly, int iMode);
HRGN ExtCreateRegion(const XFORM *lpx, DWORD nCount, const RGNDATA *lpData);
// hrgnDst must be an existing region, whose contents are replaced; it may be one of the sources.
// RGN_COPY ignores hrgnSrc2.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT *lprect);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN hrgn);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
// The DC takes a copy, so the caller still owns hrgn and must delete it. NULL removes the clip
// region.
int SelectClipRgn(HDC hdc, HRGN hrgn);
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int x, int y);
int GetClipBox(HDC hdc, LPRECT lprect);
// The result is not a region complexity: 1 means a clip region was copied into hrgn, 0 that there
// is none, -1 an error.
int GetClipRgn(HDC hdc, HRGN hrgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT *lprect);
int SetMetaRgn(HDC hdc);
int GetMetaRgn(HDC hdc, HRGN hrgn);

// ---- drawing ----------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT *apt, int cpt);
BOOL PolylineTo(HDC hdc, const POINT *apt, DWORD cpt);
BOOL PolyPolyline(HDC hdc, const POINT *apt, const DWORD *asz, DWORD csz);
BOOL Polygon(HDC hdc, const POINT *apt, int cpt);
BOOL PolyPolygon(HDC hdc, const POINT *apt, const INT *asz, int csz);
// Takes a start point plus three points per curve, so 4, 7 or 10 points. PolyBezierTo starts at
// the current position and takes multiples of three.
BOOL PolyBezier(HDC hdc, const POINT *apt, DWORD cpt);
BOOL PolyBezierTo(HDC hdc, const POINT *apt, DWORD cpt);
BOOL PolyDraw(HDC hdc, const POINT *apt, const BYTE *aj, int cpt);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle);
BOOL Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1
// ulMode decides how the untyped pMesh is read: GRADIENT_RECT for the two rectangle modes,
// GRADIENT_TRIANGLE for the other. nMesh counts elements, not indices.
BOOL GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode);

// ---- paths -------------------------------------------------------------------------------------
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL AbortPath(HDC hdc);
BOOL CloseFigure(HDC hdc);
// Stroking, filling, clipping to or converting a path requires EndPath first, and uses the path
// up. Use StrokeAndFillPath when both are wanted.
BOOL StrokePath(HDC hdc);
BOOL FillPath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
BOOL FlattenPath(HDC hdc);
BOOL WidenPath(HDC hdc);
BOOL SelectClipPath(HDC hdc, int mode);
HRGN PathToRegion(HDC hdc);
int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt);

// ---- blits and bitmaps ---------------------------------------------------------------------------
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// There is no source, so only operations whose table ignores it make sense, such as PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);
BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
             HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
// lpPoint gives the upper-left, upper-right and lower-left corners; the fourth is B + C - A. From
// (0, 0), (10, 2) and (3, 8) it is (13, 10).
BOOL PlgBlt(HDC hdcDest, const POINT *lpPoint, HDC hdcSrc, int xSrc, int ySrc, int width, int height,
            HBITMAP hbmMask, int xMask, int yMask);
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID *lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP *pbm);
// The format follows the bitmap selected in hdc. Passing a fresh memory DC therefore yields a
// monochrome bitmap; pass the screen or window DC for colour.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const VOID *pjBits,
                       const BITMAPINFO *pbmi, UINT iUsage);
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, VOID **ppvBits, HANDLE hSection,
                         DWORD offset);
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID *pvBits);
BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize);
BOOL SetBitmapDimensionEx(HBITMAP hbm, int w, int h, LPSIZE lpsz);
// With lpvBits NULL the call only fills in the header, which lets the caller size the buffer. The
// bitmap must not be selected in a DC meanwhile.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits, const BITMAPINFO *lpbmi,
              UINT ColorUse);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                      UINT cLines, const VOID *lpvBits, const BITMAPINFO *lpbmi, UINT ColorUse);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const VOID *lpBits, const BITMAPINFO *lpbmi, UINT iUsage, DWORD rop);
// Works on the DIB section selected into hdc, so select the bitmap first.
UINT GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD *prgbq);
UINT SetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, const RGBQUAD *prgbq);

#define CreateDC CreateDCW
#define CreateIC CreateICW
#define ResetDC ResetDCW
// A macro replaces the bare name wherever it appears afterwards, including class members called
// GetObject. Declarations and calls must both see it, or their names will differ.
#define GetObject GetObjectW

#include "vngdi_text.h"
#include "vngdi_meta.h"
#include "vngdi_print.h"
#include "vngdi_user.h"
