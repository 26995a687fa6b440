/*
 * Recycles heap blocks through two linked views under one lock: a list in order of release, which
 * decides eviction, and an index by capacity, which finds a block to reuse. Free puts a block into
 * both, and Allocate or EvictOldest takes it out of both through Retire. A block in use appears in
 * neither, so its holder must hand its granted capacity back to Free.
 */
#include "engine/memory/HistoryAllocator.h"

#include <cstdlib>
#include <cstring>

namespace QuarnAV {

// The kept total counts the capacity of each kept block, the bytes it really
// holds: booked, reused and evicted with the same figure, so the budget bounds
// the memory kept and the total can never run below zero.

CHistoryAllocator::CHistoryAllocator(DWORD budget) : m_budget(budget) {}

CHistoryAllocator::~CHistoryAllocator()
{
    CSingleLock lock(&m_lock, TRUE);
    for (const CEntry& entry : m_history)
        std::free(entry.memory);
    m_history.clear();
    m_bySize.clear();
    m_keptTotal = 0;
}

void* CHistoryAllocator::Allocate(DWORD& size, bool zero, DWORD)
{
    const DWORD wanted = size;
    void* memory = nullptr;
    DWORD granted = wanted;
    {
        CSingleLock lock(&m_lock, TRUE);
        auto found = m_bySize.lower_bound(wanted);
        // A request for 1000 bytes takes a kept block of 1400 but not one of 1501. The product is
        // formed in 64 bits because a large DWORD times 3 would wrap.
        if (found != m_bySize.end() && ULONGLONG(found->first) <= ULONGLONG(wanted) * 3 / 2) {
            CHistory::iterator entry = found->second;
            memory = entry->memory;
            granted = entry->capacity;
            m_keptTotal -= granted;
            Retire(entry, found);
        }
    }
    if (!memory) {
        memory = std::malloc(wanted ? wanted : 1);
        if (!memory)
            return nullptr;
    }
    if (zero)
        std::memset(memory, 0, wanted);
    // May exceed the request after reuse; this is the figure Free has to receive as capacity.
    size = granted;
    return memory;
}

// Needs the lock held. Splicing moves the list node without copying it, and the stale iterator
// inside the spare index node is overwritten when Free reuses that node.
void CHistoryAllocator::Retire(CHistory::iterator entry, std::multimap<DWORD, CHistory::iterator>::iterator indexed)
{
    m_spareIndex.push_back(m_bySize.extract(indexed));
    m_spareEntries.splice(m_spareEntries.begin(), m_history, entry);
}

void CHistoryAllocator::EvictOldest()
{
    CHistory::iterator oldest = std::prev(m_history.end());
    // Capacities can repeat, so the search goes on among equals until it meets this very entry.
    // The history must not be empty.
    auto indexed = m_bySize.lower_bound(oldest->capacity);
    while (indexed->second != oldest)
        ++indexed;
    std::free(oldest->memory);
    m_keptTotal -= oldest->capacity;
    Retire(oldest, indexed);
}

void CHistoryAllocator::Free(void* memory, DWORD, DWORD capacity)
{
    bool kept = false;
    {
        CSingleLock lock(&m_lock, TRUE);
        // Evicts until the newcomer fits. A block larger than the whole budget therefore empties
        // the history and is then freed itself.
        while (ULONGLONG(m_keptTotal) + capacity > m_budget && !m_history.empty())
            EvictOldest();
        if (ULONGLONG(m_keptTotal) + capacity <= m_budget) {
            if (m_spareEntries.empty())
                m_history.push_front(CEntry { memory, capacity });
            else {
                m_history.splice(m_history.begin(), m_spareEntries, m_spareEntries.begin());
                m_history.front() = CEntry { memory, capacity };
            }
            if (m_spareIndex.empty())
                m_bySize.emplace(capacity, m_history.begin());
            else {
                auto node = std::move(m_spareIndex.back());
                m_spareIndex.pop_back();
                node.key() = capacity;
                node.mapped() = m_history.begin();
                m_bySize.insert(std::move(node));
            }
            m_keptTotal += capacity;
            kept = true;
        }
    }
    if (!kept)
        std::free(memory);
}

DWORD CHistoryAllocator::GetKeptTotal() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_keptTotal;
}

size_t CHistoryAllocator::GetKeptCount() const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_history.size();
}

} // namespace QuarnAV
