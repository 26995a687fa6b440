// Heaps over malloc. Each block carries its size in front; a private heap
// keeps its blocks so that HeapDestroy frees them all.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// Implements the Win32 heap functions over malloc by placing a header in front of each block;
// callers get the address just behind it. The process heap is a mere tag address, and its blocks
// are recognised by the heap stored in their header. A private heap is a PrivateHeap listed in a
// registry, and it holds a set of its block headers for checking ownership and for HeapDestroy.
// HeapReAlloc, HeapFree and HeapSize first ask Owns whether the block belongs to the given heap.
// The registry and each private heap have their own lock.
struct alignas(16) BlockHeader {
    SIZE_T size;
    void *heap;
};

struct PrivateHeap {
    std::mutex lock;
    // Holds header addresses, not the addresses given to callers.
    std::unordered_set<void *> blocks;
};

struct HeapRegistry {
    std::mutex lock;
    std::unordered_set<PrivateHeap *> heaps;
};

HeapRegistry &TheHeaps()
{
    static auto *heaps = new HeapRegistry;
    return *heaps;
}

// The process heap's handle: any unique address that is not a private heap.
char g_processHeapTag;
HANDLE ProcessHeapHandle()
{
    return &g_processHeapTag;
}

// Null means either the process heap or an unknown handle; ValidHeap tells the two apart. The
// handle is only compared with the registry, not followed, until it is found there.
PrivateHeap *AsPrivate(HANDLE heap)
{
    if (heap == ProcessHeapHandle())
        return nullptr;
    HeapRegistry &heaps = TheHeaps();
    std::lock_guard guard(heaps.lock);
    auto *p = static_cast<PrivateHeap *>(heap);
    return heaps.heaps.count(p) ? p : nullptr;
}

bool ValidHeap(HANDLE heap)
{
    return heap == ProcessHeapHandle() || AsPrivate(heap);
}

// Steps back over the header; it is plain pointer arithmetic and reads nothing.
BlockHeader *HeaderOf(LPCVOID p)
{
    return reinterpret_cast<BlockHeader *>(const_cast<char *>(static_cast<const char *>(p))) - 1;
}

bool Owns(HANDLE heap, LPCVOID p)
{
    if (!p)
        return false;
    PrivateHeap *ph = AsPrivate(heap);
    // For the process heap the header in front of p is read, so p must have come from HeapAlloc.
    // For a private heap the address is only looked up in the set.
    if (!ph)
        return heap == ProcessHeapHandle() && HeaderOf(p)->heap == heap;
    std::lock_guard guard(ph->lock);
    return ph->blocks.count(HeaderOf(p)) != 0;
}

} // namespace

HANDLE GetProcessHeap()
{
    return ProcessHeapHandle();
}

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T)
{
    auto *heap = new PrivateHeap;
    HeapRegistry &heaps = TheHeaps();
    std::lock_guard guard(heaps.lock);
    heaps.heaps.insert(heap);
    return heap;
}

// The process heap cannot be destroyed: AsPrivate gives null for it. Blocks still in the heap are
// freed with it, so pointers to them end here.
BOOL HeapDestroy(HANDLE hHeap)
{
    PrivateHeap *heap = AsPrivate(hHeap);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        HeapRegistry &heaps = TheHeaps();
        std::lock_guard guard(heaps.lock);
        // Taken out of the registry first, so that later calls with this handle are refused.
        heaps.heaps.erase(heap);
    }
    for (void *block : heap->blocks)
        std::free(block);
    delete heap;
    return TRUE;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    // The size test keeps the sum with the header from wrapping to a small number.
    if (!ValidHeap(hHeap) || dwBytes > SIZE_MAX - sizeof(BlockHeader)) {
        SetLastError(ValidHeap(hHeap) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // No bytes still takes one, so there is room behind the header. With a 16-byte header, 100
    // bytes make a total of 116.
    SIZE_T total = sizeof(BlockHeader) + (dwBytes ? dwBytes : 1);
    auto *header = static_cast<BlockHeader *>((dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, total) : std::malloc(total));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->size = dwBytes;
    header->heap = hHeap;
    if (PrivateHeap *heap = AsPrivate(hHeap)) {
        std::lock_guard guard(heap->lock);
        heap->blocks.insert(header);
    }
    return header + 1;
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes)
{
    if (!Owns(hHeap, lpMem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BlockHeader *header = HeaderOf(lpMem);
    SIZE_T old = header->size;
    // Shrinking only records the new size; the storage is kept and the address stays the same.
    if (dwBytes <= old) {
        header->size = dwBytes;
        return lpMem;
    }
    // Growing goes through realloc, which may move the block, so an in-place request to grow is
    // refused.
    if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    PrivateHeap *heap = AsPrivate(hHeap);
    std::unique_lock<std::mutex> guard;
    // Held across erase, realloc and insert. If realloc gives up the old address and another
    // thread's HeapAlloc receives it, that thread can list it only after this change is complete.
    if (heap)
        guard = std::unique_lock(heap->lock);
    if (heap)
        heap->blocks.erase(header);
    auto *moved = static_cast<BlockHeader *>(std::realloc(header, sizeof(BlockHeader) + dwBytes));
    // If realloc failed, the old block is still valid and goes back into the set.
    if (heap)
        heap->blocks.insert(moved ? moved : header);
    if (!moved) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Only the bytes past the old size are cleared: growing from 10 to 24 clears 14 bytes. The
    // header moved along with the data.
    if (dwFlags & HEAP_ZERO_MEMORY)
        std::memset(reinterpret_cast<char *>(moved + 1) + old, 0, dwBytes - old);
    moved->size = dwBytes;
    return moved + 1;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem)
{
    if (!lpMem)
        return TRUE;
    if (!Owns(hHeap, lpMem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BlockHeader *header = HeaderOf(lpMem);
    if (PrivateHeap *heap = AsPrivate(hHeap)) {
        std::lock_guard guard(heap->lock);
        // Unlisted before it is freed, because malloc may then give the same address to a new
        // block of this heap.
        heap->blocks.erase(header);
    }
    std::free(header);
    return TRUE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem)
{
    if (!Owns(hHeap, lpMem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Failure is -1, since 0 is the proper size of an empty block.
        return static_cast<SIZE_T>(-1);
    }
    return HeaderOf(lpMem)->size;
}
