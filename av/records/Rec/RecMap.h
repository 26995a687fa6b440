// The users of one replay by tree id. It does not own them.
#pragma once

#include "records/RecordsForward.h"

#include <map>

namespace QuarnAV::Rec {

class CRecMap
{
public:
    CRecMap() = default;
    CRecMap(const CRecMap&) = delete;
    CRecMap& operator=(const CRecMap&) = delete;
    virtual ~CRecMap() = default;

    // An id that has an entry keeps it: a reused id reaches its new user only after
    // the level that had it before ended.
    void Add(LONG treeID, CRenderBase* user) { m_users.emplace(treeID, user); }
    // Null when the id has no entry.
    CRenderBase* Get(LONG treeID) const
    {
        auto found = m_users.find(treeID);
        return found == m_users.end() ? nullptr : found->second;
    }
    void Remove(LONG treeID) { m_users.erase(treeID); }

private:
    std::map<LONG, CRenderBase*> m_users;
};

} // namespace QuarnAV::Rec
