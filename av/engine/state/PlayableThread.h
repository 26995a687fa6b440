// A playable whose worker thread runs exactly while it is paused or playing:
// pausing out of stop starts the thread, which reports pause when it begins;
// stopping aborts it, and it reports stop when it ends.
#pragma once

#include "Playable.h"

#include <Common/WorkerThread.h>

namespace QuarnAV {

class CPlayableThread : public QCWorkerThread, public CPlayable
{
public:
    explicit CPlayableThread(IEngineServices* engine);
    // Ends the thread before the playable part goes, since the thread reports to it.
    ~CPlayableThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    bool WaitForThreadsEnded(DWORD ms) override;

protected:
    bool StopToPause() override;
    void PauseToStop() override;

    // Guards the data of derived threads.
    CCriticalSection m_threadLock;
};

} // namespace QuarnAV
