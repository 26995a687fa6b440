// The system reference clock: the monotonic clock of the machine.
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include <streams.h>

namespace vn::dshow {
namespace {

// Registers two DirectShow base-class objects, the reference clock and the memory allocator, under
// their class identifiers. Each subclass only passes a name to its base, and CreateSystemClock
// also lets other code create the clock directly.
class SystemClock : public CBaseReferenceClock {
public:
    SystemClock(LPUNKNOWN pUnk, HRESULT *phr) : CBaseReferenceClock(L"System clock", pUnk, phr) {}
};

class MemoryAllocator : public CMemAllocator {
public:
    MemoryAllocator(LPUNKNOWN pUnk, HRESULT *phr) : CMemAllocator(L"Memory allocator", pUnk, phr) {}
};

ClassRegistration g_clock(CLSID_SystemClock, &CreateSystemClock);
ClassRegistration g_allocator(CLSID_MemoryAllocator, &CreateUnknown<MemoryAllocator>);

} // namespace

HRESULT CreateSystemClock(REFIID riid, void **ppv) { return CreateUnknown<SystemClock>(riid, ppv); }

} // namespace vn::dshow
