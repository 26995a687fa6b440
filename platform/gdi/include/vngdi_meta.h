// Windows metafiles and enhanced metafiles: recording device contexts,
// the bits in their file forms, and playback record by record.
//
// Bits handed in (SetMetaFileBitsEx, SetEnhMetaFileBits, the file readers)
// are checked whole before a handle is made: a header or record that does
// not fit its own size or the data gives NULL with ERROR_INVALID_DATA.
// Playback skips records it cannot use and stops at the end of the data.
#pragma once
#include <windef.h>

#define MM_MAX_NUMAXES 16

typedef struct tagHANDLETABLE {
    // The table is declared with one slot but runs on for as many handles as the count passed
    // beside it. sizeof gives the room for one handle, so a table for n objects needs n times the
    // size of HGDIOBJ.
    HGDIOBJ objectHandle[1];
} HANDLETABLE, *PHANDLETABLE, *LPHANDLETABLE;

// ---- Windows metafiles ----------------------------------------------------------------
#pragma pack(push, 2)
typedef struct tagMETAHEADER {
    WORD mtType;
    // Counted in 16-bit words, so the 18-byte header is written here as 9. mtSize and mtMaxRecord
    // use the same unit.
    WORD mtHeaderSize;
    WORD mtVersion;
    DWORD mtSize;
    // The most objects that exist at one time during playback, which is the number of slots the
    // handle table needs.
    WORD mtNoObjects;
    DWORD mtMaxRecord;
    WORD mtNoParameters;
} METAHEADER, *PMETAHEADER, *LPMETAHEADER;
#pragma pack(pop)
// The header has the same layout in memory as in a file. The 2-byte packing puts mtSize at offset
// 6 and mtMaxRecord at 12; with natural alignment they would move to 8 and 16 and the structure
// would grow to 24 bytes.
static_assert(sizeof(METAHEADER) == 18, "METAHEADER is 18 bytes");

typedef struct tagMETARECORD {
    DWORD rdSize;  // in 16-bit words, this header included
    WORD rdFunction;
    // The parameters run past this one element: rdSize less 3 words are there. META_SETBKCOLOR,
    // with a 32-bit colour, has rdSize 5 and so two words here. sizeof(METARECORD) already counts
    // one parameter and its padding, so it is no measure of the fixed part, which is 6 bytes.
    WORD rdParm[1];
} METARECORD, *PMETARECORD, *LPMETARECORD;

typedef struct tagMETAFILEPICT {
    LONG mm;
    // With MM_ISOTROPIC and MM_ANISOTROPIC the extents are a suggested size in .01 mm, so 2540 is
    // one inch. Negative values then give only the proportions and zero suggests nothing. In the
    // other modes they are in the units of the mode.
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

// The placeable header some files carry in front of the metafile proper.
#define VN_PLACEABLE_KEY 0x9AC6CDD7L

// The low byte tells the functions apart, and in simple calls the high byte is the number of
// parameter words: 0x0201 has two, 0x0817 (META_ARC) eight. Records with strings, points or
// bitmaps are longer than that byte says, so their length has to come from rdSize.
#define META_SETBKCOLOR 0x0201
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_SCALEWINDOWEXT 0x0410
#define META_OFFSETVIEWPORTORG 0x0211
#define META_SCALEVIEWPORTEXT 0x0412
// Parameters are stored last to first, here y and then x. A reader that takes them in the order of
// the call swaps the coordinates.
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ARC 0x0817
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_PIE 0x081A
#define META_RECTANGLE 0x041B
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_SAVEDC 0x001E
#define META_SETPIXEL 0x041F
#define META_OFFSETCLIPRGN 0x0220
#define META_TEXTOUT 0x0521
#define META_BITBLT 0x0922
#define META_STRETCHBLT 0x0B23
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_ESCAPE 0x0626
#define META_RESTOREDC 0x0127
#define META_FILLREGION 0x0228
#define META_FRAMEREGION 0x0429
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_CHORD 0x0830
#define META_SETMAPPERFLAGS 0x0231
#define META_EXTTEXTOUT 0x0A32
#define META_SETDIBTODEV 0x0D33
#define META_SELECTPALETTE 0x0234
#define META_REALIZEPALETTE 0x0035
#define META_ANIMATEPALETTE 0x0436
#define META_SETPALENTRIES 0x0037
#define META_POLYPOLYGON 0x0538
#define META_RESIZEPALETTE 0x0139
#define META_DIBBITBLT 0x0940
#define META_DIBSTRETCHBLT 0x0B41
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_STRETCHDIB 0x0F43
#define META_EXTFLOODFILL 0x0548
#define META_SETLAYOUT 0x0149
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPALETTE 0x00F7
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_CREATEREGION 0x06FF

// A return value of zero ends the enumeration. The callback passes lpht and nObj on to
// PlayMetaFileRecord unchanged, because create records fill slots in that table and later select
// and delete records name those slots by index.
typedef int(CALLBACK *MFENUMPROC)(HDC hdc, HANDLETABLE *lpht, METARECORD *lpMR, int nObj, LPARAM param);

HDC CreateMetaFileW(LPCWSTR pszFile);
// Ends the recording and uses up the DC, which must not be drawn on or deleted afterwards. The
// handle returned belongs to the caller, who frees it with DeleteMetaFile.
HMETAFILE CloseMetaFile(HDC hdc);
HMETAFILE GetMetaFileW(LPCWSTR lpName);
HMETAFILE CopyMetaFileW(HMETAFILE hmf, LPCWSTR pszFile);
BOOL DeleteMetaFile(HMETAFILE hmf);
// Call it first with a null buffer to learn the size in bytes, then again with a buffer of that
// size.
UINT GetMetaFileBitsEx(HMETAFILE hMF, UINT cbBuffer, LPVOID lpData);
HMETAFILE SetMetaFileBitsEx(UINT cbBuffer, const BYTE *lpData);
BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf);
BOOL EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC proc, LPARAM param);
BOOL PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandleTable, LPMETARECORD lpMR, UINT noObjs);

// ---- enhanced metafiles -----------------------------------------------------------------
#define ENHMETA_SIGNATURE 0x464D4520
// Set in an object index, this bit means a stock object and not a slot of the handle table:
// 0x80000007 is stock object 7, BLACK_PEN. It has to be tested before the index is used on the
// table.
#define ENHMETA_STOCK_OBJECT 0x80000000

typedef struct tagENHMETARECORD {
    DWORD iType;
    DWORD nSize;  // in bytes, a multiple of 4
    // The data runs on to nSize, which also counts the 8 bytes of iType and nSize: a record of 20
    // bytes has (20 - 8) / 4 = 3 values here. The next record starts nSize bytes after this one.
    DWORD dParm[1];
} ENHMETARECORD, *PENHMETARECORD, *LPENHMETARECORD;

typedef struct tagENHMETAHEADER {
    DWORD iType;
    // Includes the description and pixel format stored behind the fixed fields, so it may be
    // larger than the structure.
    DWORD nSize;
    // Both edges belong to the picture, so the width is right - left + 1: 0 to 99 is 100 units.
    RECTL rclBounds;  // device units, inclusive
    RECTL rclFrame;   // .01 mm, inclusive
    DWORD dSignature;
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    // Slot 0 of the table stands for the metafile itself, so a picture that keeps two objects at
    // once needs three handles.
    WORD nHandles;
    WORD sReserved;
    // Counted in characters, while offDescription is in bytes from the start of this record. Zero
    // means there is no description.
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    // Together with szlMillimeters this gives the resolution that links frame and bounds. With
    // 1000 pixels over 250 mm there are 4 pixels to the mm, so a frame 5000 wide (50 mm) covers
    // 200 pixels.
    SIZEL szlDevice;
    SIZEL szlMillimeters;
    // The oldest form of the header ends before this field, at 88 bytes, and the next one before
    // szlMicrometers, at 100. nSize alone does not show which form it is, since a description may
    // follow the short form; offDescription must be compared too.
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
} ENHMETAHEADER, *PENHMETAHEADER, *LPENHMETAHEADER;

typedef struct tagEMR {
    // The same two leading fields as in ENHMETARECORD, so that a structure for one kind of record
    // can begin with an EMR and be reached through either pointer.
    DWORD iType;
    DWORD nSize;
} EMR, *PEMR;

#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
// The records ending in 16 hold each point as two 16-bit values, 4 bytes where the plain forms
// take 8. Ten points take 40 bytes instead of 80, so the two forms cannot share code that steps
// through the points.
#define EMR_POLYBEZIER16 85
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SETICMMODE 98
#define EMR_CREATECOLORSPACE 99
#define EMR_SETCOLORSPACE 100
#define EMR_DELETECOLORSPACE 101
#define EMR_GLSRECORD 102
#define EMR_GLSBOUNDEDRECORD 103
#define EMR_PIXELFORMAT 104
#define EMR_COLORCORRECTPALETTE 111
#define EMR_SETICMPROFILEA 112
#define EMR_SETICMPROFILEW 113
#define EMR_ALPHABLEND 114
#define EMR_SETLAYOUT 115
#define EMR_TRANSPARENTBLT 116
#define EMR_GRADIENTFILL 118
#define EMR_MIN 1
// The range has gaps: 69, 105 to 110, 117 and 119 to 122 have no name here. A type within EMR_MIN
// and EMR_MAX may therefore still be unknown to a switch.
#define EMR_MAX 122

// Zero stops the enumeration, as with MFENUMPROC, but the record is const here: a callback that
// wants to change one must play a copy.
typedef int(CALLBACK *ENHMFENUMPROC)(HDC hdc, HANDLETABLE *lpht, const ENHMETARECORD *lpmr, int nHandles,
                                     LPARAM data);

// lprc: the picture frame in .01 mm; NULL measures the drawing instead.
HDC CreateEnhMetaFileW(HDC hdc, LPCWSTR lpFilename, const RECT *lprc, LPCWSTR lpDesc);
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
HENHMETAFILE GetEnhMetaFileW(LPCWSTR lpName);
HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE hEnh, LPCWSTR lpFileName);
BOOL DeleteEnhMetaFile(HENHMETAFILE hmf);
UINT GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData);
HENHMETAFILE SetEnhMetaFileBits(UINT nSize, const BYTE *pb);
UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader);
// The text is two strings in one, with a null between them and two at the end: "App", "Pic" take 3
// + 1 + 3 + 2 = 9 characters. Code that stops at the first null sees only the program's name.
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE hemf, UINT cchBuffer, LPWSTR lpDescription);
UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE hemf, UINT nNumEntries, LPPALETTEENTRY lpPaletteEntries);
// The picture's frame, not its bounds, is fitted to lprect, which is in logical units of hdc.
// Margins inside the frame are therefore kept, and a rectangle of other proportions stretches the
// picture.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT *lprect);
BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT *lpRect);
BOOL PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD *pmr, UINT cht);
BOOL GdiComment(HDC hdc, UINT nSize, const BYTE *lpData);
// Conversions between the two kinds; lpmfp gives the picture's mapping and
// extent when a Windows metafile becomes an enhanced one.
HENHMETAFILE SetWinMetaFileBits(UINT nSize, const BYTE *lpMeta16Data, HDC hdcRef, const METAFILEPICT *lpMFP);
UINT GetWinMetaFileBits(HENHMETAFILE hemf, UINT cbData16, LPBYTE pData16, INT iMapMode, HDC hdcRef);

// These are plain text macros, so they also rename a class member called, say, GetMetaFile in code
// that includes this header. Functions without string parameters have no W form and need no macro.
#define CreateMetaFile CreateMetaFileW
#define GetMetaFile GetMetaFileW
#define CopyMetaFile CopyMetaFileW
#define CreateEnhMetaFile CreateEnhMetaFileW
#define GetEnhMetaFile GetEnhMetaFileW
#define CopyEnhMetaFile CopyEnhMetaFileW
#define GetEnhMetaFileDescription GetEnhMetaFileDescriptionW
