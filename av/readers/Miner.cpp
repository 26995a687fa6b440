#include "readers/Miner.h"

#include "engine/module/LockNow.h"
#include "readers/mine/MineThread.h"

#include <windows.h>

namespace QuarnAV {

CMiner::CMiner(CMineThread* mine, CBitmapAllocator* allocator)
    : m_mine(mine), m_allocator(allocator), m_workEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CMiner::~CMiner()
{
    // The body uses this object's members: it must end before they go.
    Abort();
    WaitUntilFinished(INFINITE);
    CloseHandle(m_workEvent);
}

void CMiner::AddRequest(CMineRequest* entry, ULONG readerKey)
{
    CLockNow lock(&m_lock);
    m_target.reset(entry->GetTarget().BaseClone());
    m_readerKey = readerKey;
    m_queue.InsertLocked(entry);
    SetEvent(m_workEvent);
}

bool CMiner::CanHandle(const CMineRequest& entry)
{
    if (m_stale)
        return false;
    CLockNow lock(&m_lock);
    const CMineRequestTarget& target = entry.GetTarget();
    return m_target && m_target->GetType() == target.GetType() && m_target->IsEqualStream(target)
        && m_target->IsEqualFormat(target) && entry.HasActiveKey(m_readerKey);
}

bool CMiner::IsIdle() const
{
    return WaitForSingleObject(m_workEvent, 0) != WAIT_OBJECT_0;
}

bool CMiner::IsAborting() const
{
    return WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

void CMiner::Go()
{
    const HANDLE handles[2] = { m_hAbortEvent, m_workEvent };
    for (;;) {
        DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woke == WAIT_FAILED || IsAborting())
            return;
        while (CMineRequest* entry = m_queue.Next()) {
            Serve(entry);
            if (IsAborting())
                return;
        }
        bool idle = false;
        {
            CLockNow lock(&m_lock);
            if (m_queue.IsEmpty()) {
                ResetEvent(m_workEvent);
                idle = true;
            }
        }
        // An entry that found every reader busy waits for a reader to be free.
        if (idle)
            m_mine->WakeUp();
    }
}

void CMiner::Serve(CMineRequest* entry)
{
    // Later copies of the same target are answered by this one's delivery.
    delete m_queue.RemoveLocked(CTargetKey(entry->GetTarget()));
    const CTRange none;
    if (entry->AllRevoked()) {
        m_mine->Deliver(entry, OLE_E_NOCONNECTION, nullptr, none);
        return;
    }
    if (m_failed) {
        m_mine->Deliver(entry, OLE_E_NOTRUNNING, nullptr, none);
        return;
    }
    if (m_mine->ServeFromCache(*entry)) {
        delete entry;
        return;
    }
    Kernel::CPtr<Kernel::CRefCount> object;
    CTRange range;
    LONG result = Read(*entry, object, range);
    if (IsAborting()) {
        // Stopped mid-read: the mine is closing and answers the entry's requests itself.
        delete entry;
        return;
    }
    if (result < 0)
        object.Reset();
    else if (!object)
        result = E_FAIL;
    m_mine->Deliver(entry, result, object.Get(), range);
}

} // namespace QuarnAV
