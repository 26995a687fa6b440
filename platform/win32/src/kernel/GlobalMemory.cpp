// Global and local memory blocks. Every live handle and address is in one
// table, so a stale or foreign handle is refused instead of crashing.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace {

// Implements the Global and Local memory functions over malloc with one shared set of helpers, so
// a handle from one family also works in the other. A fixed block's handle is its data address; a
// movable block's handle is the address of its Block, so the data can move or be discarded while
// the handle stays the same. Lock and Unlock count the uses of a movable block, and ReAlloc looks
// at that count before it moves or discards the data. One mutex guards both tables and the blocks
// listed in them.
struct Block {
    void *data = nullptr;  // nullptr while discarded
    SIZE_T size = 0;
    bool movable = false;
    bool discardable = false;
    // Counted for movable blocks only, and no higher than GMEM_LOCKCOUNT.
    unsigned locks = 0;
};

struct Blocks {
    std::mutex lock;
    std::unordered_map<const void *, Block *> byHandle;     // fixed: the address; movable: the Block
    std::unordered_map<const void *, Block *> movableData;  // a movable block's address
};

// Not destroyed at exit, so blocks can still be freed from static destructors.
Blocks &TheBlocks()
{
    static auto *blocks = new Blocks;
    return *blocks;
}

// The result changes when movable changes, so byHandle has to be given the new key at the same
// time.
HGLOBAL HandleOf(Block *b)
{
    return b->movable ? static_cast<HGLOBAL>(b) : static_cast<HGLOBAL>(b->data);
}

// Call with the lock held. The handle is compared as a value and not followed, so it may point
// anywhere.
Block *Find(Blocks &blocks, HGLOBAL h)
{
    auto it = blocks.byHandle.find(h);
    return it == blocks.byHandle.end() ? nullptr : it->second;
}

void *Allocate(SIZE_T size, bool zero)
{
    // A fixed block of no bytes still has its own address.
    SIZE_T bytes = size ? size : 1;
    return zero ? std::calloc(1, bytes) : std::malloc(bytes);
}

HGLOBAL Alloc(UINT flags, SIZE_T bytes)
{
    const bool zero = flags & GMEM_ZEROINIT;
    auto *b = new Block;
    b->movable = flags & GMEM_MOVEABLE;
    b->discardable = flags & GMEM_DISCARDABLE;
    b->size = bytes;
    // A movable block of no bytes gets no storage and starts out as a discarded one; a fixed block
    // needs an address, because that is its handle.
    if (bytes > 0 || !b->movable) {
        b->data = Allocate(bytes, zero);
        if (!b->data) {
            delete b;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    blocks.byHandle[HandleOf(b)] = b;
    if (b->movable && b->data)
        blocks.movableData[b->data] = b;
    return HandleOf(b);
}

// Resizes the block's storage, in place only unless it may move.
bool Resize(Blocks &blocks, Block *b, SIZE_T bytes, bool mayMove, bool zero)
{
    // Zero for a discarded block, since discarding clears the size.
    SIZE_T old = b->size;
    if (!b->data) {
        b->data = Allocate(bytes, zero);
        // malloc often gives more than was asked, and growth into that room moves nothing. With
        // glibc on 64 bits, a block of 20 bytes can grow to 24 in place.
        if (!b->data)
            return false;
    } else if (bytes <= old || malloc_usable_size(b->data) >= bytes) {
        // fits where it is
    } else {
        if (!mayMove)
            return false;
        // On failure realloc leaves the old storage valid, so the block is unchanged when false is
        // returned.
        void *moved = std::realloc(b->data, bytes);
        if (!moved)
            return false;
        b->data = moved;
    }
    // Only the gained bytes are cleared: growing from 10 to 24 clears bytes 10 to 23.
    if (zero && bytes > old)
        std::memset(static_cast<char *>(b->data) + old, 0, bytes - old);
    b->size = bytes;
    return true;
}

// Changes attributes, discards or resizes, depending on flags and size. The returned handle
// replaces the one passed in, as a fixed block that moves or becomes movable gets a new one.
HGLOBAL ReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    Block *b = Find(blocks, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With GMEM_MODIFY the size argument is ignored.
    if (flags & GMEM_MODIFY) {
        if (flags & GMEM_MOVEABLE && !b->movable) {
            // A fixed block becomes movable; its memory stays where it is.
            blocks.byHandle.erase(h);
            b->movable = true;
            b->locks = 0;
            // The handle is now the Block and no longer the address, so the old handle stops
            // working and the address is listed in movableData instead.
            blocks.byHandle[b] = b;
            blocks.movableData[b->data] = b;
        }
        if (b->movable)
            b->discardable = flags & GMEM_DISCARDABLE;
        return HandleOf(b);
    }
    if (b->movable && bytes == 0) {
        // Discarding keeps the handle valid; GlobalLock then gives nothing.
        if (b->locks > 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (b->data) {
            blocks.movableData.erase(b->data);
            std::free(b->data);
            b->data = nullptr;
        }
        b->size = 0;
        return h;
    }
    const bool zero = flags & GMEM_ZEROINIT;
    void *oldData = b->data;
    if (b->movable) {
        // With no locks held, nobody should be keeping the address, so the data may move; a locked
        // block moves only if the caller allows it with GMEM_MOVEABLE.
        const bool mayMove = b->locks == 0 || (flags & GMEM_MOVEABLE);
        if (!Resize(blocks, b, bytes, mayMove, zero)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Handle looks blocks up by data address, so the entry has to follow the data. There was
        // no old entry if the block had been discarded.
        if (b->data != oldData) {
            if (oldData)
                blocks.movableData.erase(oldData);
            blocks.movableData[b->data] = b;
        }
        return h;
    }
    // Moving a fixed block changes its handle, so it needs the caller's GMEM_MOVEABLE. Zero bytes
    // is passed as 1 to keep an address, and the real size is put back below.
    if (!Resize(blocks, b, bytes ? bytes : 1, (flags & GMEM_MOVEABLE) != 0, zero)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->size = bytes;
    if (b->data != oldData) {
        blocks.byHandle.erase(oldData);
        blocks.byHandle[b->data] = b;
    }
    return b->data;
}

// Returns null on success and the handle itself on failure. The lock count is not looked at, so a
// locked block is freed too.
HGLOBAL Free(HGLOBAL h)
{
    Blocks &blocks = TheBlocks();
    Block *b;
    {
        std::lock_guard guard(blocks.lock);
        b = Find(blocks, h);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return h;
        }
        // The entries go before the memory does: once freed, the address may be given to another
        // Alloc, whose new entry must not be the one erased.
        blocks.byHandle.erase(h);
        if (b->movable && b->data)
            blocks.movableData.erase(b->data);
    }
    std::free(b->data);
    delete b;
    return nullptr;
}

// For a fixed block this just returns the address; nothing is counted and no Unlock is needed.
LPVOID Lock(HGLOBAL h)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    Block *b = Find(blocks, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!b->movable)
        return b->data;
    if (!b->data) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    // The count stops at GMEM_LOCKCOUNT so that it does not run into the flag bits that Flags
    // combines with it.
    if (b->locks < GMEM_LOCKCOUNT)
        ++b->locks;
    return b->data;
}

// FALSE has two meanings, told apart by the last error. After two locks, the first call gives
// TRUE, the second FALSE with NO_ERROR as the count reaches zero, and a third FALSE with
// ERROR_NOT_LOCKED.
BOOL Unlock(HGLOBAL h)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    Block *b = Find(blocks, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!b->movable)
        return TRUE;
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

// Gives the size last asked for, not the room malloc provided. Zero can mean an empty block, a
// discarded one or a bad handle; only the last sets an error here.
SIZE_T Size(HGLOBAL h)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    Block *b = Find(blocks, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->data ? b->size : 0;
}

// Finds the handle from the start address of the data; an address further inside a block is not
// found.
HGLOBAL Handle(LPCVOID p)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    // A movable block's handle is a key in byHandle too, but it is not a data address, so it must
    // not match here.
    if (Block *b = Find(blocks, const_cast<LPVOID>(p)); b && !b->movable)
        return b->data;
    auto it = blocks.movableData.find(p);
    if (it != blocks.movableData.end())
        return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Puts the lock count in the low bits and the state flags above it. The discardable bit is passed
// in because the two families use different values for it.
UINT Flags(HGLOBAL h, UINT discardableFlag)
{
    Blocks &blocks = TheBlocks();
    std::lock_guard guard(blocks.lock);
    Block *b = Find(blocks, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    UINT flags = b->locks;
    if (b->discardable)
        flags |= discardableFlag;
    if (b->movable && !b->data)
        flags |= GMEM_DISCARDED;
    return flags;
}

// The flags passed straight through have the same values in both families. LMEM_DISCARDABLE does
// not, so it is translated.
UINT LocalToGlobalFlags(UINT flags)
{
    UINT global = flags & (LMEM_MOVEABLE | LMEM_ZEROINIT | LMEM_MODIFY | LMEM_NOCOMPACT | LMEM_NODISCARD);
    if (flags & LMEM_DISCARDABLE)
        global |= GMEM_DISCARDABLE;
    return global;
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return Alloc(uFlags, dwBytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    return ReAlloc(hMem, dwBytes, uFlags);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    return Free(hMem);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    return Lock(hMem);
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    return Unlock(hMem);
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    return Size(hMem);
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    return Handle(pMem);
}

UINT GlobalFlags(HGLOBAL hMem)
{
    return Flags(hMem, GMEM_DISCARDABLE);
}

// Flags are translated on the way in, here and in LocalReAlloc; the other Local functions pass
// their arguments on unchanged.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    return Alloc(LocalToGlobalFlags(uFlags), uBytes);
}

HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    return ReAlloc(hMem, uBytes, LocalToGlobalFlags(uFlags));
}

HLOCAL LocalFree(HLOCAL hMem)
{
    return Free(hMem);
}

LPVOID LocalLock(HLOCAL hMem)
{
    return Lock(hMem);
}

BOOL LocalUnlock(HLOCAL hMem)
{
    return Unlock(hMem);
}

SIZE_T LocalSize(HLOCAL hMem)
{
    return Size(hMem);
}

HLOCAL LocalHandle(LPCVOID pMem)
{
    return Handle(pMem);
}

UINT LocalFlags(HLOCAL hMem)
{
    return Flags(hMem, LMEM_DISCARDABLE);
}
