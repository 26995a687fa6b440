// Results of recently executed commands under their structural hash, so that
// the same command with the same upstream in a later frame is not executed
// again. A hit must also match the stored upstream form byte for byte: two
// commands whose hashes collide never exchange results.
#pragma once

#include "Data.h"
#include "DataCacheItem.h"

#include <Kernel/ExpiryCache.h>

namespace QuarnAV::Cmd {

class CDataCache : public Kernel::CExpiryCache<CDataCacheItem, DWORD>
{
public:
    CDataCache();

    // On a hit that covers the outputs' configurations, places the cached items on them.
    bool Lookup(CCmd* cmd);
    bool IsCached(CCmd* cmd);
    void Store(CCmd* cmd);

private:
    // Key and upstream form; false when the command could not be written.
    static bool Identify(const CCmd& cmd, DWORD& key, std::vector<BYTE>& form);
    bool FindFor(const CCmd& cmd, CDataCacheItem& item);
};

} // namespace QuarnAV::Cmd
