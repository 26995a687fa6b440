/*
 * Turns failures into exception objects thrown by pointer, gives them readable messages and tracks
 * the CATCH blocks that hold them. Whoever ends up with such a pointer releases it through Delete,
 * not with a plain delete, because one of the objects may be static. A message goes from
 * GetErrorMessage through CopyMessage into the caller's buffer, and ReportError passes it to an
 * installed hook or to stderr. Each thread has its own chain of AFX_EXCEPTION_LINK objects, which
 * Delete searches before it frees anything. Two separate tables reduce Windows error codes and
 * errno values to the causes of CFileException.
 */
#include "afx.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vntext.h>

// The base named in each line is what IsKindOf climbs, so COleException::Process depends on these
// pairs being right.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

namespace {

// Shared by all threads, unlike the chain below, hence atomic. Null means that ReportError writes
// to stderr.
std::atomic<AFX_REPORT_ERROR_HOOK> g_reportErrorHook { nullptr };

// The CATCH blocks of this thread, innermost first.
thread_local AFX_EXCEPTION_LINK *t_pExceptionLinkTop = nullptr;

// Copies as much of the text as fits and always ends it with a zero. With nMaxError 5, "Out of
// memory." becomes "Out " plus the terminator, and the result is still TRUE; FALSE means there was
// no buffer to write to.
BOOL CopyMessage(const CString &text, LPTSTR lpszError, UINT nMaxError)
{
    if (lpszError == nullptr || nMaxError == 0) return FALSE;
    UINT n = std::min<UINT>(static_cast<UINT>(text.GetLength()), nMaxError - 1);
    wmemcpy(lpszError, text.GetString(), n);
    lpszError[n] = 0;
    return TRUE;
}

// Gives the message formats something to put in place of %1 when the exception carries no name.
CString FileNameForMessage(const CString &strFileName)
{
    return strFileName.IsEmpty() ? CString(L"an unnamed file") : strFileName;
}

} // namespace

// ---------------------------------------------------------------------------

CException::CException() : m_bAutoDelete(TRUE) {}
// Pass FALSE for an object that is not on the heap, as AfxThrowMemoryException does; Delete then
// leaves it alone.
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// Frees the exception unless it was built with m_bAutoDelete FALSE. Only the links of the calling
// thread are searched, so an exception must be deleted on the thread whose CATCH blocks hold it.
void CException::Delete()
{
    if (!m_bAutoDelete) return;
    // A CATCH block holding this exception must not delete it again.
    for (AFX_EXCEPTION_LINK *pLink = t_pExceptionLinkTop; pLink != nullptr; pLink = pLink->m_pLinkPrev)
        if (pLink->m_pException == this) pLink->m_pException = nullptr;
    // Has to be the last step, since no member may be touched afterwards.
    delete this;
}

// The base has no text of its own: it leaves an empty string and a zero help context, and FALSE
// tells ReportError to look elsewhere.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    if (lpszError != nullptr && nMaxError > 0) *lpszError = 0;
    return FALSE;
}

// Picks the text in three steps: the exception's own message, then the string resource nMessageID,
// then a fixed sentence. nMessageID therefore counts only when GetErrorMessage returns FALSE, and
// 0 means that there is no resource to try.
int CException::ReportError(UINT nType, UINT nMessageID)
{
    TCHAR szMessage[512];
    CString text;
    if (GetErrorMessage(szMessage, _countof(szMessage)))
        text = szMessage;
    else if (nMessageID == 0 || !text.LoadString(nMessageID))
        text = L"No error message is available.";
    // The pointer is loaded once and then tested and called, so another thread clearing the hook
    // in between cannot turn this into a call through null. The hook's result becomes the result
    // of ReportError.
    if (AFX_REPORT_ERROR_HOOK pfnHook = g_reportErrorHook.load()) return pfnHook(text, nType);
    // The text is wide, so it is converted to UTF-8 before it goes to the byte stream.
    fprintf(stderr, "%s\n", VnWideToUtf8(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength()))).c_str());
    return 1;  // IDOK
}

// Replaces the hook for the whole process; null restores the output to stderr.
void AFXAPI AfxSetReportErrorHook(AFX_REPORT_ERROR_HOOK pfnHook) { g_reportErrorHook.store(pfnHook); }

// Shared by the simple exceptions, which differ just in what GetDefaultMessage returns. A null
// message yields FALSE and an empty buffer, so that ReportError can fall back on its resource
// string.
BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    LPCTSTR lpszMessage = GetDefaultMessage();
    if (lpszMessage == nullptr) {
        if (lpszError != nullptr && nMaxError > 0) *lpszError = 0;
        return FALSE;
    }
    return CopyMessage(lpszMessage, lpszError, nMaxError);
}

// Null stands for "no message"; a derived class overrides this to supply one.
LPCTSTR CSimpleException::GetDefaultMessage() const { return nullptr; }
LPCTSTR CMemoryException::GetDefaultMessage() const { return L"Out of memory."; }
LPCTSTR CNotSupportedException::GetDefaultMessage() const { return L"An unsupported operation was attempted."; }
LPCTSTR CInvalidArgException::GetDefaultMessage() const { return L"An invalid argument was encountered."; }
LPCTSTR CResourceException::GetDefaultMessage() const { return L"A required resource was unavailable."; }

// ---------------------------------------------------------------------------

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName) : m_cause(cause), m_strFileName(lpszArchiveName) {}

// Chooses a format by cause and puts the archive name in place of %1. For endOfFile without a name
// the result is "Unexpected end of an unnamed file."
BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    const wchar_t *pszFormat;
    switch (m_cause) {
    case none: pszFormat = L"No error occurred."; break;
    case readOnly: pszFormat = L"Tried to write to %1 while reading it."; break;
    case endOfFile: pszFormat = L"Unexpected end of %1."; break;
    case writeOnly: pszFormat = L"Tried to read from %1 while writing it."; break;
    case badIndex: pszFormat = L"%1 has an unexpected format."; break;
    case badClass: pszFormat = L"%1 contains an unexpected object."; break;
    case badSchema: pszFormat = L"%1 contains an incorrect version of an object."; break;
    case bufferFull: pszFormat = L"The archive buffer of %1 is full."; break;
    // Causes without a case of their own end here, so pszFormat is set on every path.
    default: pszFormat = L"An unknown error occurred while accessing %1."; break;
    }
    CString strName = FileNameForMessage(m_strFileName), text;
    // The array points into the buffer of strName, which must stay alive and unchanged until
    // AfxFormatStrings has returned.
    LPCTSTR rglpsz[1] = { strName };
    AfxFormatStrings(text, pszFormat, rglpsz, 1);
    return CopyMessage(text, lpszError, nMaxError);
}

// ---------------------------------------------------------------------------

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

// Works like the archive version, with the causes of CFileException. The text depends on m_cause
// alone; the finer m_lOsError does not appear in it.
BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    const wchar_t *pszFormat;
    switch (m_cause) {
    case none: pszFormat = L"No error occurred."; break;
    case fileNotFound: pszFormat = L"%1 was not found."; break;
    case badPath: pszFormat = L"%1 contains an incorrect path."; break;
    case tooManyOpenFiles: pszFormat = L"%1 could not be opened because there are too many open files."; break;
    case accessDenied: pszFormat = L"Access to %1 was denied."; break;
    case invalidFile: pszFormat = L"An incorrect file handle was associated with %1."; break;
    case removeCurrentDir: pszFormat = L"%1 could not be removed because it is the current folder."; break;
    case directoryFull: pszFormat = L"%1 could not be created because the folder is full."; break;
    case badSeek: pszFormat = L"Seek failed on %1."; break;
    case hardIO: pszFormat = L"A hardware I/O error was reported while accessing %1."; break;
    case sharingViolation: pszFormat = L"A sharing violation occurred while accessing %1."; break;
    case lockViolation: pszFormat = L"A locking violation occurred while accessing %1."; break;
    case diskFull: pszFormat = L"The disk is full while accessing %1."; break;
    case endOfFile: pszFormat = L"An attempt was made to access %1 past its end."; break;
    default: pszFormat = L"An unexpected error occurred while accessing %1."; break;
    }
    CString strName = FileNameForMessage(m_strFileName), text;
    LPCTSTR rglpsz[1] = { strName };
    AfxFormatStrings(text, pszFormat, rglpsz, 1);
    return CopyMessage(text, lpszError, nMaxError);
}

// Many codes share one cause, so the mapping cannot be reversed: ERROR_FILE_EXISTS and
// ERROR_WRITE_PROTECT both give accessDenied. Callers that need the difference must look at
// m_lOsError, which ThrowOsError fills with the original code.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_BAD_FORMAT: return invalidFile;
    case ERROR_INVALID_ACCESS: return accessDenied;
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NOT_SAME_DEVICE: return badPath;
    case ERROR_NO_MORE_FILES: return fileNotFound;
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_NOT_READY: return hardIO;
    case ERROR_SEEK: return badSeek;
    case ERROR_WRITE_FAULT: return accessDenied;
    case ERROR_READ_FAULT: return badSeek;
    case ERROR_GEN_FAILURE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_FILE_EXISTS: return accessDenied;
    case ERROR_CANNOT_MAKE: return accessDenied;
    case ERROR_INVALID_PARAMETER: return badPath;
    case ERROR_BUFFER_OVERFLOW: return badPath;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case ERROR_BAD_PATHNAME: return badPath;
    case ERROR_BUSY: return accessDenied;
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_DIRECTORY: return badPath;
    case ERROR_OPERATION_ABORTED: return hardIO;
    case ERROR_IO_INCOMPLETE: return hardIO;
    case ERROR_IO_PENDING: return hardIO;
    case ERROR_NOT_ENOUGH_MEMORY: return genericException;
    // Codes not listed become genericException, so a new code needs a case above only if it
    // deserves a more exact cause.
    default: return genericException;
    }
}

// The errno counterpart of OsErrorToException. ENOSPC, EFBIG and EDQUOT, for example, all become
// diskFull, and anything unlisted becomes genericException.
int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case 0: return none;
    case EPERM: case EACCES: case EROFS: case EISDIR: case EEXIST: return accessDenied;
    case ENOENT: return fileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EINVAL: case EXDEV: return badPath;
    case EMFILE: case ENFILE: return tooManyOpenFiles;
    case EBADF: return invalidFile;
    case ENOSPC: case EFBIG: case EDQUOT: return diskFull;
    case ESPIPE: case EOVERFLOW: return badSeek;
    case EIO: case ENXIO: case ENODEV: return hardIO;
    case EBUSY: case ETXTBSY: return sharingViolation;
    case EDEADLK: case EAGAIN: return lockViolation;
    case ENOTEMPTY: return removeCurrentDir;
    default: return genericException;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

// Stores the errno itself in m_lOsError, whereas ThrowOsError stores a Windows code; the two kinds
// of number must not be compared with each other.
void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    throw new CFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

// ---------------------------------------------------------------------------

SCODE PASCAL COleException::Process(const CException *pAnyException)
{
    if (pAnyException == nullptr) return S_OK;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException))) return static_cast<const COleException *>(pAnyException)->m_sc;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return E_INVALIDARG;
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const
{
    if (pnHelpContext != nullptr) *pnHelpContext = 0;
    CString text;
    // The status is cast to unsigned so that it prints as eight hex digits: E_NOTIMPL appears as
    // 0x80004001.
    text.Format(L"An OLE operation failed (0x%08X).", static_cast<unsigned>(m_sc));
    return CopyMessage(text, lpszError, nMaxError);
}

// ---------------------------------------------------------------------------

void AFXAPI AfxThrowMemoryException()
{
    // Out of memory, a new exception may not be had: use a standing one.
    static CMemoryException s_standing(FALSE);
    // The nothrow form returns null on failure instead of throwing std::bad_alloc, which is what
    // lets the standing exception take over. That one was built with FALSE, so Delete does not try
    // to free it.
    CMemoryException *e = new (std::nothrow) CMemoryException;
    throw e ? e : &s_standing;
}

void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowResourceException() { throw new CResourceException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

// The status is set after construction but before the throw, so a handler or Process sees the
// final m_sc.
void AFXAPI AfxThrowOleException(SCODE sc)
{
    COleException *e = new COleException;
    e->m_sc = sc;
    throw e;
}

// ---------------------------------------------------------------------------

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pLinkPrev(t_pExceptionLinkTop) { t_pExceptionLinkTop = this; }

// Links must be destroyed in the reverse order of their construction and on the same thread, as
// the top is simply put back to the previous link. This link leaves the chain first, so Delete
// walks the outer ones; where one of them holds the same exception its pointer is cleared, and its
// own destructor then has nothing to delete.
AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK()
{
    t_pExceptionLinkTop = m_pLinkPrev;
    if (m_pException != nullptr) m_pException->Delete();
}
