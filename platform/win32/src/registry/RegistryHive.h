// One registry file and the tree it holds in memory.
//
// Reads come from memory; before each use the file's identity is compared with
// the one last read, so a change written by another process is picked up.
// Changes apply to memory at once and are kept as a list until the next
// Flush, which, under a lock file, re-reads the file if another writer changed
// it, plays the list onto it, and replaces the file atomically (a new file in
// the same folder, synced, renamed over the old one). Two processes writing at
// once therefore both keep their changes, and a crash at any moment leaves
// either the old file or the new one.
#pragma once
#include <win32/HiveKey.h>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

struct stat;

namespace vn::win32 {

class RegistryHive {
public:
    using Change = std::function<void(RegistryKey &root)>;

    // A read-only hive is the installation's file: never written, locked or
    // set aside.
    RegistryHive(std::string path, bool writable, std::string title);

    const std::string &Path() const { return m_path; }
    bool Writable() const { return m_writable; }

    // Brings the tree up to date with the file when the file changed.
    void Refresh();
    const RegistryKey &Tree() const { return m_root; }
    FILETIME WriteTime() const { return m_writeTime; }

    void Apply(Change change);
    bool Dirty() const { return !m_pending.empty(); }
    // Written since the file last reached the disk for certain.
    bool Unsynced() const { return m_unsynced; }
    // Writes the pending changes; a Win32 error when the file cannot be written
    // (the changes stay pending and are tried again on the next flush). A
    // durable flush also waits until the file and its folder are on the disk;
    // otherwise other processes see the new file at once and the disk gets
    // it when the system writes it back (or at the next durable flush).
    LONG Flush(bool durable = true);

    // Counts every change to any hive's tree in this process, so that views
    // computed from the trees know when they are stale.
    static uint64_t Generation();

    // Drops pending changes and reads the file again on next use.
    void Forget();

private:
    bool m_unsynced { false };
    void SyncToDisk();

    struct FileIdentity {
        bool exists { false };
        dev_t device { 0 };
        ino_t inode { 0 };
        off_t size { 0 };
        int64_t modified { 0 };
        int64_t changed { 0 };
        bool operator==(const FileIdentity &) const = default;
    };

    static FileIdentity IdentityOf(const struct stat &st);
    static FileIdentity Identify(int fd);
    static FileIdentity IdentifyPath(const std::string &path);
    // The whole file and the identity of what was read; false on a read error.
    bool ReadFile(std::string &text, FileIdentity &identity) const;
    void Load();
    // Parses text into the tree, or sets a damaged file aside (writable hives)
    // and starts empty. lockHeld: the caller holds the lock file.
    void Adopt(const std::string &text, const FileIdentity &identity, bool lockHeld);
    void Replay();
    bool SetAside(const std::string &reason);
    void Report(const std::string &message) const;
    int Lock() const;
    void RemoveStaleTemporaries() const;
    LONG WriteFile(const std::string &text, bool durable);
    void TouchWriteTime();

    std::string m_path;
    std::string m_folder;
    bool m_writable;
    std::string m_title;
    RegistryKey m_root;
    std::vector<Change> m_pending;
    FileIdentity m_seen;
    bool m_loaded { false };
    bool m_damagedInPlace { false }; // damaged and could not be set aside: never overwritten
    uint64_t m_stamp { 0 };
    FILETIME m_writeTime {};
    FileIdentity m_reportedDamage; // a read-only file's damage is told once
    uint64_t m_temporaryCounter { 0 };
};

} // namespace vn::win32
