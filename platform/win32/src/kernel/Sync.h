// Events and semaphores, which may live in shared memory, and the registry of
// named objects.
#pragma once
#include "SharedSegment.h"

namespace vn::kernel {

class Event : public Waitable {
public:
    Event(bool manualReset, bool initialState);
    explicit Event(std::unique_ptr<SharedSegment> segment);

    bool IsSignalledFor(const Thread &) const override { return m_state->load() != 0; }
    bool TryAcquire(Thread &, bool &) override;
    void Unacquire(Thread &) override;

    // With WaitLock held; call NotifyOthers after releasing it.
    void SetLocked();
    void ResetLocked() { m_state->store(0); }
    void NotifyOthers();

private:
    const bool m_manual;
    std::atomic<int> m_local { 0 };
    std::atomic<int> *m_state = &m_local;
    std::unique_ptr<SharedSegment> m_segment;
    std::unique_ptr<SharedWatch> m_watch;  // last: stopped before the segment goes
};

class Semaphore : public Waitable {
public:
    Semaphore(LONG initial, LONG maximum);
    explicit Semaphore(std::unique_ptr<SharedSegment> segment);

    bool IsSignalledFor(const Thread &) const override { return m_count->load() > 0; }
    bool TryAcquire(Thread &, bool &) override;
    void Unacquire(Thread &) override;

    // With WaitLock held; returns the Win32 error (0 on success).
    DWORD ReleaseLocked(LONG count, LONG *previous);
    void NotifyOthers();

private:
    LONG m_maximum;
    std::atomic<int> m_local { 0 };
    std::atomic<int> *m_count = &m_local;
    std::unique_ptr<SharedSegment> m_segment;
    std::unique_ptr<SharedWatch> m_watch;
};

// Returns a handle to the object of that name in this process, or to the one
// make gives (make sets existed when the object already existed in another
// process, and returns nullptr with the last error set when it fails).
// Without a name, make is called for a new unnamed object. When create is
// set the last error is ERROR_ALREADY_EXISTS or ERROR_SUCCESS.
using MakeNamed = std::function<std::shared_ptr<Object>(const std::wstring &key, bool &existed)>;
HANDLE NamedObject(const wchar_t *name, Kind kind, bool create, const MakeNamed &make);

} // namespace vn::kernel
