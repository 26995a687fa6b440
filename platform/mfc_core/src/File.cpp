/*
 * Implements CFile on POSIX descriptors while keeping Windows paths, share modes and error codes.
 * Open maps the name to a native path, and OpenNativeFile opens it, claims the share mode and
 * truncates last; the descriptor is then kept in m_hFile in the form of a HANDLE. The instance
 * methods get it back through GetFd and turn a failing errno into a CFileException with a Windows
 * code. A descriptor with a share claim must be closed through CloseNativeFile, which also gives
 * up the claim. The static methods work on names and need no open CFile.
 */
#include "afx.h"
#include "FileCommon.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <errhandlingapi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vnpath.h>
#include <vnshare.h>
#include <vntext.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace mfcimpl {

// Returns a descriptor with lOsError set to NO_ERROR, or -1 with the reason in lOsError. It throws
// nothing itself, so callers decide how to report a failure.
int OpenNativeFile(const std::string &nativePath, int nOpenFlags, UINT nShareFlags, LONG &lOsError)
{
    if (nativePath.empty()) {
        // The path has no native form (a network or device path); the
        // mapping left the reason.
        lOsError = static_cast<LONG>(GetLastError());
        if (lOsError == NO_ERROR) lOsError = ERROR_PATH_NOT_FOUND;
        return -1;
    }
    // Truncation waits until the sharing check has passed.
    int fd;
    do {
        // O_TRUNC is held back here: otherwise an open that is then refused for sharing would
        // already have emptied the file. O_CLOEXEC keeps the descriptor out of programs started
        // later.
        fd = open(nativePath.c_str(), (nOpenFlags & ~O_TRUNC) | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lOsError = static_cast<LONG>(VnErrorFromErrno(errno, nativePath));
        return -1;
    }
    struct stat st;
    // POSIX lets a directory be opened for reading, so it is turned away here. No share is claimed
    // yet, hence the plain close.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        lOsError = ERROR_ACCESS_DENIED;
        return -1;
    }
    // The same share table as CreateFile and compound files.
    const int accessMode = nOpenFlags & O_ACCMODE;
    // O_RDONLY asks for read, O_WRONLY for write and O_RDWR for both; an open that truncates
    // counts as a writer in any case.
    const DWORD access = (accessMode != O_WRONLY ? VnShareRead : 0) |
                         (accessMode != O_RDONLY || (nOpenFlags & O_TRUNC) ? VnShareWrite : 0);
    DWORD share = 0;  // shareCompat is shareExclusive
    switch (nShareFlags & 0x70) {
    case CFile::shareDenyWrite: share = FILE_SHARE_READ; break;
    case CFile::shareDenyRead: share = FILE_SHARE_WRITE; break;
    case CFile::shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: break;
    }
    lOsError = static_cast<LONG>(VnClaimShare(fd, access, share));
    if (lOsError != NO_ERROR) {
        // The claim was refused, so there is nothing to release and CloseNativeFile is not used.
        close(fd);
        return -1;
    }
    if ((nOpenFlags & O_TRUNC) && ftruncate(fd, 0) != 0) {
        // errno is translated before the file is closed, because closing may overwrite it. From
        // here on the claim exists and has to be released too.
        lOsError = static_cast<LONG>(VnErrorFromErrno(errno, nativePath));
        CloseNativeFile(fd);
        return -1;
    }
    lOsError = NO_ERROR;
    return fd;
}

// The share is released while the descriptor is still open: once closed, its number can be given
// to another file at once. The result and errno are those of close.
int CloseNativeFile(int fd)
{
    VnReleaseShare(fd);
    return close(fd);
}

// Reports without throwing: the code goes to the thread's last error and, if the caller passed
// one, into pError.
void ReportOpenFailure(LONG lOsError, LPCTSTR lpszFileName, CFileException *pError)
{
    SetLastError(static_cast<DWORD>(lOsError));
    if (pError != nullptr) {
        pError->m_cause = CFileException::OsErrorToException(lOsError);
        pError->m_lOsError = lOsError;
        pError->m_strFileName = lpszFileName;
    }
}

// Puts the current folder in front of a relative name: "a.txt" in /home/u becomes "/home/u/a.txt".
// Names with a drive or a leading separator, and empty ones, come back unchanged, as does any name
// when getcwd fails. Parts such as ".." are not resolved.
CString FullPath(LPCTSTR lpszPath)
{
    CString strPath(lpszPath);
    if (strPath.IsEmpty()) return strPath;
    wchar_t c0 = strPath[0];
    bool bDrive = strPath.GetLength() >= 2 && strPath[1] == L':';
    if (bDrive || c0 == L'\\' || c0 == L'/') return strPath;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return strPath;
    std::wstring dir = VnFileNameToWide(cwd);
    CString strFull(dir.c_str(), static_cast<int>(dir.size()));
    // The root folder already ends in a slash, and a second one must not be added.
    if (strFull.IsEmpty() || strFull[strFull.GetLength() - 1] != L'/') strFull += L'/';
    return strFull + strPath;
}

// Cuts after the last separator or drive colon: both "C:\dir\a.txt" and "C:a.txt" give "a.txt",
// and a path ending in a separator gives an empty name.
CString FileNameOf(const CString &strPath)
{
    int i = strPath.GetLength();
    while (i > 0 && strPath[i - 1] != L'\\' && strPath[i - 1] != L'/' && strPath[i - 1] != L':') --i;
    return strPath.Mid(i);
}

CString FileTitleOf(const CString &strName)
{
    int iDot = strName.ReverseFind(L'.');
    // A dot in first place does not start an extension, so ".profile" stays whole, while
    // "a.tar.gz" becomes "a.tar".
    return iDot > 0 ? strName.Left(iDot) : strName;
}

// Derives Windows attributes from what POSIX has: a missing owner write bit means read-only, and a
// leading dot means hidden, except for "." and "..".
BYTE AttributesOf(const struct stat &st, const CString &strName)
{
    BYTE attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= CFile::directory;
    else attr |= CFile::archive;
    if (!(st.st_mode & S_IWUSR)) attr |= CFile::readOnly;
    if (strName.GetLength() > 1 && strName[0] == L'.' && strName != L"..") attr |= CFile::hidden;
    return attr;
}

} // namespace mfcimpl

namespace {

// Stores the number itself in the pointer, so descriptor 0 is a valid handle and differs from
// hFileNull. GetFd does the reverse.
HANDLE HandleOfFd(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

// The native form of a path, or the exception for one that has none.
std::string NativeOrThrow(LPCTSTR lpszFileName)
{
    std::string path = VnToNativePath(lpszFileName);
    // The last error must be read right after the mapping, before another call can change it.
    if (path.empty()) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
    return path;
}

[[noreturn]] void ThrowErrnoFor(int nErrno, const std::string &nativePath, LPCTSTR lpszFileName)
{
    CFileException::ThrowOsError(static_cast<LONG>(VnErrorFromErrno(nErrno, nativePath)), lpszFileName);
}

void FillStatus(const struct stat &st, const CString &strFullName, CFileStatus &rStatus)
{
#ifdef AFX_FILE_HAS_CTIME
    rStatus.m_ctime = CTime(static_cast<__time64_t>(st.st_ctime));
    rStatus.m_mtime = CTime(static_cast<__time64_t>(st.st_mtime));
    rStatus.m_atime = CTime(static_cast<__time64_t>(st.st_atime));
#else
    rStatus.m_ctime = st.st_ctime;
    rStatus.m_mtime = st.st_mtime;
    rStatus.m_atime = st.st_atime;
#endif
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    rStatus.m_attribute = mfcimpl::AttributesOf(st, mfcimpl::FileNameOf(strFullName));
    // A longer path is cut to fit the fixed array, leaving room for the terminating zero.
    int n = std::min(strFullName.GetLength(), MAX_PATH - 1);
    wmemcpy(rStatus.m_szFullName, strFullName.GetString(), static_cast<size_t>(n));
    rStatus.m_szFullName[n] = 0;
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull)
{
    // Open fills this local object, and its contents are thrown as a new heap exception. A failed
    // Open leaves no handle behind, which matters since the destructor does not run when a
    // constructor throws.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    // A handle that the object does not own stays open. Call Close first where a failing close
    // must be noticed.
    if (m_hFile != hFileNull && m_bCloseOnDelete) {
        // A failing close cannot be reported from here.
        mfcimpl::CloseNativeFile(GetFd());
        m_hFile = hFileNull;
    }
}

int CFile::GetFd() const
{
    return m_hFile == hFileNull ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(m_hFile));
}

void CFile::ThrowErrno(int nErrno) const
{
    // A descriptor open in the other direction is "access denied" on Windows.
    LONG lOsError = nErrno == EBADF && GetFd() >= 0 ? ERROR_ACCESS_DENIED : static_cast<LONG>(VnErrorFromErrno(nErrno));
    SetLastError(static_cast<DWORD>(lOsError));
    CFileException::ThrowOsError(lOsError, m_strFileName);
}

// Returns FALSE instead of throwing, with the reason in pError and the last error. A file still
// open in this object is dropped first, and any errors from closing it are ignored.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException *pError)
{
    if (m_hFile != hFileNull) Abort();
    m_bCloseOnDelete = FALSE;
    m_strFileName = mfcimpl::FullPath(lpszFileName);

    int oflags;
    switch (nOpenFlags & 3) {
    case modeRead: oflags = O_RDONLY; break;
    case modeWrite: oflags = O_WRONLY; break;
    case modeReadWrite: oflags = O_RDWR; break;
    // Both access bits set is no valid mode; nothing is opened and ERROR_INVALID_PARAMETER is
    // reported.
    default: oflags = -1; break;
    }
    LONG lOsError = ERROR_INVALID_PARAMETER;
    int fd = -1;
    if (oflags >= 0) {
        // modeCreate alone creates or empties the file; with modeNoTruncate existing content
        // stays.
        if (nOpenFlags & modeCreate) oflags |= O_CREAT | ((nOpenFlags & modeNoTruncate) ? 0 : O_TRUNC);
        // The path may be empty. OpenNativeFile then takes the reason from the last error, so
        // nothing that changes it may come between the mapping and that check.
        fd = mfcimpl::OpenNativeFile(VnToNativePath(lpszFileName), oflags, nOpenFlags, lOsError);
    }
    if (fd < 0) {
        mfcimpl::ReportOpenFailure(lOsError, lpszFileName, pError);
        m_strFileName.Empty();
        return FALSE;
    }
    m_hFile = HandleOfFd(fd);
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Repeats until nCount bytes have arrived or the file ends, so a short result means end of file
// and not an error: asking for 100 with 60 left returns 60.
UINT CFile::Read(void *lpBuf, UINT nCount)
{
    int fd = GetFd();
    if (fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    auto *p = static_cast<BYTE *>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = read(fd, p + nDone, nCount - nDone);
        if (n < 0) {
            // A signal interrupted the call before any data was moved; it is simply repeated.
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        if (n == 0) break;
        nDone += static_cast<UINT>(n);
    }
    return nDone;
}

void CFile::Write(const void *lpBuf, UINT nCount)
{
    int fd = GetFd();
    if (fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    auto *p = static_cast<const BYTE *>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t n = write(fd, p + nDone, nCount - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(errno);
        }
        // Without progress the loop would not end, so a write of zero bytes is treated as a full
        // disk.
        if (n == 0) ThrowErrno(ENOSPC);
        nDone += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    int fd = GetFd();
    if (fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    // An unknown origin is an error of the caller and throws CInvalidArgException, not a file
    // exception.
    if (whence < 0) AfxThrowInvalidArgException();
    off_t pos = lseek(fd, static_cast<off_t>(lOff), whence);
    if (pos < 0) {
        // The origin is known to be valid by now, so EINVAL concerns the resulting position, such
        // as one before the start.
        if (errno == EINVAL) CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
        ThrowErrno(errno);
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const
{
    int fd = GetFd();
    if (fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos < 0) ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

// Asks the descriptor for the size and so leaves the file position where it was.
ULONGLONG CFile::GetLength() const
{
    int fd = GetFd();
    if (fd < 0) AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    struct stat st;
    if (fstat(fd, &st) != 0) ThrowErrno(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // As on Windows, the position moves to the new end.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    // Seek has already thrown if no file is open, so the descriptor is valid here. Growing the
    // file fills the new part with zeros.
    if (ftruncate(GetFd(), static_cast<off_t>(dwNewLen)) != 0) ThrowErrno(errno);
}

void CFile::Flush()
{
    int fd = GetFd();
    if (fd < 0) return;
    // EINVAL and EROFS mean that this kind of file cannot be synchronized, which is not a failure
    // of earlier writes.
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(errno);
}

// Does nothing harmful on an object that is not open. Unlike the destructor, it closes the handle
// whatever m_bCloseOnDelete says, and it throws if closing fails.
void CFile::Close()
{
    int fd = GetFd();
    bool bError = false;
    int nErrno = 0;
    // On Linux the descriptor is gone even when close reports EINTR, so this is not counted as an
    // error and must not be retried.
    if (fd >= 0 && mfcimpl::CloseNativeFile(fd) != 0 && errno != EINTR) {
        bError = true;
        nErrno = errno;
    }
    // The object is reset before the throw, or the destructor would close the same number again.
    // The name is copied for the exception before it is emptied.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (bError) {
        CString strName = m_strFileName;
        m_strFileName.Empty();
        LONG lOsError = static_cast<LONG>(VnErrorFromErrno(nErrno));
        CFileException::ThrowOsError(lOsError, strName);
    }
    m_strFileName.Empty();
}

// Closes like Close but ignores errors and throws no file exception, which is why Open can use it
// to drop an earlier file.
void CFile::Abort()
{
    if (m_hFile != hFileNull) mfcimpl::CloseNativeFile(GetFd());
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// Returns a new object that the caller must delete, or null if no file is open. Both descriptors
// share one file position, so a Seek or Read through one moves the other.
CFile *CFile::Duplicate() const
{
    int fd = GetFd();
    if (fd < 0) return nullptr;
    int fd2 = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd2 < 0) ThrowErrno(errno);
    auto *pFile = new CFile(HandleOfFd(fd2));
    pFile->m_bCloseOnDelete = TRUE;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(dwPos);
    lock.l_len = static_cast<off_t>(dwCount);
    // F_SETLK does not wait: a range locked by another process fails at once with EACCES or
    // EAGAIN, reported as a lock violation. A dwCount of 0 covers everything from dwPos to the
    // end, however far the file grows.
    if (fcntl(GetFd(), F_SETLK, &lock) != 0) {
        if (errno == EACCES || errno == EAGAIN) CFileException::ThrowOsError(ERROR_LOCK_VIOLATION, m_strFileName);
        ThrowErrno(errno);
    }
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(dwPos);
    lock.l_len = static_cast<off_t>(dwCount);
    if (fcntl(GetFd(), F_SETLK, &lock) != 0) ThrowErrno(errno);
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT, void **ppBufStart, void **ppBufMax)
{
    // Files of the system are not memory: no direct buffer.
    if (ppBufStart) *ppBufStart = nullptr;
    if (ppBufMax) *ppBufMax = nullptr;
    return 0;
}

CString CFile::GetFileName() const { return mfcimpl::FileNameOf(m_strFileName); }
CString CFile::GetFileTitle() const { return mfcimpl::FileTitleOf(GetFileName()); }
CString CFile::GetFilePath() const { return m_strFileName; }
// Changes the stored name used by the getters and in exceptions; nothing on disk is renamed.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

BOOL CFile::GetStatus(CFileStatus &rStatus) const
{
    // Cleared first, so after FALSE the caller finds defaults and no leftovers from an earlier
    // call.
    rStatus = CFileStatus();
    struct stat st;
    int fd = GetFd();
    if (fd < 0 || fstat(fd, &st) != 0) return FALSE;
    FillStatus(st, m_strFileName, rStatus);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus &rStatus)
{
    rStatus = CFileStatus();
    struct stat st;
    if (lpszFileName == nullptr) return FALSE;
    std::string path = VnToNativePath(lpszFileName);
    if (path.empty() || stat(path.c_str(), &st) != 0) return FALSE;
    FillStatus(st, mfcimpl::FullPath(lpszFileName), rStatus);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus &status)
{
    // Applies the times and the read-only state; the size, creation time and name in the status
    // are ignored.
    std::string path = NativeOrThrow(lpszFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) ThrowErrnoFor(errno, path, lpszFileName);
#ifdef AFX_FILE_HAS_CTIME
    time_t mtime = static_cast<time_t>(status.m_mtime.GetTime());
    time_t atime = static_cast<time_t>(status.m_atime.GetTime());
#else
    time_t mtime = status.m_mtime, atime = status.m_atime;
#endif
    // An mtime of 0 leaves both times alone, and an atime of 0 takes the value of mtime.
    if (mtime != 0) {
        struct utimbuf times = { atime != 0 ? atime : mtime, mtime };
        if (utime(path.c_str(), &times) != 0) ThrowErrnoFor(errno, path, lpszFileName);
    }
    mode_t mode = st.st_mode & 07777;
    // Read-only removes every write bit, while its absence restores just the owner's: 0644 becomes
    // 0444, and 0444 becomes 0644. chmod is skipped when nothing changes.
    mode_t wanted = (status.m_attribute & readOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (wanted != mode && chmod(path.c_str(), wanted) != 0)
        ThrowErrnoFor(errno, path, lpszFileName);
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // The new name is taken as written: a change of case alone is a rename.
    std::string from = NativeOrThrow(lpszOldName), to = VnToNativePath(lpszNewName, false);
    if (to.empty()) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszNewName);
    // As on Windows, an existing file of the new name is not replaced.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int nErrno = errno;
    // EINVAL and ENOSYS show that RENAME_NOREPLACE is not supported here, so existence is tested
    // separately. lstat also finds a symbolic link whose target is missing.
    if (nErrno == EINVAL || nErrno == ENOSYS) {
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) CFileException::ThrowOsError(ERROR_ALREADY_EXISTS, lpszOldName);
        if (rename(from.c_str(), to.c_str()) == 0) return;
        nErrno = errno;
    }
    LONG lOsError = static_cast<LONG>(VnErrorFromErrno(nErrno, from));
    SetLastError(static_cast<DWORD>(lOsError));
    CFileException::ThrowOsError(lOsError, lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    std::string path = NativeOrThrow(lpszFileName);
    if (unlink(path.c_str()) == 0) return;
    // errno is translated before anything else can change it, and the code is left as the last
    // error as well as in the exception.
    LONG lOsError = static_cast<LONG>(VnErrorFromErrno(errno, path));
    SetLastError(static_cast<DWORD>(lOsError));
    CFileException::ThrowOsError(lOsError, lpszFileName);
}
