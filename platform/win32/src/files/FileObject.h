// Open files behind handles, and the sharing rules between them.
#pragma once
#include "FileInternal.h"
#include "kernel/Kernel.h"

namespace vn::files {

class File : public vn::kernel::Waitable {
public:
    File(int fd, std::string path, bool canRead, bool canWrite, bool canDelete, DWORD share, bool ownsFd);
    ~File() override;

    // A file is signalled whenever no I/O is pending, which here is always.
    bool IsSignalledFor(const vn::kernel::Thread &) const override { return true; }
    bool TryAcquire(vn::kernel::Thread &, bool &) override { return true; }

    const int m_fd;
    const bool m_canRead;
    const bool m_canWrite;
    const bool m_canDelete;
    const DWORD m_share;
    const bool m_ownsFd;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_registered = false;
};

// The sharing registry: every open file of this process by its identity.
struct Sharing {
    // Held across a check and the open that depends on it.
    static std::mutex &Lock();
    // Whether a new open with this access and share mode is compatible with
    // the opens there are (with Lock held).
    static bool Compatible(dev_t dev, ino_t ino, bool read, bool write, bool del, DWORD share);
    // Registers the file (with Lock held); a delete-on-close file is removed
    // when the last open of it closes.
    static void Register(File &file, const std::string &path, bool deleteOnClose);
    // The file was renamed: its delete-on-close entry follows it.
    static void Renamed(dev_t dev, ino_t ino, const std::string &newPath);
};

// Whether a view of a mapping of this file is mapped now.
bool IsMapped(dev_t dev, ino_t ino);

} // namespace vn::files
