// Open files behind handles.
#pragma once
#include "FileInternal.h"
#include "ShareTable.h"
#include "kernel/Kernel.h"

namespace vn::files {

class File : public vn::kernel::Waitable {
public:
    File(int fd, bool canRead, bool canWrite, bool canDelete, bool ownsFd);
    ~File() override;

    // A file is signalled whenever no I/O is pending, which here is always.
    bool IsSignalledFor(const vn::kernel::Thread &) const override { return true; }
    bool TryAcquire(vn::kernel::Thread &, bool &) override { return true; }

    const int m_fd;
    const bool m_canRead;
    const bool m_canWrite;
    const bool m_canDelete;
    const bool m_ownsFd;
    bool m_claimed = false;  // holds a claim in the share table
};

// Whether a view of a mapping of this file is mapped now.
bool IsMapped(dev_t dev, ino_t ino);

} // namespace vn::files
