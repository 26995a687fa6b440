/*
 * Keeps stream descriptions by target, together with the ids of requests that have yet to fetch
 * them. Store adds a description for a set of ids, Attach adds an id to one already held, and Take
 * hands it out and drops the id. m_entries owns the entries, while m_ids and m_used point into it,
 * so all three change together under the lock. Trim drops the least recently used entries once
 * nobody waits for them.
 */
#include "readers/mine/caches/FormatCache.h"

#include "engine/module/LockNow.h"

#include <Common/FileName.h>

#include <algorithm>

namespace QuarnAV {

CFormatCache& CFormatCache::Instance()
{
    static CFormatCache cache;
    return cache;
}

namespace {

// Made empty when the library loads, on the loading thread, before any reader
// thread exists.
const CFormatCache& g_formatCacheAtLoad = CFormatCache::Instance();

} // namespace

CFormatCache::~CFormatCache()
{
    Clear();
}

void CFormatCache::Touch(Entry* entry)
{
    // Splicing moves the node without invalidating its iterator, so entry->used stays good.
    m_used.splice(m_used.begin(), m_used, entry->used);
}

void CFormatCache::RemoveIndexEntries(Entry* entry)
{
    for (LONG id : entry->ids) {
        auto [first, last] = m_ids.equal_range(id);
        // One id can belong to several entries, so only the pairs that point to this one are
        // erased.
        for (auto it = first; it != last;)
            it = it->second == entry ? m_ids.erase(it) : std::next(it);
    }
}

bool CFormatCache::Attach(const CFormatRequestTarget& target, LONG id)
{
    CTargetKey key(target);
    CLockNow lock(this);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return false;
    Entry* entry = found->second.get();
    FILETIME created {}, accessed {}, written {};
    // A held description counts only while the file's modified time is the recorded one. A changed
    // or unreadable file is a miss, and the old entry stays until Store replaces it or Trim drops
    // it.
    if (!QCFileName::GetFileTime(target.GetPath(), &created, &accessed, &written))
        return false;
    const FILETIME& recorded = entry->info->GetModifiedTime();
    if (written.dwLowDateTime != recorded.dwLowDateTime || written.dwHighDateTime != recorded.dwHighDateTime)
        return false;
    entry->ids.push_back(id);
    m_ids.emplace(id, entry);
    Touch(entry);
    return true;
}

void CFormatCache::Store(const CFormatRequestTarget& target, const std::vector<LONG>& ids,
                         CMediaFileStreamsInfo* info)
{
    CTargetKey key(target);
    auto entry = std::make_unique<Entry>();
    entry->info = info;
    entry->target.reset(target.BaseClone());
    entry->ids = ids;
    CLockNow lock(this);
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        Entry* old = found->second.get();
        RemoveIndexEntries(old);
        // Requests still waiting on the old description move to the new one, each id once: old ids
        // 3 and 5 with new ids 5 and 8 give 5, 8, 3.
        for (LONG id : old->ids)
            if (std::find(entry->ids.begin(), entry->ids.end(), id) == entry->ids.end())
                entry->ids.push_back(id);
        m_used.erase(old->used);
        m_entries.erase(found);
    }
    Entry* stored = entry.get();
    m_used.push_front(stored);
    stored->used = m_used.begin();
    for (LONG id : stored->ids)
        m_ids.emplace(id, stored);
    // Moving the pointer leaves the entry at its address, so the pointers just put in m_used and
    // m_ids remain valid.
    m_entries.emplace(std::move(key), std::move(entry));
    Trim();
}

Kernel::CPtr<CMediaFileStreamsInfo> CFormatCache::Take(LONG id)
{
    CLockNow lock(this);
    Kernel::CPtr<CMediaFileStreamsInfo> first;
    auto [begin, end] = m_ids.equal_range(id);
    // The id is taken off each entry that carries it, though only the first description found is
    // returned.
    for (auto it = begin; it != end; ++it) {
        Entry* entry = it->second;
        auto own = std::find(entry->ids.begin(), entry->ids.end(), id);
        if (own != entry->ids.end())
            entry->ids.erase(own);
        if (!first)
            first = entry->info;
    }
    m_ids.erase(id);
    // An entry kept over capacity for this id alone can go now.
    Trim();
    return first;
}

void CFormatCache::Trim()
{
    // Descriptions a request still has to fetch stay whatever their age.
    for (auto it = m_used.end(); m_entries.size() > m_capacity && it != m_used.begin();) {
        --it;
        Entry* entry = *it;
        if (!entry->ids.empty())
            continue;
        // Erasing returns the element after, and the decrement at the top of the loop then steps
        // to the next older-to-newer candidate.
        it = m_used.erase(it);
        // The key is built from the entry's own target, so this has to come before the entry is
        // gone; m_used has already let go of it.
        m_entries.erase(CTargetKey(*entry->target));
    }
}

void CFormatCache::Clear()
{
    CLockNow lock(this);
    // The two indexes hold plain pointers to the entries, so they are emptied before the owner.
    m_ids.clear();
    m_used.clear();
    m_entries.clear();
}

void CFormatCache::SetCapacity(size_t count)
{
    CLockNow lock(this);
    m_capacity = count;
    // A smaller capacity takes effect at once, except for entries with ids still to be fetched.
    Trim();
}

size_t CFormatCache::GetCount()
{
    CLockNow lock(this);
    return m_entries.size();
}

} // namespace QuarnAV
