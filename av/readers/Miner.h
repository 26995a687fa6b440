// The base of the reader threads the mine thread starts. A reader is given entries
// (copies of the mine's waiting targets) one at a time; for each it asks whether the
// mine can now answer from held results, reads otherwise, and delivers through the
// mine thread. Subclasses read; the base keeps the contract with the mine.
#pragma once

#include "readers/mine/MineRequestQueue.h"

#include "engine/time/TRange.h"

#include <Common/WorkerThread.h>
#include <Kernel/Ptr.h>

#include <atomic>
#include <memory>

namespace QuarnAV {

class CBitmapAllocator;

class CMiner : public QCWorkerThread
{
public:
    CMiner(CMineThread* mine, CBitmapAllocator* allocator = nullptr);
    ~CMiner() override;

    // Takes ownership of the entry and wakes the reader.
    void AddRequest(CMineRequest* entry, ULONG readerKey);
    // Not stale, the same kind, stream and format as the target last given, and a
    // live request of the entry carries this reader's key.
    bool CanHandle(const CMineRequest& entry);
    // Nothing to do: the work event is not signalled.
    bool IsIdle() const;
    void SetStale() { m_stale = true; }
    bool IsStale() const { return m_stale; }
    ULONG GetReaderKey() const { return m_readerKey; }

    void Go() override;

protected:
    // Reads the entry's target: a result of 0 with the object (a frame, or stream
    // descriptions) and the range it covers (empty: the target's own), or a negative
    // failure.
    virtual LONG Read(const CMineRequest& entry, Kernel::CPtr<Kernel::CRefCount>& object, CTRange& range) = 0;

    // After this every further entry is answered with OLE_E_NOTRUNNING.
    void SetFailed() { m_failed = true; }
    bool HasFailed() const { return m_failed; }

    CMineThread* GetMine() const { return m_mine; }
    CBitmapAllocator* GetAllocator() const { return m_allocator; }
    CMineRequestQueue& GetQueue() { return m_queue; }

private:
    void Serve(CMineRequest* entry);
    bool IsAborting() const;

    CMineThread* m_mine;
    CBitmapAllocator* m_allocator;
    HANDLE m_workEvent;
    CCriticalSection m_lock;
    CMineRequestQueue m_queue;
    std::unique_ptr<CMineRequestTarget> m_target;
    ULONG m_readerKey { 0 };
    std::atomic<bool> m_stale { false };
    std::atomic<bool> m_failed { false };
};

} // namespace QuarnAV
