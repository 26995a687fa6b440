/*
 * Looks up and stores command results under a hash, with the upstream form as a second test.
 * Lookup, IsCached and Store all go through Identify, so a command whose form cannot be made is
 * neither found nor stored.
 */
#include "DataCache.h"

#include "Cmd.h"
#include "Config.h"
#include "Data.h"
#include "Pin.h"

namespace QuarnAV::Cmd {

CDataCache::CDataCache()
    : CExpiryCache(4096, 4096)
{
    SetMaxCount(30);
}

bool CDataCache::Identify(const CCmd& cmd, DWORD& key, std::vector<BYTE>& form)
{
    if (!cmd.GetUpstreamForm(form))
        return false;
    key = cmd.GetHash();
    return true;
}

bool CDataCache::FindFor(const CCmd& cmd, CDataCacheItem& item)
{
    DWORD key = 0;
    std::vector<BYTE> form;
    if (!Identify(cmd, key, form))
        return false;
    return Find(key, item) && item.m_upstreamForm == form;
}

bool CDataCache::Lookup(CCmd* cmd)
{
    CDataCacheItem item;
    if (!cmd || !FindFor(*cmd, item))
        return false;
    bool covered = true;
    for (size_t i = 0; i < item.m_data.size(); ++i) {
        CPin* pin = cmd->GetOutput(static_cast<int>(i));
        if (!pin)
            break;
        const CConfig* cached = i < item.m_configs.size() ? item.m_configs[i] : nullptr;
        // An output whose request is not covered gets no item and turns the answer to false, while
        // the other outputs still receive theirs.
        if (cached && !cached->Contains(pin->GetConfig())) {
            covered = false;
            continue;
        }
        pin->SetData(item.m_data[i]);
    }
    return covered;
}

// Configurations are not compared here, so Lookup can still answer false for a command that this
// reports as cached.
bool CDataCache::IsCached(CCmd* cmd)
{
    CDataCacheItem item;
    return cmd && FindFor(*cmd, item);
}

void CDataCache::Store(CCmd* cmd)
{
    DWORD key = 0;
    CDataCacheItem item;
    if (!cmd || !Identify(*cmd, key, item.m_upstreamForm))
        return;
    // Fill begins by clearing the item, the form included, so the form is set aside and put back
    // afterwards.
    std::vector<BYTE> form = std::move(item.m_upstreamForm);
    item.Fill(*cmd);
    item.m_upstreamForm = std::move(form);
    Insert(item, key, 0);
}

} // namespace QuarnAV::Cmd
