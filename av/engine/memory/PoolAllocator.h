// An allocator with one free list per block size. A pool keeps at most half of
// its blocks free, and goes away as soon as none of its blocks is in use.
#pragma once

#include "engine/memory/MemAllocator.h"

#include <afxmt.h>

#include <map>
#include <memory>

namespace QuarnAV {

class CPoolAllocator : public CMemAllocator
{
public:
    CPoolAllocator() = default;
    ~CPoolAllocator() override;

    void* Allocate(DWORD& size, bool zero, DWORD hint) override;
    void Free(void* memory, DWORD size, DWORD capacity) override;

    // Whether a pool for blocks of that size exists; its total and free counts.
    bool HasPool(DWORD blockSize) const;
    bool GetPoolCounts(DWORD blockSize, LONG& total, LONG& free) const;

private:
    class CPool
    {
    public:
        explicit CPool(DWORD blockSize) : m_blockSize(blockSize) {}
        ~CPool() { Trim(); }
        CPool(const CPool&) = delete;
        CPool& operator=(const CPool&) = delete;

        void* Pop(); // null when the heap refuses a new block
        void Push(void* block);
        // Frees free blocks while fewer than twice as many are owned as are free.
        void Trim();
        bool NoneInUse() const { return m_total == m_free; }
        LONG Total() const { return m_total; }
        LONG FreeCount() const { return m_free; }

    private:
        struct CLink
        {
            CLink* next;
        };
        const DWORD m_blockSize;
        LONG m_total { 0 };
        LONG m_free { 0 };
        CLink* m_freeList { nullptr };
    };

    CPool& PoolFor(DWORD blockSize);

    mutable CCriticalSection m_lock;
    std::map<DWORD, std::unique_ptr<CPool>> m_pools;
};

} // namespace QuarnAV
