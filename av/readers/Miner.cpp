/*
 * Runs the request loop of a reader thread. AddRequest queues a request and sets the event, Go
 * wakes and lets Drain empty the queue, and Deliver passes outcomes to the mine. The event is
 * reset under the same lock that guards adding, and only with the queue empty, so a request added
 * meanwhile is not slept through.
 */
#include "readers/Miner.h"

#include "engine/module/LockNow.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/MineRequestTarget.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/TargetKey.h"

#include <windows.h>

namespace QuarnAV {

CMiner::CMiner(CMineThread* owner, CBitmapAllocator* allocator)
    : m_owner(owner), m_allocator(allocator), m_requestEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CMiner::~CMiner()
{
    // The body uses this object's members: it must end before they go. Requests still
    // queued are freed with the queue, unanswered: the mine answers them itself.
    StopAndWait();
    CloseHandle(m_requestEvent);
}

// A subclass whose Serve uses its own members has to call this in its own destructor: when ~CMiner
// calls it, the derived part is already gone while the thread may still be running.
void CMiner::StopAndWait()
{
    Abort();
    WaitUntilFinished(INFINITE);
}

void CMiner::AddRequest(CMineRequest* request, ULONG clientKey)
{
    bool ended = false;
    {
        CLockNow lock(&m_lock);
        // Read under the lock under which EndOnFailedWait sets it: a request is either queued in
        // time to be failed there or refused here.
        ended = m_loopEnded;
        if (!ended) {
            // A clone, since the request may be freed while CanServe still compares against its
            // target.
            m_target.reset(request->GetTarget().BaseClone());
            m_clientKey = clientKey;
            m_queue.InsertLocked(request);
            SetEvent(m_requestEvent);
        }
    }
    // Nothing would ever serve it here.
    if (ended && m_owner)
        m_owner->Deliver(request, E_FAIL, nullptr, CTRange());
    else if (ended)
        delete request;
}

bool CMiner::CanServe(const CMineRequest& request) const
{
    if (m_retired || m_loopEnded)
        return false;
    CLockNow lock(&m_lock);
    const CMineRequestTarget& target = request.GetTarget();
    return m_target && m_target->GetType() == target.GetType() && m_target->IsEqualStream(target)
        && m_target->IsEqualFormat(target) && request.HasActiveKey(m_clientKey);
}

bool CMiner::IsIdle() const
{
    // The event stays set until Go has found the queue empty, so a reader still serving its last
    // request is not idle.
    return m_loopEnded || WaitForSingleObject(m_requestEvent, 0) != WAIT_OBJECT_0;
}

bool CMiner::IsAborting() const
{
    return WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

DWORD CMiner::WaitForWork()
{
    // With both signalled the wait reports the request event, the lower index, so Go tests the
    // abort separately.
    const HANDLE handles[2] = { m_requestEvent, m_hAbortEvent };
    return WaitForMultipleObjects(2, handles, FALSE, INFINITE);
}

void CMiner::Go()
{
    for (;;) {
        if (WaitForWork() == WAIT_FAILED) {
            EndOnFailedWait();
            return;
        }
        if (IsAborting())
            return;
        Drain();
        bool idle = false;
        {
            CLockNow lock(&m_lock);
            if (m_queue.IsEmpty()) {
                ResetEvent(m_requestEvent);
                idle = true;
            }
        }
        // A request that found every reader busy waits for one to be free.
        if (idle && m_owner)
            m_owner->WakeUp();
    }
}

void CMiner::Drain()
{
    const CTRange none;
    while (CMineRequest* request = m_queue.Next()) {
        // Later requests of the same target are answered by this one's delivery.
        delete m_queue.RemoveLocked(CTargetKey(request->GetTarget()));
        // The order matters: an abort outranks every answer, and revoked requests or a failed
        // source are settled before the cache or Serve is tried. Each branch gives the request
        // away, so it must not be used afterwards.
        if (IsAborting())
            delete request;
        else if (request->AllRevoked())
            Deliver(request, OLE_E_NOCONNECTION, nullptr, none);
        else if (m_sourceFailed)
            Deliver(request, OLE_E_NOTRUNNING, nullptr, none);
        else if (m_owner && m_owner->ServeFromCache(*request))
            delete request;
        else
            Serve(request);
    }
}

void CMiner::EndOnFailedWait()
{
    {
        CLockNow lock(&m_lock);
        // Set before the queue is emptied, so AddRequest can add nothing behind the loop below.
        m_loopEnded = true;
    }
    while (CMineRequest* request = m_queue.Next()) {
        delete m_queue.RemoveLocked(CTargetKey(request->GetTarget()));
        Deliver(request, E_FAIL, nullptr, CTRange());
    }
    if (m_owner)
        m_owner->WakeUp();
}

void CMiner::Deliver(CMineRequest* request, HRESULT status, Kernel::CRefCount* result, const CTRange& range)
{
    if (IsAborting() || !m_owner)
        delete request;
    else
        m_owner->Deliver(request, status, result, range);
    CLockNow lock(&m_lock);
    // Makes Go look at the queue once more; finding it empty, it calls WakeUp, and the mine can
    // use the free reader.
    SetEvent(m_requestEvent);
}

void CMiner::DeliverForTarget(const CMineRequestTarget& target, Kernel::CRefCount* result, const CTRange& range)
{
    CMineRequest* queued = nullptr;
    {
        CLockNow lock(&m_lock);
        // Taken out under the lock but delivered outside it, so the mine is not called with the
        // lock held.
        queued = m_queue.RemoveLocked(CTargetKey(target));
    }
    if (queued)
        Deliver(queued, S_OK, result, range);
    else
        Deliver(new CMineRequest(target, true), MINE_S_UNREQUESTED, result, range);
}

} // namespace QuarnAV
