// Named kernel objects shared between processes of this user.
//
// Each is a POSIX shared-memory segment: a header page with the object's
// kind and state (and, for file mappings, the data after it). Every process
// that holds the object keeps a shared flock on the segment, so a segment
// nobody holds (left behind by a process that died) is recognised as stale
// and made anew, and the last process to close it removes the name. Opening,
// creating and closing are serialised by one lock file per user.
//
// The objects are private to their user: the segment names hold the user
// id, segments are mode 0600, and a segment of the name that another user
// owns is refused (ERROR_ACCESS_DENIED), so no other user can open or signal
// them.
#pragma once
#include "Kernel.h"

#include <cstdint>
#include <thread>

namespace vn::kernel {

enum class SharedKind : uint32_t { Event = 1, Semaphore = 2, Mapping = 3, Mutex = 4 };

struct SharedHeader {
    uint32_t magic;
    uint32_t kind;
    std::atomic<int> state;  // event: 0 or 1; semaphore: the count; mutex: 1 while owned or abandoned
    int32_t maximum;         // semaphore
    uint32_t manualReset;    // event
    std::atomic<int> seq;    // bumped on every change; a futex word
    uint64_t dataSize;       // mapping
};

class SharedSegment {
public:
    static constexpr size_t kHeaderSize = 4096;

    // Opens the segment of that name, creating it when create is set (init
    // then fills in the new header). Returns nullptr with error set:
    // ERROR_FILE_NOT_FOUND when it does not exist and may not be created,
    // ERROR_INVALID_HANDLE when the name belongs to another kind of object,
    // others when shared memory cannot be used at all.
    static std::unique_ptr<SharedSegment> Open(const std::wstring &name, SharedKind kind, bool create,
                                               uint64_t dataSize, const std::function<void(SharedHeader &)> &init,
                                               bool &existed, DWORD &error);
    ~SharedSegment();

    SharedHeader &header() const { return *m_header; }
    int fd() const { return m_fd; }
    // Wakes every process watching the segment.
    void Notify();

    // The ownership of a shared mutex: a lock on the segment's first byte,
    // held by one process at a time and dropped by the kernel when the
    // holder ends. Neither waits.
    bool TryLockOwnership();
    void UnlockOwnership();
    bool OwnershipHeldElsewhere() const;

private:
    SharedSegment() = default;
    int m_fd = -1;
    SharedHeader *m_header = nullptr;
    std::string m_name;
};

// Runs a thread that, whenever another process changes the segment, gives
// this process's waiters on the owner a chance. With pollEvery (ms), it also
// looks that often while there are waiters, and now and then otherwise: an
// owner that ends without a word is noticed that way. Destroy before the
// segment.
class SharedWatch {
public:
    SharedWatch(SharedSegment &segment, Waitable &owner, int pollEvery = 0);
    ~SharedWatch();

private:
    SharedSegment &m_segment;
    Waitable &m_owner;
    const int m_pollEvery;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace vn::kernel
