// Where sample memory comes from. AllocBlock wraps what Allocate grants into a
// counted CMemBlock that finds its way back through Free when its last holder
// lets go.
#pragma once

#include "engine/memory/MemBlock.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

using CMemBlockPtr = Kernel::CPtr<CMemBlock>;

class CMemAllocator
{
public:
    // The hint every engine caller passes; no allocator looks at it.
    static constexpr DWORD DefaultHint = 16;

    virtual ~CMemAllocator() = default;

    // At least size bytes; size receives the bytes granted. Null when no memory is
    // to be had. With zero set, the first size bytes asked for are cleared.
    virtual void* Allocate(DWORD& size, bool zero, DWORD hint) = 0;
    // Takes back memory Allocate returned: size is what its holder asked for
    // (header included), capacity what was granted.
    virtual void Free(void* memory, DWORD size, DWORD capacity) = 0;

    // A block of dataSize data bytes into holder, with one reference. False, and a
    // null holder, when no memory is to be had or the size does not fit 32 bits.
    bool AllocBlock(CMemBlockPtr& holder, DWORD dataSize, bool zero, DWORD hint = DefaultHint);
    void FreeBlock(CMemBlock* block);
};

} // namespace QuarnAV
