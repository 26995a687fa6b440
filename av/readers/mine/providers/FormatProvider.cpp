/*
 * Answers requests for stream descriptions from the shared cache or queues them for a reader.
 * Deliver stores what the reader found for the waiting ids and then completes their requests, so
 * the description is in place when a client is told.
 */
#include "readers/mine/providers/FormatProvider.h"

#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/requests/FormatRequest.h"
#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CFormatProvider::Request(const CFormatRequest& request, LONG id)
{
    // Lookup and queuing share the lock, or a delivery in between would leave this request waiting
    // for a file just described.
    CLockNow lock(&m_providerLock);
    if (CFormatCache::Instance().Attach(request.GetTarget(), id))
        return true;
    AddRequest(request, id);
    return false;
}

bool CFormatProvider::TryCache(const CMineRequest& entry, const std::vector<LONG>& ids)
{
    const auto& target = static_cast<const CFormatRequestTarget&>(entry.GetTarget());
    CFormatCache& cache = CFormatCache::Instance();
    // The first id decides whether the cache can answer. ids must not be empty, which
    // ServeFromCache ensures.
    if (!cache.Attach(target, ids.front()))
        return false;
    for (size_t i = 1; i < ids.size(); ++i)
        cache.Attach(target, ids[i]);
    return true;
}

void CFormatProvider::Deliver(const CMineRequest& entry, CMediaFileStreamsInfo* info, LONG result)
{
    std::list<CMineRequest*> taken;
    {
        CLockNow lock(&m_providerLock);
        TakeRequests(CTargetKey(entry.GetTarget()), taken);
        // Without a description nothing is stored, but the waiting requests are still completed
        // with the result.
        if (!taken.empty() && info) {
            std::vector<LONG> ids;
            for (CMineRequest* waiting : taken)
                waiting->CollectActiveIds(ids);
            CFormatCache::Instance().Store(static_cast<const CFormatRequestTarget&>(entry.GetTarget()), ids, info);
        }
    }
    CompleteAll(taken, result);
}

Kernel::CPtr<CMediaFileStreamsInfo> CFormatProvider::Fetch(LONG id)
{
    return CFormatCache::Instance().Take(id);
}

LONG CFormatProvider::Revoke(LONG id)
{
    CLockNow lock(&m_providerLock);
    return RevokeRequest(id);
}

void CFormatProvider::Shutdown()
{
    ClearRequests();
    CFormatCache::Instance().Clear();
}

} // namespace QuarnAV
