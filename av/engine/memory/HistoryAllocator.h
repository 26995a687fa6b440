// An allocator that keeps released blocks, up to a budget, and hands them out
// again for requests of about the same size: frames of one format circulate
// without going back to the heap. A kept block is reused for a request when its
// capacity is at least the request and at most 1.5 times it (the smallest such,
// the one kept first among equals); eviction is oldest first, whatever the size.
#pragma once

#include "engine/memory/MemAllocator.h"

#include <afxmt.h>

#include <list>
#include <map>
#include <vector>

namespace QuarnAV {

class CHistoryAllocator : public CMemAllocator
{
public:
    explicit CHistoryAllocator(DWORD budget);
    ~CHistoryAllocator() override;

    void* Allocate(DWORD& size, bool zero, DWORD hint) override;
    void Free(void* memory, DWORD size, DWORD capacity) override;

    // The bytes the kept blocks hold, their capacities summed; and how many there are.
    DWORD GetKeptTotal() const;
    size_t GetKeptCount() const;
    DWORD GetBudget() const { return m_budget; }

private:
    struct CEntry
    {
        void* memory;
        DWORD capacity;
    };
    using CHistory = std::list<CEntry>;

    void EvictOldest();
    // Retires a history entry and its index entry, keeping both nodes for reuse.
    void Retire(CHistory::iterator entry, std::multimap<DWORD, CHistory::iterator>::iterator indexed);

    mutable CCriticalSection m_lock;
    CHistory m_history; // newest first
    std::multimap<DWORD, CHistory::iterator> m_bySize; // equal capacities in the order kept
    // Nodes of retired entries, reused so that steady circulation allocates nothing.
    CHistory m_spareEntries;
    std::vector<std::multimap<DWORD, CHistory::iterator>::node_type> m_spareIndex;
    DWORD m_keptTotal { 0 };
    const DWORD m_budget;
};

} // namespace QuarnAV
