// Stream descriptions for the mine, kept in the process-wide format cache.
#pragma once

#include "readers/mine/providers/BaseProvider.h"

#include "engine/formats/MediaFileStreamsInfo.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CFormatProvider : public CBaseProvider
{
public:
    CFormatProvider() = default;
    ~CFormatProvider() override = default;

    // True: answered from the cache; false: queued for a probing reader.
    bool Request(const CFormatRequest& request, LONG id);
    void Deliver(const CMineRequest& entry, CMediaFileStreamsInfo* info, LONG result);
    Kernel::CPtr<CMediaFileStreamsInfo> Fetch(LONG id);
    LONG Revoke(LONG id);
    // Answers every waiting request with OLE_E_NOCONNECTION and empties the shared
    // cache, so that every mine probes afresh.
    void Shutdown();

protected:
    bool TryCache(const CMineRequest& entry, const std::vector<LONG>& ids) override;
};

} // namespace QuarnAV
