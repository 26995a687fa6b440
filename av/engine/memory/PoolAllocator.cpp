/*
 * Serves each requested size from its own pool, whose free blocks are chained through their own
 * first bytes. Allocate pops from the pool; Free pushes back, trims, and drops the pool once
 * nothing is in use. One lock guards the map and the pools' counts, and Free must get the size
 * that was requested, because that size selects the pool.
 */
#include "engine/memory/PoolAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QuarnAV {

void* CPoolAllocator::CPool::Pop()
{
    if (!m_freeList) {
        // A free block carries the list link in its first bytes.
        void* fresh = std::malloc(std::max<size_t>(m_blockSize, sizeof(CLink)));
        if (!fresh)
            return nullptr;
        // A fresh block goes through the list too, so the decrement of m_free below holds for both
        // cases.
        Push(fresh);
        ++m_total;
    }
    CLink* first = m_freeList;
    m_freeList = first->next;
    --m_free;
    return first;
}

void CPoolAllocator::CPool::Push(void* block)
{
    auto* link = static_cast<CLink*>(block);
    link->next = m_freeList;
    m_freeList = link;
    ++m_free;
}

void CPoolAllocator::CPool::Trim()
{
    // With 4 owned and 3 free, two blocks are freed, leaving 2 and 1. With none in use the loop
    // empties the pool.
    while (m_freeList && m_total < 2 * m_free) {
        CLink* first = m_freeList;
        m_freeList = first->next;
        std::free(first);
        --m_free;
        --m_total;
    }
}

CPoolAllocator::~CPoolAllocator()
{
    CSingleLock lock(&m_lock, TRUE);
    m_pools.clear();
}

// Call with the lock held. The reference survives changes to the map, until this pool's own entry
// is erased.
CPoolAllocator::CPool& CPoolAllocator::PoolFor(DWORD blockSize)
{
    auto& pool = m_pools[blockSize];
    if (!pool)
        pool = std::make_unique<CPool>(blockSize);
    return *pool;
}

void* CPoolAllocator::Allocate(DWORD& size, bool zero, DWORD)
{
    void* block = nullptr;
    {
        CSingleLock lock(&m_lock, TRUE);
        block = PoolFor(size).Pop();
    }
    if (block && zero)
        std::memset(block, 0, size);
    return block;
}

void CPoolAllocator::Free(void* memory, DWORD size, DWORD)
{
    // Declared outside the locked scope so that the pool is destroyed after the lock is released.
    std::unique_ptr<CPool> finished;
    {
        CSingleLock lock(&m_lock, TRUE);
        CPool& pool = PoolFor(size);
        pool.Push(memory);
        pool.Trim();
        if (pool.NoneInUse()) {
            auto it = m_pools.find(size);
            finished = std::move(it->second);
            m_pools.erase(it);
        }
    }
    // The pool trims itself once more as it goes.
}

bool CPoolAllocator::HasPool(DWORD blockSize) const
{
    CSingleLock lock(&m_lock, TRUE);
    return m_pools.count(blockSize) != 0;
}

bool CPoolAllocator::GetPoolCounts(DWORD blockSize, LONG& total, LONG& free) const
{
    CSingleLock lock(&m_lock, TRUE);
    auto it = m_pools.find(blockSize);
    if (it == m_pools.end())
        return false;
    total = it->second->Total();
    free = it->second->FreeCount();
    return true;
}

} // namespace QuarnAV
