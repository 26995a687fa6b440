#include "Kernel/LargeBlocks.h"

#include <windows.h>

#include <atomic>

namespace LargeBlocks {

namespace {

// Where in its first large page a block starts: blocks read side by side at
// the same index would otherwise all start on a large page's edge and fall
// into the same sets of the processor's caches. Below a page, so that the
// page the block starts in is found by rounding down.
size_t StaggerOfNext()
{
    static std::atomic<unsigned> next { 0 };
    return size_t(next.fetch_add(1, std::memory_order_relaxed) % 16 + 1) * 17 * 64;
}

} // namespace

void* AllocateBlock(size_t bytes)
{
    const size_t large = GetLargePageMinimum();
    if (bytes < large)
        return ::operator new(bytes);
    if (bytes > SIZE_MAX - 3 * large)
        throw std::bad_alloc();
    const size_t stagger = StaggerOfNext();
    const size_t pages = (bytes + stagger + large - 1) / large * large;
    void* pBlock = VirtualAlloc(nullptr, pages, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    if (pBlock == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(pBlock) + stagger;
}

void FreeBlock(void* pBlock, size_t bytes)
{
    if (pBlock == nullptr)
        return;
    const size_t large = GetLargePageMinimum();
    if (bytes < large) {
        ::operator delete(pBlock);
        return;
    }
    // The block starts in its region's first large page.
    VirtualFree(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pBlock) & ~(large - 1)), 0, MEM_RELEASE);
}

} // namespace LargeBlocks
