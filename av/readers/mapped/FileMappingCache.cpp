/*
 * Shares one open mapping per path among all readers of the process. Acquire returns the entry
 * already there with its count raised, or opens the file and stores it with a count of one; each
 * successful Acquire needs one Release.
 */
#include "readers/mapped/FileMappingCache.h"

#include "readers/mapped/FileMapping.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CFileMappingCache& CFileMappingCache::Instance()
{
    static CFileMappingCache cache;
    return cache;
}

namespace {

// Made empty when the library loads, on the loading thread, before any reader
// thread exists.
const CFileMappingCache& g_mappingCacheAtLoad = CFileMappingCache::Instance();

} // namespace

CFileMapping* CFileMappingCache::Acquire(LPCWSTR path)
{
    CLockNow lock(&m_lock);
    const CString key(path);
    auto it = m_mappings.find(key);
    if (it != m_mappings.end()) {
        InterlockedIncrement(&it->second.references);
        return it->second.mapping.get();
    }
    auto mapping = std::make_unique<CFileMapping>();
    // The file is opened under the lock, so two threads asking for a new path cannot both open it.
    // A failure stores nothing, and the next call tries again.
    if (!mapping->OpenFile(path))
        return nullptr;
    CFileMapping* made = mapping.get();
    m_mappings.emplace(key, Entry { 1, std::move(mapping) });
    return made;
}

void CFileMappingCache::Release(CFileMapping* mapping)
{
    CLockNow lock(&m_lock);
    for (auto it = m_mappings.begin(); it != m_mappings.end(); ++it) {
        if (it->second.mapping.get() != mapping)
            continue;
        // Erasing the entry destroys the mapping, so the caller must not use the pointer after its
        // Release.
        if (InterlockedDecrement(&it->second.references) == 0)
            m_mappings.erase(it);
        return;
    }
}

size_t CFileMappingCache::GetMappingCount() const
{
    CLockNow lock(&m_lock);
    return m_mappings.size();
}

} // namespace QuarnAV
