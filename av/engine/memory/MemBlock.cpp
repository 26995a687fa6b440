/*
 * Carries a block through its life: AllocBlock builds the header at the start of the granted
 * memory, and the last Release returns the whole allocation through FreeBlock.
 */
#include "engine/memory/MemBlock.h"

#include "engine/memory/MemAllocator.h"

#include <cstring>
#include <new>

namespace QuarnAV {

void CMemBlock::Release()
{
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_allocator->FreeBlock(this);
}

bool CMemAllocator::AllocBlock(CMemBlockPtr& holder, DWORD dataSize, bool zero, DWORD hint)
{
    // Letting go of the old block first gives its allocator a chance to reuse that memory for the
    // new one.
    holder.Reset();
    if (dataSize > 0xFFFFFFFFu - CMemBlock::HeaderSize)
        return false;
    DWORD granted = dataSize + CMemBlock::HeaderSize;
    void* memory = Allocate(granted, false, hint);
    if (!memory)
        return false;
    auto* block = new (memory) CMemBlock;
    block->m_data = static_cast<BYTE*>(memory) + CMemBlock::HeaderSize;
    block->m_size = dataSize;
    block->m_capacity = granted;
    block->m_allocator = this;
    if (zero && dataSize)
        std::memset(block->m_data, 0, dataSize);
    holder = block;
    return true;
}

void CMemAllocator::FreeBlock(CMemBlock* block)
{
    // Read before the destructor runs, since the header lies inside the memory being returned.
    DWORD size = block->m_size + CMemBlock::HeaderSize;
    DWORD capacity = block->m_capacity;
    block->~CMemBlock();
    Free(block, size, capacity);
}

} // namespace QuarnAV
