// Calling-convention and export macros, diagnostics macros and the forward
// declarations of the framework's classes. Every framework header starts here.
#pragma once
#include <windows.h>

#ifndef _AFX
#define _AFX
#endif
#ifndef _AFXDLL
#define _AFXDLL
#endif

#define AFXAPI
#define AFXAPI_DATA
#define AFX_CDECL
#define AFX_API
#define AFX_DATA
#define AFX_CORE_DATA
#define AFX_OLE_DATA
#define AFX_EXT_CLASS
#define AFX_EXT_API
#define AFX_EXT_DATA
#define AFX_CLASS_EXPORT
#define AFX_CLASS_IMPORT
#define AFX_API_EXPORT
#define AFX_API_IMPORT
#define AFX_DATA_EXPORT
#define AFX_DATA_IMPORT
#define AFX_INLINE inline
#define AFX_STATIC static
#define AFX_STATIC_DATA static
#define AFX_NOVTABLE
#define AFX_COMDAT
#define AFX_IMPORT_DATA
#define AFX_NOINLINE __attribute__((noinline))

// Diagnostics: compiled in only when VN_DEBUG is defined; otherwise the
// argument of ASSERT and TRACE is not evaluated, as in a release build.
#ifdef VN_DEBUG
void AFXAPI AfxAssertFailedLine(const char *lpszFileName, int nLine);
void AFX_CDECL AfxTraceVarArgs(const wchar_t *lpszFormat, ...);
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define DEBUG_ONLY(f) (f)
#else
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define TRACE(...) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#endif
#define TRACE0(sz) TRACE(L"%ls", sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)
#define ATLTRACE TRACE
#define ATLTRACE2(cat, lvl, ...) TRACE(__VA_ARGS__)
#define ATLASSERT ASSERT
#define ASSUME(f) ASSERT(f)
#define ENSURE(f) do { if (!(f)) AfxThrowInvalidArgException(); } while (0)
#define ENSURE_ARG(f) ENSURE(f)
#define ATLENSURE(f) ENSURE(f)
#define ASSERT_POINTER(p, type) ASSERT(((p) != nullptr))
#define ASSERT_NULL_OR_POINTER(p, type) ((void)0)
#define UNUSED(x) ((void)(x))
#define UNUSED_ALWAYS(x) ((void)(x))
#define DEBUG_NEW new
#define THIS_FILE __FILE__

// The framework's classes, for headers that only pass them around.
class CObject;
struct CRuntimeClass;
class CDumpContext;
class CArchive;
class CFile;
class CMemFile;
class CStdioFile;
class CFileFind;
struct CFileStatus;
class CException;
class CSimpleException;
class CMemoryException;
class CNotSupportedException;
class CInvalidArgException;
class CResourceException;
class CUserException;
class CArchiveException;
class CFileException;
class COleException;
class CDocument;
template <typename BaseType> class CStringT;
typedef CStringT<wchar_t> CStringW;
typedef CStringT<char> CStringA;
typedef CStringW CString;

BOOL AFXAPI AfxIsValidAddress(const void *lp, UINT_PTR nBytes, BOOL bReadWrite = TRUE);
BOOL AFXAPI AfxIsValidString(const wchar_t *lpsz, int nLength = -1);
BOOL AFXAPI AfxIsValidString(const char *lpsz, int nLength = -1);
