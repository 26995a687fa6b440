/*
 * Keeps one registry file in memory and shares it with other processes through a journal of
 * changes beside it. Changes go into the tree at once and wait in a pending list until Flush,
 * under a lock file, takes in what others wrote and then appends a record or folds everything into
 * a new file. A stamp in the file ties the journal to it, so a journal with another stamp is
 * ignored. Refresh picks up foreign changes before reads. Damaged files are renamed aside, and
 * each change of the tree raises a generation that invalidates cached lists.
 */
#include "RegistryHive.h"
#include <vnregistry.h>
#include <win32/RegistryText.h>
#include <vncalendar.h>
#include <winerror.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::win32 {

namespace {

// A journal grown past this, and past the size of its file, is folded into a
// new file at the next write: the file is then rewritten at most once for as
// many bytes of changes as it holds.
constexpr off_t kJournalLimit = 64 * 1024;

// Shared by all hives, so a change in one makes the lists cached from any of them stale. It starts
// at 1 because a new KeyRecord holds 0 and must not look up to date.
std::atomic<uint64_t> g_registryGeneration { 1 };
// Null unless a test sets it. Callers load it once into a local, so the pointer they test is the
// one they call.
std::atomic<RegistryWriteHook> g_registryWriteHook { nullptr };

FILETIME RegistryFileTime(int64_t unixNanoseconds)
{
    // FILETIME holds the 64-bit count in two halves: 0x123456789 ticks give a low part of
    // 0x23456789 and a high part of 1.
    const uint64_t ticks = static_cast<uint64_t>(VnFileTimeTicks(0, unixNanoseconds));
    return FILETIME { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A stamp no other write will repeat, even in a process forked from this one.
uint64_t NewRegistryStamp()
{
    uint64_t stamp = 0;
    // Without random bytes the stamp is mixed from the clock, the process id and a counter. The id
    // separates a forked child from its parent, the counter two stamps made within one clock tick.
    if (getrandom(&stamp, sizeof stamp, 0) != static_cast<ssize_t>(sizeof stamp)) {
        static std::atomic<uint64_t> counter { 0 };
        stamp = static_cast<uint64_t>(NowNanoseconds()) * 0x9E3779B97F4A7C15ull
            ^ static_cast<uint64_t>(getpid()) << 40 ^ ++counter;
    }
    // Zero is reserved for a file without a stamp, which no journal may follow, so it is never
    // handed out.
    return stamp ? stamp : 1;
}

// Makes each missing level in turn: for "/a/b" first "/a", then "/a/b". Levels that exist are
// accepted, and since EEXIST also covers a plain file, the stat at the end checks that the result
// is a folder.
bool MakeFolders(const std::string &folder)
{
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Groups system errors into what a registry caller can act on: full disk, no permission, or a
// general write failure.
LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    default: return ERROR_CANTWRITE;
    }
}

// Writes at a given offset without using the descriptor's position. A short write continues from
// where it stopped, and an interrupted one is repeated; on false, part of the data may already be
// in the file.
bool PutAll(int fd, const char *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void SetRegistryWriteHookForTests(RegistryWriteHook hook)
{
    g_registryWriteHook = hook;
}

uint64_t RegistryHive::Generation()
{
    return g_registryGeneration.load();
}

RegistryHive::RegistryHive(std::string path, bool writable, std::string title)
    : m_path(std::move(path)), m_writable(writable), m_title(std::move(title))
{
    const size_t slash = m_path.rfind('/');
    // The folder is needed for syncing and for finding temporaries: "/a/b" gives "/a", "/b" gives
    // "/", and a bare "b" gives the current folder.
    m_folder = slash == std::string::npos ? std::string(".") : m_path.substr(0, slash == 0 ? 1 : slash);
    TouchWriteTime();
}

RegistryHive::FileIdentity RegistryHive::IdentityOf(const struct stat &st)
{
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    // Seconds and nanoseconds are joined into one number, so that two writes within the same
    // second can still be told apart.
    id.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

RegistryHive::FileIdentity RegistryHive::Identify(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? IdentityOf(st) : FileIdentity();
}

RegistryHive::FileIdentity RegistryHive::IdentifyPath(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity();
}

bool RegistryHive::ReadFile(std::string &text, FileIdentity &identity) const
{
    text.clear();
    identity = FileIdentity();
    const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that does not exist is a valid empty hive: true is returned with empty text and
    // identity.exists false. Other failures return false with the reason in errno.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    // Taken from the open descriptor before reading, so it belongs to the file whose bytes are
    // read even if the path is given to another one meanwhile.
    identity = Identify(fd);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// Called before reads. A file whose identity is unchanged needs only the new tail of its journal;
// a replaced file, or a journal that cannot be continued, costs a full Load.
void RegistryHive::Refresh()
{
    if (!m_loaded || !(IdentifyPath(m_path) == m_seen)) {
        Load();
        return;
    }
    if (m_writable && !CatchUpJournal(false, true))
        Load();
}

void RegistryHive::Load()
{
    // A writer may replace the file between the reads of it and of its
    // journal: read again until the two belong together.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string text;
        FileIdentity identity;
        if (!ReadFile(text, identity)) {
            const int error = errno;
            // Unreadable is not damaged: nothing is set aside, and a flush will
            // refuse to replace what it cannot read.
            if (!m_loaded || m_seen.exists)
                Report("registry file " + m_path + " cannot be read: " + std::strerror(error));
            m_root = HiveKey();
            m_stamp = 0;
            // Remembering the identity of the unreadable file keeps Refresh from trying again
            // until something about it changes.
            m_seen = IdentifyPath(m_path);
            m_journal = JournalState();
            m_loaded = true;
            // Changes not yet written survive the failed read: they are laid over the empty tree.
            Replay();
            ++g_registryGeneration;
            return;
        }
        Adopt(text, identity, false);
        // If the path still names what was read, file and journal belong together. After the
        // fourth mismatch the last result is kept, and the next Refresh sees the difference and
        // loads again.
        if (IdentifyPath(m_path) == m_seen)
            return;
    }
}

// Replaces the tree with the parsed text, then adds the journal and last the pending changes. With
// lockHeld false, damage in a writable hive is not acted on until the file has been read again
// under the lock.
void RegistryHive::Adopt(const std::string &text, const FileIdentity &readIdentity, bool lockHeld)
{
    FileIdentity identity = readIdentity;
    HiveKey root;
    uint64_t stamp = 0;
    std::string error;
    m_damagedInPlace = false;
    if (identity.exists && !RegistryText::Parse(text, root, stamp, error)) {
        if (!m_writable) {
            // The damaged identity is remembered so that a file reloaded unchanged is reported
            // once and not at every load.
            if (!(m_reportedDamage == identity)) {
                Report("registry file " + m_path + " is damaged (" + error + "); its values are not used");
                m_reportedDamage = identity;
            }
        } else if (!lockHeld) {
            // Look again under the lock: a writer may have just replaced it.
            const int lock = Lock();
            std::string again;
            FileIdentity againIdentity;
            if (ReadFile(again, againIdentity)) {
                // Goes one level deep at most, since lockHeld is now true. That call sets every
                // field, so this one returns without touching them.
                Adopt(again, againIdentity, true);
            } else {
                m_damagedInPlace = true;
                m_root = HiveKey();
                m_stamp = 0;
                m_seen = identity;
                m_journal = JournalState();
                m_loaded = true;
                Replay();
                ++g_registryGeneration;
            }
            if (lock >= 0)
                close(lock);
            return;
        } else {
            // A damaged file that cannot be moved stays in place, and the flag makes Flush answer
            // ERROR_REGISTRY_CORRUPT instead of overwriting it.
            if (!SetAside(error))
                m_damagedInPlace = true;
            // After a successful rename the path normally names nothing. The hive then counts as
            // having no file, which skips the journal below and makes the next flush write a whole
            // new file.
            identity = IdentifyPath(m_path);
        }
        root = HiveKey();
        stamp = 0;
    }
    m_root = std::move(root);
    m_stamp = stamp;
    m_seen = identity;
    m_loaded = true;
    m_writeTime = identity.exists ? RegistryFileTime(identity.modified) : RegistryFileTime(NowNanoseconds());
    m_journal = JournalState();
    // Pending changes are not in the tree yet, hence false. If another process wrote a value as 1
    // and it is pending here as 2, the journal sets 1 and Replay then sets 2, so the later write
    // wins.
    if (m_writable && identity.exists && !m_damagedInPlace)
        CatchUpJournal(lockHeld, false);
    Replay();
    ++g_registryGeneration;
}

// Reads the journal from where it was last read and applies what is new. False means that the tree
// cannot be brought up to date by adding to it and has to be rebuilt from the file. pendingApplied
// tells whether the tree already contains the pending changes.
bool RegistryHive::CatchUpJournal(bool lockHeld, bool pendingApplied)
{
    const std::string path = JournalPath();
    // Most calls find the journal as it was last read.
    if (const FileIdentity seen = IdentifyPath(path); seen.exists && m_journal.file.exists
        && seen.device == m_journal.file.device && seen.inode == m_journal.file.inode
        && (seen.size == static_cast<off_t>(m_journal.end) || (!m_journal.follows && m_journal.end > 0)))
        return true;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Gone: nothing to read, unless what was read of it must go too.
        const bool hadRecords = m_journal.follows && m_journal.records;
        m_journal = JournalState();
        // Records already applied came from a journal that has gone, probably folded into a new
        // file, so the tree must be rebuilt. If none were applied, a missing journal changes
        // nothing.
        return !hadRecords;
    }
    const FileIdentity identity = Identify(fd);
    const bool same = m_journal.file.exists && identity.device == m_journal.file.device
        && identity.inode == m_journal.file.inode;
    if (!same) {
        // Another file has taken the journal's name while records of the old one are in the tree;
        // they cannot be taken out singly.
        if (m_journal.follows && m_journal.records) {
            close(fd);
            return false;
        }
        m_journal = JournalState();
        m_journal.file = identity;
    } else if (!m_journal.follows && m_journal.end > 0) {
        // Left over from before the file was rewritten.
        close(fd);
        return true;
    }
    const auto end = static_cast<off_t>(m_journal.end);
    // Equal size means nothing new. A smaller file has lost bytes that were already read, so the
    // caller must start over.
    if (identity.size <= end) {
        close(fd);
        return identity.size == end;
    }
    std::string text(static_cast<size_t>(identity.size - end), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = pread(fd, text.data() + got, text.size() - got, end + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // The file may have been cut while it was read; only the bytes that arrived are scanned.
    text.resize(got);

    const bool atStart = m_journal.end == 0;
    RegistryText::JournalScan scan = RegistryText::ScanJournal(text, atStart);
    if (atStart && scan.header) {
        // The header names the stamp of the file the journal continues. A mismatch marks a
        // leftover: its end is noted so that later calls skip it, and none of its changes are
        // applied.
        m_journal.follows = m_stamp != 0 && scan.base == m_stamp;
        if (!m_journal.follows) {
            m_journal.end = scan.end;
            return true;
        }
    }
    if (!scan.changes.empty()) {
        // Other writers' changes come before the ones still pending here.
        if (pendingApplied && !m_pending.empty())
            return false;
        // Reached only when the tree holds no pending changes or there are none, so applying here
        // keeps the order in which the writers wrote.
        for (const RegistryChange &change : scan.changes)
            ApplyRegistryChange(m_root, change);
        m_journal.records = true;
        m_writeTime = RegistryFileTime(identity.modified);
        ++g_registryGeneration;
    }
    // Advances past whole records only. With end at 100 and 60 new bytes of which 40 form whole
    // records, end becomes 140 and the last 20 are read again next time.
    m_journal.end += scan.end;
    if (scan.tail == RegistryText::JournalScan::Tail::Damaged) {
        SetJournalAside(identity, scan.error, lockHeld);
    } else if (scan.tail == RegistryText::JournalScan::Tail::Unfinished && lockHeld && m_journal.follows) {
        // Nobody writes while the lock is held: this is a record a writer
        // that died left unfinished, never written as far as anyone knows.
        const int writable = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (writable >= 0) {
            // The journal is opened a second time for writing, so its identity is compared again
            // before anything is cut from it.
            const FileIdentity now = Identify(writable);
            if (now.device == identity.device && now.inode == identity.inode
                && ftruncate(writable, static_cast<off_t>(m_journal.end)) == 0)
                m_journal.file = Identify(writable);
            close(writable);
        }
    }
    return true;
}

void RegistryHive::SetJournalAside(const FileIdentity &journal, const std::string &reason, bool lockHeld)
{
    const int lock = lockHeld ? -1 : Lock();
    const std::string path = JournalPath();
    const FileIdentity now = IdentifyPath(path);
    // Only the journal that was found damaged is moved. If another writer has already put a new
    // one in its place, that one is left alone.
    if (now.exists && now.device == journal.device && now.inode == journal.inode) {
        const std::string target = AsideName(path);
        if (rename(path.c_str(), target.c_str()) == 0)
            Report("registry journal " + path + " is damaged (" + reason + "); it was set aside as " + target
                   + " and only the changes before the damage are kept");
        else
            Report("registry journal " + path + " is damaged (" + reason + ") and cannot be set aside: "
                   + std::strerror(errno) + "; the changes after the damage are not used");
        // What was read of it goes into a new file at the next write.
        m_foldJournal = true;
    }
    if (lock >= 0)
        close(lock);
    // The changes read before the damage stay in the tree; only the position in the journal is
    // dropped.
    m_journal = JournalState();
}

// Puts the unwritten changes back on top of a tree rebuilt from disk, in the order they were made.
void RegistryHive::Replay()
{
    for (const RegistryChange &change : m_pending)
        ApplyRegistryChange(m_root, change);
}

std::string RegistryHive::AsideName(const std::string &path)
{
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target = path + ".damaged-" + stamp;
    // rename would replace an existing file, so earlier damaged copies are kept by trying "-2",
    // "-3" and so on until a name is free.
    for (int n = 2; access(target.c_str(), F_OK) == 0; ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return target;
}

bool RegistryHive::SetAside(const std::string &reason)
{
    const std::string target = AsideName(m_path);
    if (rename(m_path.c_str(), target.c_str()) != 0) {
        Report("registry file " + m_path + " is damaged (" + reason + ") and cannot be set aside: "
               + std::strerror(errno) + "; its values are not used and it is left as it is");
        return false;
    }
    // The journal goes on from the damaged file: it goes with it.
    const std::string journalTarget = target + ".journal";
    // Failure is not an error here, as there may be no journal; it only shortens the message.
    const bool journalMoved = rename(JournalPath().c_str(), journalTarget.c_str()) == 0;
    Report("registry file " + m_path + " is damaged (" + reason + "); it was set aside as " + target
           + (journalMoved ? " (its journal as " + journalTarget + ")" : std::string()) + " and these settings start empty");
    return true;
}

void RegistryHive::Report(const std::string &message) const
{
    std::fprintf(stderr, "Registry: %s\n", message.c_str());
}

// Returns a descriptor that the caller must close, which releases the lock, or -1. The lock is on
// a file of its own because the hive file is replaced by rename, and a lock on it would stay with
// the old file.
int RegistryHive::Lock() const
{
    // Opened afresh each time: a descriptor inherited across fork would share
    // its lock with the parent.
    const std::string lockPath = m_path + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

void RegistryHive::RemoveStaleTemporaries() const
{
    // Only called under the lock, which every writer holds while its new file
    // exists: any new file found now belongs to a writer that died.
    DIR *dir = opendir(m_folder.c_str());
    if (!dir)
        return;
    // ReplaceFile names the temporaries of both hive file and journal after m_path, so one prefix
    // finds them all. For a path without a slash, rfind gives npos, and adding 1 wraps to 0, the
    // whole name.
    const std::string prefix = m_path.substr(m_path.rfind('/') + 1) + ".tmp-";
    while (const dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlink((m_folder + "/" + entry->d_name).c_str());
    }
    closedir(dir);
}

// Drops the unwritten changes for good. The old tree stays in memory until the next Refresh or
// Flush reads the file again.
void RegistryHive::Forget()
{
    m_pending.clear();
    m_foldJournal = false;
    m_loaded = false;
    ++g_registryGeneration;
}

void RegistryHive::Apply(RegistryChange change)
{
    // Applied before the change is moved into the pending list, since it is empty afterwards.
    ApplyRegistryChange(m_root, change);
    m_pending.push_back(std::move(change));
    TouchWriteTime();
    ++g_registryGeneration;
}

void RegistryHive::TouchWriteTime()
{
    m_writeTime = RegistryFileTime(NowNanoseconds());
}

// Syncs contents first and the folder last, the folder being what makes renamed files findable
// after a power cut. Files that do not exist are skipped.
void RegistryHive::SyncToDisk()
{
    for (const std::string &path : { m_path, JournalPath() }) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    const int folder = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    m_unsynced = false;
}

// Writes the pending changes, or returns an error and keeps them for the next try. The lock is
// held from before the catch-up until after the write, so no other writer can come in between.
LONG RegistryHive::Flush(bool durable)
{
    // There can be work without pending changes: a journal set aside must be replaced by a new
    // file, and a durable flush folds the records of the journal into the file.
    const bool fold = m_foldJournal || (durable && m_journal.records);
    if (m_pending.empty() && !fold) {
        if (durable && m_unsynced)
            SyncToDisk();
        return ERROR_SUCCESS;
    }
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    if (!MakeFolders(m_folder)) {
        const int error = errno;
        Report("registry folder " + m_folder + " cannot be made: " + std::strerror(error));
        return ErrorFromErrno(error);
    }
    const int lock = Lock();
    if (lock < 0) {
        const int error = errno;
        Report("registry file " + m_path + " cannot be locked: " + std::strerror(error));
        return ErrorFromErrno(error);
    }
    RemoveStaleTemporaries();

    LONG result = ERROR_SUCCESS;
    // Up to date with every other writer first: a replaced file is read
    // whole, a grown journal from where it was last read.
    bool current = m_loaded && IdentifyPath(m_path) == m_seen && CatchUpJournal(true, true);
    // Adopt rebuilds the tree from disk and replays the pending changes, so what is written below
    // contains both the other writers' changes and this process's.
    if (!current) {
        std::string text;
        FileIdentity identity;
        if (ReadFile(text, identity)) {
            Adopt(text, identity, true);
            current = true;
        } else {
            Report("registry file " + m_path + " cannot be read before writing: " + std::strerror(errno));
            result = ERROR_CANTREAD;
        }
    }
    if (current) {
        if (m_damagedInPlace) {
            result = ERROR_REGISTRY_CORRUPT;
        } else {
            const std::string record
                = m_pending.empty() ? std::string() : RegistryText::WriteJournalRecord(m_pending);
            // A journal goes on from a file with a stamp; one grown as large
            // as its file is folded into a new one.
            const size_t journal = (m_journal.follows ? m_journal.end : 0) + record.size();
            // Besides a requested fold, a new file is needed when there is none yet or it has no
            // stamp for a journal to name. For size, a 20000-byte file allows a journal of 65536
            // bytes, so 65000 plus a record of 1000 is folded; a 200000-byte file allows 200000.
            const bool foldNow = durable || m_foldJournal || record.empty() || !m_seen.exists || m_stamp == 0
                || static_cast<off_t>(journal) > std::max(kJournalLimit, m_seen.size);
            result = foldNow ? FoldJournal(durable) : AppendToJournal(record);
        }
    }
    close(lock);
    return result;
}

LONG RegistryHive::FoldJournal(bool durable)
{
    // The new stamp is what retires the old journal: its header still names the previous one, so
    // from the rename on readers ignore it.
    const LONG result = WriteFile(RegistryText::Write(m_root, NewRegistryStamp(), m_title), durable);
    if (result != ERROR_SUCCESS)
        return result;
    // The journal now adds nothing to the file. Once the new file is surely
    // the one found after a power cut it can go; until then it is left over,
    // and read by nobody.
    if (durable)
        unlink(JournalPath().c_str());
    m_journal = JournalState();
    m_journal.file = IdentifyPath(JournalPath());
    // A leftover journal is recorded as read to its end with follows unset, which lets
    // CatchUpJournal skip it until AppendToJournal replaces it.
    m_journal.end = m_journal.file.exists ? static_cast<size_t>(m_journal.file.size) : 0;
    m_foldJournal = false;
    return ERROR_SUCCESS;
}

LONG RegistryHive::AppendToJournal(const std::string &record)
{
    const std::string path = JournalPath();
    // Renaming a complete journal into place also replaces any leftover, so a reader sees the old
    // one or the new one with its first record, never a header alone.
    if (!m_journal.follows) {
        // A new journal, made whole beside the file and renamed into place.
        const std::string text = RegistryText::WriteJournalHeader(m_stamp) + record;
        FileIdentity identity;
        if (const LONG error = ReplaceFile(path, text, false, identity))
            return error;
        m_journal.file = identity;
        m_journal.end = text.size();
    } else {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            const FileIdentity identity = Identify(fd);
            const auto end = static_cast<off_t>(m_journal.end);
            // Appends only to the journal that was caught up with. Bytes beyond the last whole
            // record are cut first, or the new record would land behind or over an unfinished one.
            bool ok = identity.device == m_journal.file.device && identity.inode == m_journal.file.inode
                && (identity.size == end || ftruncate(fd, end) == 0);
            const size_t half = record.size() / 2;
            ok = ok && PutAll(fd, record.data(), half, end);
            if (ok)
                if (RegistryWriteHook hook = g_registryWriteHook.load())
                    hook(RegistryWriteStage::PartWritten);
            ok = ok && PutAll(fd, record.data() + half, record.size() - half, end + static_cast<off_t>(half));
            if (!ok) {
                // A journal that turned out to be another file sets no errno, so EIO stands in
                // when errno is zero.
                error = errno ? errno : EIO;
                // Nothing of a record that is not whole stays behind.
                if (ftruncate(fd, end) != 0) {
                }
            }
            // Taken again because size and times have changed; also done after a failure, where
            // end stays put and the pending changes remain.
            m_journal.file = Identify(fd);
            close(fd);
        }
        if (error) {
            Report("registry journal " + path + " cannot be written: " + std::strerror(error));
            return ErrorFromErrno(error);
        }
        m_journal.end += record.size();
    }
    m_journal.follows = true;
    m_journal.records = true;
    m_unsynced = true;
    // Cleared only now that the record is whole in the journal. It is not synced yet, which
    // m_unsynced remembers for a later durable flush.
    m_pending.clear();
    return ERROR_SUCCESS;
}

// Writes text to a temporary file and renames it over target, so readers find either the old
// content or the new. On failure the temporary is removed and target is unchanged. The caller must
// hold the lock, or RemoveStaleTemporaries in another process could delete the temporary.
LONG RegistryHive::ReplaceFile(const std::string &target, const std::string &text, bool syncFolder,
                               FileIdentity &written)
{
    // Process id and counter keep the names apart, and O_EXCL refuses one that exists. It lies
    // beside the target because rename works only within one file system.
    const std::string temporary
        = m_path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++m_temporaryCounter);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = 0;
    if (fd < 0) {
        error = errno;
    } else {
        const size_t half = text.size() / 2;
        bool ok = WriteAll(fd, text.data(), half);
        if (ok)
            if (RegistryWriteHook hook = g_registryWriteHook.load())
                hook(RegistryWriteStage::PartWritten);
        // The new file reaches the disk before its name does, so that a power
        // cut never leaves the name on a file cut short.
        ok = ok && WriteAll(fd, text.data() + half, text.size() - half) && fsync(fd) == 0;
        if (!ok)
            error = errno;
        if (ok)
            written = Identify(fd);
        // Some file systems report a failed write only at close, so an error here also stops the
        // rename.
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok)
            if (RegistryWriteHook hook = g_registryWriteHook.load())
                hook(RegistryWriteStage::Written);
        if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok)
            unlink(temporary.c_str());
    }
    if (error) {
        Report("registry file " + target + " cannot be written: " + std::strerror(error));
        return ErrorFromErrno(error);
    }
    // The rename itself must reach the disk for the new file to be the one
    // found after a power cut.
    if (syncFolder) {
        const int folder = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    return ERROR_SUCCESS;
}

LONG RegistryHive::WriteFile(const std::string &text, bool durable)
{
    FileIdentity written;
    if (const LONG error = ReplaceFile(m_path, text, durable, written))
        return error;
    // The contents were synced by ReplaceFile in either case; without durable the rename may not
    // have reached the disk.
    m_unsynced = !durable;
    m_stamp = RegistryText::ReadStamp(text);
    // Read from the path again instead of using written, because a rename can change the change
    // time, and the next Refresh would take the hive's own file for a foreign one.
    m_seen = IdentifyPath(m_path);
    // The text was made from the tree, which already included these changes.
    m_pending.clear();
    return ERROR_SUCCESS;
}

} // namespace vn::win32
