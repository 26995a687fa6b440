// Audio samples for the mine. Every requested range is cut into aligned 32 KiB blocks,
// each requested as a frame of the frame provider under the client's id; the request
// is answered when its last block has come.
#pragma once

#include "readers/mine/requests/AudioRequestRecord.h"
#include "readers/mine/providers/FrameProvider.h"

#include <map>
#include <memory>

namespace QuarnAV {

class CAudioProvider : public CFrameProvider
{
public:
    CAudioProvider() = default;
    ~CAudioProvider() override;

    // True: answered now, with result 0 (every block held) or a failure (a format
    // that cannot be cut into blocks, a priority out of range, a failed block).
    // False: the callback comes when the blocks have.
    bool Request(const CAudioRequest& request, LONG id, LONG& result);
    // The request's blocks in range order; false while it waits or when nothing is
    // attached to id.
    bool Fetch(LONG id, std::vector<CContextPtr<CAudioFrame>>& out);
    LONG Revoke(LONG id);
    // Answers every waiting request with OLE_E_NOCONNECTION.
    void Shutdown();

protected:
    // After each block of a request was asked for; a fast reader may answer blocks
    // before the request has counted them all.
    virtual void OnBlockRequested(LONG /*id*/, const CTRange& /*block*/) {}

private:
    static void OnBlock(LONG id, const CMineRequestTarget& target, LONG result, ULONG_PTR user);
    void CompleteBlock(LONG id, LONG result);

    CCriticalSection m_audioLock;
    std::map<LONG, std::unique_ptr<CAudioRequestRecord>> m_pending;
};

} // namespace QuarnAV
