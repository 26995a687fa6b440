#include "caches/WaveformServer.h"

#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

CWaveformServer::CWaveformServer(CRenderEngine* engine) : m_engine(engine) {}

CWaveformServer::~CWaveformServer()
{
    m_thread.Abort();
    m_thread.WaitUntilFinished(INFINITE);
}

bool CWaveformServer::Start()
{
    return m_thread.Start() != FALSE;
}

void CWaveformServer::Exit()
{
    CLockNow lock(&m_lock);
    m_thread.Abort();
}

void CWaveformServer::CThread::Go()
{
    ::WaitForSingleObject(GetAbortEvent(), INFINITE);
}

} // namespace QuarnAV
