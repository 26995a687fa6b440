/*
 * Keeps the tables that tie objects to numbers in an archive: object to id for storing, id to
 * object for loading, and a list of loaded entries found by position. An entry in that list is
 * either an object or a factory, and its kind is checked before the pointer is cast back.
 */
#include "Kernel/PtrMap.h"

#include <afx.h>


namespace Persist {

LONG CPtrMap::GetStoreID(const CPersist* object) const
{
    auto it = m_storeIDs.find(object);
    return it == m_storeIDs.end() ? -1 : it->second;
}

void CPtrMap::AddStoreID(const CPersist* object, LONG id)
{
    m_storeIDs[object] = id;
}

LONG CPtrMap::TakeNextStoreID(CArchive& ar)
{
    // Checked before the increment, which would otherwise overflow LONG; the largest value itself
    // is never handed out.
    if (m_nextStoreID == 0x7FFFFFFF)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return m_nextStoreID++;
}

void CPtrMap::AddPtr(LONG id, CPersist* object)
{
    m_loaded[id] = object;
}

CPersist* CPtrMap::GetPtr(LONG id) const
{
    auto it = m_loaded.find(id);
    return it == m_loaded.end() ? nullptr : it->second;
}

void CPtrMap::AppendLoadMapPtr(CPersist* object)
{
    m_loadList.push_back(LoadEntry { LoadObject, object });
}

void CPtrMap::AppendLoadMapPtr(Dynamic::CAbstractFactory* factory)
{
    m_loadList.push_back(LoadEntry { LoadFactory, factory });
}

CPtrMap::LoadEntryKind CPtrMap::GetLoadMapKind(INT_PTR index) const
{
    // An index outside the list yields LoadNone, so both typed getters return null for it, just as
    // they do for an entry of the other kind.
    if (index < 0 || size_t(index) >= m_loadList.size())
        return LoadNone;
    return m_loadList[size_t(index)].kind;
}

CPersist* CPtrMap::GetLoadMapPtr(INT_PTR index) const
{
    if (GetLoadMapKind(index) != LoadObject)
        return nullptr;
    return static_cast<CPersist*>(m_loadList[size_t(index)].p);
}

Dynamic::CAbstractFactory* CPtrMap::GetLoadMapFactory(INT_PTR index) const
{
    if (GetLoadMapKind(index) != LoadFactory)
        return nullptr;
    return static_cast<Dynamic::CAbstractFactory*>(m_loadList[size_t(index)].p);
}

} // namespace Persist
