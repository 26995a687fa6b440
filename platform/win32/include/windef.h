// Base types of the Windows programming model with the widths the program's
// files and records were written with: 32-bit LONG, DWORD, UINT, BOOL and INT,
// pointer-sized WPARAM, LPARAM, LRESULT and the *_PTR types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WINAPI
#define WINAPIV
#define APIENTRY
#define CALLBACK
#define PASCAL
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define __stdcall
#define __cdecl
#define _cdecl
#define FAR
#define NEAR
#define far
#define near
#define CONST const
#define IN
#define OUT
#define OPTIONAL
#define DECLSPEC_NOVTABLE
// The weak attribute lets a variable defined in a header appear in several object files and still
// link as one.
#define DECLSPEC_SELECTANY __attribute__((weak))
// Attributes written with __declspec vanish altogether, including selectany; a header variable
// that must merge at link time needs DECLSPEC_SELECTANY instead.
#define __declspec(x)
#define __forceinline inline __attribute__((always_inline))

#ifndef NULL
#define NULL 0
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// Counted in characters with the terminating null. A WCHAR buffer of this length takes 1040 bytes
// here, so sizeof must not stand in for the character count.
#define MAX_PATH 260

typedef void VOID;
typedef char CHAR;
typedef signed char INT8;
typedef unsigned char UCHAR, BYTE, BOOLEAN, UINT8;
typedef short SHORT, INT16;
typedef unsigned short USHORT, WORD, UINT16, ATOM, LANGID;
// INT, LONG and BOOL are one and the same C++ type, so functions cannot be overloaded on one
// against another.
typedef int32_t INT, LONG, BOOL, INT32, LONG32;
typedef uint32_t UINT, ULONG, DWORD, UINT32, ULONG32, DWORD32, LCID, COLORREF, LCTYPE;
// long long, not int64_t: on this platform int64_t is long, and the program's
// 'long' must stay a distinct (Windows: 32-bit) type in overloads and archives.
typedef long long LONGLONG, INT64, LONG64;
// Distinct from ULONG_PTR and SIZE_T wherever uintptr_t is unsigned long: the width is equal, but
// a pointer to one does not convert to a pointer to the other.
typedef unsigned long long ULONGLONG, UINT64, DWORDLONG, ULONG64, DWORD64;
typedef float FLOAT;
typedef double DOUBLE;

typedef intptr_t INT_PTR, LONG_PTR, SSIZE_T;
typedef uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR, SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed, so that failure codes, which have the top bit set, test as negative: 0x80090008 is below
// zero.
typedef LONG HRESULT;
typedef LONG SCODE;

// wchar_t is 32 bits here; the program's wide text lives in wchar_t and is
// converted to UTF-16 wherever it reaches a file or stream.
typedef wchar_t WCHAR;
typedef WCHAR TCHAR;
typedef WCHAR OLECHAR;
typedef char16_t UTF16CHAR;

typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef CHAR *LPSTR, *PSTR;
typedef const CHAR *LPCSTR, *PCSTR;
typedef WCHAR *LPWSTR, *PWSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR;
typedef TCHAR *LPTSTR, *PTSTR;
typedef const TCHAR *LPCTSTR, *PCTSTR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;
typedef BYTE *LPBYTE, *PBYTE;
typedef const BYTE *LPCBYTE;
typedef WORD *LPWORD, *PWORD;
typedef DWORD *LPDWORD, *PDWORD;
typedef LONG *LPLONG, *PLONG;
typedef INT *LPINT, *PINT;
typedef UINT *LPUINT, *PUINT;
typedef BOOL *LPBOOL, *PBOOL;
typedef ULONG *PULONG;
typedef SIZE_T *PSIZE_T;
typedef ULONG_PTR *PULONG_PTR;
typedef LONG volatile *LPLONG_VOLATILE;

// The halves overlay QuadPart, low half first, which relies on a little-endian machine: QuadPart
// 0x100000002 reads as HighPart 1 and LowPart 2. The unnamed struct and u are the same storage.
typedef union _LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; };
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; };
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Handles are opaque pointers; each kind is its own type so that overloads
// and mistakes are caught by the compiler, as with STRICT.
typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
// Gives each kind of handle a pointer type of its own. A handle still converts to HANDLE without a
// cast, but HANDLE to HWND, or HWND to HDC, needs one in C++.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGLRC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HMETAFILE);
DECLARE_HANDLE(HENHMETAFILE);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HDWP);
DECLARE_HANDLE(HTASK);
DECLARE_HANDLE(HIMAGELIST_);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HKEY *PHKEY;
// An untyped pointer, so that pens, brushes, fonts and bitmaps all pass as one parameter type; the
// way back to HPEN or HFONT needs a cast.
typedef void *HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE HDROP;
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
// All bits set, not null, so a test for null does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Only a carrier for an address: cast it to the function's true signature before calling.
typedef INT_PTR (*FARPROC)();
typedef INT_PTR (*NEARPROC)();
typedef INT_PTR (*PROC)();

#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The high half is shifted as an unsigned DWORD and the result is signed: MAKELONG(1, 0x8000) has
// the bits 0x80000001 and is negative.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 only; the upper half of a 64-bit parameter is ignored.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The step through DWORD stops sign extension: MAKELONG(0, 0xFFFF) is negative, and without the
// cast it would fill the upper 32 bits of the 64-bit parameter with ones.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short keeps coordinates left of or above the origin negative: a low word of 0xFFF6
// gives -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Carries a 16-bit number in place of a name pointer. Test with IS_INTRESOURCE before reading it
// as text; that test is also true for a null pointer.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPTSTR)((ULONG_PTR)((WORD)(i))))

// The argument is pasted before it is expanded, so these four take string or character literals
// only: _T(NAME) becomes the identifier LNAME, not the wide form of what NAME stands for.
#define _T(x) L##x
#define __T(x) L##x
#define TEXT(x) L##x
#define _TEXT(x) L##x

#ifndef __min
// One argument is evaluated twice, so neither may have side effects such as i++.
#define __min(a, b) (((a) < (b)) ? (a) : (b))
#define __max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef _countof
// For true arrays only; with a pointer it still compiles but divides the pointer's size by the
// element's.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif
#define UNREFERENCED_PARAMETER(p) ((void)(p))

typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
typedef const POINT *LPCPOINT;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS, *PPOINTS, *LPPOINTS;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE, SIZEL, *PSIZEL, *LPSIZEL;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT, RECTL, *PRECTL, *LPRECTL;
typedef const RECT *LPCRECT;
// A struct of its own, not convertible to POINT, while SIZEL and RECTL are mere aliases of SIZE
// and RECT.
typedef struct _POINTL { LONG x; LONG y; } POINTL, *PPOINTL;
typedef struct _POINTFLOAT { FLOAT x; FLOAT y; } POINTFLOAT;

// Red is in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211. The top byte stays zero, which
// tells a plain colour from the palette forms below.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// The same bits as CLR_NONE, so only the call that gave the value tells which of the two is meant.
#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

// Aligned to 4 bytes only. Join the halves through ULARGE_INTEGER for arithmetic rather than
// casting the address to a 64-bit pointer.
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
    WORD wYear; WORD wMonth; WORD wDayOfWeek; WORD wDay;
    WORD wHour; WORD wMinute; WORD wSecond; WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, *LPGUID;
// All aliases of GUID, so the comparisons below serve interface, class and format identifiers
// alike.
typedef GUID IID, CLSID, FMTID;
typedef GUID *LPIID, *LPCLSID;
typedef const GUID &REFGUID;
typedef const IID &REFIID;
typedef const CLSID &REFCLSID;
typedef const FMTID &REFFMTID;
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
// A strict order over all 16 bytes, so that a GUID can be the key of a sorted container. Fields
// compare as numbers, not as stored bytes: Data1 of 0x001 comes before 0x100, while memcmp on a
// little-endian machine would put them the other way round.
inline bool operator<(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i) if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
}
// Being inline, the constant may be defined in a header that many sources include and is still one
// object, with no source file set aside to define it.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = { l, w1, w2, { b1, b2, b3, b4, b5, b6, b7, b8 } }
inline constexpr GUID GUID_NULL = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// Files, archives and messages depend on these widths.
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(BOOL) == 4, "32-bit LONG, DWORD, UINT and BOOL");
static_assert(sizeof(WPARAM) == sizeof(void *) && sizeof(LPARAM) == sizeof(void *), "pointer-sized message parameters");
static_assert(sizeof(LRESULT) == sizeof(void *) && sizeof(DWORD_PTR) == sizeof(void *), "pointer-sized results");
// Any added member or changed field width in these records stops the build here rather than
// misreading existing files.
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(GUID) == 16, "RECT, POINT and GUID as in files");
static_assert(sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8, "SYSTEMTIME and FILETIME as in files");
