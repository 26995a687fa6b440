// One frame held by a frame cache: the frame, the target and range it was delivered
// for, the requests that still have to fetch it, and when it was stored.
#pragma once

#include "readers/mine/MineFrames.h"
#include "readers/mine/requests/MineRequestTarget.h"

#include <memory>
#include <vector>

namespace QuarnAV {

class CFrameCacheNode
{
public:
    CFrameCacheNode(CMediaFrame* frame, const CMineRequestTarget& target, const CTRange& range,
                    const std::vector<LONG>& ids, bool oneShot)
        : frame(frame), target(target.BaseClone()), range(range), ids(ids), oneShot(oneShot) {}

    LONGLONG GetSize() const { return frame ? frame->GetDataSize() : 0; }

    CContextPtr<CMediaFrame> frame;
    std::unique_ptr<CMineRequestTarget> target;
    CTRange range;
    std::vector<LONG> ids;
    // Dropped as soon as its last id has fetched it.
    bool oneShot;
    LONGLONG stamp { 0 };
};

} // namespace QuarnAV
