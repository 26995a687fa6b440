/*
 * Ties a worker thread's life to the playable's run state: requests only start or abort the
 * thread, and the thread's own entry and exit hooks report the state reached.
 */
#include "PlayableThread.h"

namespace QuarnAV {

CPlayableThread::CPlayableThread(IEngineServices* engine)
    : CPlayable(engine)
{
}

CPlayableThread::~CPlayableThread()
{
    Abort();
    WaitUntilFinished(INFINITE);
}

bool CPlayableThread::StopToPause()
{
    return Start() != FALSE;
}

void CPlayableThread::PauseToStop()
{
    Abort();
}

BOOL CPlayableThread::InitInstance()
{
    OnStateChange(PlayState_Pause);
    return QCWorkerThread::InitInstance();
}

int CPlayableThread::ExitInstance()
{
    // Base cleanup must come before the stop report.
    int result = QCWorkerThread::ExitInstance();
    OnStateChange(PlayState_Stop);
    return result;
}

bool CPlayableThread::WaitForThreadsEnded(DWORD ms)
{
    return WaitUntilFinished(ms) && CPlayable::WaitForThreadsEnded(ms);
}

} // namespace QuarnAV
