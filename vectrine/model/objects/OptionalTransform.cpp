#include "model/objects/OptionalTransform.h"

#include <Kernel/LargeBlocks.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Room for one transform, or the link to the next free one.
union Slot {
    Slot* pNext;
    alignas(Q2DLtGeneral) unsigned char bytes[sizeof(Q2DLtGeneral)];
};

class CTransformPool
{
public:
    void* Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pFree != nullptr) {
            Slot* pSlot = m_pFree;
            m_pFree = pSlot->pNext;
            return pSlot;
        }
        if (m_pFresh == m_pFreshEnd) {
            // Blocks grow with use, so that a few curves take little room
            // (up to some four thousand transforms from the heap).
            // Past the largest taken from the heap, blocks of some megabytes
            // are mapped on large pages: a move of a million curves gives
            // each a transform at once, and fresh memory faults once a
            // large page rather than once every four kilobytes.
            // Left unwritten: each slot is written as it is taken.
            size_t count = m_nextBlock;
            Slot* pBlock = nullptr;
            if (m_nextBlock <= kLargestBlock) {
                std::unique_ptr<Slot[]> block(new Slot[count]);
                pBlock = block.get();
                m_blocks.push_back(std::move(block));
                m_nextBlock *= 2;
            } else {
                count = kMappedBlockBytes / sizeof(Slot);
                pBlock = static_cast<Slot*>(LargeBlocks::AllocateBlock(count * sizeof(Slot)));
            }
            m_pFresh = pBlock;
            m_pFreshEnd = m_pFresh + count;
        }
        return m_pFresh++;
    }

    void Give(void* p)
    {
        auto* pSlot = static_cast<Slot*>(p);
        std::lock_guard<std::mutex> lock(m_mutex);
        pSlot->pNext = m_pFree;
        m_pFree = pSlot;
    }

private:
    static constexpr size_t kLargestBlock = 2048;
    // Two large pages, less the few cache lines a mapped block starts past
    // its first page's edge.
    static constexpr size_t kMappedBlockBytes = (size_t(4) << 20) - (size_t(32) << 10);

    std::mutex m_mutex;
    Slot* m_pFree { nullptr };
    Slot* m_pFresh { nullptr };
    Slot* m_pFreshEnd { nullptr };
    size_t m_nextBlock { 64 };
    // The blocks from the heap; the mapped ones are never let go either.
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
};

// Made once and never destroyed: objects holding transforms may outlive any
// static of this library.
CTransformPool& Pool()
{
    static CTransformPool* const pPool = new CTransformPool;
    return *pPool;
}

} // namespace

Q2DLtGeneral* COptionalTransform::Make(const Q2DLtGeneral& t)
{
    void* p = Pool().Take();
    try {
        return new (p) Q2DLtGeneral(t);
    } catch (...) {
        Pool().Give(p);
        throw;
    }
}

void COptionalTransform::CGiveBack::operator()(Q2DLtGeneral* p) const
{
    if (p == nullptr)
        return;
    p->~Q2DLtGeneral();
    Pool().Give(p);
}
