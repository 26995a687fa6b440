// One registry file and the tree it holds in memory.
//
// Reads come from memory; before each use the identities of the file and of
// its journal are compared with the ones last read, so a change written by
// another process is picked up: a new file is read whole, a grown journal
// from where it was last read.
// Changes apply to memory at once and are kept as a list until the next
// Flush, which, under a lock file, catches up with what other writers wrote
// and then writes the list as one record at the end of the journal, so that a
// write costs what it changes, not what the file holds. A durable flush
// (RegFlushKey, exit), or a journal grown as large as the file, folds
// everything into a new file instead, replaced atomically (a new file in the
// same folder, synced, renamed over the old one). Two processes writing at
// once therefore both keep their changes, and a crash at any moment leaves the
// old file or the new one, and a journal whose last record is whole or is
// dropped as never written.
#pragma once
#include <win32/HiveKey.h>
#include <cstdint>
#include <string>
#include <sys/types.h>

struct stat;

namespace vn::win32 {

class RegistryHive {
public:
    // A read-only hive is the installation's file: never written, locked or
    // set aside.
    RegistryHive(std::string path, bool writable, std::string title);

    const std::string &Path() const { return m_path; }
    bool Writable() const { return m_writable; }

    // Brings the tree up to date with the file when the file changed.
    void Refresh();
    const HiveKey &Tree() const { return m_root; }
    FILETIME WriteTime() const { return m_writeTime; }

    void Apply(RegistryChange change);
    bool Dirty() const { return !m_pending.empty() || m_foldJournal; }
    // Written since the file last reached the disk for certain.
    bool Unsynced() const { return m_unsynced || m_foldJournal; }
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
    // and starts empty; then adds the journal. lockHeld: the caller holds the
    // lock file.
    void Adopt(const std::string &text, const FileIdentity &identity, bool lockHeld);
    void Replay();
    bool SetAside(const std::string &reason);
    // A free name for a damaged file set aside.
    static std::string AsideName(const std::string &path);

    // The journal as far as it was read into the tree.
    struct JournalState {
        FileIdentity file;
        size_t end { 0 };       // bytes read
        bool follows { false }; // it goes on from the file read
        bool records { false }; // it holds changes
    };
    std::string JournalPath() const { return m_path + ".journal"; }
    // Reads what the journal gained into the tree; false when the tree must be
    // read afresh instead (another process replaced the journal, or its new
    // records must come before changes still pending here). Under the lock a
    // record a dead writer left unfinished is cut off.
    bool CatchUpJournal(bool lockHeld, bool pendingApplied);
    void SetJournalAside(const FileIdentity &journal, const std::string &reason, bool lockHeld);
    LONG AppendToJournal(const std::string &record);
    // Writes the whole tree as a new file; the journal is then left over.
    LONG FoldJournal(bool durable);
    void Report(const std::string &message) const;
    int Lock() const;
    void RemoveStaleTemporaries() const;
    LONG WriteFile(const std::string &text, bool durable);
    // Writes text as a new file beside the hive file and renames it to
    // target; syncFolder also waits until the rename is on the disk.
    LONG ReplaceFile(const std::string &target, const std::string &text, bool syncFolder, FileIdentity &written);
    void TouchWriteTime();

    std::string m_path;
    std::string m_folder;
    bool m_writable;
    std::string m_title;
    HiveKey m_root;
    std::vector<RegistryChange> m_pending;
    FileIdentity m_seen;
    bool m_loaded { false };
    bool m_damagedInPlace { false }; // damaged and could not be set aside: never overwritten
    uint64_t m_stamp { 0 };
    FILETIME m_writeTime {};
    FileIdentity m_reportedDamage; // a read-only file's damage is told once
    uint64_t m_temporaryCounter { 0 };
    JournalState m_journal;
    bool m_foldJournal { false }; // a damaged journal was set aside: its whole records need a new file
};

} // namespace vn::win32
