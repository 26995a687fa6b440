// The index cache of the MPEG readers: one per process, made idle when the
// library loads. It announces new indexes through a named event that other
// processes of the same user can open; its thread starts only when the cache
// is initialised, and until the MPEG readers give it work it only waits to be
// ended.
#pragma once

#include <Common/WorkerThread.h>
#include <afxmt.h>
#include <windows.h>

namespace QuarnAV {

extern const wchar_t s_MpegCacheEventName[];

class CMpegCache
{
public:
    CMpegCache();
    ~CMpegCache();
    CMpegCache(const CMpegCache&) = delete;
    CMpegCache& operator=(const CMpegCache&) = delete;

    // Starts the cache's thread; once.
    bool Initialise();
    bool IsInitialised() const;
    // Auto-reset, set when an index arrives.
    HANDLE GetNotifyEvent() const { return m_notifyEvent; }

    static CMpegCache s_Instance;

private:
    class CThread : public QCWorkerThread
    {
    public:
        void Go() override;
    };

    mutable CCriticalSection m_lock;
    CThread m_thread;
    bool m_started { false };
    HANDLE m_notifyEvent { nullptr };
};

} // namespace QuarnAV
