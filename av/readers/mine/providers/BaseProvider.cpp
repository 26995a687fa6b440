/*
 * Keeps waiting requests by target and priority and sees that they are answered together. A reader
 * gets an entry from GetNextRequest, may settle it through ServeFromCache, and otherwise reads;
 * the subclass then collects the waiting entries with TakeRequests. Entries are taken out under
 * the provider lock but completed after it is released.
 */
#include "readers/mine/providers/BaseProvider.h"

#include "readers/mine/requests/BaseRequest.h"
#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CBaseProvider::AddRequest(const CBaseRequest& request, LONG id)
{
    const int priority = request.GetPriority();
    if (priority >= PriorityCount)
        return false;
    CTargetKey key(request.GetTarget());
    // A reader may already have this target from another queue. The new entry is then queued as
    // taken, so that the target is not read twice.
    bool taken = false;
    for (int i = 0; i < PriorityCount; ++i)
        if (i != priority && m_queues[i].IsTaken(key))
            taken = true;
    m_queues[priority].AddLocked(request, id, taken);
    return true;
}

CMineRequest* CBaseProvider::GetNextRequest()
{
    CLockNow lock(&m_providerLock);
    for (int i = PriorityCount - 1; i >= 0; --i) {
        CMineRequest* entry = m_queues[i].Next();
        if (!entry)
            continue;
        // An entry whose requests were all revoked is answered, not read: lower queues
        // still hand out the target. Otherwise they must not hand it out again.
        if (entry->AllRevoked())
            return entry;
        CTargetKey key(entry->GetTarget());
        for (int j = i; j >= 0; --j)
            m_queues[j].MarkTaken(key);
        return entry;
    }
    return nullptr;
}

bool CBaseProvider::CollectRequestIds(const CTargetKey& key, std::vector<LONG>& ids)
{
    bool found = false;
    // CollectIds stands first so that it runs for every queue; the other way round, the first hit
    // would skip the rest.
    for (int i = PriorityCount - 1; i >= 0; --i)
        found = m_queues[i].CollectIds(key, ids) || found;
    return found;
}

void CBaseProvider::TakeRequests(const CTargetKey& key, std::list<CMineRequest*>& out)
{
    for (auto& queue : m_queues)
        if (CMineRequest* entry = queue.RemoveLocked(key))
            out.push_back(entry);
}

LONG CBaseProvider::RevokeRequest(LONG id)
{
    LONG first = 0;
    for (auto& queue : m_queues) {
        LONG count = queue.Revoke(id);
        // The result is the first positive count, not a sum: counts of 0, 2 and 1 give 2. The
        // later queues are still revoked.
        if (first == 0 && count > 0)
            first = count;
    }
    return first;
}

void CBaseProvider::ClearRequests()
{
    std::vector<CMineRequest*> held;
    {
        CLockNow lock(&m_providerLock);
        for (auto& queue : m_queues)
            queue.RemoveAll(held);
    }
    std::list<CMineRequest*> entries(held.begin(), held.end());
    CompleteAll(entries, OLE_E_NOCONNECTION);
}

bool CBaseProvider::ServeFromCache(const CMineRequest& entry)
{
    std::list<CMineRequest*> taken;
    {
        CLockNow lock(&m_providerLock);
        CTargetKey key(entry.GetTarget());
        std::vector<LONG> ids;
        // No entry is left for the target, so it has been answered already and there is nothing to
        // read.
        if (!CollectRequestIds(key, ids))
            return true;
        // Entries without active ids need no cached result and are just completed. Collecting,
        // attaching and taking share one lock, or a request added in between would be completed
        // with nothing attached to its id.
        if (!ids.empty() && !TryCache(entry, ids))
            return false;
        TakeRequests(key, taken);
    }
    CompleteAll(taken, 0);
    return true;
}

void CBaseProvider::CompleteAll(std::list<CMineRequest*>& entries, LONG result)
{
    for (CMineRequest* entry : entries) {
        entry->Complete(result);
        delete entry;
    }
    entries.clear();
}

} // namespace QuarnAV
