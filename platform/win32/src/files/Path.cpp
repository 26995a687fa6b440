// Windows paths to native ones and back, case-insensitive name lookup and
// errno to Win32 errors.
#include "FileInternal.h"

#include <vncalendar.h>
#include <vntext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <vector>

namespace vn::files {
namespace {

// Drive letters given a folder of their own (a disc in a drive, say); every
// other letter is the root.
struct MappedDrive {
    // An empty folder marks the letter as unmapped; every lookup tests this before it uses the
    // other fields.
    std::string folder;
    UINT type { 0 };
    std::string device;  // a system CD drive's node, for its letter
};
// Guards g_drives. FindSystemDrives takes it itself, so EnsureSystemDrives has to run before the
// lock is taken; the other way round would deadlock.
std::mutex g_drivesLock;
// Indexed by letter, A being 0 and Z 25.
std::array<MappedDrive, 26> g_drives;
// Lets the path and drive queries skip the lock while no letter is mapped. It is changed only
// under g_drivesLock, together with the table.
std::atomic<bool> g_anyDriveMapped { false };
std::once_flag g_systemDrivesFound;

// Where a device is mounted, from the mount table ("" when it is not).
std::string MountPointOf(const std::string &device)
{
    FILE *mounts = std::fopen("/proc/self/mounts", "re");
    if (!mounts)
        return std::string();
    std::string found;
    char line[4096];
    while (std::fgets(line, sizeof line, mounts)) {
        char source[1024], target[1024];
        if (std::sscanf(line, "%1023s %1023s", source, target) == 2 && device == source) {
            // The table writes a space, tab or newline in a name as octal.
            std::string unescaped;
            // A backslash and three octal digits stand for one byte: "\040" gives 0*64 + 4*8 + 0 =
            // 32, a space. The first digit stops at 3 so that the value fits a byte.
            for (const char *c = target; *c; ++c)
                if (c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] >= '0' && c[2] <= '7' && c[3] >= '0'
                    && c[3] <= '7') {
                    unescaped += char((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0'));
                    c += 3;
                } else {
                    unescaped += *c;
                }
            // The first entry for the device wins when it is mounted in several places.
            found = unescaped;
            break;
        }
    }
    std::fclose(mounts);
    return found;
}

// The system's optical drives (sr0, sr1 ... in /sys/block) take the free
// letters from D: on, once, as CD-ROM drives: the letter's folder is where
// the drive's disc is mounted, else the device node.
void FindSystemDrives()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir("/sys/block")) {
        while (const dirent *entry = readdir(dir))
            if (std::strncmp(entry->d_name, "sr", 2) == 0 && entry->d_name[2] >= '0' && entry->d_name[2] <= '9')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    if (names.empty())
        return;
    // Shorter names go first, so that sr2 gets its letter before sr10; plain byte order would put
    // sr10 first.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::lock_guard<std::mutex> lock(g_drivesLock);
    // Index 3 is D. A to C are never given to a found drive.
    size_t letter = 3;
    for (const std::string &name : names) {
        while (letter < g_drives.size() && !g_drives[letter].folder.empty())
            ++letter;
        // With no letter left up to Z, the remaining drives get none.
        if (letter >= g_drives.size())
            break;
        const std::string device = "/dev/" + name;
        const std::string mounted = MountPointOf(device);
        // The device node is kept beside the folder even when the disc is mounted, since
        // VnDriveDisc prefers the node.
        g_drives[letter] = { mounted.empty() ? device : mounted, DRIVE_CDROM, device };
        g_anyDriveMapped.store(true, std::memory_order_release);
    }
}

// Every function that reads or changes the drive table calls this first. Threads that arrive
// during the search wait for it to end, so none sees a half-filled table.
void EnsureSystemDrives()
{
    std::call_once(g_systemDrivesFound, FindSystemDrives);
}

// Gives 0 to 25 for a letter of either case and -1 for anything else, which callers must test
// before indexing g_drives.
int DriveIndex(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return c - L'a';
    if (c >= L'A' && c <= L'Z')
        return c - L'A';
    return -1;
}

// Returns a copy made under the lock, so the caller can use it while another thread remaps the
// letter. An empty result means that the letter stands for the root, or is no letter at all.
std::string MappedFolder(wchar_t letter)
{
    EnsureSystemDrives();
    const int index = DriveIndex(letter);
    if (index < 0 || !g_anyDriveMapped.load(std::memory_order_acquire))
        return std::string();
    std::lock_guard<std::mutex> lock(g_drivesLock);
    return g_drives[size_t(index)].folder;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool IsAscii(const std::string &s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

// Works on the text alone: no component is looked up, so ".." removes the name before it even
// where that name is a symbolic link. "C:\a\..\b.txt" becomes "/b.txt". On failure it returns
// false with error set; on success error is left untouched, so callers may read it only after
// false.
bool ToNativeLexical(std::wstring_view p, std::string &out, DWORD &error)
{
    if (p.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // The "\\?\" prefix is dropped and the rest is handled as an ordinary path, so "." and ".." in
    // it are still folded. This test has to come before the one for two leading separators, which
    // would otherwise refuse the prefix as a network path.
    if (p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == L'?' || p[2] == L'.') && IsSeparator(p[3])) {
        if (p[2] == L'.') {
            error = ERROR_BAD_PATHNAME;  // device namespace
            return false;
        }
        p.remove_prefix(4);
        if (p.size() >= 4 && (p[0] == L'U' || p[0] == L'u') && (p[1] == L'N' || p[1] == L'n') &&
            (p[2] == L'C' || p[2] == L'c') && IsSeparator(p[3])) {
            error = ERROR_BAD_NETPATH;
            return false;
        }
    }
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        error = ERROR_BAD_NETPATH;
        return false;
    }
    std::string driveFolder;
    if (p.size() >= 2 && p[1] == L':' && IsDriveLetter(p[0])) {
        // Looked up before the letter is cut off. For an unmapped letter the folder stays empty
        // and only the separator after the colon decides: "C:\x" is "/x", while "C:x" is "x" in
        // the current directory.
        driveFolder = MappedFolder(p[0]);
        p.remove_prefix(2);  // every other drive is the root; "C:name" is relative
    }
    // A mapped drive's paths all lie in its folder.
    const bool absolute = !driveFolder.empty() || (!p.empty() && IsSeparator(p[0]));

    // The parts are views into the caller's text, so nothing is copied until the output is built.
    std::vector<std::wstring_view> parts;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = i;
        while (j < p.size() && !IsSeparator(p[j]))
            ++j;
        std::wstring_view part = p.substr(i, j - i);
        i = j + 1;
        // Doubled and trailing separators give empty parts, which vanish here along with ".".
        if (part.empty() || part == L".")
            continue;
        if (part == L"..") {
            // A ".." already kept cannot be cancelled by another: "..\..\a" stays "../../a", while
            // "a\..\..\b" drops a, keeps one ".." and gives "../b".
            if (!parts.empty() && parts.back() != L"..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);  // a relative path may climb; the root may not
            continue;
        }
        parts.push_back(part);
    }
    out.clear();
    if (absolute)
        out = "/";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out += '/';
        out += VnWideToFileName(parts[k]);
    }
    // At this point out starts with "/" because a mapped drive counts as absolute; the slash is
    // cut before joining. With D: mapped to /mnt/cd, "D:\docs\a" goes from "/docs/a" to
    // "/mnt/cd/docs/a", and "D:\" gives the folder itself.
    if (!driveFolder.empty())
        out = out == "/" ? driveFolder : Join(driveFolder, out.substr(1));
    // A relative path that folds away entirely, such as "a\..", means the current directory. This
    // also keeps the result from being empty, which the callers use as their sign of failure.
    if (out.empty())
        out = ".";
    return true;
}

// Returns 0 for a letter without a mapping, so the caller has to decide what such a drive is.
UINT MappedDriveType(wchar_t letter)
{
    EnsureSystemDrives();
    const int index = DriveIndex(letter);
    if (index < 0 || !g_anyDriveMapped.load(std::memory_order_acquire))
        return 0;
    std::lock_guard<std::mutex> lock(g_drivesLock);
    return g_drives[size_t(index)].folder.empty() ? 0 : g_drives[size_t(index)].type;
}

// Bit 0 is A, so a mapped D: sets bit 3, value 8. The bit for C is never set, because neither the
// drive search nor VnMapDrive fills that entry.
DWORD MappedDriveBits()
{
    EnsureSystemDrives();
    if (!g_anyDriveMapped.load(std::memory_order_acquire))
        return 0;
    std::lock_guard<std::mutex> lock(g_drivesLock);
    DWORD bits = 0;
    for (size_t i = 0; i < g_drives.size(); ++i)
        if (!g_drives[i].folder.empty())
            bits |= 1u << i;
    return bits;
}

// An empty folder and "." both mean the current directory and add no prefix: joining "." and "a"
// gives "a", not "./a". A folder ending in a slash, such as the root, gets no second one.
std::string Join(const std::string &folder, const std::string &name)
{
    if (folder.empty() || folder == ".")
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can be passed to a
// file call as it is.
std::string ParentOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LeafOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Pure ASCII names, the common case, are compared byte by byte without a conversion. If either
// name has other characters, both are widened, as their case pairs cannot be found byte by byte.
bool EqualNoCase(const std::string &a, const std::string &b)
{
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
    return VnEqualNoCase(VnFileNameToWide(a), VnFileNameToWide(b));
}

// Returns the name as the folder spells it. An empty result means either that nothing matches or
// that the folder cannot be opened. An exact match ends the search at once; for "readme" among
// "Readme" and "README" the result is "README", as 'E' sorts before 'e'.
std::string FindNoCase(const std::string &folder, const std::string &name)
{
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (dirent *entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if (candidate == name) {
            best = candidate;
            break;
        }
        // Several names that differ only in case: take the first in byte
        // order, so the choice does not depend on the directory's order.
        if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best;
}

// Walks the path from the left and replaces each component that does not exist as written with the
// folder's own spelling. With keepLast the final component is left as given, even if a name
// differing only in case exists.
static std::string ResolveComponents(const std::string &path, bool keepLast)
{
    struct stat st;
    // A path that exists as spelled needs no directory scan. lstat makes a symbolic link count as
    // existing even when its target is missing.
    if (path.empty() || (!keepLast && lstat(path.c_str(), &st) == 0))
        return path;
    std::vector<std::string> parts;
    size_t i = path[0] == '/' ? 1 : 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        if (j > i)
            parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    std::string current = path[0] == '/' ? "/" : "";
    size_t resolveCount = keepLast && !parts.empty() ? parts.size() - 1 : parts.size();
    size_t k = 0;
    for (; k < resolveCount; ++k) {
        std::string candidate = Join(current, parts[k]);
        // Each component is tried as written first; scanning the folder is the slow way and is
        // used only when that fails.
        if (lstat(candidate.c_str(), &st) == 0) {
            current = candidate;
            continue;
        }
        // On a relative path current is still empty for the first component, which FindNoCase
        // reads as the current directory.
        std::string match = FindNoCase(current, parts[k]);
        if (match.empty())
            break;
        current = Join(current, match);
    }
    // From the first component without a match on, the rest is added unchanged, so a path about to
    // be created keeps the caller's spelling below the folders that exist.
    for (; k < parts.size(); ++k)
        current = Join(current, parts[k]);
    return current.empty() ? "." : current;
}

std::string ResolveCase(const std::string &path)
{
    return ResolveComponents(path, false);
}

std::string ResolveParentCase(const std::string &path)
{
    return ResolveComponents(path, true);
}

// Times before 1601 would be negative ticks and are clamped to 0, because the two halves of a
// FILETIME are unsigned.
FILETIME ToFileTime(const struct timespec &ts)
{
    int64_t ticks = VnFileTimeTicks(ts.tv_sec, ts.tv_nsec);
    if (ticks < 0)
        ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

struct timespec ToTimespec(const FILETIME &ft)
{
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    ticks -= kVnTicksFrom1601To1970;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ticks / kVnFileTimeTicksPerSecond);
    ts.tv_nsec = static_cast<long>(ticks % kVnFileTimeTicksPerSecond) * 100;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. One tick
    // before 1970 gives 0 s and -100 ns, which becomes -1 s and 999999900 ns, as tv_nsec must not
    // be negative.
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000L;
        --ts.tv_sec;
    }
    return ts;
}

// Read-only follows the owner's write bit alone, not whether this process may write, and is not
// reported for directories. Dot names other than "." and ".." are hidden. FILE_ATTRIBUTE_NORMAL is
// returned only when no other attribute applies.
DWORD AttributesOf(const std::string &leaf, const struct stat &st)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (leaf.size() > 1 && leaf[0] == '.' && leaf != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// With a descriptor (fd >= 0) the open file itself is asked and the path is not used; otherwise
// the path is, following symbolic links.
FILETIME CreationTimeOf(const std::string &nativePath, const struct stat &st, int fd)
{
    struct statx sx;
    int rc = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                     : statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BTIME, &sx);
    // statx can succeed without knowing a birth time, so the mask has to be checked as well. The
    // modification time from st stands in when there is none.
    if (rc == 0 && (sx.stx_mask & STATX_BTIME)) {
        struct timespec ts = { static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec) };
        return ToFileTime(ts);
    }
    return ToFileTime(st.st_mtim);
}

// An empty result means failure with the last error set. Success is never empty, since
// ToNativeLexical yields at least ".".
std::string NativeArg(LPCWSTR path, bool resolveCase)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    std::string native;
    DWORD error;
    if (!ToNativeLexical(path, native, error)) {
        SetLastError(error);
        return std::string();
    }
    return resolveCase ? ResolveCase(native) : native;
}

std::string NativeArgA(LPCSTR path, bool resolveCase)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    return NativeArg(VnAnsiToWide(path).c_str(), resolveCase);
}

} // namespace vn::files

std::string VnToNativePath(const wchar_t *path, bool resolveCase)
{
    return vn::files::NativeArg(path, resolveCase);
}

// A view cannot signal a null pointer, so a missing path arrives here as an empty one and fails
// with ERROR_PATH_NOT_FOUND, not ERROR_INVALID_PARAMETER.
std::string VnToNativePath(std::wstring_view path, bool resolveCase)
{
    std::string native;
    DWORD error;
    if (!vn::files::ToNativeLexical(path, native, error)) {
        SetLastError(error);
        return std::string();
    }
    return resolveCase ? vn::files::ResolveCase(native) : native;
}

// An empty folder removes the mapping. C: cannot be remapped, and that call is ignored, as is one
// with a character that is no letter; VnFromNativePath relies on C: being the root.
void VnMapDrive(wchar_t letter, const std::string &folder, UINT type)
{
    const int index = vn::files::DriveIndex(letter);
    if (index < 0 || index == 2)
        return;
    // The search has to be over before the entry is written, or it could later fill a letter that
    // was just unmapped.
    vn::files::EnsureSystemDrives();
    std::lock_guard<std::mutex> lock(vn::files::g_drivesLock);
    std::string root = folder;
    // Trailing slashes go, but a lone "/" stays, as an empty folder would mean no mapping.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    vn::files::g_drives[size_t(index)] = { root, root.empty() ? 0u : type, std::string() };
    // Recomputed over all letters because this call may have removed the last mapping.
    bool any = false;
    for (const auto &drive : vn::files::g_drives)
        any = any || !drive.folder.empty();
    vn::files::g_anyDriveMapped.store(any, std::memory_order_release);
}

// Gives the device node for a system drive and the folder for a CD-ROM mapped through VnMapDrive,
// which has no node. Letters unmapped or of another type give an empty string.
std::string VnDriveDisc(wchar_t letter)
{
    const int index = vn::files::DriveIndex(letter);
    if (index < 0)
        return std::string();
    vn::files::EnsureSystemDrives();
    std::lock_guard<std::mutex> lock(vn::files::g_drivesLock);
    const auto &drive = vn::files::g_drives[size_t(index)];
    if (drive.folder.empty() || drive.type != DRIVE_CDROM)
        return std::string();
    return drive.device.empty() ? drive.folder : drive.device;
}

// An absolute path goes under C:, so "/home/a" becomes "C:\home\a". Mapped folders are not turned
// back into their letters; a relative path gets no drive.
std::wstring VnFromNativePath(std::string_view nativePath)
{
    std::wstring out;
    if (!nativePath.empty() && nativePath[0] == '/')
        out = L"C:";
    out += VnFileNameToWide(nativePath);
    for (wchar_t &c : out)
        if (c == L'/')
            c = L'\\';
    return out;
}

// A path that cannot be translated is shown as it was given, with the last error set by the
// attempt.
std::wstring VnDisplayPath(std::wstring_view path)
{
    const std::string native = VnToNativePath(path, false);
    return native.empty() ? std::wstring(path) : VnFileNameToWide(native);
}

DWORD VnErrorFromErrno(int err, const std::string &nativePath)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
        // Win32 tells a missing file from a missing folder, errno does not, so the parent is
        // checked: for "/a/b/c" without "/a/b" the answer is ERROR_PATH_NOT_FOUND. Without a path
        // the file is taken to be what is missing.
        if (!nativePath.empty()) {
            struct stat st;
            std::string parent = vn::files::ParentOf(nativePath);
            if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
        }
        return ERROR_FILE_NOT_FOUND;
    case ENXIO: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EBUSY: return ERROR_BUSY;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ELOOP: return ERROR_INVALID_NAME;
    case ESPIPE: return ERROR_SEEK;
    case EPIPE: return ERROR_BROKEN_PIPE;
    default: return ERROR_GEN_FAILURE;
    }
}

void VnSetLastErrorFromErrno(int err, const std::string &nativePath)
{
    SetLastError(VnErrorFromErrno(err, nativePath));
}
