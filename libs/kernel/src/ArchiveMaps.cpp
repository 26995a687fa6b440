/*
 * Keeps one CPtrMap per open archive in a process-wide table keyed by the archive's address. A
 * CPtrMapsSession opens the archive in its constructor and closes it in its destructor; sessions
 * on the same archive nest and share the map, and the last to close discards it. One mutex guards
 * the table, but not the use of a map already handed out.
 */
#include "Kernel/ArchiveMaps.h"
#include "Kernel/PtrMap.h"
#include "Kernel/PtrMapsSession.h"

#include <afx.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Persist {

struct CArchiveMaps::Impl
{
    struct Entry
    {
        int opens { 0 };
        CPtrMap map;
    };

    std::mutex mutex;
    // The entries stay where they are while others come and go, so a map handed
    // out stays valid until its archive closes.
    std::unordered_map<const CArchive*, std::unique_ptr<Entry>> maps;
};

CArchiveMaps::CArchiveMaps() : m_impl(new Impl) {}

CArchiveMaps::~CArchiveMaps()
{
    delete m_impl;
}

CArchiveMaps& CArchiveMaps::Instance()
{
    // Never destroyed: archives may still close while other modules unload.
    static CArchiveMaps* instance = new CArchiveMaps;
    return *instance;
}

void CArchiveMaps::OpenArchive(CArchive& ar)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto& entry = m_impl->maps[&ar];
    if (!entry)
        entry = std::make_unique<Impl::Entry>();
    ++entry->opens;
}

void CArchiveMaps::CloseArchive(CArchive& ar)
{
    // Declared outside the locked block, so the last close destroys the map after the mutex is
    // released.
    std::unique_ptr<Impl::Entry> closed;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto it = m_impl->maps.find(&ar);
        if (it == m_impl->maps.end())
            return;
        // Two opens need two closes: the first takes opens from 2 to 1 and keeps the map.
        if (--it->second->opens > 0)
            return;
        closed = std::move(it->second);
        m_impl->maps.erase(it);
    }
}

bool CArchiveMaps::IsOpen(const CArchive& ar) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->maps.count(&ar) != 0;
}

// Throws for an archive that is not open instead of creating a map for it.
CPtrMap& CArchiveMaps::GetMap(CArchive& ar)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        auto it = m_impl->maps.find(&ar);
        if (it != m_impl->maps.end())
            return it->second->map;
    }
    AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
}

CPtrMapsSession::CPtrMapsSession(CArchive& ar) : m_ar(ar)
{
    CArchiveMaps::Instance().OpenArchive(m_ar);
}

CPtrMapsSession::~CPtrMapsSession()
{
    CArchiveMaps::Instance().CloseArchive(m_ar);
}

CPtrMap& CPtrMapsSession::GetMap() const
{
    return CArchiveMaps::Instance().GetMap(m_ar);
}

} // namespace Persist
