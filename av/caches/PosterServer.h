// The poster service: makes still pictures of timelines for the client's thumbnails. Until it takes orders its thread only waits to be ended.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>
#include <afxmt.h>

namespace QuarnAV {

class CRenderEngine;

class CPosterServer : public Kernel::CRefCount
{
public:
    explicit CPosterServer(CRenderEngine* engine);
    ~CPosterServer() override;
    CPosterServer(const CPosterServer&) = delete;
    CPosterServer& operator=(const CPosterServer&) = delete;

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
