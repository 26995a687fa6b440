// A client service with its own thread that takes no work yet: the thread
// only waits to be ended. The poster and waveform services stand on it.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>
#include <afxmt.h>

namespace QuarnAV {

class CRenderEngine;

class CIdleServer : public Kernel::CRefCount
{
public:
    explicit CIdleServer(CRenderEngine* engine);
    ~CIdleServer() override;
    CIdleServer(const CIdleServer&) = delete;
    CIdleServer& operator=(const CIdleServer&) = delete;

    // Starts the service's thread.
    bool Start();
    // Drops the pending work and asks the thread to end; returns at once.
    void Exit();
    QCWorkerThread& GetThread() { return m_thread; }
    CRenderEngine* GetRenderEngine() const { return m_engine; }

private:
    class CThread : public QCWorkerThread
    {
    public:
        void Go() override;
    };

    CRenderEngine* m_engine;
    CCriticalSection m_lock;
    CThread m_thread;
};

} // namespace QuarnAV
