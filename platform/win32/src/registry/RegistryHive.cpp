#include "RegistryHive.h"
#include <vnregistry.h>
#include <win32/RegistryText.h>
#include <vncalendar.h>
#include <winerror.h>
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

std::atomic<uint64_t> g_registryGeneration { 1 };
std::atomic<RegistryWriteHook> g_registryWriteHook { nullptr };

FILETIME RegistryFileTime(int64_t unixNanoseconds)
{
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
    if (getrandom(&stamp, sizeof stamp, 0) != static_cast<ssize_t>(sizeof stamp)) {
        static std::atomic<uint64_t> counter { 0 };
        stamp = static_cast<uint64_t>(NowNanoseconds()) * 0x9E3779B97F4A7C15ull
            ^ static_cast<uint64_t>(getpid()) << 40 ^ ++counter;
    }
    return stamp ? stamp : 1;
}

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
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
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

void RegistryHive::Refresh()
{
    if (!m_loaded || !(IdentifyPath(m_path) == m_seen))
        Load();
}

void RegistryHive::Load()
{
    std::string text;
    FileIdentity identity;
    if (!ReadFile(text, identity)) {
        const int error = errno;
        // Unreadable is not damaged: nothing is set aside, and a flush will
        // refuse to replace what it cannot read.
        if (!m_loaded || m_seen.exists)
            Report("registry file " + m_path + " cannot be read: " + std::strerror(error));
        m_root = RegistryKey();
        m_stamp = 0;
        m_seen = IdentifyPath(m_path);
        m_loaded = true;
        Replay();
        ++g_registryGeneration;
        return;
    }
    Adopt(text, identity, false);
}

void RegistryHive::Adopt(const std::string &text, const FileIdentity &readIdentity, bool lockHeld)
{
    FileIdentity identity = readIdentity;
    RegistryKey root;
    uint64_t stamp = 0;
    std::string error;
    m_damagedInPlace = false;
    if (identity.exists && !RegistryText::Parse(text, root, stamp, error)) {
        if (!m_writable) {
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
                Adopt(again, againIdentity, true);
            } else {
                m_damagedInPlace = true;
                m_root = RegistryKey();
                m_stamp = 0;
                m_seen = identity;
                m_loaded = true;
                Replay();
                ++g_registryGeneration;
            }
            if (lock >= 0)
                close(lock);
            return;
        } else {
            if (!SetAside(error))
                m_damagedInPlace = true;
            identity = IdentifyPath(m_path);
        }
        root = RegistryKey();
        stamp = 0;
    }
    m_root = std::move(root);
    m_stamp = stamp;
    m_seen = identity;
    m_loaded = true;
    m_writeTime = identity.exists ? RegistryFileTime(identity.modified) : RegistryFileTime(NowNanoseconds());
    Replay();
    ++g_registryGeneration;
}

void RegistryHive::Replay()
{
    for (const Change &change : m_pending)
        change(m_root);
}

bool RegistryHive::SetAside(const std::string &reason)
{
    const std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target = m_path + ".damaged-" + stamp;
    for (int n = 2; access(target.c_str(), F_OK) == 0; ++n)
        target = m_path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (rename(m_path.c_str(), target.c_str()) != 0) {
        Report("registry file " + m_path + " is damaged (" + reason + ") and cannot be set aside: "
               + std::strerror(errno) + "; its values are not used and it is left as it is");
        return false;
    }
    Report("registry file " + m_path + " is damaged (" + reason + "); it was set aside as " + target
           + " and these settings start empty");
    return true;
}

void RegistryHive::Report(const std::string &message) const
{
    std::fprintf(stderr, "Registry: %s\n", message.c_str());
}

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
    const std::string prefix = m_path.substr(m_path.rfind('/') + 1) + ".tmp-";
    while (const dirent *entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            unlink((m_folder + "/" + entry->d_name).c_str());
    }
    closedir(dir);
}

void RegistryHive::Forget()
{
    m_pending.clear();
    m_loaded = false;
    ++g_registryGeneration;
}

void RegistryHive::Apply(Change change)
{
    change(m_root);
    m_pending.push_back(std::move(change));
    TouchWriteTime();
    ++g_registryGeneration;
}

void RegistryHive::TouchWriteTime()
{
    m_writeTime = RegistryFileTime(NowNanoseconds());
}

void RegistryHive::SyncToDisk()
{
    const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    const int folder = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    m_unsynced = false;
}

LONG RegistryHive::Flush(bool durable)
{
    if (m_pending.empty()) {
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
    std::string text;
    FileIdentity identity;
    if (!ReadFile(text, identity)) {
        Report("registry file " + m_path + " cannot be read before writing: " + std::strerror(errno));
        result = ERROR_CANTREAD;
    } else {
        const bool unchanged = identity.exists
            ? m_seen.exists && m_stamp != 0 && RegistryText::ReadStamp(text) == m_stamp
            : !m_seen.exists;
        if (!unchanged)
            Adopt(text, identity, true);
        if (m_damagedInPlace)
            result = ERROR_REGISTRY_CORRUPT;
        else
            result = WriteFile(RegistryText::Write(m_root, NewRegistryStamp(), m_title), durable);
    }
    close(lock);
    return result;
}

LONG RegistryHive::WriteFile(const std::string &text, bool durable)
{
    const uint64_t stamp = RegistryText::ReadStamp(text);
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
        ok = ok && WriteAll(fd, text.data() + half, text.size() - half) && (!durable || fsync(fd) == 0);
        if (!ok)
            error = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok)
            if (RegistryWriteHook hook = g_registryWriteHook.load())
                hook(RegistryWriteStage::Written);
        if (ok && rename(temporary.c_str(), m_path.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok)
            unlink(temporary.c_str());
    }
    if (error) {
        Report("registry file " + m_path + " cannot be written: " + std::strerror(error));
        return ErrorFromErrno(error);
    }
    // The rename itself must reach the disk for the new file to be the one
    // found after a power cut.
    if (durable) {
        const int folder = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    m_unsynced = !durable;
    m_stamp = stamp;
    m_seen = IdentifyPath(m_path);
    m_pending.clear();
    return ERROR_SUCCESS;
}

} // namespace vn::win32
