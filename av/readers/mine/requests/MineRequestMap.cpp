/*
 * Keeps entries in two indexes under one lock: by target, which owns them, and by id, which only
 * points at them. Add merges a request into an existing entry or stores a new one and tells the
 * subclass through OnAdded. An entry can also sit in the subclass's waiting list. While its queued
 * flag is set, the code here must not delete it, only clear its in-map flag, and the list destroys
 * it later.
 */
#include "readers/mine/requests/MineRequestMap.h"

#include "readers/mine/requests/BaseRequest.h"
#include "engine/module/LockNow.h"
#include "readers/mine/requests/MineRequestVisitor.h"

namespace QuarnAV {

CMineRequestMap::~CMineRequestMap()
{
    Clear();
}

CMineRequest* CMineRequestMap::Find(const CTargetKey& key) const
{
    auto it = m_targets.find(key);
    return it == m_targets.end() ? nullptr : it->second;
}

void CMineRequestMap::Store(const CTargetKey& key, CMineRequest* entry)
{
    auto it = m_targets.find(key);
    if (it != m_targets.end()) {
        // The replaced entry leaves the id index too.
        CMineRequest* old = it->second;
        // The id index is sorted by id, not by entry, so the whole of it is walked. A pair left
        // behind would point at an entry that may be deleted just below.
        for (auto id = m_ids.begin(); id != m_ids.end();)
            id = id->second == old ? m_ids.erase(id) : std::next(id);
        old->SetInMap(false);
        if (!old->IsQueued())
            delete old;
        it->second = entry;
    } else {
        m_targets.emplace(key, entry);
    }
    entry->SetInMap(true);
}

void CMineRequestMap::Add(const CBaseRequest& request, LONG id, bool taken)
{
    CLockNow lock(&m_mapLock);
    CTargetKey key(request.GetTarget());
    // For a merged request the taken argument is ignored and OnAdded is not called, so the entry
    // does not enter a waiting list a second time.
    if (CMineRequest* entry = Find(key)) {
        entry->AddRequester(id, request.IsOneShot(), request.GetCallback(), request.GetUserValue(),
                            request.GetReaderKey());
        m_ids.emplace(id, entry);
        return;
    }
    // One-shot starts as true because AddRequester can only clear it; the first request then
    // decides its value.
    auto* entry = new CMineRequest(request.GetTarget(), true);
    entry->SetTaken(taken);
    entry->AddRequester(id, request.IsOneShot(), request.GetCallback(), request.GetUserValue(),
                        request.GetReaderKey());
    Store(key, entry);
    m_ids.emplace(id, entry);
    OnAdded(entry);
}

void CMineRequestMap::Insert(CMineRequest* entry)
{
    CLockNow lock(&m_mapLock);
    Store(CTargetKey(entry->GetTarget()), entry);
    std::vector<LONG> ids;
    // Only live ids are indexed, as a revoked request has nothing left to revoke.
    entry->CollectActiveIds(ids);
    for (LONG id : ids)
        m_ids.emplace(id, entry);
    OnAdded(entry);
}

LONG CMineRequestMap::Revoke(LONG id)
{
    CLockNow lock(&m_mapLock);
    LONG count = 0;
    // One id may wait for several targets, so every pair with it is visited. With one entry queued
    // and another already handed out, both are marked but the result is 1.
    auto [first, last] = m_ids.equal_range(id);
    for (auto it = first; it != last; ++it) {
        it->second->RevokeRequester(id);
        if (!it->second->IsQueued())
            ++count;
    }
    // The requests stay in their entries, flagged; only the index forgets the id, so revoking it
    // again returns 0.
    m_ids.erase(first, last);
    return count;
}

CMineRequest* CMineRequestMap::Remove(const CTargetKey& key)
{
    CLockNow lock(&m_mapLock);
    auto it = m_targets.find(key);
    if (it == m_targets.end())
        return nullptr;
    CMineRequest* entry = it->second;
    std::vector<LONG> ids;
    // Live ids are enough here, since Revoke has already taken the revoked ones out of the index.
    entry->CollectActiveIds(ids);
    for (LONG id : ids) {
        auto [first, last] = m_ids.equal_range(id);
        for (auto item = first; item != last; ++item) {
            // The same id may also wait for other targets, so only the pair that points at this
            // entry goes.
            if (item->second == entry) {
                m_ids.erase(item);
                break;
            }
        }
    }
    m_targets.erase(it);
    entry->SetInMap(false);
    // The waiting list still points at the original, so the caller gets a copy. The original, now
    // out of the map, is deleted when the list reaches it.
    if (entry->IsQueued())
        return new CMineRequest(*entry);
    return entry;
}

void CMineRequestMap::MarkTaken(const CTargetKey& key)
{
    CLockNow lock(&m_mapLock);
    if (CMineRequest* entry = Find(key))
        entry->SetTaken(true);
}

bool CMineRequestMap::IsTaken(const CTargetKey& key)
{
    CLockNow lock(&m_mapLock);
    CMineRequest* entry = Find(key);
    return entry && entry->IsTaken();
}

bool CMineRequestMap::CollectIds(const CTargetKey& key, std::vector<LONG>& ids)
{
    CLockNow lock(&m_mapLock);
    CMineRequest* entry = Find(key);
    if (!entry)
        return false;
    entry->CollectActiveIds(ids);
    // True means that the entry exists; ids may have gained nothing if all its requests are
    // revoked.
    return true;
}

void CMineRequestMap::Visit(CMineRequestVisitor& visitor)
{
    // The lock is held for the whole walk, so a visitor must be brief and must not add or remove
    // entries of this map.
    CLockNow lock(&m_mapLock);
    for (auto& [key, entry] : m_targets)
        if (!visitor.Visit(*entry))
            break;
}

bool CMineRequestMap::IsMapEmpty()
{
    CLockNow lock(&m_mapLock);
    return m_targets.empty();
}

void CMineRequestMap::TakeAllLocked(std::vector<CMineRequest*>& held)
{
    for (auto& [key, entry] : m_targets) {
        // Clearing the flag tells the waiting list that an entry still in it no longer belongs to
        // the map.
        entry->SetInMap(false);
        held.push_back(entry);
    }
    m_targets.clear();
    m_ids.clear();
}

void CMineRequestMap::Clear()
{
    CLockNow lock(&m_mapLock);
    std::vector<CMineRequest*> held;
    TakeAllLocked(held);
    // An entry still in a waiting list is destroyed by whoever empties the list.
    for (CMineRequest* entry : held)
        if (!entry->IsQueued())
            delete entry;
}

} // namespace QuarnAV
