// Global memory blocks for the in-memory byte arrays and streams.
//
// Global memory belongs to the kernel layer (GlobalAlloc and friends in
// winbase.h). When that layer's header declares them (it defines
// GMEM_MOVEABLE), these calls use it, so handles cross freely between the
// two; until then the library keeps blocks of its own with the same
// behaviour, reachable only through the calls below and GetHGlobalFrom*.
// Internal.
#pragma once
#include <windows.h>

namespace oleimpl {

// A moveable, zeroed block; null when out of memory.
HGLOBAL GlobalBlockAlloc(SIZE_T cb);
// Resizes keeping the contents and the handle (zeroing what is added);
// false when out of memory, the block then unchanged.
bool GlobalBlockResize(HGLOBAL h, SIZE_T cb);
SIZE_T GlobalBlockSize(HGLOBAL h);
// The block's bytes; null for an empty block.
void *GlobalBlockLock(HGLOBAL h);
void GlobalBlockUnlock(HGLOBAL h);
void GlobalBlockFree(HGLOBAL h);

} // namespace oleimpl
