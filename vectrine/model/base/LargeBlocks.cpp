#include "model/base/LargeBlocks.h"

#include <atomic>

#include <sys/mman.h>

namespace LargeBlocks {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

size_t LargePages(size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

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
    if (bytes < kLargePage)
        return ::operator new(bytes);
    if (bytes > SIZE_MAX - 3 * kLargePage)
        throw std::bad_alloc();
    const size_t stagger = StaggerOfNext();
    // Mapped with a large page to spare, then trimmed to start on one.
    const size_t size = LargePages(bytes + stagger), mapped = size + kLargePage;
    void* pMap = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED)
        throw std::bad_alloc();
    char* const pFirst = static_cast<char*>(pMap);
    char* const pBlock =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pFirst) + kLargePage - 1) & ~(kLargePage - 1));
    if (pBlock != pFirst)
        munmap(pFirst, static_cast<size_t>(pBlock - pFirst));
    char* const pEnd = pFirst + mapped;
    if (pBlock + size != pEnd)
        munmap(pBlock + size, static_cast<size_t>(pEnd - (pBlock + size)));
    // A hint: without large pages the block works as well.
    madvise(pBlock, size, MADV_HUGEPAGE);
    return pBlock + stagger;
}

void FreeBlock(void* pBlock, size_t bytes)
{
    if (pBlock == nullptr)
        return;
    if (bytes < kLargePage) {
        ::operator delete(pBlock);
        return;
    }
    char* const pStart =
        reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(pBlock) & ~(kLargePage - 1));
    const size_t stagger = static_cast<size_t>(static_cast<char*>(pBlock) - pStart);
    munmap(pStart, LargePages(bytes + stagger));
}

} // namespace LargeBlocks
