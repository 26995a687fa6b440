/*
 * Hands out zero-filled, resizable memory blocks behind opaque handles, in one of two builds.
 * Where GMEM_MOVEABLE is defined the calls go to the Global functions; otherwise a handle points
 * to a small header that holds the size and a separately allocated data pointer, so the bytes can
 * move while the handle stays the same. In the second form locking pins nothing, so a locked
 * pointer must not be used after a resize.
 */
#include "GlobalMemory.h"
#include <cstdlib>
#include <cstring>

namespace oleimpl {

#if defined(GMEM_MOVEABLE)

HGLOBAL GlobalBlockAlloc(SIZE_T cb) { return ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb); }

bool GlobalBlockResize(HGLOBAL h, SIZE_T cb)
{
    SIZE_T old = ::GlobalSize(h);
    HGLOBAL hNew = ::GlobalReAlloc(h, cb, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (hNew == nullptr) return false;
    // A moveable block keeps its handle.
    if (cb > old) {
        if (void *p = ::GlobalLock(hNew)) {
            memset(static_cast<BYTE *>(p) + old, 0, cb - old);
            ::GlobalUnlock(hNew);
        }
    }
    return hNew == h;
}

SIZE_T GlobalBlockSize(HGLOBAL h) { return ::GlobalSize(h); }
void *GlobalBlockLock(HGLOBAL h) { return ::GlobalLock(h); }
void GlobalBlockUnlock(HGLOBAL h) { ::GlobalUnlock(h); }
void GlobalBlockFree(HGLOBAL h) { ::GlobalFree(h); }

#else

namespace {
struct Block {
    SIZE_T size;
    void *data;
};
Block *BlockOf(HGLOBAL h) { return static_cast<Block *>(h); }
} // namespace

HGLOBAL GlobalBlockAlloc(SIZE_T cb)
{
    auto *b = static_cast<Block *>(malloc(sizeof(Block)));
    if (b == nullptr) return nullptr;
    b->size = cb;
    b->data = cb ? calloc(1, cb) : nullptr;
    if (cb && b->data == nullptr) {
        free(b);
        return nullptr;
    }
    return b;
}

bool GlobalBlockResize(HGLOBAL h, SIZE_T cb)
{
    Block *b = BlockOf(h);
    // realloc with a size of zero may return null, which would read as failure; the header stays,
    // so the handle can grow again later.
    if (cb == 0) {
        free(b->data);
        b->data = nullptr;
        b->size = 0;
        return true;
    }
    void *p = realloc(b->data, cb);
    if (p == nullptr) return false;
    // realloc leaves added bytes undefined: growing from 10 to 16 clears bytes 10 to 15.
    if (cb > b->size) memset(static_cast<BYTE *>(p) + b->size, 0, cb - b->size);
    b->data = p;
    b->size = cb;
    return true;
}

SIZE_T GlobalBlockSize(HGLOBAL h) { return h ? BlockOf(h)->size : 0; }
void *GlobalBlockLock(HGLOBAL h) { return h ? BlockOf(h)->data : nullptr; }
void GlobalBlockUnlock(HGLOBAL) {}

void GlobalBlockFree(HGLOBAL h)
{
    if (h == nullptr) return;
    free(BlockOf(h)->data);
    free(BlockOf(h));
}

#endif

} // namespace oleimpl
