// The waveform service: measures the sound of media files for the client's waveform displays. Until it takes requests its thread only waits to be ended.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/RefCount.h>
#include <afxmt.h>

namespace QuarnAV {

class CRenderEngine;

class CWaveformServer : public Kernel::CRefCount
{
public:
    explicit CWaveformServer(CRenderEngine* engine);
    ~CWaveformServer() override;
    CWaveformServer(const CWaveformServer&) = delete;
    CWaveformServer& operator=(const CWaveformServer&) = delete;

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
