// LoadLibrary, FreeLibrary, GetProcAddress, GetModuleHandle(Ex) and
// GetModuleFileName over dlopen, dlsym and dladdr.
#include "ModuleInternal.h"

#include <errhandlingapi.h>
#include <libloaderapi.h>
#include <vntext.h>
#include <winerror.h>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace VnModules {
namespace {

// One record per module file, kept for the life of the process so that a
// module's handle never changes and a stale handle is still recognised.
struct ModuleRecord {
    std::string path;           // canonical path of the file
    bool executable { false };
    void *handle { nullptr };   // our dlopen handle while we hold references
    const void *linkMap { nullptr }; // while the module is known to be loaded
    int loads { 0 };            // references from LoadLibrary / GetModuleHandleEx
    int dataLoads { 0 };        // of those, loads as a data file
};

struct ModuleTable {
    std::mutex mutex;
    // A deque, because handles are the addresses of these records and emplace_back leaves existing
    // elements where they are. Records are added but not removed.
    std::deque<ModuleRecord> records;
    std::map<std::string, ModuleRecord *> byPath;
    // The addresses ToHandle may have given out. Validate looks a handle up here before anything
    // reads through it, so an unknown value is refused without being dereferenced.
    std::unordered_set<const ModuleRecord *> valid;
    ModuleRecord *executable { nullptr };
};

ModuleTable &Modules()
{
    static ModuleTable *table = new ModuleTable; // outlives every library's destructors
    return *table;
}

std::string ExecutablePath()
{
    static const std::string path = [] {
        std::vector<char> buf(PATH_MAX + 1);
        for (;;) {
            ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
            if (n < 0) return std::string();
            // readlink cuts a long target without an error, so a full buffer may hold a cut path;
            // only a shorter result is accepted, else the buffer doubles.
            if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
            buf.resize(buf.size() * 2);
        }
    }();
    return path;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
std::string DirectoryOf(const std::string &path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string &path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool EndsWithNoCase(const std::string &s, const char *suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && EqualNoCase(s.substr(s.size() - n), suffix);
}

// Resolves links and dots so that one file has one name and one record. When realpath fails, as
// for a file that does not exist, the path comes back unchanged.
std::string Canonical(const std::string &path)
{
    char *real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

bool IsRegularFile(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The link_map identifies a loaded module whatever path or handle it was opened by; GetProcAddress
// and ModuleHandleEx compare these pointers. Null for a null handle or when dlinfo fails.
const void *LinkMapOfHandle(void *handle)
{
    struct link_map *map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

// How a Windows module name reads here.
struct ModuleName {
    std::string folder;  // with '/', may be empty
    std::string file;    // lib<Name>.so, or the name as given when it ends in .so
    bool explicitPath { false }; // absolute, or with "." / ".." components
    bool executable { false };   // "Name.exe": file is the bare name
};

// Turns a Windows module name into a folder and a Linux file name. "C:\plugins\foo.dll" becomes
// folder "/plugins" and file "libfoo.so" with explicitPath set; "foo" becomes "libfoo.so" with no
// folder; "App.exe" becomes "App" with executable set. A name with no file part, such as "dir/" or
// "..", gives nullopt.
std::optional<ModuleName> ParseModuleName(std::string s)
{
    for (auto &c : s)
        if (c == '\\') c = '/';
    // A drive letter maps to the root, as at the file layer.
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') s = s.substr(2);
    ModuleName n;
    auto slash = s.find_last_of('/');
    if (slash != std::string::npos) {
        n.folder = slash == 0 ? "/" : s.substr(0, slash);
        s = s.substr(slash + 1);
    }
    if (s.empty() || s == "." || s == "..") return std::nullopt;
    if (!n.folder.empty()) {
        if (n.folder[0] == '/') n.explicitPath = true;
        // Compares whole components, so a folder "a/../b" is explicit but "a..b" is not.
        size_t start = 0;
        while (start <= n.folder.size()) {
            size_t end = n.folder.find('/', start);
            if (end == std::string::npos) end = n.folder.size();
            std::string part = n.folder.substr(start, end - start);
            if (part == "." || part == "..") n.explicitPath = true;
            start = end + 1;
        }
    }
    if (EndsWithNoCase(s, ".so") || s.find(".so.") != std::string::npos) {
        n.file = s;
    } else if (EndsWithNoCase(s, ".exe")) {
        n.executable = true;
        n.file = s.substr(0, s.size() - 4);
    } else {
        std::string base = s;
        if (EndsWithNoCase(base, ".dll")) base = base.substr(0, base.size() - 4);
        else if (!base.empty() && base.back() == '.') base.pop_back(); // "Name." means no extension
        if (base.empty()) return std::nullopt;
        n.file = "lib" + base + ".so";
    }
    return n;
}

// The paths a name may be found at, in search order.
std::vector<std::string> CandidatePaths(const ModuleName &n)
{
    std::vector<std::string> out;
    // An explicit path is tried alone; the program's directories are not searched for it. With
    // folder "/" no second slash is added.
    if (n.explicitPath) {
        out.push_back(n.folder + (n.folder == "/" ? "" : "/") + n.file);
        return out;
    }
    std::string exeDir = DirectoryOf(ExecutablePath());
    // A relative folder is kept below each directory: "plugins/foo" with the program in
    // /opt/app/bin is first sought as /opt/app/bin/plugins/libfoo.so.
    for (const std::string &dir : { exeDir, exeDir + "/../lib/vectrine" })
        out.push_back(dir + (n.folder.empty() ? "" : "/" + n.folder) + "/" + n.file);
    return out;
}

// The existing file for a candidate path; Windows names do not care about
// case, so a file differing only in case is accepted.
std::string ExistingFile(const std::string &candidate)
{
    // The exact name wins, so the directory is read only when it is not there. The folder part is
    // used as given; among several files differing only in case, the first one readdir returns is
    // taken.
    if (IsRegularFile(candidate)) return candidate;
    std::string dir = DirectoryOf(candidate), file = FileNameOf(candidate);
    DIR *d = opendir(dir.c_str());
    if (!d) return std::string();
    std::string found;
    while (dirent *e = readdir(d)) {
        if (EqualNoCase(e->d_name, file) && IsRegularFile(dir + "/" + e->d_name)) {
            found = dir + "/" + e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

struct ExecutableInfo {
    void *handle;
    const void *linkMap;
};

// Asked for before taking the table's lock: dlopen waits for the dynamic
// linker's lock, which a library's initialiser calling into us may hold.
const ExecutableInfo &Executable()
{
    // Computed once by the static's initialiser; later calls only read it. That is why callers run
    // Executable() before locking the table and may then use it inside.
    static const ExecutableInfo info = [] {
        void *h = dlopen(nullptr, RTLD_LAZY);
        return ExecutableInfo { h, LinkMapOfHandle(h) };
    }();
    return info;
}

// The caller holds t.mutex and has already called Executable(), so the calls below do not reach
// dlopen under the lock.
ModuleRecord &ExecutableRecordLocked(ModuleTable &t)
{
    if (!t.executable) {
        t.records.emplace_back();
        ModuleRecord &r = t.records.back();
        r.executable = true;
        r.path = ExecutablePath();
        r.handle = Executable().handle;
        r.linkMap = Executable().linkMap;
        t.valid.insert(&r);
        t.executable = &r;
        if (!r.path.empty()) t.byPath[Canonical(r.path)] = &r;
    }
    return *t.executable;
}

// Finds or makes the record of a canonical path; the caller holds t.mutex. A new record has no
// handle and no loads, which is also the state of a library this layer holds no reference to.
ModuleRecord &RecordForPathLocked(ModuleTable &t, const std::string &canonical)
{
    auto it = t.byPath.find(canonical);
    if (it != t.byPath.end()) return *it->second;
    t.records.emplace_back();
    ModuleRecord &r = t.records.back();
    r.path = canonical;
    t.valid.insert(&r);
    t.byPath[canonical] = &r;
    return r;
}

// Turns a handle into its record, or nullptr when it is unknown; NULL means the executable. The
// pointer stays good after the lock is released because records are not removed, but fields that
// change must be read under the lock.
ModuleRecord *Validate(HMODULE h)
{
    Executable();
    ModuleTable &t = Modules();
    std::lock_guard lock(t.mutex);
    if (!h) return &ExecutableRecordLocked(t);
    auto *r = reinterpret_cast<ModuleRecord *>(h);
    return t.valid.count(r) ? r : nullptr;
}

HMODULE ToHandle(ModuleRecord *r)
{
    return reinterpret_cast<HMODULE>(r);
}

// dlerror gives only text, so the Windows error is chosen by phrases in it. A text with none of
// them, or no text, ends as ERROR_MOD_NOT_FOUND.
DWORD LoadErrorFromDl(const char *message)
{
    std::string m = message ? message : "";
    if (m.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    if (m.find("invalid ELF header") != std::string::npos || m.find("file too short") != std::string::npos
        || m.find("wrong ELF class") != std::string::npos || m.find("not a dynamic") != std::string::npos)
        return ERROR_BAD_EXE_FORMAT;
    return ERROR_MOD_NOT_FOUND; // most often a library it depends on is missing
}

// Only a name ending in .exe can match: "app.EXE" matches a program file named "App", while plain
// "app" is sought as libapp.so.
bool IsExecutableName(const ModuleName &n)
{
    return n.executable && EqualNoCase(n.file, FileNameOf(ExecutablePath()));
}

// Looks a loaded module up by path without loading it.
ModuleRecord *FindLoaded(const std::string &path)
{
    std::string canonical = Canonical(path);
    Executable();
    {
        ModuleTable &t = Modules();
        std::lock_guard lock(t.mutex);
        ModuleRecord &exe = ExecutableRecordLocked(t);
        if (exe.path == path || Canonical(exe.path) == canonical) return &exe;
    }
    // RTLD_NOLOAD makes dlopen succeed only for a module that is already loaded. It still takes a
    // reference, so the probe is closed again below, outside the lock, since dlclose may run
    // destructors.
    void *probe = dlopen(canonical.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!probe) return nullptr;
    const void *map = LinkMapOfHandle(probe);
    ModuleRecord *record;
    {
        ModuleTable &t = Modules();
        std::lock_guard lock(t.mutex);
        record = &RecordForPathLocked(t, canonical);
        record->linkMap = map;
    }
    dlclose(probe);
    return record;
}

struct LoadedObjects {
    std::vector<std::string> paths;
};

int CollectObject(struct dl_phdr_info *info, size_t, void *data)
{
    if (info->dlpi_name && info->dlpi_name[0])
        static_cast<LoadedObjects *>(data)->paths.emplace_back(info->dlpi_name);
    return 0;
}

// Resolves the name to an existing file, opens it and counts the load in its record. Each such
// load takes one dlopen reference and raises loads by one, and FreeLibrary gives back both; the
// executable is returned uncounted.
HMODULE LoadModule(const std::string &name, DWORD flags)
{
    std::optional<ModuleName> parsed = ParseModuleName(name);
    if (!parsed) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (IsExecutableName(*parsed)) return ExecutableModule();
    std::string path;
    for (const std::string &candidate : CandidatePaths(*parsed)) {
        path = ExistingFile(candidate);
        // The first candidate that exists decides: if it then fails to load, the later ones are
        // not tried.
        if (!path.empty()) break;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string canonical = Canonical(path);
    if (canonical == Canonical(ExecutablePath())) return ExecutableModule();

    // A data load binds lazily, so functions the file needs but cannot find need not make it fail;
    // a normal load resolves all symbols at once and reports a missing one now.
    bool dataOnly = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE
                              | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    // No lock is held across dlopen: the library's initialisers may call
    // back into this layer (they register their resources, or load more).
    void *handle = dlopen(canonical.c_str(), dataOnly ? (RTLD_LAZY | RTLD_LOCAL) : (RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
        SetLastError(LoadErrorFromDl(dlerror()));
        return nullptr;
    }
    ModuleTable &t = Modules();
    std::lock_guard lock(t.mutex);
    ModuleRecord &r = RecordForPathLocked(t, canonical);
    // dlopen returns the same handle for a file that is already loaded, so a repeated load
    // overwrites the handle with the same value.
    r.handle = handle;
    r.linkMap = LinkMapOfHandle(handle);
    ++r.loads;
    if (dataOnly) ++r.dataLoads;
    return ToHandle(&r);
}

// Looks a name up among loaded modules only and adds no reference. The same candidate paths as in
// LoadModule come first, then, for a name without a folder, the file names of all loaded objects.
HMODULE ModuleHandleByName(const std::string &name)
{
    std::optional<ModuleName> parsed = ParseModuleName(name);
    if (!parsed) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (IsExecutableName(*parsed)) return ExecutableModule();
    for (const std::string &candidate : CandidatePaths(*parsed)) {
        std::string path = ExistingFile(candidate);
        if (path.empty()) continue;
        if (ModuleRecord *r = FindLoaded(path)) return ToHandle(r);
    }
    if (parsed->folder.empty()) {
        // A bare name matches any loaded module of that file name, wherever
        // it was loaded from.
        LoadedObjects objects;
        // CollectObject only gathers the paths; FindLoaded calls dlopen and so runs after the
        // walk, not inside it.
        dl_iterate_phdr(CollectObject, &objects);
        for (const std::string &p : objects.paths) {
            if (!EqualNoCase(FileNameOf(p), parsed->file)) continue;
            if (ModuleRecord *r = FindLoaded(p)) return ToHandle(r);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Copies text with a terminator; size must be at least 1. "abcd" with size 5 is copied whole and
// gives 4; with size 4 it is cut to "abc" and the result is 4, equal to size, which marks the cut.
void CopyOut(const std::wstring &text, LPWSTR buffer, DWORD size, DWORD &result)
{
    if (text.size() < size) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        result = static_cast<DWORD>(text.size());
    } else {
        text.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        result = size;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
}

} // namespace

// Null can mean a bad handle or a module not loaded at present; validHandle, when given, tells
// which.
const void *LinkMapOf(HMODULE hModule, bool *validHandle)
{
    ModuleRecord *r = Validate(hModule);
    if (validHandle) *validHandle = r != nullptr;
    if (!r) return nullptr;
    ModuleTable &t = Modules();
    std::lock_guard lock(t.mutex);
    return r->linkMap;
}

HMODULE ExecutableModule()
{
    Executable();
    ModuleTable &t = Modules();
    std::lock_guard lock(t.mutex);
    return ToHandle(&ExecutableRecordLocked(t));
}

} // namespace VnModules

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    if (!lpLibFileName || hFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return VnModules::LoadModule(VnWideToFileName(lpLibFileName), dwFlags);
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags)
{
    if (!lpLibFileName || hFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return VnModules::LoadModule(lpLibFileName, dwFlags);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    return LoadLibraryExW(lpLibFileName, nullptr, 0);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    return LoadLibraryExA(lpLibFileName, nullptr, 0);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    // Checked first because Validate would take a null handle for the executable.
    if (!hLibModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    VnModules::ModuleRecord *r = VnModules::Validate(hLibModule);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    VnModules::ModuleTable &t = VnModules::Modules();
    void *handle = nullptr;
    bool last = false;
    std::string path;
    {
        std::lock_guard lock(t.mutex);
        // The executable, and modules we hold no reference to (libraries it
        // was linked with), stay; freeing them changes nothing.
        if (r->executable || r->loads == 0) return TRUE;
        handle = r->handle;
        --r->loads;
        if (r->dataLoads > r->loads) r->dataLoads = r->loads;
        last = r->loads == 0;
        // With the last reference gone the handle must not be used again; GetProcAddress then
        // probes by path instead.
        if (last) r->handle = nullptr;
        path = r->path;
    }
    dlclose(handle); // outside the lock: destructors may call back into this layer
    if (last) {
        // The module may stay loaded after our last reference, for instance because another
        // library needs it. The probe finds out, and linkMap becomes null only if the module is
        // really gone.
        void *probe = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        const void *map = probe ? VnModules::LinkMapOfHandle(probe) : nullptr;
        {
            std::lock_guard lock(t.mutex);
            // Another thread may have loaded the module again meanwhile and stored a fresh
            // linkMap, which must be kept.
            if (r->loads == 0) r->linkMap = map;
        }
        if (probe) dlclose(probe);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    VnModules::ModuleRecord *r = VnModules::Validate(hModule);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An export by ordinal n is the module's symbol VnOrdinal_n.
    std::string ordinalName;
    // An ordinal arrives as a small number in place of the pointer: 5 becomes "VnOrdinal_5". The
    // string lives outside this block so that lpProcName stays good until dlsym. Null or ordinal 0
    // falls to the next test.
    if (lpProcName && IS_INTRESOURCE(lpProcName) && LOWORD(reinterpret_cast<ULONG_PTR>(lpProcName)) != 0) {
        ordinalName = "VnOrdinal_" + std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(lpProcName)));
        lpProcName = ordinalName.c_str();
    }
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    VnModules::ModuleTable &t = VnModules::Modules();
    void *handle;
    const void *map;
    std::string path;
    {
        std::lock_guard lock(t.mutex);
        if (r->loads > 0 && r->dataLoads == r->loads) {
            SetLastError(ERROR_PROC_NOT_FOUND); // loaded as a data file: no code to call
            return nullptr;
        }
        handle = r->handle;
        map = r->linkMap;
        path = r->path;
    }
    void *probe = nullptr;
    if (!handle) {
        probe = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!probe) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        handle = probe;
        map = VnModules::LinkMapOfHandle(probe);
    }
    dlerror();
    void *symbol = dlsym(handle, lpProcName);
    // dlsym also searches the module's dependencies; GetProcAddress answers
    // only with the module's own exports.
    Dl_info info;
    void *owner = nullptr;
    // For example, asking a module for printf can find the C library's; its link map differs from
    // the module's, so the symbol is dropped.
    if (symbol && (!dladdr1(symbol, &info, &owner, RTLD_DL_LINKMAP) || owner != map)) symbol = nullptr;
    if (probe) dlclose(probe);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName) return VnModules::ExecutableModule();
    return VnModules::ModuleHandleByName(VnWideToFileName(lpModuleName));
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName) return VnModules::ExecutableModule();
    return VnModules::ModuleHandleByName(lpModuleName);
}

namespace VnModules {
namespace {

// Finds a module by address, by name or, for null without the address flag, as the executable,
// then adds a reference unless told not to. Past the first test, *out is null on every failure.
BOOL ModuleHandleEx(DWORD flags, const void *nameOrAddress, bool wide, HMODULE *out)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = nullptr;
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMODULE h = nullptr;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info;
        void *extra = nullptr;
        if (!nameOrAddress || !dladdr1(nameOrAddress, &info, &extra, RTLD_DL_LINKMAP) || !extra) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        auto *map = static_cast<struct link_map *>(extra);
        HMODULE exe = ExecutableModule();
        if (map == LinkMapOf(exe) || !map->l_name || !map->l_name[0]) {
            h = exe;
        } else {
            ModuleRecord *r = FindLoaded(map->l_name);
            if (!r) {
                SetLastError(ERROR_MOD_NOT_FOUND);
                return FALSE;
            }
            h = ToHandle(r);
        }
    } else if (!nameOrAddress) {
        h = ExecutableModule();
    } else {
        h = wide ? GetModuleHandleW(static_cast<LPCWSTR>(nameOrAddress))
                 : GetModuleHandleA(static_cast<LPCSTR>(nameOrAddress));
        if (!h) return FALSE;
    }
    auto *r = reinterpret_cast<ModuleRecord *>(h);
    if (!r->executable && !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        // RTLD_NOLOAD only adds a reference. If the module was unloaded since the lookup, dlopen
        // fails and the call reports it rather than loading it anew.
        int mode = RTLD_LAZY | RTLD_NOLOAD | ((flags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0);
        void *handle = dlopen(r->path.c_str(), mode);
        if (!handle) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        ModuleTable &t = Modules();
        std::lock_guard lock(t.mutex);
        // RTLD_NODELETE keeps the module loaded whatever is closed later; loads is not raised, so
        // FreeLibrary cannot count the pin down.
        if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) {
            // Pinned for good: the reference is never given back.
        } else {
            r->handle = handle;
            r->linkMap = LinkMapOfHandle(handle);
            ++r->loads;
        }
    }
    *out = h;
    return TRUE;
}

} // namespace
} // namespace VnModules

BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE *phModule)
{
    return VnModules::ModuleHandleEx(dwFlags, lpModuleName, true, phModule);
}

BOOL GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE *phModule)
{
    return VnModules::ModuleHandleEx(dwFlags, lpModuleName, false, phModule);
}

namespace {

// The file of a module for GetModuleFileName, once its arguments are checked.
bool ModuleFilePath(HMODULE hModule, const void *buffer, DWORD nSize, std::string &path)
{
    VnModules::ModuleRecord *r = VnModules::Validate(hModule);
    if (!r) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return false;
    }
    // The handle is judged before the buffer, so a bad handle gives ERROR_MOD_NOT_FOUND even when
    // the buffer is missing too. Both callers rely on nSize being at least 1 after this, as they
    // compute nSize - 1.
    if (!buffer || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    path = r->executable ? VnModules::ExecutablePath() : r->path;
    return true;
}

} // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::string native;
    if (!ModuleFilePath(hModule, lpFilename, nSize, native))
        return 0;
    std::wstring path = VnFileNameToWide(native);
    DWORD result = 0;
    VnModules::CopyOut(path, lpFilename, nSize, result);
    return result;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    if (!ModuleFilePath(hModule, lpFilename, nSize, path))
        return 0;
    if (path.size() < nSize) {
        path.copy(lpFilename, path.size());
        lpFilename[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    // Cut at a character boundary so the result stays valid UTF-8.
    size_t n = nSize - 1;
    while (n > 0 && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80) --n;
    // n is now the first byte left out, moved back from a continuation byte to the start of its
    // character. Bytes 2F C3 A9 with nSize 3: n goes from 2 to 1, so only 2F is copied. The result
    // is still nSize, to mark the cut.
    path.copy(lpFilename, n);
    lpFilename[n] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

BOOL DisableThreadLibraryCalls(HMODULE)
{
    return TRUE; // there are no per-thread library notifications to turn off
}
