// One target and every request that waits for it. Maps hold these entries; readers get
// copies of them to read for.
#pragma once

#include "readers/mine/MineForward.h"

#include <map>
#include <memory>
#include <vector>

namespace QuarnAV {

class CMineRequest
{
public:
    struct Requester {
        MineCallback callback { nullptr };
        ULONG_PTR user { 0 };
        ULONG readerKey { 0 };
        bool revoked { false };
    };

    CMineRequest(const CMineRequestTarget& target, bool oneShot);
    // A copy holds the same requests; it is in no map or waiting list.
    CMineRequest(const CMineRequest& other);
    CMineRequest& operator=(const CMineRequest&) = delete;
    // Drops the requests without answering them.
    ~CMineRequest();

    const CMineRequestTarget& GetTarget() const { return *m_target; }
    // Every request added asked one-shot.
    bool IsOneShot() const { return m_oneShot; }

    bool IsQueued() const { return m_queued; }
    void SetQueued(bool queued) { m_queued = queued; }
    bool IsInMap() const { return m_inMap; }
    void SetInMap(bool inMap) { m_inMap = inMap; }
    // A reader reads the target, or a delivery that answers this entry is coming.
    bool IsTaken() const { return m_taken; }
    void SetTaken(bool taken) { m_taken = taken; }

    void AddRequester(LONG id, bool oneShot, MineCallback callback, ULONG_PTR user, ULONG readerKey);
    // False when no request has the id.
    bool RevokeRequester(LONG id);
    // No live request (also when there is none).
    bool AllRevoked() const;
    // Calls every request back in ascending id order; revoked ones with
    // OLE_E_NOCONNECTION. Callers hold no lock.
    void Complete(LONG result) const;
    void CollectActiveIds(std::vector<LONG>& ids) const;
    // The reader key of the live request with the lowest id; 0 when none is live.
    ULONG FirstActiveKey() const;
    bool HasActiveKey(ULONG key) const;
    const std::map<LONG, Requester>& GetRequesters() const { return m_requests; }

private:
    std::unique_ptr<CMineRequestTarget> m_target;
    bool m_oneShot;
    bool m_queued { false };
    bool m_inMap { false };
    bool m_taken { false };
    std::map<LONG, Requester> m_requests;
};

} // namespace QuarnAV
