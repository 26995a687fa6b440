// Room for large plain arrays: blocks of two megabytes and more are mapped
// on their own through the system's large-page request, starting on a large
// page, so that first touching them faults once a large page rather than
// once every four kilobytes (on a virtual machine a fresh small page can cost
// tens of microseconds). Each starts a few cache lines past its page's edge,
// a different few for each, so that arrays read side by side at one index do
// not fall into the same cache sets. Smaller blocks come from the heap. A
// large drawing's layer index, connector graph, transform pool and move
// records, and the screen's pixels and settling records, take their large
// arrays from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace LargeBlocks {

void* AllocateBlock(size_t bytes);
// Gives back a block AllocateBlock gave for the same number of bytes.
void FreeBlock(void* pBlock, size_t bytes);

template <class T>
struct CBlockAllocator {
    using value_type = T;
    CBlockAllocator() = default;
    template <class U>
    CBlockAllocator(const CBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocateBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CBlockAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const CBlockAllocator<U>&) const noexcept { return false; }
};

template <class T>
using BlockVector = std::vector<T, CBlockAllocator<T>>;

} // namespace LargeBlocks
