// Entries by target, found again by request id. One entry per target; the map owns
// the entries it holds.
#pragma once

#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/TargetKey.h"

#include <afxmt.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace QuarnAV {

class CMineRequestMap
{
public:
    CMineRequestMap() = default;
    CMineRequestMap(const CMineRequestMap&) = delete;
    CMineRequestMap& operator=(const CMineRequestMap&) = delete;
    virtual ~CMineRequestMap();

    // Merges the request into its target's entry, or makes the entry (taken as told).
    void Add(const CBaseRequest& request, LONG id, bool taken);
    // Takes ownership; an entry of an equal target is replaced.
    void Insert(CMineRequest* entry);
    // Marks the id's requests revoked; counts those whose entries are not waiting.
    LONG Revoke(LONG id);
    // The caller owns the result: the entry itself, or a copy when the entry is still
    // in a waiting list (which discards it later).
    CMineRequest* Remove(const CTargetKey& key);
    void MarkTaken(const CTargetKey& key);
    bool IsTaken(const CTargetKey& key);
    // False when the target has no entry; else appends its live ids.
    bool CollectIds(const CTargetKey& key, std::vector<LONG>& ids);
    void Visit(CMineRequestVisitor& visitor);
    bool IsMapEmpty();
    // Destroys every entry without answering.
    void Clear();

protected:
    virtual void OnAdded(CMineRequest* /*entry*/) {}
    // Both run under the map lock.
    void Store(const CTargetKey& key, CMineRequest* entry);
    CMineRequest* Find(const CTargetKey& key) const;
    // Empties both indexes, handing out the held entries.
    void TakeAllLocked(std::vector<CMineRequest*>& held);

    CCriticalSection m_mapLock;

private:
    std::unordered_map<CTargetKey, CMineRequest*, CTargetKey::Hash> m_targets;
    std::multimap<LONG, CMineRequest*> m_ids;
};

} // namespace QuarnAV
