// The user's folders: the home folder, once, and the XDG folders over it.
#include <vnfolders.h>
#include <vnpath.h>
#include <windows.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A lone "/" has to survive, so trimming stops at one character: "/home/me//" becomes "/home/me"
// and "//" becomes "/". The size test also keeps back() off an empty string.
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An absolute value of the variable; a relative one is to be ignored, as the
// XDG rules say.
std::string AbsoluteVariable(const char *name)
{
    const char *value = std::getenv(name);
    return value && value[0] == '/' ? WithoutTrailingSlashes(value) : std::string();
}

// Looks up the effective user, the same identity the ownership checks below compare with. An empty
// result stands for a failed lookup, no entry, or a home that is not absolute.
std::string PasswdHome()
{
    std::vector<char> buffer(4096);
    for (;;) {
        passwd entry;
        passwd *found = nullptr;
        const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the record did not fit. The buffer grows fourfold from 4096 bytes up to 1
        // MiB; a further ERANGE there counts as failure, so the loop ends.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/')
            return std::string();
        // pw_dir points into the local buffer, so the text must be copied into a string before
        // returning.
        return WithoutTrailingSlashes(found->pw_dir);
    }
}

std::string HomeFolder()
{
    std::string home = AbsoluteVariable("HOME");
    return home.empty() ? PasswdHome() : home;
}

// The variable wins when it is absolute; otherwise below, which must start with a slash, is put
// after the home folder. With no variable and home "/home/me", "/.cache" gives "/home/me/.cache".
std::string UnderHome(const char *variable, const char *below)
{
    std::string folder = AbsoluteVariable(variable);
    if (!folder.empty())
        return folder;
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    // A home of "/" is dropped here, or the result would start with two slashes.
    return (home == "/" ? std::string() : home) + below;
}

// A folder only this user can enter: ours, a folder, no link, no access for
// others.
bool IsPrivateFolder(const std::string &folder)
{
    struct stat st;
    // lstat looks at a link itself, so a link to a private folder fails S_ISDIR. The mask 077
    // covers group and others: mode 0750 leaves 050 and is refused.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
           && (st.st_mode & 077) == 0;
}

std::string RuntimeFolder()
{
    const std::string runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty() && IsPrivateFolder(runtime))
        return runtime;
    // The XDG rules ask for a replacement of the same kind when the session
    // gives none: a folder of ours alone, which a stranger cannot have made
    // for us.
    const std::string fallback = "/tmp/quarn-" + std::to_string(geteuid());
    // EEXIST is no failure yet: the folder may come from an earlier run, and IsPrivateFolder
    // decides below whether it can be used.
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

// Missing folders are made for the user alone, as the XDG rules ask.
bool MakePrivateFolders(const std::string &path)
{
    // Makes the parents first: "/a/b" tries "/a", then, once find returns npos, the whole path.
    // Folders that exist keep their mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    // EEXIST is also what mkdir gives for a plain file, so the end result is checked; stat lets a
    // link to a folder pass.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// An empty string is the failure result, and just then the last error is set.
std::string VnGetUserFolder(VnUserFolder folder)
{
    std::string path;
    switch (folder) {
    case VnUserFolder::Home: path = HomeFolder(); break;
    case VnUserFolder::DataHome: path = UnderHome("XDG_DATA_HOME", "/.local/share"); break;
    case VnUserFolder::ConfigHome: path = UnderHome("XDG_CONFIG_HOME", "/.config"); break;
    case VnUserFolder::CacheHome: path = UnderHome("XDG_CACHE_HOME", "/.cache"); break;
    case VnUserFolder::RuntimeDir: path = RuntimeFolder(); break;
    case VnUserFolder::Documents: {
        const char* documents = getenv("XDG_DOCUMENTS_DIR");
        if (documents != nullptr && documents[0] == '/') {
            path = documents;
            break;
        }
        path = HomeFolder();
        struct stat st;
        if (!path.empty() && stat((path + "/Documents").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            path += "/Documents";
        break;
    }
    }
    if (path.empty())
        SetLastError(ERROR_PATH_NOT_FOUND);
    return path;
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    // Failures from here on leave the caller an empty, terminated string.
    pszPath[0] = L'\0';
    VnUserFolder which;
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_PROFILE: which = VnUserFolder::Home; break;
    case CSIDL_PERSONAL: which = VnUserFolder::Documents; break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: which = VnUserFolder::DataHome; break;
    default: return E_INVALIDARG;
    }
    const std::string native = VnGetUserFolder(which);
    if (native.empty())
        return E_FAIL;
    if ((csidl & CSIDL_FLAG_CREATE) && !MakePrivateFolders(native))
        return E_FAIL;
    std::wstring path = VnFromNativePath(native);
    // Stops at three characters so that a drive root such as "C:\" keeps its backslash.
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    if (path.empty())
        return E_FAIL;
    // The caller's buffer is taken to hold MAX_PATH characters, terminator included, so 259 is the
    // longest path that fits.
    if (path.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::wmemcpy(pszPath, path.c_str(), path.size() + 1);
    return S_OK;
}

BOOL VnCreatePrivateFolder(const wchar_t *path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A trailing slash would make open follow a link in the last part in spite of O_NOFOLLOW, so
    // slashes are removed first.
    std::string native = WithoutTrailingSlashes(VnToNativePath(path, false));
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) {
        VnSetLastErrorFromErrno(errno, native);
        return FALSE;
    }
    // Opened without following a link, so that what is checked is what
    // gets its mode changed.
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat st;
    // The order matters: the mode is changed only after the folder proved to be ours. Mode 0755
    // has 055 set for others and becomes 0700, while 0500 is left as it is.
    const bool ours = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
                      && ((st.st_mode & 077) == 0 || fchmod(fd, st.st_mode & 0700) == 0);
    close(fd);
    if (!ours) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
