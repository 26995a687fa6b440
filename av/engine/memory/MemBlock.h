// A reference-counted block of sample memory: one heap allocation holding this
// header followed by the data. When the last holder lets go, the block goes back
// to the allocator that made it. Held through Kernel::CPtr.
#pragma once

#include <windef.h>

#include <atomic>

namespace QuarnAV {

class CMemAllocator;

class CMemBlock
{
public:
    // The bytes in front of the data. A multiple of 16 so that the data keeps the
    // heap's alignment for vector loops over samples and pixels.
    static constexpr DWORD HeaderSize = 32;

    BYTE* GetData() const { return m_data; }
    // The data bytes the holder asked for.
    DWORD GetSize() const { return m_size; }
    // The bytes of the whole allocation, header included, as the allocator granted it.
    DWORD GetCapacity() const { return m_capacity; }
    CMemAllocator* GetAllocator() const { return m_allocator; }
    LONG GetCount() const { return m_count.load(std::memory_order_acquire); }

    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    // The block's memory must not be touched once the last holder has released it.
    void Release();

private:
    friend class CMemAllocator;
    CMemBlock() = default;

    BYTE* m_data { nullptr };
    DWORD m_size { 0 };
    DWORD m_capacity { 0 };
    CMemAllocator* m_allocator { nullptr };
    std::atomic<LONG> m_count { 0 };
};

static_assert(sizeof(CMemBlock) <= CMemBlock::HeaderSize, "the block header fits in front of the data");

} // namespace QuarnAV
