// The share table: every claim this process has on open files, by file,
// and the lock each file holds for the other processes.
#include "ShareTable.h"

#include <fileapi.h>
#include <winerror.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace vn::files {
namespace {

using ShareFileId = std::pair<dev_t, ino_t>;

// The access field holds VnShare bits for what the opener does; share holds FILE_SHARE bits for
// what it lets others do.
struct ShareClaim {
    int fd;
    DWORD access;
    DWORD share;
};

// An entry lives only as long as it has claims; when the last one goes, ForgetSharedFile removes
// it.
struct SharedFile {
    std::vector<ShareClaim> claims;
    // A descriptor of its own holds the lock other processes see, so that it
    // outlives whichever claim took it first.
    int lockFd = -1;
    int lockOp = 0;  // 0, LOCK_SH or LOCK_EX
    // Empty when the file is to stay.
    std::string deleteOnClose;
};

// Files are keyed by device and inode, so openings through different paths or hard links meet in
// one entry. byFd leads from a descriptor back to its file, because a release is given only the
// number. Both maps change under the one lock.
struct ShareTable {
    std::mutex lock;
    std::map<ShareFileId, SharedFile> files;
    std::unordered_map<int, ShareFileId> byFd;
};

// The table is never destroyed, so a release that runs during static destruction at exit still
// finds it.
ShareTable &TheShareTable()
{
    static auto *table = new ShareTable;
    return *table;
}

// The check goes both ways: the new access must be allowed by the old claim's share mode, and the
// old access by the new one's. If a writer sharing reads is present, a reader passing only
// FILE_SHARE_READ is refused, and one that adds FILE_SHARE_WRITE gets in.
bool ClaimsConflict(const ShareClaim &other, DWORD access, DWORD share)
{
    // A claim that neither reads, writes nor deletes does not conflict with anything, whatever its
    // share mode.
    if (!(other.access & (VnShareRead | VnShareWrite | VnShareDelete)))
        return false;
    if (((access & VnShareRead) && !(other.share & FILE_SHARE_READ)) ||
        ((access & VnShareWrite) && !(other.share & FILE_SHARE_WRITE)) ||
        ((access & VnShareDelete) && !(other.share & FILE_SHARE_DELETE)))
        return true;
    return ((other.access & VnShareRead) && !(share & FILE_SHARE_READ)) ||
           ((other.access & VnShareWrite) && !(share & FILE_SHARE_WRITE)) ||
           ((other.access & VnShareDelete) && !(share & FILE_SHARE_DELETE));
}

bool FileRefuses(const SharedFile &file, DWORD access, DWORD share)
{
    if (!(access & (VnShareRead | VnShareWrite | VnShareDelete)))
        return false;
    return std::any_of(file.claims.begin(), file.claims.end(),
                       [&](const ShareClaim &other) { return ClaimsConflict(other, access, share); });
}

// The lock between processes a claim needs: exclusive where it keeps others
// from reading, or from writing while it writes.
int ShareLockOf(const ShareClaim &claim)
{
    // Delete access alone takes no lock between processes; it is checked only against this
    // process's claims.
    if (!(claim.access & (VnShareRead | VnShareWrite)))
        return 0;
    if (!(claim.share & FILE_SHARE_READ) || (!(claim.share & FILE_SHARE_WRITE) && (claim.access & VnShareWrite)))
        return LOCK_EX;
    return LOCK_SH;
}

// The strongest lock any claim needs. std::max works because 0, LOCK_SH (1) and LOCK_EX (2) rise
// in strength.
int ShareLockOf(const SharedFile &file)
{
    int op = 0;
    for (const ShareClaim &claim : file.claims)
        op = std::max(op, ShareLockOf(claim));
    return op;
}

// Never waits. It returns false only when the lock is held elsewhere in a conflicting mode.
bool SetShareLock(SharedFile &file, int op)
{
    if (op == file.lockOp || file.lockFd < 0)
        return true;
    if (flock(file.lockFd, (op ? op : LOCK_UN) | LOCK_NB) == 0) {
        file.lockOp = op;
        return true;
    }
    if (errno != EWOULDBLOCK)
        return true;  // a file system without locks keeps only this process's rule
    // A failed conversion may have dropped the lock held before.
    if (file.lockOp)
        flock(file.lockFd, file.lockOp | LOCK_NB);
    return false;
}

// The file reference dies with the erase at the end, so callers must not touch it afterwards.
void ForgetSharedFile(ShareTable &table, SharedFile &file, ShareFileId id)
{
    if (file.lockFd >= 0)
        close(file.lockFd);
    if (!file.deleteOnClose.empty()) {
        // Only if the name still leads to this file.
        struct stat st;
        if (stat(file.deleteOnClose.c_str(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second)
            unlink(file.deleteOnClose.c_str());
    }
    table.files.erase(id);
}

// The caller must hold the table's lock, which is not recursive. A descriptor without a claim is
// ignored.
void ReleaseClaimLocked(ShareTable &table, int fd)
{
    auto at = table.byFd.find(fd);
    if (at == table.byFd.end())
        return;
    const ShareFileId id = at->second;
    table.byFd.erase(at);
    auto it = table.files.find(id);
    if (it == table.files.end())
        return;
    SharedFile &file = it->second;
    std::erase_if(file.claims, [fd](const ShareClaim &claim) { return claim.fd == fd; });
    // While other claims remain, the lock is brought down to what they need, so an exclusive one
    // may become shared.
    if (file.claims.empty())
        ForgetSharedFile(table, file, id);
    else
        SetShareLock(file, ShareLockOf(file));
}

} // namespace
// Checks this process's claims first, then takes the lock other processes see, and records the
// claim only when both agree. A refusal leaves no claim behind for fd.
DWORD ClaimShare(int fd, DWORD access, DWORD shareMode, const std::string &deleteOnClose)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return ERROR_INVALID_HANDLE;
    ShareTable &table = TheShareTable();
    std::lock_guard guard(table.lock);
    // A number claimed before and open again was closed without a release.
    ReleaseClaimLocked(table, fd);
    const ShareFileId id { st.st_dev, st.st_ino };
    // Has to be read after the release above, which may drop this very entry, and before
    // operator[], which creates it.
    const bool known = table.files.count(id) != 0;
    SharedFile &file = table.files[id];
    const ShareClaim claim { fd, access, shareMode };
    auto refuse = [&] {
        // Only an entry created by this call is removed. Its deleteOnClose is still empty at this
        // point, so a refused opening does not delete the file.
        if (!known)
            ForgetSharedFile(table, file, id);
        return static_cast<DWORD>(ERROR_SHARING_VIOLATION);
    };
    if (FileRefuses(file, access, shareMode))
        return refuse();
    // Adding a claim never weakens the lock: with LOCK_SH held and LOCK_EX needed it is raised,
    // and in the opposite case it stays exclusive.
    const int op = std::max(file.lockOp, ShareLockOf(claim));
    // The duplicate shares the open file description that flock ties its lock to, so closing fd
    // alone does not drop the lock.
    if (op > file.lockOp && file.lockFd < 0)
        file.lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (!SetShareLock(file, op))
        return refuse();
    file.claims.push_back(claim);
    if (!deleteOnClose.empty())
        file.deleteOnClose = deleteOnClose;
    table.byFd[fd] = id;
    return NO_ERROR;
}

// Asks as an opener that shares everything, so only the share modes of existing claims count.
// Nothing is reserved: the answer may be out of date once the lock is released.
bool ShareRefuses(dev_t dev, ino_t ino, DWORD access)
{
    ShareTable &table = TheShareTable();
    std::lock_guard guard(table.lock);
    auto it = table.files.find({ dev, ino });
    return it != table.files.end() && FileRefuses(it->second, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

void ShareRenamed(dev_t dev, ino_t ino, const std::string &newPath)
{
    ShareTable &table = TheShareTable();
    std::lock_guard guard(table.lock);
    auto it = table.files.find({ dev, ino });
    // A file with no name stored must not get one here, or the rename would mark it for deletion.
    if (it != table.files.end() && !it->second.deleteOnClose.empty())
        it->second.deleteOnClose = newPath;
}

void ReleaseShare(int fd)
{
    ShareTable &table = TheShareTable();
    std::lock_guard guard(table.lock);
    ReleaseClaimLocked(table, fd);
}

} // namespace vn::files

DWORD VnClaimShare(int fd, DWORD access, DWORD shareMode)
{
    return vn::files::ClaimShare(fd, access, shareMode, std::string());
}

// Release before closing fd: once closed, the number may be reused and claimed by another thread,
// and this call would then drop that claim.
void VnReleaseShare(int fd)
{
    vn::files::ReleaseShare(fd);
}
