// Calls on files and folders by name: attributes, deleting, moving, copying,
// folders, temporary names and full paths.
#include "FileObject.h"

#include <vntext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace vn::files;

namespace {

// Copies a wide result to a caller's buffer with the usual size rules: the
// length without the null when it fits, the size needed with it when not.
DWORD ReturnString(const std::wstring &value, LPWSTR buffer, DWORD size)
{
    // A result below size means the text was copied, one above it means nothing was written. For
    // "C:\" a buffer of 4 gets the text and 3 back; a buffer of 3 stays untouched and gets 4 back.
    if (!buffer || size < value.size() + 1)
        return static_cast<DWORD>(value.size() + 1);
    std::wmemcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

// Serves the three attribute calls. It sets the last error itself on failure, so they only pass
// the result on.
bool FillAttributeData(const std::string &native, WIN32_FILE_ATTRIBUTE_DATA &data)
{
    struct stat st;
    // stat follows a link and describes what it points to. lstat is the fallback for a link whose
    // target is gone, which still counts as an existing entry.
    if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return false;
    }
    FillFileFacts(data, LeafOf(native), native, st);
    return true;
}

// Looks at the owner's write bit alone and never calls a folder read-only. SetFileAttributesW sets
// and clears at least that bit, so the two agree.
bool IsReadOnlyFile(const struct stat &st)
{
    return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Where a new name lands: its folder resolved without case, and the entry
// that already answers to the name there ("" if none).
struct Target {
    std::string path;      // folder and the name as given
    // With a.txt on disk and A.TXT asked for, path ends in A.TXT and this ends in a.txt. Callers
    // need both: one to change the case of a name, the other to overwrite the right entry.
    std::string existing;  // folder and the existing entry's own name
};

// Fails only when the name cannot be converted. A name that is still free is a success with
// existing left empty.
bool ResolveTarget(LPCWSTR name, Target &target)
{
    std::string lexical = NativeArg(name, false);
    if (lexical.empty())
        return false;
    // The last component must stay as given, or a move from a.txt to A.TXT would lose the new
    // spelling here.
    target.path = ResolveParentCase(lexical);
    struct stat st;
    // The exact name is tried first, so the folder is searched only when that misses. lstat lets a
    // link with no target count as taken.
    if (lstat(target.path.c_str(), &st) == 0) {
        target.existing = target.path;
    } else {
        std::string match = FindNoCase(ParentOf(target.path), LeafOf(target.path));
        target.existing = match.empty() ? std::string() : Join(ParentOf(target.path), match);
    }
    return true;
}

// Copies from the current offsets to the end of the input. On failure errno is still that of the
// failed read or write, and CopyInto relies on this for its error.
bool CopyContents(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        // A signal arrived before any byte was read; nothing is lost by asking again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // write may take less than it was given. If 65536 bytes were read and 40000 are taken, the
        // next round starts at offset 40000 with 25536 left.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
    }
}

// Copies a file beside its destination and then puts it in place, so that
// a failed copy never leaves a damaged destination behind.
bool CopyInto(const std::string &source, const std::string &destination)
{
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        VnSetLastErrorFromErrno(errno, source);
        return false;
    }
    struct stat st;
    // Asks the open descriptor, so mode and times belong to the very file being read. Opening a
    // folder for reading succeeds on Linux, hence the folder test here.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The temporary file must be in the destination's own folder, because rename cannot cross file
    // systems. mkostemp overwrites the six X characters in place, so temp then holds the real
    // name.
    std::string temp = Join(ParentOf(destination), ".vn-copy-XXXXXX");
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        // Saved first, since close may change errno.
        int err = errno;
        close(in);
        VnSetLastErrorFromErrno(err, destination);
        return false;
    }
    bool ok = CopyContents(in, out);
    int err = errno;
    if (ok) {
        // The access time becomes now and the write time is the source's. This has to follow the
        // last write, which would otherwise move the write time again.
        struct timespec times[2] = { { 0, UTIME_NOW }, st.st_mtim };
        futimens(out, times);
        // mkostemp creates the file open to its owner only, so the source's permission bits have
        // to be put on explicitly.
        fchmod(out, st.st_mode & 07777);
    }
    close(in);
    // Some file systems report a failed write only at close, so its result decides too. An earlier
    // error is kept because ok is tested as well.
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // rename swaps the name in one step: others see the old destination or the complete new one,
    // never a half-written file.
    if (ok && rename(temp.c_str(), destination.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        VnSetLastErrorFromErrno(err, destination);
    }
    return ok;
}

// Whether an open handle of this process forbids reading, writing or
// deleting the file by not sharing it.
bool OpenedWithout(const struct stat &st, bool read, bool write, bool del)
{
    // The flags name the access the caller is about to need, and each becomes the share bit that
    // other handles must have granted. MoveFileExW asks for delete too, since a move takes the old
    // name away.
    return ShareRefuses(st.st_dev, st.st_ino, (read ? VnShareRead : 0) | (write ? VnShareWrite : 0) | (del ? VnShareDelete : 0));
}

std::wstring CurrentFolder()
{
    std::vector<char> buffer(4096);
    // getcwd reports ERANGE for a buffer that is too small, so the size doubles from 4096 to 8192
    // and on. Other failures, such as a current folder that was removed, give the root of C.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return L"C:\\";
        buffer.resize(buffer.size() * 2);
    }
    return VnFromNativePath(buffer.data());
}

bool IsSep(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    std::string native = NativeArg(lpFileName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Both helpers set the last error when they fail, and data is read only after the second has
    // filled it.
    if (native.empty() || !FillAttributeData(native, data))
        return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    std::string native = NativeArgA(lpFileName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (native.empty() || !FillAttributeData(native, data))
        return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    // Only the standard level is known, and it decides the type that the untyped pointer is cast
    // to below.
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string native = NativeArg(lpFileName);
    return !native.empty() && FillAttributeData(native, *static_cast<WIN32_FILE_ATTRIBUTE_DATA *>(lpFileInformation));
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    std::string native = NativeArg(lpFileName);
    if (native.empty())
        return FALSE;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    // Only read-only has a meaning here: the write permissions. Hidden
    // comes from the name and cannot be set.
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes the write bit from everyone, clearing it gives the bit back to the
    // owner alone: 0644 becomes 0444 and then 0644 again.
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    // Without a change chmod is not called, so asking for the state a file already has succeeds
    // even for a process that does not own it.
    if (wanted != mode && chmod(native.c_str(), wanted) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

// Takes the converted path from both public forms. An empty one means the conversion failed and
// has already set the last error.
static BOOL DeleteNative(const std::string &native)
{
    if (native.empty())
        return FALSE;
    struct stat st;
    // lstat judges a link itself and not its target, matching unlink, which removes the link.
    if (lstat(native.c_str(), &st) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    // unlink asks for write permission on the folder and ignores that of the file, so the Windows
    // rule that a read-only file cannot be deleted has to be enforced here.
    if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // unlink also succeeds while a file is open, so the share table must be asked before it.
    if (OpenedWithout(st, false, false, true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(native.c_str()) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    return DeleteNative(NativeArg(lpFileName));
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    return DeleteNative(NativeArgA(lpFileName));
}

// Checks the source, then finds what already holds the new name, then renames. Each refusal comes
// before the disk is changed.
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::string source = NativeArg(lpExistingFileName);
    if (source.empty())
        return FALSE;
    struct stat from;
    if (lstat(source.c_str(), &from) != 0) {
        VnSetLastErrorFromErrno(errno, source);
        return FALSE;
    }
    // Moving a file needs the same consent from its open handles as deleting it.
    if (OpenedWithout(from, false, false, true)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    Target target;
    if (!ResolveTarget(lpNewFileName, target))
        return FALSE;
    std::string destination = target.path;
    bool replace = false;
    if (!target.existing.empty()) {
        struct stat to;
        // Device and inode together identify a file, whatever its spelling. For a.txt moved to
        // A.TXT the destination keeps the new spelling and replace stays false, so the rename
        // below changes the case.
        if (lstat(target.existing.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
            // The same file under another spelling: only the case changes.
            if (target.existing == destination)
                return TRUE;
        } else {
            if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            if (S_ISDIR(to.st_mode) || S_ISDIR(from.st_mode) || IsReadOnlyFile(to)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            if (OpenedWithout(to, false, false, true)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            }
            // Renames onto the entry as it is spelled on disk. Moving to README.TXT over
            // readme.txt replaces readme.txt; using the name as given would leave two entries that
            // differ only in case.
            destination = target.existing;
            replace = true;
        }
    }
    // Without replace, the kernel itself must refuse a taken name: another process may have
    // created it since ResolveTarget looked.
    int rc = replace ? rename(source.c_str(), destination.c_str())
                     : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && !replace && errno == EINVAL)
        rc = rename(source.c_str(), destination.c_str());  // a file system without RENAME_NOREPLACE
    // EXDEV means the two names are on different file systems. Only a file is then copied, and
    // only if the caller allowed it; a folder fails with the error below.
    if (rc != 0 && errno == EXDEV && !S_ISDIR(from.st_mode) && (dwFlags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyInto(source, destination))
            return FALSE;
        // The source goes only once the copy is complete and in place.
        unlink(source.c_str());
        return TRUE;
    }
    if (rc != 0) {
        int err = errno;
        // Reached when the name was taken between the lookup and the rename, and gives the same
        // error as the check above.
        if (err == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else
            VnSetLastErrorFromErrno(err, destination);
        return FALSE;
    }
    // A rename keeps device and inode, so these still identify the file to the share table under
    // its new path.
    ShareRenamed(from.st_dev, from.st_ino, destination);
    if (dwFlags & MOVEFILE_WRITE_THROUGH) {
        // A rename changes the folder's entries and not the file, so it is the folder that has to
        // be flushed. Failure here does not undo the move and is not reported.
        int dir = open(ParentOf(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return TRUE;
}

BOOL ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID, LPVOID)
{
    const std::string replaced = NativeArg(lpReplacedFileName);
    const std::string replacement = NativeArg(lpReplacementFileName);
    if (replaced.empty() || replacement.empty())
        return FALSE;
    struct stat old, fresh;
    if (stat(replaced.c_str(), &old) != 0) {
        VnSetLastErrorFromErrno(errno, replaced);
        return FALSE;
    }
    if (stat(replacement.c_str(), &fresh) != 0) {
        VnSetLastErrorFromErrno(errno, replacement);
        return FALSE;
    }
    // The replaced file must be writable, which has to be tested before its mode is given to the
    // replacement.
    if (S_ISDIR(old.st_mode) || S_ISDIR(fresh.st_mode) || IsReadOnlyFile(old)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The file keeps its identity: the replaced one's permissions, and its
    // owner where this process may give it.
    if (chmod(replacement.c_str(), old.st_mode & 07777) != 0) {
        VnSetLastErrorFromErrno(errno, replacement);
        return FALSE;
    }
    if (old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid)
        [[maybe_unused]] const int ignored = chown(replacement.c_str(), old.st_uid, old.st_gid);
    if (lpBackupFileName) {
        const std::string backup = NativeArg(lpBackupFileName, false);
        if (backup.empty())
            return FALSE;
        // link fails when the name exists, so an older backup goes first. Having none is normal,
        // hence the unchecked result.
        unlink(backup.c_str());
        // A hard link gives the old contents a second name without copying. The move below then
        // points the replaced name at the new file, and the old one lives on as the backup. Where
        // links are not possible, the contents are copied.
        if (link(replaced.c_str(), backup.c_str()) != 0 && !CopyInto(replaced, backup))
            return FALSE;
    }
    DWORD flags = MOVEFILE_REPLACE_EXISTING;
    if (dwReplaceFlags & REPLACEFILE_WRITE_THROUGH)
        flags |= MOVEFILE_WRITE_THROUGH;
    // The move does the remaining work, including the share checks on both files. Copying is not
    // allowed in flags, so a replacement on another file system fails.
    return MoveFileExW(lpReplacementFileName, lpReplacedFileName, flags);
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    // Without the replace flag a taken name fails with ERROR_ALREADY_EXISTS, while a file may
    // still go to another file system by copy.
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string source = NativeArg(lpExistingFileName);
    if (source.empty())
        return FALSE;
    struct stat from;
    // stat follows a link, so the contents it leads to are copied and not the link.
    if (stat(source.c_str(), &from) != 0) {
        VnSetLastErrorFromErrno(errno, source);
        return FALSE;
    }
    if (S_ISDIR(from.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (OpenedWithout(from, true, false, false)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    Target target;
    if (!ResolveTarget(lpNewFileName, target))
        return FALSE;
    std::string destination = target.path;
    if (!target.existing.empty()) {
        if (bFailIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        struct stat to;
        if (stat(target.existing.c_str(), &to) == 0) {
            // Source and destination are one file, perhaps by another spelling or a hard link.
            // This has to be found before the copy, which would replace the file with itself.
            if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            }
            if (S_ISDIR(to.st_mode) || IsReadOnlyFile(to)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            // The source had to allow reading; the destination has to allow writing, as its
            // contents are about to change.
            if (OpenedWithout(to, false, true, false)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            }
        }
        // As in a move, the entry on disk keeps its own spelling.
        destination = target.existing;
    }
    return CopyInto(source, destination);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    std::string native = NativeArg(lpPathName);
    if (native.empty())
        return FALSE;
    // The process's umask takes its bits out of 0777, so the usual 022 gives 0755.
    if (mkdir(native.c_str(), 0777) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        if (errno == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    std::string native = NativeArg(lpPathName);
    if (native.empty())
        return FALSE;
    if (rmdir(native.c_str()) != 0) {
        int err = errno;
        if (err == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else if (err == EEXIST || err == ENOTEMPTY)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else
            VnSetLastErrorFromErrno(err, native);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::string native;
    for (const char *name : { "TMPDIR", "TMP", "TEMP" }) {
        const char *value = std::getenv(name);
        struct stat st;
        // The first variable that names an existing folder by an absolute path wins; others are
        // passed over without an error.
        if (value && *value == '/' && stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
            native = value;
            break;
        }
    }
    if (native.empty())
        native = "/tmp";
    // Strips "/var/tmp//" to "/var/tmp", but leaves a lone "/" so that the path never becomes
    // empty.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    std::wstring path = VnFromNativePath(native);
    // Callers append a file name directly, so the result must end in a backslash, and in just one
    // when the converted path already has it.
    if (path.back() != L'\\')
        path += L'\\';
    return ReturnString(path, lpBuffer, nBufferLength);
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = NativeArg(lpPathName);
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Builds on the caller's own spelling of the folder, not on the converted one, so the name
    // comes back in the form that was passed in.
    std::wstring base = lpPathName;
    if (!base.empty() && !IsSep(base.back()))
        base += L'\\';
    // At most three characters of the prefix are used, and a null prefix counts as empty.
    std::wstring prefix = lpPrefixString ? std::wstring(lpPrefixString).substr(0, 3) : std::wstring();
    auto nameFor = [&](UINT number) {
        wchar_t digits[16];
        // Only the low 16 bits enter the name, in hexadecimal: the prefix "abc" with 0x1002F gives
        // abc2F.tmp.
        swprintf(digits, 16, L"%X", number & 0xFFFF);
        return base + prefix + digits + L".tmp";
    };
    auto store = [&](const std::wstring &name) {
        // MAX_PATH counts the terminator, so the longest name that fits has 259 characters.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::wmemcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    // A number chosen by the caller only forms the name: no file is created and nobody checks
    // whether one exists.
    if (uUnique != 0)
        return store(nameFor(uUnique)) ? (uUnique & 0xFFFF) : 0;
    // Clock and process id spread the starting points, so that processes running together rarely
    // try the same names. The loop then walks once through all 16-bit values, wrapping from 0xFFFF
    // to 0.
    UINT start = (GetTickCount() ^ static_cast<UINT>(getpid())) & 0xFFFF;
    for (UINT k = 0; k < 0x10000; ++k) {
        UINT number = (start + k) & 0xFFFF;
        // Zero is the failure result, so it cannot be a number in use.
        if (number == 0)
            continue;
        std::wstring name = nameFor(number);
        std::string native = NativeArg(name.c_str(), false);
        if (native.empty())
            return 0;
        // O_EXCL makes creation itself the test: two processes cannot both get the same name. The
        // empty file stays behind to reserve it.
        int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            // The name does not fit the caller's buffer, so the file just made is taken away
            // again.
            if (!store(name)) {
                unlink(native.c_str());
                return 0;
            }
            return number;
        }
        // Only a taken name is worth another number; a folder without write permission, for
        // example, would fail each time.
        if (errno != EEXIST) {
            VnSetLastErrorFromErrno(errno, native);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Works on the text alone. The path need not exist, and the disk plays a part only through the
// current folder.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR *lpFilePart)
{
    if (lpFilePart)
        *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring input = lpFileName;
    std::wstring prefix;  // "C:" or "\\server\share"
    std::wstring rest;
    const bool unc = input.size() >= 2 && IsSep(input[0]) && IsSep(input[1]);
    if (unc) {
        prefix = L"\\\\";
        rest = input.substr(2);
    } else if (input.size() >= 2 && input[1] == L':') {
        prefix = input.substr(0, 2);
        rest = input.substr(2);
        // A drive without a separator is relative: with C:\work as the current folder, "C:a.txt"
        // gives the rest "\work\a.txt". The first two characters of the current folder are its
        // drive and are dropped.
        if (rest.empty() || !IsSep(rest[0])) {
            std::wstring cwd = CurrentFolder();
            rest = cwd.substr(2) + L"\\" + rest;
        }
    } else if (IsSep(input[0])) {
        std::wstring cwd = CurrentFolder();
        // A leading separator means the root of the current drive, so only the drive is borrowed.
        prefix = cwd.substr(0, 2);
        rest = input;
    } else {
        std::wstring cwd = CurrentFolder();
        prefix = cwd.substr(0, 2);
        rest = cwd.substr(2) + L"\\" + input;
    }
    const bool trailing = IsSep(input.back());
    std::vector<std::wstring> parts;
    size_t i = 0;
    // Cuts rest at the separators. i may equal the size, where substr still gives an empty part;
    // empty parts are dropped, which also folds doubled separators.
    while (i <= rest.size()) {
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j]))
            ++j;
        std::wstring part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == L".")
            continue;
        if (part == L"..") {
            // ".." cannot climb above the root. In a UNC path the first two parts are server and
            // share and stay: "\\srv\share\..\a" becomes "\\srv\share\a".
            if (!parts.empty() && !(unc && parts.size() <= 2))
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::wstring full = unc ? prefix : prefix + L"\\";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            full += L'\\';
        full += parts[k];
    }
    // A separator at the end of the input is kept. With no parts the result is a bare root, which
    // already ends in one.
    if (trailing && !parts.empty())
        full += L'\\';
    DWORD r = ReturnString(full, lpBuffer, nBufferLength);
    // The file part is a pointer into the caller's buffer: "C:\a\b.txt" has 10 characters and its
    // last part 5, so it starts at index 5. A path that ends in a separator has no file part.
    if (r < nBufferLength && lpFilePart && !trailing && !parts.empty())
        *lpFilePart = lpBuffer + (full.size() - parts.back().size());
    return r;
}

// Long and short names are the same here, so both calls return the path as given once it is known
// to exist. The attribute call sets the last error when it does not.
static DWORD SamePathIfExists(LPCWSTR in, LPWSTR out, DWORD size)
{
    if (!in) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (GetFileAttributesW(in) == INVALID_FILE_ATTRIBUTES)
        return 0;
    return ReturnString(in, out, size);
}

DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
{
    return SamePathIfExists(lpszShortPath, lpszLongPath, cchBuffer);
}

DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    return SamePathIfExists(lpszLongPath, lpszShortPath, cchBuffer);
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    return ReturnString(CurrentFolder(), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    std::string native = NativeArg(lpPathName);
    if (native.empty())
        return FALSE;
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    if (chdir(native.c_str()) != 0) {
        if (errno == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else
            VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    // A null name stands for the current folder.
    std::string native = lpDirectoryName ? NativeArg(lpDirectoryName) : std::string(".");
    if (native.empty())
        return FALSE;
    struct statvfs vfs;
    if (statvfs(native.c_str(), &vfs) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    // f_bavail leaves out the blocks reserved for the superuser, f_bfree includes them, so this
    // can be smaller than the total free figure. Counts are in units of f_frsize and are widened
    // before multiplying: 2000000 blocks of 4096 exceed 32 bits.
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    std::string native = lpRootPathName ? NativeArg(lpRootPathName) : std::string("/");
    if (native.empty())
        native = "/";
    struct statfs fs;
    if (statfs(native.c_str(), &fs) != 0) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    const char* name = "unknown";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44: name = "FAT32"; break;       // vfat and msdos
    case 0x2011BAB0: name = "exFAT"; break;
    case 0x5346544e: name = "NTFS"; break;
    case 0xEF53: name = "ext4"; break;
    case 0x9123683E: name = "btrfs"; break;
    case 0x58465342: name = "xfs"; break;
    case 0x01021994: name = "tmpfs"; break;
    case 0x794c7630: name = "overlay"; break;
    default: break;
    }
    if (lpFileSystemNameBuffer && nFileSystemNameSize > 0) {
        DWORD i = 0;
        // Stops one short of the size to keep room for the terminator, so a buffer of 4 receives
        // "btr" for btrfs.
        for (; name[i] && i + 1 < nFileSystemNameSize; ++i)
            lpFileSystemNameBuffer[i] = static_cast<WCHAR>(name[i]);
        lpFileSystemNameBuffer[i] = 0;
    }
    if (lpVolumeNameBuffer && nVolumeNameSize > 0)
        lpVolumeNameBuffer[0] = 0;
    if (lpVolumeSerialNumber)
        *lpVolumeSerialNumber = static_cast<DWORD>(fs.f_fsid.__val[0]);
    if (lpMaximumComponentLength)
        *lpMaximumComponentLength = static_cast<DWORD>(fs.f_namelen);
    if (lpFileSystemFlags)
        *lpFileSystemFlags = 0;
    return TRUE;
}

DWORD GetLogicalDrives(void)
{
    // Bit 0 is A, so bit 2 is C, which is always there. Without mapped letters the result is 4.
    return 1u << 2 | vn::files::MappedDriveBits();
}

DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    // "C:\", each further root, and a second terminator.
    std::wstring roots;
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i)) {
            roots += wchar_t(L'A' + i);
            roots += L":\\";
            roots += L'\0';
        }
    // With C alone, roots holds 4 characters including its own null, so 5 are needed and 4 are
    // returned on success.
    if (!lpBuffer || nBufferLength < roots.size() + 1)
        return DWORD(roots.size() + 1);
    // Copies by length, because a string copy would stop at the first root's null.
    std::copy(roots.begin(), roots.end(), lpBuffer);
    lpBuffer[roots.size()] = 0;
    return DWORD(roots.size());
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName)
{
    if (!lpRootPathName)
        return DRIVE_FIXED;
    // Letters given a folder by VnMapDrive have their own type, so they are asked about before the
    // path is looked up as a folder. The second character is read only if the first is not the
    // terminator.
    if (lpRootPathName[0] && lpRootPathName[1] == L':')
        if (const UINT mapped = vn::files::MappedDriveType(lpRootPathName[0]))
            return mapped;
    std::string native = NativeArg(lpRootPathName);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
}
