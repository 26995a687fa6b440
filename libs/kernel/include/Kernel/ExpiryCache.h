// A keyed cache bounded by a count and a summed size. When an insert or a new
// limit takes it over either bound, the least recently used entries go until
// it is down to three quarters of both, so that eviction runs seldom.
#pragma once

#include "KernelForward.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace Kernel {

template <class Item, class Key = DWORD>
class CExpiryCache
{
public:
    CExpiryCache(LONG maxSize, LONG maxCount) : m_maxSize(maxSize), m_maxCount(maxCount) {}
    virtual ~CExpiryCache() = default;
    CExpiryCache(const CExpiryCache&) = delete;
    CExpiryCache& operator=(const CExpiryCache&) = delete;

    void SetMaxCount(LONG maxCount)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_maxCount = maxCount;
        Evict();
    }
    // A hit counts as a use.
    bool Find(const Key& key, Item& item)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return false;
        it->second.lastUse = Now();
        item = it->second.item;
        return true;
    }
    // An existing key has its item, size and last use replaced.
    void Insert(const Item& item, const Key& key, LONG size)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            m_size -= it->second.size;
            it->second.item = item;
            it->second.size = size;
            it->second.lastUse = Now();
        } else {
            m_entries.emplace(key, Entry { item, size, Now() });
        }
        m_size += size;
        Evict();
    }
    LONG GetCount() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return static_cast<LONG>(m_entries.size());
    }
    LONG GetSize() const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_size;
    }
    bool Contains(const Key& key) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_entries.count(key) != 0;
    }

protected:
    // Only orders uses: a counter that every use advances.
    virtual ULONGLONG Now() { return ++m_clock; }

private:
    struct Entry
    {
        Item item;
        LONG size;
        ULONGLONG lastUse;
    };

    void Evict()
    {
        LONG count = static_cast<LONG>(m_entries.size());
        if (count <= m_maxCount && m_size <= m_maxSize)
            return;
        std::vector<std::pair<ULONGLONG, Key>> byAge;
        for (const auto& [key, entry] : m_entries)
            byAge.emplace_back(entry.lastUse, key);
        std::sort(byAge.begin(), byAge.end());
        for (const auto& [lastUse, key] : byAge) {
            if (count <= m_maxCount / 4 * 3 && m_size <= m_maxSize / 4 * 3)
                break;
            auto it = m_entries.find(key);
            m_size -= it->second.size;
            m_entries.erase(it);
            --count;
        }
    }

    mutable std::recursive_mutex m_lock;
    std::map<Key, Entry> m_entries;
    LONG m_maxSize;
    LONG m_maxCount;
    LONG m_size { 0 };
    ULONGLONG m_clock { 0 };
};

} // namespace Kernel
