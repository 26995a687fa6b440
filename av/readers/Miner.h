// The base of the reader threads the mine thread starts. A reader owns one media
// target (a file and stream, or a file for the stream-description reader); the mine
// hands it requests, and its thread drains them one at a time: revoked ones are
// answered, ones the mine can now answer from held results are dropped, the rest go
// to Serve. Subclasses serve; the base keeps the contract with the mine.
#pragma once

#include "readers/mine/requests/MineRequestQueue.h"

#include "engine/time/TRange.h"

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>

#include <atomic>
#include <memory>

// The statuses readers deliver besides those of the mine: the source cannot be
// opened; the target is not of the reader's kind.
#ifndef OLE_E_ADVF
#define OLE_E_ADVF _HRESULT_TYPEDEF_(0x80040001L)
#endif
#ifndef OLE_E_ADVISENOTSUPPORTED
#define OLE_E_ADVISENOTSUPPORTED _HRESULT_TYPEDEF_(0x80040003L)
#endif
// The code of a result that no queued request asked for.
#ifndef MINE_S_UNREQUESTED
#define MINE_S_UNREQUESTED _HRESULT_TYPEDEF_(0x00040001L)
#endif

namespace QuarnAV {

class CBitmapAllocator;

class CMiner : public QCWorkerThread
{
public:
    explicit CMiner(CMineThread* owner, CBitmapAllocator* allocator = nullptr);
    ~CMiner() override;

    // From the mine thread: takes ownership of the request, remembers its target and
    // the client key, and wakes the reader.
    void AddRequest(CMineRequest* request, ULONG clientKey);
    // Not retired, the same kind, stream and format as the target last handed in, and
    // a live subscriber of the request carries this reader's client key.
    virtual bool CanServe(const CMineRequest& request) const;
    // Nothing waits in the queue, or the loop has ended for good.
    virtual bool IsIdle() const;
    // A retired reader takes no new requests but finishes those it has.
    void SetRetired() { m_retired = true; }
    bool IsRetired() const { return m_retired; }
    ULONG GetClientKey() const { return m_clientKey; }
    // Aborts and waits for the thread without a time limit.
    void StopAndWait();

    void Go() override;

protected:
    // Serves one request and ends with exactly one Deliver for it.
    virtual void Serve(CMineRequest* request) = 0;

    // Hands the result (or the failure, with no result) to the mine, which answers the
    // subscribers on this thread and frees the request. A reader that has been told to
    // stop drops the request instead: the mine answers everything it still holds.
    void Deliver(CMineRequest* request, HRESULT status, Kernel::CRefCount* result, const CTRange& range);
    // For a result nobody asked for yet: answers the queued request of the target, or
    // hands the result to the mine as unrequested (MINE_S_UNREQUESTED).
    void DeliverForTarget(const CMineRequestTarget& target, Kernel::CRefCount* result, const CTRange& range);

    // After this every further request is answered with OLE_E_NOTRUNNING unserved.
    void SetSourceFailed() { m_sourceFailed = true; }
    bool HasSourceFailed() const { return m_sourceFailed; }

    // Waits for a request or the abort; WAIT_FAILED ends the loop.
    virtual DWORD WaitForWork();

    CMineThread* GetOwner() const { return m_owner; }
    CBitmapAllocator* GetAllocator() const { return m_allocator; }

    // For readers with a loop of their own (the DirectShow readers keep a
    // request taken until a delivery for its target answers it).
    bool IsAborting() const;
    CMineRequestQueue& GetQueue() { return m_queue; }
    CCriticalSection& GetReaderLock() const { return m_lock; }
    HANDLE GetRequestEvent() const { return m_requestEvent; }

private:
    void Drain();
    // The loop cannot wait any more: what is queued is failed, and so is whatever
    // comes later.
    void EndOnFailedWait();

    CMineThread* m_owner;
    CBitmapAllocator* m_allocator;
    HANDLE m_requestEvent;
    mutable CCriticalSection m_lock;
    CMineRequestQueue m_queue;
    std::unique_ptr<CMineRequestTarget> m_target;
    ULONG m_clientKey { 0 };
    std::atomic<bool> m_retired { false };
    std::atomic<bool> m_sourceFailed { false };
    std::atomic<bool> m_loopEnded { false };
};

} // namespace QuarnAV
