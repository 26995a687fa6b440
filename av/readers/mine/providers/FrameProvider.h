// Decoded frames for the mine, by request id. Frames somebody asked for wait in the
// requested cache; frames read ahead that nobody waited for wait in the unrequested
// cache until a request moves them over.
#pragma once

#include "readers/mine/providers/BaseProvider.h"
#include "readers/mine/caches/FrameCache.h"

namespace QuarnAV {

class CFrameProvider : public CBaseProvider
{
public:
    CFrameProvider() = default;
    ~CFrameProvider() override = default;

    // True: answered from a cache, the id attached to a held frame. False: queued
    // for a reader.
    bool Request(const CBaseRequest& request, LONG id);
    // A reader's delivery for the entry's target: stores the frame and answers every
    // request waiting for the target.
    void Deliver(const CMineRequest& entry, CMediaFrame* frame, LONG result, const CTRange& range);
    // The first frame attached to id, or none; the id's claim ends.
    CContextPtr<CMediaFrame> Fetch(LONG id);
    LONG Revoke(LONG id);
    void ReleaseTarget(const CMineRequestTarget& target);
    void SetCacheLimits(LONGLONG requested, LONGLONG unrequested);
    void GetCacheLimits(LONGLONG& requested, LONGLONG& unrequested);
    // Answers every waiting request with OLE_E_NOCONNECTION and empties both caches.
    void Shutdown();

protected:
    bool TryCache(const CMineRequest& entry, const std::vector<LONG>& ids) override;

    CFrameCache m_requested;
    CFrameCache m_unrequested;
};

} // namespace QuarnAV
