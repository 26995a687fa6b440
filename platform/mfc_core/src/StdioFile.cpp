/*
 * Implements a buffered file on a C stream, with optional translation of line ends and UTF-16
 * text. Open turns the flags into a stream mode, gets a descriptor from OpenNativeFile and wraps
 * it with fdopen. The ReadString overloads fetch text through GetUnit and GetChar, while
 * WriteString and Write pass bytes to PutBytes. m_pStream and m_hFile refer to the same
 * descriptor, so buffered data must be flushed before the descriptor is used directly, as
 * GetLength and SetLength do. In text mode CR LF in the file is a single LF to the program.
 */
#include "afx.h"
#include "FileCommon.h"
#include <cerrno>
#include <errhandlingapi.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vnpath.h>
#include <vnshare.h>
#include <vntext.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// The stream's claim in the share table goes with it.
int CloseStream(FILE *pStream)
{
    // Must come before fclose: fileno needs an open stream, and a closed descriptor's number can
    // be reused by another opening.
    VnReleaseShare(fileno(pStream));
    return fclose(pStream);
}

} // namespace

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(FILE *pOpenStream) : m_pStream(pOpenStream)
{
    if (pOpenStream != nullptr) m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fileno(pOpenStream)));
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// An error while the last buffered bytes are written is lost here; call Close first to learn of
// it. m_hFile is reset so that the base destructor, which runs next, finds no open handle.
CStdioFile::~CStdioFile()
{
    if (m_pStream != nullptr && m_bCloseOnDelete) CloseStream(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
}

void CStdioFile::ThrowStreamError() const
{
    // A stream's error flag can be set while errno is 0, so EIO stands in. Call this before
    // anything else that may change errno.
    int nErrno = errno != 0 ? errno : EIO;
    ThrowErrno(nErrno);
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError)
{
    // Abort also clears m_strFileName, so it must run before the new name is set.
    if (m_pStream != nullptr) Abort();
    m_bCloseOnDelete = FALSE;
    m_strFileName = mfcimpl::FullPath(lpszFileName);
    m_bText = !(nOpenFlags & typeBinary);
    m_bUnicode = (nOpenFlags & typeUnicode) != 0;

    // The stream modes of the original: writing without modeCreate appends
    // (and creates), modeCreate with modeNoTruncate appends.
    char mode = (nOpenFlags & modeCreate) ? ((nOpenFlags & modeNoTruncate) ? 'a' : 'w')
                : (nOpenFlags & (modeWrite | modeReadWrite)) ? 'a'
                                                               : 'r';
    // modeCreate alone gives "w+", modeCreate with modeWrite "w", modeReadWrite alone "a+", and
    // plain reading "r".
    bool bPlus = (mode == 'r' && (nOpenFlags & modeReadWrite)) || (mode != 'r' && !(nOpenFlags & modeWrite));
    int oflags = bPlus ? O_RDWR : mode == 'r' ? O_RDONLY : O_WRONLY;
    // fdopen neither creates nor truncates a file, whatever its mode says, so both must happen in
    // the open flags, which have to agree with szMode.
    if (mode == 'w') oflags |= O_CREAT | O_TRUNC;
    if (mode == 'a') oflags |= O_CREAT | O_APPEND;
    char szMode[3] = { mode, bPlus ? '+' : '\0', '\0' };

    LONG lOsError = NO_ERROR;
    int fd = mfcimpl::OpenNativeFile(VnToNativePath(lpszFileName), oflags, nOpenFlags, lOsError);
    FILE *pStream = nullptr;
    if (fd >= 0) {
        pStream = fdopen(fd, szMode);
        if (pStream == nullptr) {
            // errno is read before closing, which could change it. A failed fdopen leaves the
            // descriptor open, so it is closed here.
            lOsError = static_cast<LONG>(VnErrorFromErrno(errno));
            mfcimpl::CloseNativeFile(fd);
        }
    }
    if (pStream == nullptr) {
        mfcimpl::ReportOpenFailure(lOsError, lpszFileName, pError);
        m_strFileName.Empty();
        return FALSE;
    }
    m_pStream = pStream;
    m_hFile = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Returns one byte or EOF. In text mode CR LF becomes LF and a lone CR stays: "a\r\nb" reads as a,
// LF, b, while "a\rb" keeps its CR. The byte read ahead is pushed back.
int CStdioFile::GetChar()
{
    int c = getc(m_pStream);
    if (c == '\r' && m_bText) {
        int next = getc(m_pStream);
        if (next == '\n') return '\n';
        if (next != EOF) ungetc(next, m_pStream);
    }
    return c;
}

// Returns a byte, or in Unicode mode a 16-bit unit stored low byte first: bytes 41 00 give 0x0041.
// The loop repeats only after skipping a byte order mark.
int CStdioFile::GetUnit()
{
    if (!m_bUnicode) return GetChar();
    for (;;) {
        int lo = getc(m_pStream);
        if (lo == EOF) return EOF;
        int hi = getc(m_pStream);
        if (hi == EOF) return EOF;  // half a unit at the end
        int unit = lo | (hi << 8);
        // A byte order mark at the very start is not text.
        if (unit == 0xFEFF && ftello(m_pStream) == 2) continue;
        if (unit == '\r' && m_bText) {
            int lo2 = getc(m_pStream);
            int hi2 = lo2 == EOF ? EOF : getc(m_pStream);
            // The translated line end is the four bytes 0D 00 0A 00.
            if (lo2 == '\n' && hi2 == 0) return '\n';
            if (hi2 != EOF) {
                // The byte pushed back last is read first, so the high byte goes back before the
                // low one.
                ungetc(hi2, m_pStream);
                ungetc(lo2, m_pStream);  // glibc keeps more than one byte pushed back
            } else if (lo2 != EOF) {
                ungetc(lo2, m_pStream);
            }
        }
        return unit;
    }
}

// Reads one line and drops its line end. FALSE means the end was reached with nothing read, so an
// empty line still gives TRUE: "a\n\nb" yields "a", "", "b" and then FALSE.
BOOL CStdioFile::ReadString(CString &rString)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    std::u16string units;
    bool bAny = false;
    int c;
    while ((c = GetUnit()) != EOF) {
        bAny = true;
        if (c == '\n') break;
        units += static_cast<char16_t>(c);
    }
    // EOF from GetUnit can mean the end or an error; ferror tells them apart.
    if (ferror(m_pStream)) ThrowStreamError();
    if (!bAny) {
        rString.Empty();
        return FALSE;
    }
    if (m_bUnicode) {
        std::wstring wide = VnUtf16ToWide(units);
        rString = CString(wide.data(), static_cast<int>(wide.size()));
    } else {
        std::string bytes(units.begin(), units.end());
        rString = CString(bytes.data(), static_cast<int>(bytes.size()));
    }
    return TRUE;
}

// Unlike the CString overload, this keeps the '\n', and nMax includes the terminating zero. With
// nMax 5, "hello\n" comes back as "hell" and then "o\n". With nMax 1 nothing is read, and the
// result is null with an empty buffer.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (lpsz == nullptr || nMax == 0) return nullptr;
    std::u16string units;
    int c = EOF;
    while (units.size() + 1 < nMax && (c = GetUnit()) != EOF) {
        units += static_cast<char16_t>(c);
        if (c == '\n') break;
    }
    if (ferror(m_pStream)) ThrowStreamError();
    if (units.empty()) {
        *lpsz = 0;
        return nullptr;
    }
    size_t n;
    if (m_bUnicode) {
        std::wstring wide = VnUtf16ToWide(units);
        // The loop limits the units to nMax - 1, so the text fits as long as the conversion yields
        // no more characters than units.
        n = wide.size();
        wmemcpy(lpsz, wide.data(), n);
    } else {
        n = units.size();
        for (size_t i = 0; i < n; ++i) lpsz[i] = VnAnsiCharToWide(static_cast<char>(units[i]));
    }
    lpsz[n] = 0;
    return lpsz;
}

// The stream buffers, so a failure to reach the disk may first show up in a later write, Flush or
// Close.
void CStdioFile::PutBytes(const void *lpBuf, size_t nCount)
{
    if (nCount != 0 && fwrite(lpBuf, 1, nCount, m_pStream) != nCount) ThrowStreamError();
}

// Adds no line end of its own; in text mode each '\n' in the text gets a CR before it. The bytes
// are gathered first and written in one call.
void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (lpsz == nullptr) AfxThrowInvalidArgException();
    size_t n = wcslen(lpsz);
    std::string bytes;
    if (m_bUnicode) {
        for (char16_t u : VnWideToUtf16(std::wstring_view(lpsz, n))) {
            // The explicit length keeps the zero byte, where a plain string literal would end.
            if (u == u'\n' && m_bText) bytes += std::string("\r\0", 2);
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (lpsz[i] == L'\n' && m_bText) bytes += '\r';
            bytes += VnWideCharToAnsi(lpsz[i]);
        }
    }
    PutBytes(bytes.data(), bytes.size());
}

// In text mode the count is of bytes after translation: the four bytes "a\r\nb" return 3. A result
// below nCount means the end of the file.
UINT CStdioFile::Read(void *lpBuf, UINT nCount)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    auto *p = static_cast<BYTE *>(lpBuf);
    UINT nRead = 0;
    if (!m_bText) {
        nRead = static_cast<UINT>(fread(p, 1, nCount, m_pStream));
    } else {
        int c;
        while (nRead < nCount && (c = GetChar()) != EOF) p[nRead++] = static_cast<BYTE>(c);
    }
    if (ferror(m_pStream)) ThrowStreamError();
    return nRead;
}

void CStdioFile::Write(const void *lpBuf, UINT nCount)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if (!m_bText) {
        PutBytes(lpBuf, nCount);
        return;
    }
    auto *p = static_cast<const BYTE *>(lpBuf);
    std::string bytes;
    bytes.reserve(nCount);
    for (UINT i = 0; i < nCount; ++i) {
        if (p[i] == '\n') bytes += '\r';
        bytes += static_cast<char>(p[i]);
    }
    PutBytes(bytes.data(), bytes.size());
}

// Offsets count bytes in the file, including each CR that text mode hides from the reader.
ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (whence < 0) AfxThrowInvalidArgException();
    if (fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0) {
        // fseeko reports EINVAL when the target lies before the start of the file.
        if (errno == EINVAL) CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
        ThrowStreamError();
    }
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    off_t pos = ftello(m_pStream);
    if (pos < 0) ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Bytes still in the stream's buffer are not yet part of the file's size as the system sees
    // it.
    if (fflush(m_pStream) != 0) ThrowErrno(errno);
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_pStream == nullptr) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    // Flushing must come before the cut, or buffered bytes written later would change the file
    // again. The final Seek leaves the position at the new end.
    if (fflush(m_pStream) != 0) ThrowStreamError();
    if (ftruncate(fileno(m_pStream), static_cast<off_t>(dwNewLen)) != 0) ThrowErrno(errno);
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
}

void CStdioFile::Flush()
{
    if (m_pStream != nullptr && fflush(m_pStream) != 0) ThrowStreamError();
}

// Closes the stream whatever m_bCloseOnDelete says. The members are reset before an error is
// thrown, so the object counts as closed even then and the stream is not closed twice; the name is
// copied first because the exception needs it.
void CStdioFile::Close()
{
    int nResult = 0, nErrno = 0;
    if (m_pStream != nullptr) {
        nResult = CloseStream(m_pStream);
        nErrno = errno;
    }
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString strName = m_strFileName;
    m_strFileName.Empty();
    if (nResult != 0) CFileException::ThrowOsError(static_cast<LONG>(VnErrorFromErrno(nErrno)), strName);
}

// Reports no errors and leaves a stream open when m_bCloseOnDelete is FALSE. Closing still writes
// out buffered data.
void CStdioFile::Abort()
{
    if (m_pStream != nullptr && m_bCloseOnDelete) CloseStream(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CFile *CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
void CStdioFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
void CStdioFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }
