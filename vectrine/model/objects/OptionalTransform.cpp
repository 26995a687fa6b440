#include "model/objects/OptionalTransform.h"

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
            // and a million only some hundred blocks.
            // Left unwritten: each slot is written as it is taken.
            std::unique_ptr<Slot[]> block(new Slot[m_nextBlock]);
            m_pFresh = block.get();
            m_pFreshEnd = m_pFresh + m_nextBlock;
            m_blocks.push_back(std::move(block));
            m_nextBlock = std::min<size_t>(m_nextBlock * 2, kLargestBlock);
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
    static constexpr size_t kLargestBlock = 16384;

    std::mutex m_mutex;
    Slot* m_pFree { nullptr };
    Slot* m_pFresh { nullptr };
    Slot* m_pFreshEnd { nullptr };
    size_t m_nextBlock { 64 };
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
