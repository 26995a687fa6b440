#include "caches/MpegCache.h"

#include "engine/module/LockNow.h"

namespace QuarnAV {

const wchar_t s_MpegCacheEventName[] = L"QuarnAV_NotifyMpegCacheGotIndex";

CMpegCache CMpegCache::s_Instance;

CMpegCache::CMpegCache()
{
    // Named objects live in the user's own namespace: another process of the
    // same user that made it first shares it, nobody else can.
    m_notifyEvent = ::CreateEventW(nullptr, FALSE, FALSE, s_MpegCacheEventName);
}

CMpegCache::~CMpegCache()
{
    m_thread.Abort();
    m_thread.WaitUntilFinished(INFINITE);
    if (m_notifyEvent)
        ::CloseHandle(m_notifyEvent);
}

bool CMpegCache::Initialise()
{
    CLockNow lock(&m_lock);
    if (!m_started)
        m_started = m_thread.Start() != FALSE;
    return m_started;
}

bool CMpegCache::IsInitialised() const
{
    CLockNow lock(&m_lock);
    return m_started;
}

void CMpegCache::CThread::Go()
{
    ::WaitForSingleObject(GetAbortEvent(), INFINITE);
}

} // namespace QuarnAV
