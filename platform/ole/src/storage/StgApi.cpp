// Creating and opening compound files, and the class identifier helpers.
#include "CfbWriter.h"
#include "com/ComInternal.h"
#include "StorageImpl.h"
#include <vnpath.h>
#include <vnshare.h>
#include <vntext.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace oleimpl;

namespace {

// Checks the arguments of the Stg functions and builds the Docfile behind each root storage.
// Creating and opening by name go through CreateDocfile and OpenDocfile, which map the name, open
// the file and claim it for sharing; the ILockBytes variants do the same work over a caller's byte
// array. Each path fills the node tree, clones it as the committed state and ends in MakeRoot, so
// a root is not handed out before its tree is complete. The class identifier helpers at the end
// need none of this and work on any IStorage or IStream.
constexpr DWORD kRootModeBits = 0x3 | 0x70 | STGM_CREATE | STGM_TRANSACTED | STGM_CONVERT | STGM_PRIORITY | STGM_DELETEONRELEASE |
    STGM_NOSCRATCH | STGM_NOSNAPSHOT | STGM_SIMPLE | STGM_DIRECT_SWMR;

// The file a name from the program means, through the file layer's own
// mapping; a name that cannot be a local file (a network or device path) is
// refused.
HRESULT NativeFileOf(const OLECHAR *pwcsName, std::string &path)
{
    path = *pwcsName ? VnToNativePath(pwcsName) : std::string();
    return path.empty() ? STG_E_INVALIDNAME : S_OK;
}

// Refuses mode combinations before any file is touched, so a bad call leaves nothing behind on
// disk.
HRESULT CheckRootMode(DWORD mode, bool bCreate)
{
    // The low two bits hold the access, where 3 has no meaning. The sharing values end at
    // STGM_SHARE_DENY_NONE, 0x40, so 0x50, 0x60 and 0x70 pass the mask but are refused here.
    if ((mode & ~kRootModeBits) || (mode & 3) == 3 || (mode & 0x70) > STGM_SHARE_DENY_NONE) return STG_E_INVALIDFLAG;
    if (mode & STGM_CONVERT) return STG_E_INVALIDFLAG;
    if (bCreate) {
        // A new compound file has to be written, so read access alone makes no sense for creating.
        if ((mode & 3) == STGM_READ) return STG_E_INVALIDFLAG;
    } else if (mode & (STGM_CREATE | STGM_DELETEONRELEASE)) {
        return STG_E_INVALIDFLAG;
    }
    return S_OK;
}

HRESULT OpenErrorOf(int e, const std::string &path)
{
    switch (e) {
    case ENOENT: {
        // ENOENT does not tell a missing file from a missing folder, so the folder is looked up.
        // For "/a/b.doc" that is "/a"; for "/b.doc" the slash is at 0 and the folder is the root,
        // which needs no check.
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos && slash != 0) {
            struct stat st;
            if (stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return STG_E_PATHNOTFOUND;
        }
        return STG_E_FILENOTFOUND;
    }
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return STG_E_PATHNOTFOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return STG_E_ACCESSDENIED;
    case EEXIST: return STG_E_FILEALREADYEXISTS;
    case EMFILE: case ENFILE: return STG_E_TOOMANYOPENFILES;
    case ENOSPC: case EDQUOT: case EFBIG: return STG_E_MEDIUMFULL;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    default: return STG_E_READFAULT;
    }
}

// Opens path for the mode and claims it in the platform's share table.
HRESULT OpenLocked(const std::string &path, int flags, DWORD mode, std::shared_ptr<FileHandle> &file)
{
    int fd;
    // A signal can interrupt open before it has done anything, so EINTR means trying again.
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return OpenErrorOf(errno, path);
    file = std::make_shared<FileHandle>(fd);
    struct stat st;
    // A directory can be opened for reading, so the success of open alone does not prove that this
    // is a file. On a refusal here or below file is reset, and the caller holds no handle along
    // with the error.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.reset();
        return STG_E_ACCESSDENIED;
    }
    // The claim combines the access wanted with the access left to others; a conflict with another
    // opening becomes a share violation.
    if (VnClaimShare(fd, ShareAccessOf(mode), ShareModeOf(mode)) != NO_ERROR) {
        file.reset();
        return STG_E_SHAREVIOLATION;
    }
    return S_OK;
}

// Makes a relative name full for Stat: "a.doc" in "/work" becomes "/work/a.doc". A leading slash
// or backslash, or a colon in second place as in "C:", counts as absolute. If the working
// directory cannot be read, the name is returned as given.
std::wstring DisplayNameOf(const OLECHAR *pwcsName)
{
    std::wstring name(pwcsName);
    bool bAbsolute = !name.empty() && (name[0] == L'/' || name[0] == L'\\' || (name.size() >= 2 && name[1] == L':'));
    if (bAbsolute) return name;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return name;
    std::wstring dir = VnFileNameToWide(cwd);
    if (dir.empty() || dir.back() != L'/') dir += L'/';
    return dir + name;
}

// The root gets no base node, because its Revert goes back to doc->committed instead. The tree
// must be in doc->root before this is called.
HRESULT MakeRoot(std::shared_ptr<Docfile> doc, IStorage **ppstg)
{
    std::lock_guard<std::recursive_mutex> lock(doc->mutex);
    IStorage *p = NewObject<StorageImpl>(doc, doc->root, nullptr, doc->rootMode, true, 0);
    if (p == nullptr) return STG_E_INSUFFICIENTMEMORY;
    *ppstg = p;
    return S_OK;
}

// The sector size is kept as a power of two: 9 stands for 512 bytes and 12 for 4096.
std::shared_ptr<Docfile> NewDocfile(DWORD mode, unsigned sectorShift)
{
    auto doc = std::make_shared<Docfile>();
    doc->rootMode = mode;
    doc->sectorShift = sectorShift;
    return doc;
}

// Creates either a named file or, for a null name, a temporary one. bFresh tells whether the file
// is new, and so whether it may be written at once and deleted again on failure.
HRESULT CreateDocfile(const OLECHAR *pwcsName, DWORD grfMode, unsigned sectorShift, IStorage **ppstgOpen)
{
    if (ppstgOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    HRESULT hr = CheckRootMode(grfMode, true);
    if (FAILED(hr)) return hr;
    auto doc = NewDocfile(grfMode, sectorShift);
    doc->root = NewRootNode();
    bool bFresh = true;
    if (pwcsName == nullptr) {
        // A scratch file of its own, gone with the last Release.
        const char *tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkostemp writes the final name over the X characters,
        // so the template is copied into a writable buffer that ends in a zero.
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vn-docfile-XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back(0);
        int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return OpenErrorOf(errno, tmpl);
        doc->file = std::make_shared<FileHandle>(fd);
        VnClaimShare(fd, ShareAccessOf(grfMode), 0);
        doc->nativePath = name.data();
        doc->displayName = VnFileNameToWide(doc->nativePath);
        doc->deleteOnRelease = true;
    } else {
        hr = NativeFileOf(pwcsName, doc->nativePath);
        if (FAILED(hr)) return hr;
        doc->displayName = DisplayNameOf(pwcsName);
        doc->deleteOnRelease = (grfMode & STGM_DELETEONRELEASE) != 0;
        // O_EXCL makes creating the file and finding out that it already exists one step, with no
        // gap in which another process could put a file there.
        hr = OpenLocked(doc->nativePath, O_RDWR | O_CREAT | O_EXCL, grfMode, doc->file);
        if (hr == STG_E_FILEALREADYEXISTS) {
            if (!(grfMode & STGM_CREATE)) return hr;
            // The file there stays whole until this one is saved over it.
            bFresh = false;
            // There is no O_TRUNC here, so the old bytes remain on disk. This second opening makes
            // its own share claim and can still fail with a share violation.
            hr = OpenLocked(doc->nativePath, O_RDWR, grfMode, doc->file);
        }
        if (FAILED(hr)) return hr;
    }
    if (bFresh) {
        // A new file starts as an empty compound file at once.
        auto sink = MakeFileSink(doc->file->Fd());
        hr = WriteCompoundFile(*doc->root, sectorShift, *sink);
        if (FAILED(hr)) {
            // Reached for a file made by this call, so an older file under the same name is not
            // deleted.
            unlink(doc->nativePath.c_str());
            return hr;
        }
    } else {
        // Marks the empty tree as unsaved, so that a direct-mode root replaces the old contents on
        // its last Release even if nothing was added to it.
        doc->dirty = true;
    }
    // Revert on a transacted root returns to this copy. It has to be a clone, since later edits
    // change doc->root in place.
    doc->committed = doc->root->Clone();
    return MakeRoot(doc, ppstgOpen);
}

HRESULT OpenDocfile(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, IStorage **ppstgOpen)
{
    if (ppstgOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    std::wstring name;
    if (pstgPriority != nullptr) {
        // The priority-mode opening names the file and is released here.
        STATSTG st {};
        HRESULT hr = pstgPriority->Stat(&st, STATFLAG_DEFAULT);
        pstgPriority->Release();
        if (FAILED(hr)) return hr;
        // The copy is needed because Stat's string is freed next; pwcsName then points into name,
        // which lives until the function returns. If Stat gave no name, the empty string is
        // refused below.
        if (st.pwcsName) name = st.pwcsName;
        CoTaskMemFree(st.pwcsName);
        pwcsName = name.c_str();
    }
    if (pwcsName == nullptr || *pwcsName == 0) return STG_E_INVALIDNAME;
    if (snbExclude != nullptr) return STG_E_INVALIDFUNCTION;
    HRESULT hr = CheckRootMode(grfMode, false);
    if (FAILED(hr)) return hr;
    // The shift of 9 is a starting value, replaced once the loaded image tells the file's real
    // sector size.
    auto doc = NewDocfile(grfMode, 9);
    hr = NativeFileOf(pwcsName, doc->nativePath);
    if (FAILED(hr)) return hr;
    doc->displayName = DisplayNameOf(pwcsName);
    // Asking for read access alone lets a file be opened that the user has no right to write.
    hr = OpenLocked(doc->nativePath, (grfMode & 3) == STGM_READ ? O_RDONLY : O_RDWR, grfMode, doc->file);
    if (FAILED(hr)) return hr;
    // What a save killed mid-way left beside the file goes now.
    RemoveStaleSaveFiles(doc->nativePath);
    // Load fills both the image and the node tree; what follows depends on the two.
    hr = CfbImage::Load(MakeFileSource(doc->file), doc->image, doc->root);
    if (FAILED(hr)) return hr;
    doc->sectorShift = doc->image->SectorShift();
    doc->committed = doc->root->Clone();
    return MakeRoot(doc, ppstgOpen);
}

// A byte array whose Stat fails counts as empty.
ULONGLONG LockBytesSize(ILockBytes *plkbyt)
{
    STATSTG st {};
    return SUCCEEDED(plkbyt->Stat(&st, STATFLAG_NONAME)) ? st.cbSize.QuadPart : 0;
}

} // namespace

STDAPI StgCreateDocfile(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved, IStorage **ppstgOpen)
{
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    return CreateDocfile(pwcsName, grfMode, 9, ppstgOpen);
}

STDAPI StgOpenStorage(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstgOpen)
{
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    return OpenDocfile(pwcsName, pstgPriority, grfMode, snbExclude, ppstgOpen);
}

// The byte array takes the place of the file, so there is no name to map and no share claim to
// make.
STDAPI StgCreateDocfileOnILockBytes(ILockBytes *plkbyt, DWORD grfMode, DWORD reserved, IStorage **ppstgOpen)
{
    if (ppstgOpen == nullptr || plkbyt == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    HRESULT hr = CheckRootMode(grfMode, true);
    if (FAILED(hr)) return hr;
    // A byte array has no file that could be deleted.
    if (grfMode & STGM_DELETEONRELEASE) return STG_E_INVALIDFLAG;
    // Existing content plays the part of an existing file: it is replaced when STGM_CREATE is
    // given and refused otherwise.
    if (LockBytesSize(plkbyt) > 0 && !(grfMode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    auto doc = NewDocfile(grfMode, 9);
    // The document keeps the pointer beyond this call, so it takes a reference of its own.
    plkbyt->AddRef();
    doc->lockBytes = plkbyt;
    doc->root = NewRootNode();
    doc->committed = doc->root->Clone();
    // Direct mode writes the empty file at once; a transaction waits for Commit.
    if (!doc->Transacted()) {
        hr = doc->Save(STGC_DEFAULT);
        if (FAILED(hr)) return hr;
    } else {
        doc->dirty = true;
    }
    return MakeRoot(doc, ppstgOpen);
}

STDAPI StgOpenStorageOnILockBytes(ILockBytes *plkbyt, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstgOpen)
{
    if (ppstgOpen == nullptr || plkbyt == nullptr) return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (reserved != 0) return STG_E_INVALIDPARAMETER;
    if (pstgPriority != nullptr || snbExclude != nullptr) return STG_E_INVALIDFUNCTION;
    HRESULT hr = CheckRootMode(grfMode, false);
    if (FAILED(hr)) return hr;
    auto doc = NewDocfile(grfMode, 9);
    plkbyt->AddRef();
    doc->lockBytes = plkbyt;
    hr = CfbImage::Load(MakeLockBytesSource(plkbyt), doc->image, doc->root);
    if (FAILED(hr)) return hr;
    doc->sectorShift = doc->image->SectorShift();
    doc->committed = doc->root->Clone();
    return MakeRoot(doc, ppstgOpen);
}

// A file that is not a compound file gives S_FALSE, which SUCCEEDED accepts, so callers must
// compare the result with S_OK. No share claim is made for the test.
STDAPI StgIsStorageFile(const WCHAR *pwcsName)
{
    if (pwcsName == nullptr) return STG_E_INVALIDNAME;
    std::string path;
    HRESULT hr = NativeFileOf(pwcsName, path);
    if (FAILED(hr)) return hr;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OpenErrorOf(errno, path);
    auto file = std::make_shared<FileHandle>(fd);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return S_FALSE;
    auto source = MakeFileSource(file);
    return CfbImage::HasSignature(*source) ? S_OK : S_FALSE;
}

// As with StgIsStorageFile, the answer no is S_FALSE and not an error code.
STDAPI StgIsStorageILockBytes(ILockBytes *plkbyt)
{
    if (plkbyt == nullptr) return STG_E_INVALIDPOINTER;
    auto source = MakeLockBytesSource(plkbyt);
    return CfbImage::HasSignature(*source) ? S_OK : S_FALSE;
}

STDAPI StgCreateStorageEx(const WCHAR *pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs, STGOPTIONS *pStgOptions, void *pSecurityDescriptor,
    REFIID riid, void **ppObjectOpen)
{
    if (ppObjectOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppObjectOpen = nullptr;
    if (stgfmt != STGFMT_STORAGE && stgfmt != STGFMT_DOCFILE) return STG_E_INVALIDPARAMETER;
    // IStorage is the one interface given out, which is what makes the cast of ppObjectOpen below
    // correct.
    if (riid != IID_IStorage) return E_NOINTERFACE;
    unsigned shift = 9;
    if (pStgOptions != nullptr) {
        // 4096 is 1 << 12 and 512 is 1 << 9. A size of 0 leaves the choice open and gets 512;
        // other sizes are refused.
        if (pStgOptions->ulSectorSize == 4096) shift = 12;
        else if (pStgOptions->ulSectorSize != 512 && pStgOptions->ulSectorSize != 0) return STG_E_INVALIDPARAMETER;
    }
    return CreateDocfile(pwcsName, grfMode, shift, reinterpret_cast<IStorage **>(ppObjectOpen));
}

// The sector size is read from the file itself, so the one in pStgOptions is not consulted.
STDAPI StgOpenStorageEx(const WCHAR *pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs, STGOPTIONS *pStgOptions, void *pSecurityDescriptor,
    REFIID riid, void **ppObjectOpen)
{
    if (ppObjectOpen == nullptr) return STG_E_INVALIDPOINTER;
    *ppObjectOpen = nullptr;
    if (stgfmt != STGFMT_STORAGE && stgfmt != STGFMT_DOCFILE && stgfmt != STGFMT_ANY) return STG_E_INVALIDPARAMETER;
    if (riid != IID_IStorage) return E_NOINTERFACE;
    return OpenDocfile(pwcsName, nullptr, grfMode, nullptr, reinterpret_cast<IStorage **>(ppObjectOpen));
}

// A null time leaves that time of the file as it is. POSIX offers no way to set a creation time,
// so pctime has no effect.
STDAPI StgSetTimes(const OLECHAR *lpszName, const FILETIME *pctime, const FILETIME *patime, const FILETIME *pmtime)
{
    if (lpszName == nullptr) return STG_E_INVALIDNAME;
    auto toSpec = [](const FILETIME *ft) {
        timespec ts;
        if (ft == nullptr) {
            ts.tv_sec = 0;
            ts.tv_nsec = UTIME_OMIT;
            return ts;
        }
        constexpr LONGLONG kSecondsFrom1601To1970 = 11644473600LL;
        // A FILETIME counts 100 ns steps from 1601. For 116444736015000000 the division gives
        // 11644473601 seconds, which is second 1 of 1970, and the remainder 5000000 times 100
        // gives 500000000 ns, half a second.
        LONGLONG t = static_cast<LONGLONG>((static_cast<ULONGLONG>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
        ts.tv_sec = static_cast<time_t>(t / 10000000LL - kSecondsFrom1601To1970);
        ts.tv_nsec = static_cast<long>(t % 10000000LL) * 100;
        return ts;
    };
    // utimensat expects the access time first and the modification time second.
    timespec times[2] = { toSpec(patime), toSpec(pmtime) };
    std::string path;
    HRESULT hr = NativeFileOf(lpszName, path);
    if (FAILED(hr)) return hr;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return OpenErrorOf(errno, path);
    return S_OK;
}

STDAPI WriteClassStg(IStorage *pStg, REFCLSID rclsid)
{
    if (pStg == nullptr) return E_INVALIDARG;
    return pStg->SetClass(rclsid);
}

// The result is CLSID_NULL until Stat succeeds, so a failed call does not leave an old value with
// the caller.
STDAPI ReadClassStg(IStorage *pStg, CLSID *pclsid)
{
    if (pStg == nullptr || pclsid == nullptr) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    STATSTG st {};
    HRESULT hr = pStg->Stat(&st, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) *pclsid = st.clsid;
    return hr;
}

// Writes the numeric fields byte by byte, lowest byte first, so the stream is the same whatever
// the byte order of the machine. A Data1 of 0x00020906 becomes 06 09 02 00. Data4 is already a row
// of bytes and is copied as it stands.
STDAPI WriteClassStm(IStream *pStm, REFCLSID rclsid)
{
    if (pStm == nullptr) return E_INVALIDARG;
    BYTE raw[16];
    raw[0] = static_cast<BYTE>(rclsid.Data1);
    raw[1] = static_cast<BYTE>(rclsid.Data1 >> 8);
    raw[2] = static_cast<BYTE>(rclsid.Data1 >> 16);
    raw[3] = static_cast<BYTE>(rclsid.Data1 >> 24);
    raw[4] = static_cast<BYTE>(rclsid.Data2);
    raw[5] = static_cast<BYTE>(rclsid.Data2 >> 8);
    raw[6] = static_cast<BYTE>(rclsid.Data3);
    raw[7] = static_cast<BYTE>(rclsid.Data3 >> 8);
    memcpy(raw + 8, rclsid.Data4, 8);
    ULONG cb = 0;
    HRESULT hr = pStm->Write(raw, sizeof(raw), &cb);
    if (FAILED(hr)) return hr;
    // A stream may succeed and still take fewer bytes, and a partial identifier is useless to a
    // reader.
    return cb == sizeof(raw) ? S_OK : STG_E_MEDIUMFULL;
}

STDAPI ReadClassStm(IStream *pStm, CLSID *pclsid)
{
    if (pStm == nullptr || pclsid == nullptr) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    BYTE raw[16];
    ULONG cb = 0;
    HRESULT hr = pStm->Read(raw, sizeof(raw), &cb);
    if (FAILED(hr)) return hr;
    // Read can succeed with fewer bytes at the end of the stream; pclsid then stays CLSID_NULL.
    if (cb != sizeof(raw)) return STG_E_READFAULT;
    // The top byte is widened to DWORD first, because a byte of 0x80 or more shifted by 24 does
    // not fit a signed int. The bytes 06 09 02 00 give 0x00020906 again.
    pclsid->Data1 = raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<DWORD>(raw[3]) << 24;
    pclsid->Data2 = static_cast<WORD>(raw[4] | raw[5] << 8);
    pclsid->Data3 = static_cast<WORD>(raw[6] | raw[7] << 8);
    memcpy(pclsid->Data4, raw + 8, 8);
    return S_OK;
}
