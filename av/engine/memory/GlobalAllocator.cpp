#include "engine/memory/GlobalAllocator.h"

#include "engine/memory/HistoryAllocator.h"
#include "engine/memory/PoolAllocator.h"

namespace QuarnAV {

namespace {

// Built when the library loads, on the loading thread, before any engine thread
// exists. They are never destroyed: a block that a static object of another
// library holds may come back during exit after this library's statics are gone,
// and must still find its allocator.
struct CGlobalAllocators
{
    CHistoryAllocator* history { new CHistoryAllocator(GlobalHistoryBudget) };
    CPoolAllocator* pool { new CPoolAllocator };
};

const CGlobalAllocators& Globals()
{
    static const CGlobalAllocators globals;
    return globals;
}

const CGlobalAllocators& g_builtAtLoad = Globals();

} // namespace

CMemAllocator* GetGlobalAllocator()
{
    return Globals().history;
}

CHistoryAllocator* GetGlobalHistoryAllocator()
{
    return Globals().history;
}

CPoolAllocator* GetGlobalPoolAllocator()
{
    return Globals().pool;
}

} // namespace QuarnAV
