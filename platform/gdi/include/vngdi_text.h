// Fonts and text output. Faces are matched through fontconfig; a face the
// system lacks falls back to its closest match, as font mapping does.
#pragma once
#include <windef.h>
#include <wingdi.h>  // LOGFONTW and the values of its fields

// The name says the opposite of what the bit means: set in tmPitchAndFamily, it marks a font of
// variable pitch, and clear a fixed one.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

typedef struct tagENUMLOGFONTEXW {
    // Stays the first member: a font callback is given a LOGFONTW pointer and casts it to this
    // structure to reach the full name, style and script.
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;

typedef struct tagTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // The low four bits hold the TMPF_ flags and the high four the font family, so mask before
    // comparing.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagNEWTEXTMETRICW {
    // The fields down to tmCharSet repeat TEXTMETRICW in the same order, which lets a font
    // callback receive this structure through a TEXTMETRICW pointer. A field added or moved in one
    // must be changed in the other as well.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
} NEWTEXTMETRICW, *LPNEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
} FONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001

typedef struct tagPANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
} PANOSE;

// The string members are byte offsets from the structure's start to the
// names, which follow it in the caller's buffer.
typedef struct _OUTLINETEXTMETRICW {
    // The size of the whole block, names included, and so more than sizeof of this structure. Ask
    // for it with GetOutlineTextMetricsW and a null buffer before allocating.
    UINT otmSize;
    TEXTMETRICW otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    // Typed as a pointer but not usable as one: add its value to the address of the structure,
    // counted in bytes, and read the result as a wide string.
    PSTR otmpFamilyName;
    PSTR otmpFaceName;
    PSTR otmpStyleName;
    PSTR otmpFullName;
} OUTLINETEXTMETRICW, *LPOUTLINETEXTMETRICW;

typedef struct _ABC {
    // The advance of a character is abcA + abcB + abcC. The outer two may be negative where a
    // glyph reaches over its neighbours: -1, 9 and -2 advance by 6 though the ink is 9 wide. This
    // is why only abcB is unsigned.
    int abcA;
    UINT abcB;
    int abcC;
} ABC, *LPABC;

typedef struct _ABCFLOAT {
    FLOAT abcfA;
    FLOAT abcfB;
    FLOAT abcfC;
} ABCFLOAT, *LPABCFLOAT;

typedef struct _FIXED {
    // The number is value + fract / 65536, with fract always added: 1.5 is value 1 and fract
    // 0x8000, but -0.25 is value -1 and fract 0xC000.
    WORD fract;
    short value;
} FIXED;

typedef struct _MAT2 {
    // The identity has value 1 in eM11 and eM22 and zero elsewhere. A matrix left all zero is not
    // the identity: it maps every point to the origin.
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
} MAT2, *LPMAT2;

typedef struct _GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    short gmCellIncX;
    short gmCellIncY;
} GLYPHMETRICS, *LPGLYPHMETRICS;

typedef struct tagPOINTFX {
    FIXED x;
    FIXED y;
} POINTFX, *LPPOINTFX;

typedef struct tagTTPOLYCURVE {
    WORD wType;
    // The number of points in apfx, which runs past its one declared element. A curve takes 4 + 8
    // * cpfx bytes, so the one after a curve of three points starts 28 bytes on.
    WORD cpfx;
    POINTFX apfx[1];
} TTPOLYCURVE, *LPTTPOLYCURVE;

typedef struct tagTTPOLYGONHEADER {
    // The bytes of the whole contour, this 16-byte header included. Curves follow until cb is used
    // up, and the next contour's header comes after them.
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
} TTPOLYGONHEADER, *LPTTPOLYGONHEADER;

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_BEZIER 3
// The grey formats take one byte a pixel and have 5, 17 and 65 levels, so the darkest value is 4,
// 16 or 64 and not 255; scale before using it as alpha. Rows are padded to 4 bytes, as in
// GGO_BITMAP.
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GGO_GLYPH_INDEX 0x0080
#define GGO_UNHINTED 0x0100
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
// All points but the last are control points. Between two neighbouring control points the curve
// passes through their midpoint, which is not stored and has to be worked out.
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

typedef struct tagKERNINGPAIR {
    WORD wFirst;
    WORD wSecond;
    int iKernAmount;
} KERNINGPAIR, *LPKERNINGPAIR;

// Text alignment.
#define TA_NOUPDATECP 0
// With this bit the text functions ignore their x and y, start at the DC's current position and
// move it past the text.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// These values are not single bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24)
// contains TA_BOTTOM (8). Mask with the larger value and compare; testing align & TA_RIGHT alone
// also accepts centred text.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)
#define VTA_BASELINE TA_BASELINE
#define VTA_LEFT TA_BOTTOM
#define VTA_RIGHT TA_TOP
#define VTA_CENTER TA_CENTER
#define VTA_BOTTOM TA_RIGHT
#define VTA_TOP TA_LEFT

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_NUMERICSLOCAL 0x0400
#define ETO_NUMERICSLATIN 0x0800
#define ETO_IGNORELANGUAGE 0x1000
// lpDx then holds a pair for each character, the x and the y advance, so it needs twice as many
// entries as the string has characters.
#define ETO_PDY 0x2000

HFONT CreateFontIndirectW(const LOGFONTW *lplf);
// A negative cHeight asks for an em height and a positive one for a cell height, internal leading
// included, so 16 gives smaller letters than -16 in a font that has such leading. The caller
// deletes the font, once no DC has it selected.
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCWSTR lpString, UINT c,
                 const INT *lpDx);
LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                    const INT *lpnTabStopPositions, int nTabOrigin);
DWORD GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount, int nTabPositions,
                           const INT *lpnTabStopPositions);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
BOOL GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpsz);
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                           LPINT lpnDx, LPSIZE lpSize);
BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
UINT GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm);
// iLast is included, so the buffer needs iLast - iFirst + 1 entries: 26 for 65 to 90.
BOOL GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC);
BOOL GetCharABCWidthsFloatW(HDC hdc, UINT iFirst, UINT iLast, LPABCFLOAT lpABC);
DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2 *lpmat2);
DWORD GetKerningPairsW(HDC hdc, DWORD nPairs, LPKERNINGPAIR lpKernPair);
int GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
// Spreads extra over count break characters in the text that follows. It stays in force, so set it
// back with 0, 0 before measuring or drawing the next line.
BOOL SetTextJustification(HDC hdc, int extra, int count);
DWORD SetMapperFlags(HDC hdc, DWORD flags);

// Returning zero ends the enumeration. The DWORD is the font type: with TRUETYPE_FONTTYPE the
// metrics pointer really leads to a NEWTEXTMETRICEXW, otherwise only the TEXTMETRICW fields may be
// read.
typedef int(CALLBACK *FONTENUMPROCW)(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM);
int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags);
int EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
int AddFontResourceExW(LPCWSTR name, DWORD fl, PVOID res);
// Takes the same name and flags as the call that added the font; with others the font is not found
// and stays loaded.
BOOL RemoveFontResourceExW(LPCWSTR name, DWORD fl, PVOID pdv);
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20

typedef ENUMLOGFONTEXW ENUMLOGFONTEX, *LPENUMLOGFONTEX;
typedef TEXTMETRICW TEXTMETRIC, *PTEXTMETRIC, *LPTEXTMETRIC;
typedef NEWTEXTMETRICW NEWTEXTMETRIC, *LPNEWTEXTMETRIC;
typedef NEWTEXTMETRICEXW NEWTEXTMETRICEX;
typedef OUTLINETEXTMETRICW OUTLINETEXTMETRIC, *LPOUTLINETEXTMETRIC;
typedef FONTENUMPROCW FONTENUMPROC;
#define CreateFontIndirect CreateFontIndirectW
#define CreateFont CreateFontW
#define TextOut TextOutW
#define ExtTextOut ExtTextOutW
#define TabbedTextOut TabbedTextOutW
#define GetTabbedTextExtent GetTabbedTextExtentW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentPoint GetTextExtentPointW
#define GetTextExtentExPoint GetTextExtentExPointW
#define GetTextMetrics GetTextMetricsW
#define GetOutlineTextMetrics GetOutlineTextMetricsW
#define GetCharWidth GetCharWidthW
#define GetCharWidth32 GetCharWidth32W
#define GetCharABCWidths GetCharABCWidthsW
#define GetCharABCWidthsFloat GetCharABCWidthsFloatW
#define GetGlyphOutline GetGlyphOutlineW
#define GetKerningPairs GetKerningPairsW
#define GetTextFace GetTextFaceW
#define EnumFontFamiliesEx EnumFontFamiliesExW
#define EnumFontFamilies EnumFontFamiliesW
#define AddFontResourceEx AddFontResourceExW
#define RemoveFontResourceEx RemoveFontResourceExW
