// A client service with its own thread that takes no work yet: the thread
// only waits to be ended. The poster and waveform services stand on it.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>
#include <afxmt.h>
#include <windows.h>

namespace QuarnAV {

class IEngineServices;

class CIdleServer : public Kernel::CRefCount
{
public:
    explicit CIdleServer(IEngineServices* engine);
    ~CIdleServer() override;
    CIdleServer(const CIdleServer&) = delete;
    CIdleServer& operator=(const CIdleServer&) = delete;

    // Starts the service's thread.
    bool Start();
    // Drops the pending work and asks the thread to end; returns at once.
    virtual void Exit();
    QCWorkerThread& GetThread() { return m_thread; }
    IEngineServices* GetEngine() const { return m_engine; }

protected:
    // The thread's work, until its abort event is set.
    virtual void Serve(HANDLE abort);

private:
    class CThread : public QCWorkerThread
    {
    public:
        explicit CThread(CIdleServer* server) : m_server(server) {}
        void Go() override;

    private:
        CIdleServer* m_server;
    };

    IEngineServices* m_engine;
    CCriticalSection m_lock;
    CThread m_thread { this };
};

} // namespace QuarnAV
