// A request map that also keeps its new entries in arrival order and hands them out
// one at a time: a copy to read for, marking the held entry taken, or an entry whose
// requests were all revoked, to be answered with OLE_E_NOCONNECTION.
#pragma once

#include "readers/mine/requests/MineRequestMap.h"

#include <list>

namespace QuarnAV {

class CMineRequestQueue : public CMineRequestMap
{
public:
    CMineRequestQueue() = default;
    ~CMineRequestQueue() override;

    // The caller owns the result; null when nothing waits.
    CMineRequest* Next();
    void AddLocked(const CBaseRequest& request, LONG id, bool taken);
    void InsertLocked(CMineRequest* entry);
    CMineRequest* RemoveLocked(const CTargetKey& key);
    // The waiting list is empty; taken entries may still be held.
    bool IsEmpty();
    // Destroys every entry without answering.
    void Clear();
    // Empties the queue, handing out every held entry so that its requests can be
    // answered; entries only left in the waiting list are destroyed.
    void RemoveAll(std::vector<CMineRequest*>& held);

protected:
    void OnAdded(CMineRequest* entry) override;

private:
    CCriticalSection m_queueLock;
    std::list<CMineRequest*> m_waiting;
};

} // namespace QuarnAV
