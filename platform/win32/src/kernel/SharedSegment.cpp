/*
 * Opens the shared memory behind a named object, tracks its users with file locks and passes
 * changes between processes. Open tries for an exclusive flock to decide between initialising the
 * segment and joining it, then keeps a shared one until the destructor. Mutex ownership uses a
 * record lock on the same descriptor, which is independent of flock. Whoever changes the header
 * calls Notify, which bumps seq; each SharedWatch thread sleeps on that word and then lets its
 * owner's waiters try again under WaitLock.
 */
#include "SharedSegment.h"

#include <vntext.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::kernel {
namespace {

constexpr uint32_t kMagic = 0x4F4B4E56;  // "VNKO"

std::string Prefix()
{
    return "/vn." + std::to_string(geteuid()) + ".";
}

// Maps an object name to a valid segment name, the same in every process. Other characters,
// slashes and the percent sign included, become %XX per UTF-8 byte, so "a b" turns into "a%20b"
// and different short names stay different.
std::string SegmentName(const std::wstring &name)
{
    std::string utf8 = VnWideToUtf8(name);
    std::string encoded;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
            c == '.') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.size() > 180) {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : encoded)
            hash = (hash ^ c) * 1099511628211ull;
        char digest[17];
        snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
        // 160 characters, the mark and 16 digits make 177. An encoded name cannot contain '#', so
        // a shortened name never equals an unshortened one.
        encoded = encoded.substr(0, 160) + "#" + digest;
    }
    return Prefix() + encoded;
}

// The per-user lock that serialises opening, creating and closing.
class NamespaceLock {
public:
    NamespaceLock()
    {
        static int fd = OpenLockFile();
        m_fd = fd;
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~NamespaceLock()
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
    }
    bool ok() const { return m_fd >= 0; }

private:
    static int OpenLockFile()
    {
        int fd = shm_open((Prefix() + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct stat st;
        if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid() ||
                        ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0))) {
            close(fd);
            fd = -1;
        }
        return fd;
    }
    int m_fd;
};

} // namespace

std::unique_ptr<SharedSegment> SharedSegment::Open(const std::wstring &name, SharedKind kind, bool create,
                                                   uint64_t dataSize, const std::function<void(SharedHeader &)> &init,
                                                   bool &existed, DWORD &error)
{
    existed = false;
    NamespaceLock nsLock;
    if (!nsLock.ok()) {
        error = ERROR_NOT_SUPPORTED;
        return nullptr;
    }
    std::string shmName = SegmentName(name);
    int fd = shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        // A name held by another user is refused, never replaced by an
        // object of this process alone.
        error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_NOT_SUPPORTED;
        return nullptr;
    }
    void *base = MAP_FAILED;
    auto fail = [&](DWORD code) {
        if (base != MAP_FAILED)
            munmap(base, kHeaderSize);
        close(fd);
        error = code;
        return nullptr;
    };
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid())
        return fail(ERROR_ACCESS_DENIED);
    // Ours but opened up to others (by hand, or by an older build): ours alone again.
    if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
        return fail(ERROR_ACCESS_DENIED);
    // The exclusive lock is refused while anyone holds the shared one. That includes another open
    // of the segment in this process, since flock belongs to the open file and not to the process.
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) {
        // New, or left behind by a process that is gone.
        if (!create) {
            shm_unlink(shmName.c_str());
            return fail(ERROR_FILE_NOT_FOUND);
        }
        // Cutting to nothing first drops the old contents, so header and data start as zeros. With
        // dataSize 0 the segment is just the 4096-byte header.
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(kHeaderSize + dataSize)) != 0) {
            shm_unlink(shmName.c_str());
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    } else if (static_cast<uint64_t>(st.st_size) < kHeaderSize) {
        // Touching a mapped page beyond the end of the segment would raise SIGBUS.
        return fail(ERROR_INVALID_HANDLE);
    }
    base = mmap(nullptr, kHeaderSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    auto &h = *static_cast<SharedHeader *>(base);
    if (!held) {
        std::memset(base, 0, kHeaderSize);
        h.kind = static_cast<uint32_t>(kind);
        h.dataSize = dataSize;
        if (init)
            init(h);
        h.magic = kMagic;
    } else {
        if (h.magic != kMagic || h.kind != static_cast<uint32_t>(kind))
            return fail(ERROR_INVALID_HANDLE);
        existed = true;
    }
    // Converting our exclusive lock or joining the other holders; nobody
    // else holds an exclusive one while we hold the namespace lock.
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {}
    // From here the segment's destructor owns the descriptor and the mapping, so fail must not be
    // used any more.
    std::unique_ptr<SharedSegment> segment(new SharedSegment);
    segment->m_fd = fd;
    segment->m_header = &h;
    segment->m_name = std::move(shmName);
    error = ERROR_SUCCESS;
    return segment;
}

SharedSegment::~SharedSegment()
{
    munmap(m_header, kHeaderSize);
    NamespaceLock nsLock;
    flock(m_fd, LOCK_UN);
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else holds it: the name goes with the last handle.
        struct stat mine, named;
        std::string path = "/dev/shm" + m_name;
        // The name may meanwhile stand for a newer segment; comparing inodes makes sure only our
        // own is removed.
        if (fstat(m_fd, &mine) == 0 && stat(path.c_str(), &named) == 0 && mine.st_ino == named.st_ino)
            shm_unlink(m_name.c_str());
        flock(m_fd, LOCK_UN);
    }
    close(m_fd);
}

void SharedSegment::Notify()
{
    // Bumped before the wake, so a watcher about to sleep on the old value returns at once.
    m_header->seq.fetch_add(1);
    FutexWake(&m_header->seq, INT_MAX, true);
}

// An open-file-description lock, unlike a classic record lock, survives the closing of other
// descriptors for the segment. It needs l_pid to be 0, which the empty initialiser sees to.
// Repeating the call on this descriptor succeeds, so it cannot tell this process's threads apart.
bool SharedSegment::TryLockOwnership()
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
}

void SharedSegment::UnlockOwnership()
{
    struct flock lock = {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    fcntl(m_fd, F_OFD_SETLK, &lock);
}

bool SharedSegment::OwnershipHeldElsewhere() const
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    // Our own lock never conflicts with itself: an answer of "locked" is
    // another process's.
    return fcntl(m_fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

SharedWatch::SharedWatch(SharedSegment &segment, Waitable &owner, int pollEvery)
    : m_segment(segment), m_owner(owner), m_pollEvery(pollEvery)
{
    m_thread = std::thread([this] {
        std::atomic<int> *seq = &m_segment.header().seq;
        for (;;) {
            // Read before looking at m_stop and the waiters: a change after this point makes
            // FutexWait return immediately instead of being missed.
            int seen = seq->load();
            if (m_stop)
                return;
            bool waiting;
            {
                std::lock_guard guard(WaitLock());
                waiting = !m_owner.m_waiters.empty();
                if (waiting)
                    m_owner.WakeWaiters();
            }
            if (m_pollEvery <= 0) {
                FutexWait(seq, seen, true);
                continue;
            }
            // With pollEvery 50 this is 50 ms while somebody waits and 1000 ms otherwise.
            const int ms = waiting ? m_pollEvery : 20 * m_pollEvery;
            const struct timespec interval = { ms / 1000, (ms % 1000) * 1000000L };
            FutexWait(seq, seen, true, &interval);
        }
    });
}

// The flag is set before the wake so that the thread sees it. The join would deadlock if the
// caller held WaitLock, which the thread takes on each round.
SharedWatch::~SharedWatch()
{
    m_stop = true;
    m_segment.Notify();
    m_thread.join();
}

} // namespace vn::kernel
