/*
 * Adds a waiting list to the request map and hands out work from its front. The held entry stays
 * in the map after Next gives out a copy, so later requests for the target merge into it until it
 * is removed. Where both locks are needed, the queue lock is taken before the map lock; the
 * reverse order could deadlock.
 */
#include "readers/mine/requests/MineRequestQueue.h"

#include "engine/module/LockNow.h"


namespace QuarnAV {

CMineRequestQueue::~CMineRequestQueue()
{
    Clear();
}

// Runs inside Add or Insert, with the map lock already held.
void CMineRequestQueue::OnAdded(CMineRequest* entry)
{
    m_waiting.push_back(entry);
    entry->SetQueued(true);
}

CMineRequest* CMineRequestQueue::Next()
{
    CLockNow queueLock(&m_queueLock);
    CLockNow mapLock(&m_mapLock);
    while (!m_waiting.empty()) {
        CMineRequest* entry = m_waiting.front();
        m_waiting.pop_front();
        entry->SetQueued(false);
        // The entry was removed or replaced while it waited, so the list was its last owner.
        if (!entry->IsInMap()) {
            delete entry;
            continue;
        }
        // The queued flag is already cleared, so Remove returns the entry itself, not a copy. Both
        // locks are entered again here, which a critical section allows on the same thread.
        if (entry->AllRevoked())
            return RemoveLocked(CTargetKey(entry->GetTarget()));
        if (entry->IsTaken())
            continue;
        // Copied before the flag is set, so the reader's copy is not marked taken.
        auto* copy = new CMineRequest(*entry);
        entry->SetTaken(true);
        return copy;
    }
    return nullptr;
}

void CMineRequestQueue::AddLocked(const CBaseRequest& request, LONG id, bool taken)
{
    CLockNow lock(&m_queueLock);
    Add(request, id, taken);
}

void CMineRequestQueue::InsertLocked(CMineRequest* entry)
{
    CLockNow lock(&m_queueLock);
    Insert(entry);
}

CMineRequest* CMineRequestQueue::RemoveLocked(const CTargetKey& key)
{
    CLockNow lock(&m_queueLock);
    return Remove(key);
}

bool CMineRequestQueue::IsEmpty()
{
    CLockNow lock(&m_queueLock);
    return m_waiting.empty();
}

void CMineRequestQueue::Clear()
{
    std::vector<CMineRequest*> held;
    RemoveAll(held);
    for (CMineRequest* entry : held)
        delete entry;
}

void CMineRequestQueue::RemoveAll(std::vector<CMineRequest*>& held)
{
    CLockNow queueLock(&m_queueLock);
    CLockNow mapLock(&m_mapLock);
    // Entries only left in the waiting list were removed from the map already.
    for (CMineRequest* entry : m_waiting) {
        // Must come before TakeAllLocked, so that the entries handed out belong to the caller
        // alone.
        entry->SetQueued(false);
        if (!entry->IsInMap())
            delete entry;
    }
    m_waiting.clear();
    TakeAllLocked(held);
}

} // namespace QuarnAV
