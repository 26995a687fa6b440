// The requests that wait for a reader, in three queues by priority under one lock.
// Subclasses add a cache and answer, through TryCache, whether a target can be
// answered without reading.
#pragma once

#include "readers/mine/requests/MineRequestQueue.h"

#include <list>
#include <vector>

namespace QuarnAV {

class CBaseProvider
{
public:
    static constexpr int PriorityCount = 3;

    CBaseProvider() = default;
    CBaseProvider(const CBaseProvider&) = delete;
    CBaseProvider& operator=(const CBaseProvider&) = delete;
    virtual ~CBaseProvider() = default;

    // The next target for a reader, highest priority first; the caller owns it.
    CMineRequest* GetNextRequest();
    // True when nothing needs to be read for the entry's target: its waiting requests
    // were answered from the cache (or every one was revoked).
    bool ServeFromCache(const CMineRequest& entry);
    // Answers every waiting request with OLE_E_NOCONNECTION, so that nothing a client
    // handed over with a request stays unanswered.
    void ClearRequests();

    // Completes each entry with the result, then destroys it. No lock may be held.
    static void CompleteAll(std::list<CMineRequest*>& entries, LONG result);

protected:
    // These four expect the caller to hold the provider lock.
    // False, and nothing queued, for a priority of 3 or more.
    bool AddRequest(const CBaseRequest& request, LONG id);
    bool CollectRequestIds(const CTargetKey& key, std::vector<LONG>& ids);
    // Lowest priority first; the caller owns what it gets.
    void TakeRequests(const CTargetKey& key, std::list<CMineRequest*>& out);
    LONG RevokeRequest(LONG id);

    // Attach every id to a cached result of the entry's target and answer true, or
    // answer false and change nothing. The caller holds the provider lock.
    virtual bool TryCache(const CMineRequest& entry, const std::vector<LONG>& ids) = 0;

    CCriticalSection m_providerLock;

private:
    CMineRequestQueue m_queues[PriorityCount];
};

} // namespace QuarnAV
