// What the result cache keeps for one command: the items and configurations
// of its output pins, and the upstream form they were made from.
#pragma once

#include "CmdForward.h"

#include <Kernel/Ptr.h>
#include <windef.h>

#include <vector>

namespace QuarnAV::Cmd {

class CDataCacheItem
{
public:
    CDataCacheItem() = default;
    // Copies take a reference and a user of every item and clone every configuration.
    CDataCacheItem(const CDataCacheItem& other);
    CDataCacheItem& operator=(const CDataCacheItem& other);
    ~CDataCacheItem();

    // Takes the items and configurations now on the command's outputs.
    void Fill(const CCmd& cmd);
    void Clear();

    std::vector<Kernel::CPtr<CData>> m_data;
    std::vector<CConfig*> m_configs;
    std::vector<BYTE> m_upstreamForm;
    LONG m_size { 0 };
};

} // namespace QuarnAV::Cmd
