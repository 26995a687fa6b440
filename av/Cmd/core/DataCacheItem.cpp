/*
 * Keeps the output items and configurations of a command and accounts for itself as a user of each
 * item. Fill and assignment add a user for every item they take, and Clear, which the destructor
 * also calls, removes it again. Configurations are owned clones, deleted in Clear.
 */
#include "DataCacheItem.h"

#include "Cmd.h"
#include "Config.h"
#include "Data.h"
#include "Pin.h"

namespace QuarnAV::Cmd {

CDataCacheItem::CDataCacheItem(const CDataCacheItem& other)
{
    *this = other;
}

CDataCacheItem& CDataCacheItem::operator=(const CDataCacheItem& other)
{
    // Clearing first would otherwise empty the very object being copied from.
    if (this == &other)
        return *this;
    Clear();
    for (const auto& data : other.m_data) {
        if (data)
            data->AddUser();
        m_data.push_back(data);
    }
    for (const CConfig* config : other.m_configs)
        m_configs.push_back(config ? config->Clone() : nullptr);
    m_upstreamForm = other.m_upstreamForm;
    m_size = other.m_size;
    return *this;
}

CDataCacheItem::~CDataCacheItem()
{
    Clear();
}

void CDataCacheItem::Clear()
{
    // Users are removed while the pointers still hold the items, since dropping a pointer may end
    // an item's life.
    for (auto& data : m_data)
        if (data)
            data->RemoveUser();
    m_data.clear();
    for (CConfig* config : m_configs)
        delete config;
    m_configs.clear();
    m_upstreamForm.clear();
    m_size = 0;
}

void CDataCacheItem::Fill(const CCmd& cmd)
{
    Clear();
    for (int i = 0; i < cmd.GetOutputCount(); ++i) {
        CPin* pin = cmd.GetOutput(i);
        CData* data = pin->GetData();
        if (data)
            data->AddUser();
        // An empty output still takes a place in both lists, so that entry i belongs to output i.
        m_data.emplace_back(data);
        m_configs.push_back(pin->GetConfig() ? pin->GetConfig()->Clone() : nullptr);
    }
}

} // namespace QuarnAV::Cmd
