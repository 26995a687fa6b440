#include "Docfile.h"
#include "CfbWriter.h"
#include "ElementBase.h"
#include <cerrno>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fileapi.h>
#include <vnshare.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oleimpl {

FILETIME NowFileTime()
{
    FILETIME ft {};
    CoFileTimeNow(&ft);
    return ft;
}

std::shared_ptr<Node> NewRootNode()
{
    auto root = std::make_shared<Node>();
    root->name = u"Root Entry";
    root->type = STGTY_STORAGE;
    return root;
}

Docfile::~Docfile()
{
    // The last element of a changed direct-mode file saves it.
    if (!Transacted() && Writable() && dirty && !deleteOnRelease) Save(STGC_DEFAULT);
    image.reset();
    file.reset();
    if (deleteOnRelease && !nativePath.empty()) unlink(nativePath.c_str());
    if (lockBytes) lockBytes->Release();
}

ElementBase *Docfile::FindOpen(const Node *node) const
{
    for (ElementBase *e : openElements)
        if (!e->IsReverted() && e->OpenedNode() == node) return e;
    return nullptr;
}

void Docfile::InvalidateBelow(const Node *top, bool bIncludeTop)
{
    std::vector<const Node *> nodes;
    top->CollectSubtree(nodes);
    std::set<const Node *> gone(nodes.begin(), nodes.end());
    if (!bIncludeTop) gone.erase(top);
    // A transacted storage below works on its own copy: what is open in
    // that copy goes too.
    for (bool changed = true; changed;) {
        changed = false;
        for (ElementBase *e : openElements) {
            if (e->IsReverted()) continue;
            if (gone.count(e->OpenedNode()) || gone.count(e->WorkingNode())) {
                e->MarkReverted();
                std::vector<const Node *> below;
                e->WorkingNode()->CollectSubtree(below);
                gone.insert(below.begin(), below.end());
                changed = true;
            }
        }
    }
}

HRESULT Docfile::Save(DWORD grfCommitFlags)
{
    HRESULT hr = lockBytes ? SaveToLockBytes() : SaveToFile(grfCommitFlags);
    if (SUCCEEDED(hr)) dirty = false;
    return hr;
}

namespace {

// The nodes of fresh (just read back) take over the bytes of work's streams.
void TakeContents(Node &work, const Node &fresh)
{
    for (auto &[key, child] : work.children) {
        auto it = fresh.children.find(key);
        if (it == fresh.children.end()) continue;
        if (child->type == STGTY_STREAM) child->content = it->second->content;
        else TakeContents(*child, *it->second);
    }
}

HRESULT HresultFromErrno(int e)
{
    switch (e) {
    case ENOSPC: case EDQUOT: case EFBIG: return STG_E_MEDIUMFULL;
    case EACCES: case EPERM: case EROFS: return STG_E_ACCESSDENIED;
    case ENOENT: case ENOTDIR: return STG_E_PATHNOTFOUND;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    default: return STG_E_WRITEFAULT;
    }
}

} // namespace

HRESULT Docfile::Rebase(std::shared_ptr<ByteSource> source)
{
    std::shared_ptr<CfbImage> fresh;
    std::shared_ptr<Node> freshRoot;
    HRESULT hr = CfbImage::Load(std::move(source), fresh, freshRoot);
    if (FAILED(hr)) return hr;
    TakeContents(*root, *freshRoot);
    image = std::move(fresh);
    if (Transacted()) committed = root->Clone();
    return S_OK;
}

HRESULT Docfile::SaveToLockBytes()
{
    auto bytes = std::make_shared<std::vector<BYTE>>();
    {
        auto sink = MakeMemorySink(*bytes);
        HRESULT hr = WriteCompoundFile(*root, sectorShift, *sink);
        if (FAILED(hr)) return hr;
    }
    // Read the new bytes from memory while the byte array is rewritten; a
    // copy of the tree that still reads the old bytes (a transacted storage
    // below) gets them kept in memory.
    std::shared_ptr<CfbImage> old = image;
    HRESULT hr = Rebase(MakeMemorySource(*bytes));
    if (FAILED(hr)) return hr;
    if (old && old.use_count() > 1) {
        std::vector<BYTE> keep(static_cast<size_t>(old->Source().Size()));
        size_t got = 0;
        if (!old->Source().ReadAt(0, keep.data(), keep.size(), got)) return STG_E_READFAULT;
        keep.resize(got);
        old->ReplaceSource(MakeMemorySource(std::move(keep)));
    }
    old.reset();

    ULARGE_INTEGER size;
    size.QuadPart = bytes->size();
    hr = lockBytes->SetSize(size);
    if (FAILED(hr)) return hr;
    for (size_t at = 0; at < bytes->size();) {
        ULONG want = static_cast<ULONG>(std::min<size_t>(bytes->size() - at, 1u << 24));
        ULONG put = 0;
        ULARGE_INTEGER off;
        off.QuadPart = at;
        hr = lockBytes->WriteAt(off, bytes->data() + at, want, &put);
        if (FAILED(hr)) return hr;
        if (put == 0) return STG_E_MEDIUMFULL;
        at += put;
    }
    hr = lockBytes->Flush();
    if (FAILED(hr)) return hr;
    image->ReplaceSource(MakeLockBytesSource(lockBytes));
    return S_OK;
}

namespace {

// Where a save of a file writes: the file itself (links resolved), its
// folder, and the start of its scratch files' names.
struct SavePlace {
    std::string target, dir, scratchPrefix;
};

SavePlace SavePlaceOf(const std::string &path)
{
    SavePlace place;
    place.target = path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) place.target = resolved;
    const size_t slash = place.target.find_last_of('/');
    place.dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : place.target.substr(0, slash));
    const std::string base = slash == std::string::npos ? place.target : place.target.substr(slash + 1);
    place.scratchPrefix = "." + base + ".save-";
    return place;
}

bool IsScratchSuffix(const char *suffix)
{
    // The six characters mkostemp puts in.
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(suffix[i]))) return false;
    return suffix[6] == 0;
}

} // namespace

DWORD ShareAccessOf(DWORD mode)
{
    switch (mode & 3) {
    case STGM_READ: return VnShareRead;
    case STGM_WRITE: return VnShareWrite;
    default: return VnShareRead | VnShareWrite;
    }
}

DWORD ShareModeOf(DWORD mode)
{
    switch (mode & 0x70) {
    case STGM_SHARE_EXCLUSIVE: return 0;
    case STGM_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    case STGM_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // no sharing flag is deny-none
    }
}

void RemoveStaleSaveFiles(const std::string &path)
{
    const SavePlace place = SavePlaceOf(path);
    struct stat document;
    const bool haveDocument = stat(place.target.c_str(), &document) == 0;
    DIR *dir = opendir(place.dir.c_str());
    if (dir == nullptr) return;
    const int dirFd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, place.scratchPrefix.c_str(), place.scratchPrefix.size()) != 0 ||
            !IsScratchSuffix(name + place.scratchPrefix.size()))
            continue;
        const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        const bool candidate = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            !(haveDocument && st.st_dev == document.st_dev && st.st_ino == document.st_ino);
        // A save that is still running holds its scratch file locked.
        if (candidate && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now;
            if (fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
                unlinkat(dirFd, name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

HRESULT Docfile::SaveToFile(DWORD grfCommitFlags)
{
    // Replace the file itself, not a link to it.
    const SavePlace place = SavePlaceOf(nativePath);
    const std::string &target = place.target;
    RemoveStaleSaveFiles(nativePath);
    std::vector<char> name;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 4; ++attempt) {
        const std::string tmpl = place.dir + "/" + place.scratchPrefix + "XXXXXX";
        name.assign(tmpl.begin(), tmpl.end());
        name.push_back(0);
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return HresultFromErrno(errno);
        // Held while this save lives, so that a later open or save knows the
        // scratch file is not left over; one removed as left over before
        // the lock was taken is made again.
        struct stat own;
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &own) != 0 || own.st_nlink == 0) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return STG_E_WRITEFAULT;
    auto fail = [&](HRESULT hr) {
        close(fd);
        unlink(name.data());
        return hr;
    };
    struct stat st;
    mode_t mode = 0644;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    fchmod(fd, mode);

    auto sink = MakeFileSink(fd);
    HRESULT hr = WriteCompoundFile(*root, sectorShift, *sink);
    if (FAILED(hr)) return fail(hr);
    if (!(grfCommitFlags & STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE) && fsync(fd) != 0) return fail(HresultFromErrno(errno));
    if (rename(name.data(), target.c_str()) != 0) return fail(HresultFromErrno(errno));
    // The new file holds the share claim of the mode it is open in; the old
    // one gives its claim up as it closes.
    VnClaimShare(fd, ShareAccessOf(rootMode), ShareModeOf(rootMode));
    if (!(grfCommitFlags & STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE)) {
        int dfd = open(place.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
    }
    auto newFile = std::make_shared<FileHandle>(fd);
    hr = Rebase(MakeFileSource(newFile));
    if (FAILED(hr)) return hr;
    file = std::move(newFile);
    return S_OK;
}

} // namespace oleimpl
