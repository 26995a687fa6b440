// CreateFile and the calls on file handles.
#include "FileObject.h"
#include "kernel/Sync.h"

#include <vntext.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::files {

// Carries out the Windows file handle calls with POSIX descriptors. Opening turns access, share
// mode and disposition into open flags, registers a share claim and wraps the descriptor in a File
// behind a handle. The other calls resolve the handle back to its File, check the rights recorded
// there where they matter, and work on m_fd. Failures go to the last-error value, mostly
// translated from errno. Reads and writes finish before they return, even with an OVERLAPPED.
File::File(int fd, bool canRead, bool canWrite, bool canDelete, bool ownsFd)
    : Waitable(vn::kernel::Kind::File), m_fd(fd), m_canRead(canRead), m_canWrite(canWrite), m_canDelete(canDelete),
      m_ownsFd(ownsFd)
{
}

// The claim goes first because releasing it needs the descriptor still open. Files over the
// standard descriptors do not own them, so these stay open.
File::~File()
{
    if (m_claimed)
        VnReleaseShare(m_fd);
    if (m_ownsFd)
        close(m_fd);
}

} // namespace vn::files

using namespace vn::files;
using vn::kernel::Kind;

namespace {

// GENERIC_ALL and MAXIMUM_ALLOWED stand in both masks and so ask for reading and writing together;
// GENERIC_EXECUTE counts as reading.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | MAXIMUM_ALLOWED | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_APPEND_DATA;

// Null when the handle is not a live file. The returned pointer keeps the File, and so its
// descriptor, alive for the whole call even if another thread closes the handle meanwhile.
std::shared_ptr<File> FileOf(HANDLE h)
{
    return vn::kernel::ResolveAs<File>(h, Kind::File);
}

// Looks at the name with stat, decides the open flags from what it found, opens, claims the share
// and only then truncates. If the name changed between stat and open, the whole round starts
// again.
HANDLE OpenFile(const std::string &native, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    // The range test works because the five dispositions are numbered consecutively from
    // CREATE_NEW to TRUNCATE_EXISTING.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;
    const bool read = access & kReadRights;
    const bool write = access & kWriteRights;
    // True only when appending is the sole write right asked for: FILE_APPEND_DATA alone
    // qualifies, but together with GENERIC_WRITE the handle writes at its position as usual.
    const bool appendOnly = (access & FILE_APPEND_DATA) && !(access & (kWriteRights & ~DWORD(FILE_APPEND_DATA)));
    const bool del = (access & (DELETE | GENERIC_ALL)) || deleteOnClose;
    if (disposition == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    // The limit keeps a name that is created and removed again and again from holding the caller
    // here forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        const bool exists = stat(native.c_str(), &st) == 0;
        int oflags = O_CLOEXEC;
        if (flags & FILE_FLAG_WRITE_THROUGH)
            oflags |= O_DSYNC;
        bool directory = false;
        bool truncate = false;
        if (exists) {
            if (disposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            if (S_ISDIR(st.st_mode)) {
                // A directory opens only with the backup flag and without write access.
                // TRUNCATE_EXISTING needs no test of its own, as it was refused above unless write
                // is set.
                if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || write || disposition == CREATE_ALWAYS) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return INVALID_HANDLE_VALUE;
                }
                directory = true;
            }
            truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
            // Read-only is the owner's missing write permission, whoever we are.
            if (!(st.st_mode & S_IWUSR) && !directory && (write || truncate || deleteOnClose)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
        } else {
            if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
                VnSetLastErrorFromErrno(ENOENT, native);
                return INVALID_HANDLE_VALUE;
            }
            // O_EXCL makes open fail if the file appeared since stat, so a file made by someone
            // else is not mistaken for a new one.
            oflags |= O_CREAT | O_EXCL;
        }
        // Truncating needs a writable descriptor even when the caller asked for none:
        // CREATE_ALWAYS with GENERIC_READ opens O_RDWR, while the File still records that it may
        // not write.
        if (directory)
            oflags |= O_RDONLY | O_DIRECTORY;
        else if (read && (write || truncate))
            oflags |= O_RDWR;
        else if (write || truncate)
            oflags |= O_WRONLY;  // truncated only once the share table agrees
        else
            oflags |= O_RDONLY;
        // With O_APPEND the system puts each write at the current end of the file, wherever the
        // position stands.
        if (appendOnly)
            oflags |= O_APPEND;

        // Matters only when the file is created, and the umask still applies. Mode 0444 does not
        // hinder this descriptor's own writes, only later opens.
        mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        int fd = open(native.c_str(), oflags, mode);
        // A caller that wants neither to read nor to write may only be after attributes. O_PATH
        // needs no permission on the file itself and still allows fstat.
        if (fd < 0 && errno == EACCES && !read && !write && exists)
            fd = open(native.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            int err = errno;
            if ((err == EEXIST && !exists && disposition != CREATE_NEW) || (err == ENOENT && exists))
                continue;  // created or removed meanwhile: look again
            // For CREATE_NEW, a file that appeared after stat is the final answer and no reason to
            // try again.
            if (err == EEXIST) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            VnSetLastErrorFromErrno(err, native);
            return INVALID_HANDLE_VALUE;
        }
        // Truncation is claimed as writing even if the handle itself may not write, since it
        // changes what other holders of the file see.
        const DWORD claim = (read ? VnShareRead : 0) | (write || truncate ? VnShareWrite : 0) | (del ? VnShareDelete : 0);
        const DWORD refused = ClaimShare(fd, claim, share, deleteOnClose ? native : std::string());
        // No File owns the descriptor yet, so it is closed by hand; from the next step on the
        // destructor does that.
        if (refused != NO_ERROR) {
            close(fd);
            SetLastError(refused);
            return INVALID_HANDLE_VALUE;
        }
        auto file = std::make_shared<File>(fd, read, write, del, true);
        // Set before anything else can fail, so that the early returns below give the claim back
        // through the destructor.
        file->m_claimed = true;
        // Done after the claim, so an open refused for sharing leaves the contents untouched.
        if (truncate && ftruncate(fd, 0) != 0) {
            VnSetLastErrorFromErrno(errno, native);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE h = vn::kernel::InsertHandle(file);
        if (!h)
            return INVALID_HANDLE_VALUE;
        // Success sets the last error too: OPEN_ALWAYS on an existing file returns a good handle
        // with ERROR_ALREADY_EXISTS, which is how callers tell opened from created.
        SetLastError(exists && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                              : ERROR_SUCCESS);
        return h;
    }
    // Reached only when every attempt lost the race against a changing name.
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
}

// Must directly follow the failed call, before anything else can change errno. The false it
// returns serves as FALSE in the callers.
bool FailFromErrno()
{
    VnSetLastErrorFromErrno(errno);
    return false;
}

// The status and byte count are stored before the event is set, so a thread woken by the event
// finds them in place.
void CompleteOverlapped(LPOVERLAPPED ov, DWORD error, DWORD bytes)
{
    if (!ov)
        return;
    ov->Internal = error;
    ov->InternalHigh = bytes;
    if (ov->hEvent)
        SetEvent(ov->hEvent);
}

} // namespace

// The security attributes and the template handle are ignored.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    std::string native = NativeArg(lpFileName);
    if (native.empty())
        return INVALID_HANDLE_VALUE;
    return OpenFile(native, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    std::string native = NativeArgA(lpFileName);
    if (native.empty())
        return INVALID_HANDLE_VALUE;
    return OpenFile(native, dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
}

// Reads until the buffer is full, the file ends or an error occurs; a source that is not a regular
// file gets one successful read only.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    // Cleared first, so that the early failures report no bytes.
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->m_canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToRead > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    // Only a regular file takes its offset from the OVERLAPPED; for pipes and terminals the offset
    // is ignored.
    const bool regular = fstat(file->m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (lpOverlapped && regular) {
        // OffsetHigh 1 and Offset 0x10 give 0x100000010. The seek moves the handle's own position,
        // which afterwards stands behind the bytes read.
        off_t offset = static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
        if (lseek(file->m_fd, offset, SEEK_SET) < 0)
            return FailFromErrno();
    }
    auto *out = static_cast<char *>(lpBuffer);
    DWORD total = 0;
    while (total < nNumberOfBytesToRead) {
        ssize_t n = read(file->m_fd, out + total, nNumberOfBytesToRead - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept in a local because the calls below may change errno.
            int err = errno;
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = total;
            CompleteOverlapped(lpOverlapped, VnErrorFromErrno(err), total);
            VnSetLastErrorFromErrno(err);
            return FALSE;
        }
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
        if (!regular)
            break;  // a pipe or terminal gives what it has
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = total;
    // At the end of the file a plain read succeeds with zero bytes, but one with an OVERLAPPED
    // fails with ERROR_HANDLE_EOF. A request for zero bytes is not taken for the end.
    if (lpOverlapped && total == 0 && nNumberOfBytesToRead > 0) {
        CompleteOverlapped(lpOverlapped, ERROR_HANDLE_EOF, 0);
        SetLastError(ERROR_HANDLE_EOF);
        return FALSE;
    }
    CompleteOverlapped(lpOverlapped, ERROR_SUCCESS, total);
    return TRUE;
}

// Repeats short writes until all bytes are out, for pipes as well as files, so a blocking pipe may
// hold the caller until its reader catches up. On an error the count tells how much was written
// before it.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToWrite > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    const bool regular = fstat(file->m_fd, &st) == 0 && S_ISREG(st.st_mode);
    if (lpOverlapped && regular) {
        off_t offset;
        // Both offset halves all ones ask for a write at the end of the file.
        if (lpOverlapped->Offset == 0xFFFFFFFF && lpOverlapped->OffsetHigh == 0xFFFFFFFF)
            offset = lseek(file->m_fd, 0, SEEK_END);
        else
            offset = lseek(file->m_fd,
                           static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset),
                           SEEK_SET);
        if (offset < 0)
            return FailFromErrno();
    }
    const auto *in = static_cast<const char *>(lpBuffer);
    DWORD total = 0;
    while (total < nNumberOfBytesToWrite) {
        ssize_t n = write(file->m_fd, in + total, nNumberOfBytesToWrite - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = total;
            CompleteOverlapped(lpOverlapped, VnErrorFromErrno(err), total);
            VnSetLastErrorFromErrno(err);
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = total;
    CompleteOverlapped(lpOverlapped, ERROR_SUCCESS, total);
    return TRUE;
}

// Has nothing to wait for, so the wait flag is ignored: it only hands back what CompleteOverlapped
// stored, turning a stored error into the last error.
BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL)
{
    if (!FileOf(hFile))
        return FALSE;
    if (!lpOverlapped || !lpNumberOfBytesTransferred) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpNumberOfBytesTransferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
    if (lpOverlapped->Internal != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(lpOverlapped->Internal));
        return FALSE;
    }
    return TRUE;
}

// Works out the absolute target before seeking, so an overflow or a negative result fails with the
// position unmoved: from position 10, a distance of -20 gives -10 and ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    off_t base;
    switch (dwMoveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(file->m_fd, 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st;
        base = fstat(file->m_fd, &st) == 0 ? st.st_size : -1;
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    if (base < 0)
        return FailFromErrno();
    LONGLONG target;
    if (__builtin_add_overflow(static_cast<LONGLONG>(base), liDistanceToMove.QuadPart, &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    if (lseek(file->m_fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return FailFromErrno();
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = target;
    return TRUE;
}

// Without a high part the distance is a signed 32-bit number. With one, the halves are joined as
// unsigned bits, so that the low half's sign does not spill over: high -1 and low 0xFFFFFFF0 make
// -16.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER distance, position;
    if (lpDistanceToMoveHigh)
        distance.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove));
    else
        distance.QuadPart = lDistanceToMove;
    if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = position.HighPart;
    // A position whose low part is all ones is told from a failure this way.
    SetLastError(NO_ERROR);
    return position.LowPart;
}

// Makes the current position the file's size. A position beyond the end extends the file with
// zeros; only shrinking is checked against mappings.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t position = lseek(file->m_fd, 0, SEEK_CUR);
    struct stat st;
    // Cutting off a mapped part would pull the pages out from under a view.
    if (position >= 0 && fstat(file->m_fd, &st) == 0 && position < st.st_size && IsMapped(st.st_dev, st.st_ino)) {
        SetLastError(ERROR_USER_MAPPED_FILE);
        return FALSE;
    }
    if (position < 0 || ftruncate(file->m_fd, position) != 0)
        return FailFromErrno();
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (fstat(file->m_fd, &st) != 0)
        return FailFromErrno();
    // Anything but a regular file counts as empty, and a null pointer merely skips the result.
    if (lpFileSize)
        lpFileSize->QuadPart = S_ISREG(st.st_mode) ? st.st_size : 0;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
    // A size of 0x1FFFFFFFF has the low part 0xFFFFFFFF, the same as INVALID_FILE_SIZE; the
    // cleared error tells the two apart.
    SetLastError(NO_ERROR);
    return size.LowPart;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // EINVAL comes from objects that cannot be synced, such as pipes, and EROFS from read-only
    // file systems; both pass as success.
    if (fsync(file->m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return FailFromErrno();
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (fstat(file->m_fd, &st) != 0)
        return FailFromErrno();
    if (lpCreationTime)
        *lpCreationTime = CreationTimeOf(std::string(), st, file->m_fd);
    if (lpLastAccessTime)
        *lpLastAccessTime = ToFileTime(st.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = ToFileTime(st.st_mtim);
    return TRUE;
}

// The creation time is accepted but ignored.
BOOL SetFileTime(HANDLE hFile, const FILETIME *, const FILETIME *lpLastAccessTime, const FILETIME *lpLastWriteTime)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    // All ones in both halves also leaves the time alone, as UTIME_OMIT then stays in place.
    auto pick = [](const FILETIME *ft) {
        struct timespec ts = { 0, UTIME_OMIT };
        // A zero time, like a missing one, leaves the time as it is.
        if (ft && (ft->dwLowDateTime || ft->dwHighDateTime) &&
            !(ft->dwLowDateTime == 0xFFFFFFFF && ft->dwHighDateTime == 0xFFFFFFFF))
            ts = ToTimespec(*ft);
        return ts;
    };
    // futimens expects the access time first and the modification time second.
    struct timespec times[2] = { pick(lpLastAccessTime), pick(lpLastWriteTime) };
    if (futimens(file->m_fd, times) != 0)
        return FailFromErrno();
    return TRUE;
}

DWORD GetFileType(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (fstat(file->m_fd, &st) != 0) {
        FailFromErrno();
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(NO_ERROR);
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    // Whatever is left counts as disk, directories included.
    return FILE_TYPE_DISK;
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (!lpFileInformation || fstat(file->m_fd, &st) != 0) {
        if (!lpFileInformation)
            SetLastError(ERROR_INVALID_PARAMETER);
        else
            FailFromErrno();
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION &info = *lpFileInformation;
    char procPath[64];
    // The File keeps no path, so the name is recovered from the descriptor's link under /proc;
    // AttributesOf takes the last part of it along with the stat data.
    snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file->m_fd);
    char target[4096];
    ssize_t n = readlink(procPath, target, sizeof target - 1);
    // readlink adds no terminator, so the string is built from the returned length. If the link
    // cannot be read the name stays empty and the call goes on.
    std::string leaf = n > 0 ? LeafOf(std::string(target, static_cast<size_t>(n))) : std::string();
    info.dwFileAttributes = AttributesOf(leaf, st);
    info.ftCreationTime = CreationTimeOf(std::string(), st, file->m_fd);
    info.ftLastAccessTime = ToFileTime(st.st_atim);
    info.ftLastWriteTime = ToFileTime(st.st_mtim);
    info.dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info.nFileSizeLow = static_cast<DWORD>(size);
    info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    info.nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
    info.nFileIndexLow = static_cast<DWORD>(st.st_ino);
    return TRUE;
}

// Serves both locking and unlocking, told apart by type. F_OFD_SETLK ties the lock to the open
// file description, so two separately opened handles conflict even within one process, and it
// fails at once instead of waiting.
static BOOL LockRange(HANDLE hFile, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh, short type)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    uint64_t length = (static_cast<uint64_t>(lengthHigh) << 32) | lengthLow;
    if (length == 0)
        return TRUE;  // an empty range locks nothing, where fcntl would lock to the end
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>((static_cast<uint64_t>(offsetHigh) << 32) | offsetLow);
    // Keeps the end of the range within off_t: offset 16 with a length of all ones is cut to
    // INT64_MAX - 16.
    lock.l_len = static_cast<off_t>(std::min<uint64_t>(length, INT64_MAX - static_cast<uint64_t>(lock.l_start)));
    if (fcntl(file->m_fd, F_OFD_SETLK, &lock) != 0) {
        // fcntl may report a conflicting lock with either of these two codes.
        SetLastError((errno == EAGAIN || errno == EACCES) ? ERROR_LOCK_VIOLATION : VnErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh)
{
    return LockRange(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh,
                     F_WRLCK);
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh)
{
    return LockRange(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh,
                     F_UNLCK);
}

// Makes a handle for a standard descriptor on first use and returns the same one afterwards.
HANDLE GetStdHandle(DWORD nStdHandle)
{
    int fd;
    switch (nStdHandle) {
    case STD_INPUT_HANDLE: fd = 0; break;
    case STD_OUTPUT_HANDLE: fd = 1; break;
    case STD_ERROR_HANDLE: fd = 2; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // Guards the table, so two threads asking at once do not each make a handle.
    static std::mutex lock;
    static HANDLE handles[3] = {};
    std::lock_guard guard(lock);
    // A handle the program has closed no longer resolves, so a fresh one takes its place.
    if (!handles[fd] || !FileOf(handles[fd])) {
        // Input may only be read, the other two only written. The File does not own the
        // descriptor, so closing the handle leaves the process's stream open.
        auto file = std::make_shared<File>(fd, fd == 0, fd != 0, false, false);
        handles[fd] = vn::kernel::InsertHandle(file);
    }
    return handles[fd];
}
