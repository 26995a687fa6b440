/*
 * Serves frames from two caches: one for frames that were asked for, one for frames delivered
 * while nobody waited. A request that hits the second moves the frame to the first, where Fetch
 * looks. Lookups for requests and deliveries run under the provider lock, which is taken before
 * the cache locks; completion follows after its release.
 */
#include "readers/mine/providers/FrameProvider.h"

#include "readers/mine/requests/BaseRequest.h"
#include "engine/module/LockNow.h"

namespace QuarnAV {

bool CFrameProvider::Request(const CBaseRequest& request, LONG id)
{
    CLockNow lock(&m_providerLock);
    const CMineRequestTarget& target = request.GetTarget();
    const bool oneShot = request.IsOneShot();
    if (m_requested.Attach(target, id, oneShot, nullptr) || m_unrequested.Attach(target, id, oneShot, &m_requested))
        return true;
    AddRequest(request, id);
    return false;
}

bool CFrameProvider::TryCache(const CMineRequest& entry, const std::vector<LONG>& ids)
{
    const CMineRequestTarget& target = entry.GetTarget();
    const bool oneShot = entry.IsOneShot();
    if (!m_requested.Attach(target, ids.front(), oneShot, nullptr)
        && !m_unrequested.Attach(target, ids.front(), oneShot, &m_requested))
        return false;
    // By now the frame is in the requested cache, promoted if need be, and the first id keeps it
    // from being evicted while the others attach.
    for (size_t i = 1; i < ids.size(); ++i)
        m_requested.Attach(target, ids[i], oneShot, nullptr);
    return true;
}

void CFrameProvider::Deliver(const CMineRequest& entry, CMediaFrame* frame, LONG result, const CTRange& range)
{
    std::list<CMineRequest*> taken;
    {
        CLockNow lock(&m_providerLock);
        TakeRequests(CTargetKey(entry.GetTarget()), taken);
        if (frame) {
            if (!taken.empty()) {
                std::vector<LONG> ids;
                // The frame is one-shot only if all its waiting entries are; a single one that is
                // not keeps it cached after the last fetch.
                bool oneShot = true;
                for (CMineRequest* waiting : taken) {
                    waiting->CollectActiveIds(ids);
                    if (!waiting->IsOneShot())
                        oneShot = false;
                }
                m_requested.Store(entry.GetTarget(), ids, oneShot, frame, range);
            } else {
                // With no id attached, the frame stays until a request promotes it, eviction drops
                // it or its target is released.
                m_unrequested.Store(entry.GetTarget(), {}, true, frame, range);
            }
        }
    }
    CompleteAll(taken, result);
}

CContextPtr<CMediaFrame> CFrameProvider::Fetch(LONG id)
{
    // Take detaches the id from all its frames, and only the first is returned, so this suits ids
    // that wait for one frame.
    std::vector<CContextPtr<CMediaFrame>> frames;
    if (!m_requested.Take(id, frames) || frames.empty())
        return {};
    return frames.front();
}

LONG CFrameProvider::Revoke(LONG id)
{
    CLockNow lock(&m_providerLock);
    // Under the provider lock no delivery can attach the id between these two steps. The returned
    // count covers queued requests only.
    m_requested.DropId(id);
    return RevokeRequest(id);
}

void CFrameProvider::ReleaseTarget(const CMineRequestTarget& target)
{
    m_requested.ReleaseTarget(target);
    m_unrequested.ReleaseTarget(target);
}

// Both limits start at 0, and until they are raised a frame with data that nobody waits for is
// evicted by the store that brings it. Lowering a limit evicts at once.
void CFrameProvider::SetCacheLimits(LONGLONG requested, LONGLONG unrequested)
{
    CLockNow lock(&m_providerLock);
    m_requested.SetLimit(requested);
    m_unrequested.SetLimit(unrequested);
}

void CFrameProvider::GetCacheLimits(LONGLONG& requested, LONGLONG& unrequested)
{
    CLockNow lock(&m_providerLock);
    requested = m_requested.GetLimit();
    unrequested = m_unrequested.GetLimit();
}

void CFrameProvider::Shutdown()
{
    ClearRequests();
    m_requested.Clear();
    m_unrequested.Clear();
}

} // namespace QuarnAV
