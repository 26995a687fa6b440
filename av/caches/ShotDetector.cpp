#include "caches/ShotDetector.h"

#include "engine/memory/GlobalAllocator.h"
#include "readers/mapped/FileMappingCache.h"
#include "readers/mine/caches/FormatCache.h"
#include "readers/mine/Mine.h"

namespace QuarnAV {

CShotDetector CShotDetector::s_Instance;

CShotDetector::CShotDetector()
    // Asking for the allocator makes it when this object is built first, so
    // that it exists before, and outlives, everything holding its address.
    : m_allocator(GetGlobalAllocator()), m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_mine(nullptr)
{
    // The readers' shared tables likewise exist before, and outlive, this
    // object's mine.
    CFormatCache::Instance();
    CFileMappingCache::Instance();
    m_mine = new CMine;
    m_mine->AddRef();
}

CShotDetector::~CShotDetector()
{
    // The mine's thread never ran: there is nothing of it to stop.
    if (m_event)
        ::CloseHandle(m_event);
}

} // namespace QuarnAV
